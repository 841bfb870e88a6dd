/*
 * Turns the selected slot of the patch into a browsable choice and writes taps back to it.
 * getModelSource() reads the slot's model into _selectCategoryIndex and _selectModelCode, which
 * the lists, the rules and the scroll positions then use. A tap is checked against the edit state,
 * slot conflicts and processing time, stored in those two fields and sent by sureAciton(). The
 * fields change before the write, so onSlotChanged() can tell the browser's own choice from one
 * made elsewhere. A view must connect to changed and scrollToSelection before it calls
 * getModelSource(), since the constructor announces nothing.
 */
#include "Views/Editor/model_select/model_select_controller.h"

#include "model/VXCaptureList.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXUserIRList.h"
#include "res/VXLocalizations.h"
#include "model/GlobalSoftwareSettings.h"

#include <QPointer>

#include <cmath>

namespace {
// Searches by the category's own index field, not by its place in the list; null when no category
// carries that index.
std::shared_ptr<VXModelCategory> findCategory(const VXModelManagerCenter& catalogue, int index)
{
    for (const auto& c : catalogue.categories())
        if (c->index == index)
            return c;
    return nullptr;
}
} // namespace

VXModelSelectController::VXModelSelectController(VXModelPresetControl& patch, VXModelManagerCenter& catalogue,
                                                 VXUserIRList& userIRs, VXCaptureList& captures,
                                                 GlobalSoftwareSettings& preferences, VXInteractions& interactions,
                                                 QObject* parent)
    : QObject(parent)
    , _patch(patch)
    , _catalogue(catalogue)
    , _userIRs(userIRs)
    , _captures(captures)
    , _preferences(preferences)
    , _interactions(interactions)
{
    _showGrid = _preferences.categoryList();
    // A reload of the catalogue keeps the class filter, unlike reselect(), because the selection
    // itself has not moved.
    connect(&catalogue, &VXModelManagerCenter::catalogueLoaded, this, [this] {
        if (_shown)
            getModelSource();
        else
            _staleWhileHidden = true;
    });
    connect(&catalogue, &VXModelManagerCenter::algTimesChanged, this, &VXModelSelectController::repaint);
    connect(&patch, &VXModelPresetControl::slotTimeAnswered, this, &VXModelSelectController::onSlotTime);
    connect(&patch, &VXModelPresetControl::currentPresetChanged, this, &VXModelSelectController::reselect);
    connect(&patch, &VXModelPresetControl::selectedPositionChanged, this, &VXModelSelectController::reselect);
    connect(&patch, &VXModelPresetControl::chainOrderChanged, this, &VXModelSelectController::reselect);
    connect(&patch, &VXModelPresetControl::slotChanged, this, &VXModelSelectController::onSlotChanged);
    connect(&patch, &VXModelPresetControl::currentSceneChanged, this, &VXModelSelectController::repaint);
    connect(&userIRs, &VXUserIRList::namesChanged, this, &VXModelSelectController::repaint);
    connect(&captures, &VXCaptureList::slotsChanged, this, &VXModelSelectController::repaint);
}

void VXModelSelectController::setShown(bool shown)
{
    _shown = shown;
    // One flag stands for whatever was missed while hidden, so catching up takes the full path:
    // filter back to "All" and the slot read again, even if a repaint was all that was due.
    if (shown && std::exchange(_staleWhileHidden, false)) {
        _classifyFilter = QStringLiteral("All");
        getModelSource();
    }
}

void VXModelSelectController::reselect()
{
    if (!_shown) {
        _staleWhileHidden = true;
        return;
    }
    _classifyFilter = QStringLiteral("All");
    getModelSource();
}

void VXModelSelectController::onSlotChanged(int slot)
{
    const int position = _patch.selectModelIndex();
    // tapCategory() and tapModel() store their choice before writing it, so a slot that now holds
    // that same choice compares equal here and is merely repainted; that is what keeps the filter
    // after the browser's own tap.
    const bool shownElsewhere = slot == _patch.getSlotID(position)
        && (_patch.getCurretCategoryID(position) != _selectCategoryIndex
            || _patch.getCurretAlgID(position) != _selectModelCode);
    if (shownElsewhere)
        reselect();
    else
        repaint(); // another slot: the IR and capture rule may have changed
}

void VXModelSelectController::repaint()
{
    if (!_shown) {
        _staleWhileHidden = true;
        return;
    }
    Q_EMIT changed();
}

bool VXModelSelectController::editable() const
{
    // Choices can be made with a patch loaded and scene 0 current; in other scenes the whole
    // browser is dimmed and taps are refused silently.
    return _patch.curretPreset() != nullptr && _patch.curretScene() == 0;
}

std::optional<double> VXModelSelectController::currentSlotTime() const
{
    // The slot number stored with the time is compared so that a time measured for an earlier
    // selection is not applied to this one. The test for _slotId >= 0 keeps "no slot" (-1) from
    // matching.
    if (_lastSlotTime && _lastSlotTime->slot == _slotId && _slotId >= 0)
        return _lastSlotTime->time;
    return std::nullopt;
}

