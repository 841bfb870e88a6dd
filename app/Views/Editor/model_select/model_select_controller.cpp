#include "Views/Editor/model_select/model_select_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXUserIRList.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/sp_utils.h"

#include <QPointer>

#include <cmath>

namespace {
VXModelPresetControl& control() { return VXModelPresetControl::sharedInstance(); }
VXModelManagerCenter& center() { return VXModelManagerCenter::sharedInstance(); }

std::shared_ptr<VXModelCategory> findCategory(int index)
{
    for (const auto& c : center().categories())
        if (c->index == index)
            return c;
    return nullptr;
}
} // namespace

VXModelSelectController::VXModelSelectController(VXInteractions& interactions, QObject* parent)
    : QObject(parent)
    , _interactions(interactions)
{
    if (PreferenceUtils::isInitialized())
        _showGrid = PreferenceUtils::getBool(QStringLiteral("CategoryList"), false);
    auto& bus = GlobalEventBus::sharedInstance().event();
    _catalogue = bus.subscribe<VXloadJsonFinishEvent>([this](const VXloadJsonFinishEvent&) {
        if (_shown)
            getModelSource();
    });
    _slotTimes = bus.subscribe<VXSlotTimeEvent>(
        [this](const VXSlotTimeEvent& e) { onSlotTime(int(e.slot), e.time); });
    _notices = bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) { onNotice(e.address); });
}

bool VXModelSelectController::editable() const
{
    return control().curretPreset() != nullptr && control().curretScene() == 0;
}

std::optional<double> VXModelSelectController::currentSlotTime() const
{
    if (_lastSlotTime && _lastSlotTime->slot == _slotId && _slotId >= 0)
        return _lastSlotTime->time;
    return std::nullopt;
}

QList<std::shared_ptr<VXModelCategory>> VXModelSelectController::categories() const
{
    return center().getModelCategotyArrayWithNone();
}

QStringList VXModelSelectController::classifyNames() const
{
    return center().getAllClassifyName(_selectCategoryIndex);
}

QList<std::shared_ptr<VXModel>> VXModelSelectController::models() const
{
    return center().getModels(_selectCategoryIndex, _classifyFilter, VXAppModel::current().userIRs().names(),
                              VXAppModel::current().captures().slots());
}

bool VXModelSelectController::canTimeSelect(const std::shared_ptr<VXModel>& model) const
{
    if (!editable())
        return false;
    const auto time = currentSlotTime();
    if (!time || std::isnan(*time))
        return true;
    return *time >= center().getAlgTime(model);
}

bool VXModelSelectController::canCategory(int k) const
{
    if (!editable())
        return false;
    const int s = _selectCategoryIndex;
    const bool shared = k == kCategoryIR || k == kCategoryCapture;
    if (shared && control().slotConflictNum() >= 2 && s != kCategoryIR && s != kCategoryCapture)
        return false;
    const auto time = currentSlotTime();
    if (!time || k == -1 || std::isnan(*time))
        return true;
    const auto name = center().getCategoryName(k);
    if (!name || !center().algTimes().contains(*name))
        return true;
    for (int cost : center().algTimes().value(*name))
        if (cost <= *time)
            return true;
    return false;
}

std::shared_ptr<VXModel> VXModelSelectController::getFirstCanSelectModel(int k) const
{
    const auto time = currentSlotTime();
    if (!time || k < 0)
        return nullptr;
    const auto name = center().getCategoryName(k);
    const auto category = findCategory(k);
    if (!name || !category)
        return nullptr;
    // Only positions that hold a model count: a cost list longer than the category is ignored
    // beyond its models.
    const QList<int> costs = center().algTimes().value(*name);
    for (qsizetype j = 0; j < costs.size() && j < category->models.size(); ++j)
        if (costs.at(j) <= *time)
            return category->models.at(j);
    return nullptr;
}

