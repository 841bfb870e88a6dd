#include "Views/Editor/model_note/model_note_controller.h"

#include "Views/Editor/model_select/model_select_controller.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/sp_utils.h"

namespace {
const QString kVisibilityKey = QStringLiteral("ModelNoteVisibility");
}

EditModelNoteController::EditModelNoteController(QObject* parent)
    : QObject(parent)
{
    auto& c = VXModelPresetControl::sharedInstance();
    _noteModel = VXModelManagerCenter::sharedInstance().getModel(c.getCurretCategoryID(), c.getCurretAlgID());
    auto& bus = GlobalEventBus::sharedInstance().event();
    _announce = bus.subscribe<VXAlgorithmRefreshEvent>([this](const VXAlgorithmRefreshEvent& e) {
        if (!_shown)
            return;
        _noteModel = VXModelManagerCenter::sharedInstance().getModel(int(e.category), e.modelCode);
        Q_EMIT changed(_isOpen);
    });
    _catalogue = bus.subscribe<VXloadJsonFinishEvent>([this](const VXloadJsonFinishEvent&) {
        if (_shown)
            Q_EMIT changed(false);
    });
    if (PreferenceUtils::isInitialized())
        _isOpen = PreferenceUtils::getBool(kVisibilityKey, true);
}

QString EditModelNoteController::description() const
{
    if (!_noteModel)
        return {};
    const bool chinese = VXLocalizations::sharedInstance().locale().startsWith(QLatin1String("zh"));
    return chinese ? _noteModel->descriptionCN : _noteModel->descriptionEN;
}

QString EditModelNoteController::iconPath() const
{
    return _noteModel ? VXModelSelectController::modelIconPath(*_noteModel) : QString();
}

void EditModelNoteController::toggle()
{
    _isOpen = !_isOpen;
    if (PreferenceUtils::isInitialized())
        PreferenceUtils::setBool(kVisibilityKey, _isOpen);
    Q_EMIT openChanged(_isOpen);
    Q_EMIT changed(false);
}