QList<std::shared_ptr<VXModelCategory>> VXModelSelectController::categories() const
{
    return _catalogue.getModelCategotyArrayWithNone();
}

QStringList VXModelSelectController::classifyNames() const
{
    return _catalogue.getAllClassifyName(_selectCategoryIndex);
}

QList<std::shared_ptr<VXModel>> VXModelSelectController::models() const
{
    return _catalogue.getModels(_selectCategoryIndex, _classifyFilter, _userIRs.names(), _captures.slots());
}

bool VXModelSelectController::canTimeSelect(const std::shared_ptr<VXModel>& model) const
{
    if (!editable())
        return false;
    const auto time = currentSlotTime();
    // No report yet, or NaN, counts as no limit: the model stays selectable rather than being
    // blocked by a missing figure.
    if (!time || std::isnan(*time))
        return true;
    // A cost equal to the time still fits: with 40 reported, a model costing 40 is allowed and one
    // costing 41 is refused.
    return *time >= _catalogue.getAlgTime(model);
}

bool VXModelSelectController::canCategory(int k) const
{
    if (!editable())
        return false;
    const int s = _selectCategoryIndex;
    // IR and capture share one conflict count. With a count of 2, a slot in category 3 may not
    // change to 7 or 16, while a slot already in 7 or 16 may move between the two, as that adds no
    // further user.
    const bool shared = k == kCategoryIR || k == kCategoryCapture;
    if (shared && _patch.slotConflictNum() >= 2 && s != kCategoryIR && s != kCategoryCapture)
        return false;
    const auto time = currentSlotTime();
    if (!time || k == -1 || std::isnan(*time))
        return true;
    // A category without a name or without listed costs cannot be judged, so it is left open.
    const auto name = _catalogue.getCategoryName(k);
    if (!name || !_catalogue.algTimes().contains(*name))
        return true;
    // One affordable model is enough: with time 45, costs 50 and 40 open the category, costs 50
    // and 55 close it. A listed but empty cost list closes it as well.
    for (int cost : _catalogue.algTimes().value(*name))
        if (cost <= *time)
            return true;
    return false;
}

// Costs and models are matched by position: with costs 50, 40, 30 and time 42, the model at
// position 1 is returned. Null means no pick could be made, also for a NaN time, since comparisons
// with NaN are false; tapCategory() then falls back to the category's first model.
std::shared_ptr<VXModel> VXModelSelectController::getFirstCanSelectModel(int k) const
{
    const auto time = currentSlotTime();
    if (!time || k < 0)
        return nullptr;
    const auto name = _catalogue.getCategoryName(k);
    const auto category = findCategory(_catalogue, k);
    if (!name || !category)
        return nullptr;
    // Only positions that hold a model count: a cost list longer than the category is ignored
    // beyond its models.
    const QList<int> costs = _catalogue.algTimes().value(*name);
    for (qsizetype j = 0; j < costs.size() && j < category->models.size(); ++j)
        if (costs.at(j) <= *time)
            return category->models.at(j);
    return nullptr;
}