QString VXModelSelectController::modelIconPath(const VXModel& model)
{
    QString path = QStringLiteral("assets/image/EffectIcons/") + model.module.toUpper();
    const QString classify = model.classify.value_or(QString());
    if (classify == QLatin1String("User IR"))
        path += QStringLiteral("/User IR.png");
    else if (classify.compare(QLatin1String("Dodod Evuda"), Qt::CaseInsensitive) == 0)
        path += QStringLiteral("/Sound_Clone.png");
    else if (classify.compare(QLatin1String("Vedo Dadez"), Qt::CaseInsensitive) == 0)
        path += QStringLiteral("/Tone_Catch.png");
    else
        path += QLatin1Char('/') + model.getName() + QStringLiteral(".png");
    return path.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString VXModelSelectController::categoryIconPath(const QString& categoryName)
{
    QString path = QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_") + categoryName.toLower()
        + QStringLiteral(".png");
    return path.replace(QLatin1Char(' '), QLatin1Char('_'));
}

void VXModelSelectController::getModelSource()
{
    auto& c = control();
    const int position = c.selectModelIndex();
    _slotModel = center().getModel(c.getCurretCategoryID(position), c.getCurretAlgID(position));
    _slotId = c.getSlotID(position);
    if (!_lastSlotTime && !_requestedOnce && _slotId >= 0) {
        _requestedOnce = true;
        c.getSlotTimeData(_slotId);
    }
    if (!_slotModel) {
        _selectCategoryIndex = -1;
        _selectModelCode = -1;
    } else {
        _selectModelCode = _slotModel->code;
        const auto category = center().getCategortWithModel(_slotModel);
        _selectCategoryIndex = category ? category->index : -1;
    }
    jumpToSelect();
    Q_EMIT changed();
}

VXModelSelectController::TapResult VXModelSelectController::tapCategory(int k)
{
    if (!canCategory(k)) {
        if (!editable())
            return TapResult::refusedSilently;
        showCaution();
        return TapResult::refused;
    }
    _classifyFilter = QStringLiteral("All");
    if (k == _selectCategoryIndex) {
        Q_EMIT changed();
        return TapResult::unchanged;
    }
    _selectCategoryIndex = k;
    auto& c = control();
    // The slot switches on in every scene (kept locally; the model choice below is what is sent).
    const int slot = c.getSlotID(c.selectModelIndex());
    for (int scene = 0; scene < c.sceneCount(); ++scene)
        c.setModelSwitch(scene, slot, 1, false);
    const auto category = findCategory(k);
    if (category && !category->models.isEmpty()) {
        const auto first = getFirstCanSelectModel(k);
        _selectModelCode = first ? first->code : category->models.first()->code;
        Q_EMIT scrollToSelection(kKeepCategoryScroll, -1);
    } else {
        _selectModelCode = -1; // "NONE" empties the slot
    }
    sureAciton();
    Q_EMIT changed();
    return TapResult::chosen;
}

VXModelSelectController::TapResult VXModelSelectController::tapModel(const std::shared_ptr<VXModel>& model)
{
    if (!model)
        return TapResult::unchanged;
    if (!canTimeSelect(model)) {
        if (!editable())
            return TapResult::refusedSilently;
        showCaution();
        return TapResult::refused;
    }
    if (model->code == _selectModelCode)
        return TapResult::unchanged;
    _selectModelCode = model->code;
    sureAciton();
    Q_EMIT changed();
    return TapResult::chosen;
}

void VXModelSelectController::sureAciton(bool automatic)
{
    auto& c = control();
    _slotId = c.getSlotID(c.selectModelIndex());
    if (!automatic)
        c.setSelectModel(_slotId, _selectCategoryIndex, _selectModelCode);
    VXAlgorithmRefreshEvent announce;
    announce.category = _selectCategoryIndex;
    announce.modelCode = _selectModelCode;
    GlobalEventBus::sharedInstance().event().fire(announce);
    EffectChainProvider::sharedInstance().refresh();
}

void VXModelSelectController::jumpToSelect()
{
    int categoryPosition = -1;
    int modelPosition = -1;
    if (_slotModel) {
        const auto all = center().categories();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all.at(i)->index == _selectCategoryIndex)
                categoryPosition = int(i);
        modelPosition = center().getModelIndex(_selectCategoryIndex, _selectModelCode, _classifyFilter);
    }
    Q_EMIT scrollToSelection(categoryPosition, modelPosition);
    sureAciton(true);
}