QString VXModelSelectController::modelIconPath(const VXModel& model)
{
    QString path = QStringLiteral("assets/image/EffectIcons/") + model.module.toUpper();
    // A missing class becomes an empty string and takes the last branch, where the file is named
    // after the model. The classes tested by name share one picture each.
    const QString classify = model.classify.value_or(QString());
    if (classify == QLatin1String("User IR"))
        path += QStringLiteral("/User IR.png");
    else if (classify.compare(QLatin1String("Dodod Evuda"), Qt::CaseInsensitive) == 0)
        path += QStringLiteral("/Sound_Clone.png");
    else if (classify.compare(QLatin1String("Vedo Dadez"), Qt::CaseInsensitive) == 0)
        path += QStringLiteral("/Tone_Catch.png");
    else
        path += QLatin1Char('/') + model.getName() + QStringLiteral(".png");
    // Blanks are replaced in the whole path at the end, so the module folder is covered too:
    // module "amp" with getName() "Blue One" gives "assets/image/EffectIcons/AMP/Blue_One.png".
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
    auto& c = _patch;
    const int position = c.selectModelIndex();
    _slotModel = _catalogue.getModel(c.getCurretCategoryID(position), c.getCurretAlgID(position));
    _slotId = c.getSlotID(position);
    // The time is asked for here at most once in the controller's life, and just while no report
    // has been stored. The flag is set before the call so that a nested call cannot ask again.
    if (!_lastSlotTime && !_requestedOnce && _slotId >= 0) {
        _requestedOnce = true;
        c.getSlotTimeData(_slotId);
    }
    // An empty slot, or one whose model the catalogue does not know, is shown as "NONE": category
    // -1 and code -1.
    if (!_slotModel) {
        _selectCategoryIndex = -1;
        _selectModelCode = -1;
    } else {
        _selectModelCode = _slotModel->code;
        const auto category = _catalogue.getCategortWithModel(_slotModel);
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
    // Tapping the category already chosen still gets this far, so it brings the full list back
    // without writing anything to the slot.
    _classifyFilter = QStringLiteral("All");
    if (k == _selectCategoryIndex) {
        Q_EMIT changed();
        return TapResult::unchanged;
    }
    _selectCategoryIndex = k;
    const auto category = findCategory(_catalogue, k);
    if (category && !category->models.isEmpty()) {
        const auto first = getFirstCanSelectModel(k);
        // The fallback to the first model covers an unknown or NaN time and costs that match no
        // model position.
        _selectModelCode = first ? first->code : category->models.first()->code;
        Q_EMIT scrollToSelection(kKeepCategoryScroll, -1);
    } else {
        _selectModelCode = -1; // "NONE" empties the slot
    }
    {
        // One operation of the patch: the switches and the choice are announced together.
        auto& c = _patch;
        // The inner braces end this object's lifetime before changed() is emitted, so the grouped
        // operation is closed by the time the view repaints.
        const VXModelPresetControl::Operation operation(c);
        // The slot switches on in every scene (kept locally; the model choice is what is sent).
        const int slot = c.getSlotID(c.selectModelIndex());
        for (int scene = 0; scene < c.sceneCount(); ++scene)
            c.setModelSwitch(scene, slot, 1, false);
        sureAciton();
    }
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
    // This comes after the time check: tapping the current model when it no longer fits is
    // refused, not reported as unchanged.
    if (model->code == _selectModelCode)
        return TapResult::unchanged;
    _selectModelCode = model->code;
    sureAciton();
    Q_EMIT changed();
    return TapResult::chosen;
}

void VXModelSelectController::sureAciton(bool automatic)
{
    // The position is resolved again at the moment of writing, because a change of the chain order
    // can put another slot there.
    _slotId = _patch.getSlotID(_patch.selectModelIndex());
    // The patch announces the choice itself (the chain, the knob panel and the notes follow it).
    if (!automatic)
        _patch.setSelectModel(_slotId, _selectCategoryIndex, _selectModelCode);
}

void VXModelSelectController::jumpToSelect()
{
    // -1 is the "NONE" row for the category and the top for the models. It stays when the slot is
    // empty; otherwise the model's place is sought within the current filter.
    int categoryPosition = -1;
    int modelPosition = -1;
    if (_slotModel) {
        const auto all = _catalogue.categories();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all.at(i)->index == _selectCategoryIndex)
                categoryPosition = int(i);
        modelPosition = _catalogue.getModelIndex(_selectCategoryIndex, _selectModelCode, _classifyFilter);
    }
    Q_EMIT scrollToSelection(categoryPosition, modelPosition);
    sureAciton(true);
}

void VXModelSelectController::setClassifyFilter(const QString& filter)
{
    // The filter must be set before the jump, which looks up the model's place in the filtered
    // list. Nothing is written to the slot, since jumpToSelect() passes automatic = true.
    _classifyFilter = filter;
    jumpToSelect();
    Q_EMIT changed();
}

void VXModelSelectController::toggleGrid()
{
    // The mode flips before the jump because the view's scrollTo() asks showGrid() whether to
    // count list rows or tile lines. _firstLayout is cleared after it, so this first jump still
    // uses the fixed two-column estimate.
    _showGrid = !_showGrid;
    jumpToSelect();
    _preferences.setCategoryList(_showGrid);
    _firstLayout = false;
    Q_EMIT changed();
}

std::optional<int> VXModelSelectController::userIrNumberAt(int position) const
{
    const auto name = _catalogue.getCategoryName(_selectCategoryIndex);
    if (!name || *name != QLatin1String("IR") || position < 0)
        return std::nullopt;
    // Under the "User IR" filter the list position is the number itself. Under "All" the 30
    // factory entries come first: position 32 is user IR 2, position 29 has no number.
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
    _userIRs.rename(number, name);
    Q_EMIT changed();
    return true;
}

void VXModelSelectController::deleteUserIr(int number)
{
    _userIRs.remove(number);
    Q_EMIT changed();
}

void VXModelSelectController::askRenameUserIr(int number)
{
    const auto irs = _userIRs.names();
    VXTextPrompt prompt;
    prompt.field = VXTextPrompt::Field::name;
    prompt.title = vxTr(QStringLiteral("Rename"));
    prompt.label = vxTr(QStringLiteral("Max. ")) + QStringLiteral("16") + vxTr(QStringLiteral("characters"));
    prompt.initial = number >= 0 && number < irs.size() ? irs.at(number).name : QString();
    // The prompt may outlast the controller, hence the guarded pointer. The number is copied, so
    // the answer applies to the entry the prompt was opened for, whatever is selected by then.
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
    // The number is fixed when the question is asked, and the guarded pointer makes a late
    // confirmation do nothing once the controller is gone.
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
    // caution() gives null once the prompt has closed, so a later refusal opens a new one while
    // repeated taps do not stack several.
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
    // A late answer for a slot left in the meantime is dropped, so it cannot replace the time held
    // for the current one.
    if (!_shown || slot != _slotId)
        return;
    _lastSlotTime = SlotTime{slot, time};
    Q_EMIT changed();
}