void VXModelSelectController::setClassifyFilter(const QString& filter)
{
    _classifyFilter = filter;
    jumpToSelect();
    Q_EMIT changed();
}

void VXModelSelectController::toggleGrid()
{
    _showGrid = !_showGrid;
    jumpToSelect();
    if (PreferenceUtils::isInitialized())
        PreferenceUtils::setBool(QStringLiteral("CategoryList"), _showGrid);
    _firstLayout = false;
    Q_EMIT changed();
}

std::optional<int> VXModelSelectController::userIrNumberAt(int position) const
{
    const auto name = center().getCategoryName(_selectCategoryIndex);
    if (!name || *name != QLatin1String("IR") || position < 0)
        return std::nullopt;
    if (_classifyFilter == QLatin1String("User IR"))
        return position;
    if (_classifyFilter == QLatin1String("All") && position >= kFactoryIRCount)
        return position - kFactoryIRCount;
    return std::nullopt;
}

bool VXModelSelectController::renameUserIr(int number, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(" "))
        return false;
    VXAppModel::current().userIRs().rename(number, name);
    Q_EMIT changed();
    return true;
}

void VXModelSelectController::deleteUserIr(int number)
{
    VXAppModel::current().userIRs().remove(number);
    Q_EMIT changed();
}

void VXModelSelectController::askRenameUserIr(int number)
{
    const auto irs = VXAppModel::current().userIRs().names();
    VXTextPrompt prompt;
    prompt.field = VXTextPrompt::Field::name;
    prompt.title = vxTr(QStringLiteral("Rename"));
    prompt.label = vxTr(QStringLiteral("Max. ")) + QStringLiteral("16") + vxTr(QStringLiteral("characters"));
    prompt.initial = number >= 0 && number < irs.size() ? irs.at(number).name : QString();
    prompt.onAccept = [self = QPointer<VXModelSelectController>(this), number](const QString& name) {
        if (!self)
            return;
        if (self->renameUserIr(number, name))
            self->_interactions.toast(vxTr(QStringLiteral("Rename Success")), VXToastKind::success);
        else
            self->_interactions.toast(vxTr(QStringLiteral("input content cannot be empty")), VXToastKind::hint);
    };
    _interactions.prompt(std::move(prompt));
}

void VXModelSelectController::askDeleteUserIr(int number)
{
    VXConfirmation confirmation;
    confirmation.title = vxTr(QStringLiteral("Delete"));
    confirmation.text = vxTr(QStringLiteral("Are you sure to delete the selected IR file?"));
    confirmation.onConfirm = [self = QPointer<VXModelSelectController>(this), number] {
        if (!self)
            return;
        self->deleteUserIr(number);
        self->_interactions.toast(vxTr(QStringLiteral("Delete Success")), VXToastKind::success);
    };
    _interactions.confirm(std::move(confirmation));
}

void VXModelSelectController::showCaution()
{
    if (caution())
        return;
    VXConfirmation confirmation;
    confirmation.title = vxTr(QStringLiteral("CAUTION"));
    confirmation.text =
        vxTr(QStringLiteral("System's processing power is insufficient. Please try to reorganize your effect chain."));
    confirmation.cancellable = false;
    _caution = _interactions.confirm(std::move(confirmation));
}

void VXModelSelectController::onSlotTime(int slot, double time)
{
    if (!_shown || slot != _slotId)
        return;
    _lastSlotTime = SlotTime{slot, time};
    Q_EMIT changed();
}

void VXModelSelectController::onNotice(int64_t address)
{
    if (!_shown)
        return;
    switch (address) {
    case 0x1000000:
    case 0x1040001:
    case 0x1040004:
    case 0x1090005:
        _classifyFilter = QStringLiteral("All");
        getModelSource();
        break;
    case 0x3000001:
    case 0x4000003:
        Q_EMIT changed();
        break;
    default:
        break;
    }
}
