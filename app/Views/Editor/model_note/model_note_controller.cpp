/*
 * Keeps the selected slot's catalogue model as one cached pointer and tells the panel when to
 * redraw. The patch signals connected here end in follow(), which looks the model up again and
 * emits changed() if the pointer differs; the text and icon getters read that cached model. While
 * hidden, follow() just sets a stale flag, which setShown() turns into one forced refresh.
 */
#include "Views/Editor/model_note/model_note_controller.h"

#include "Views/Editor/model_select/model_select_controller.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "model/GlobalSoftwareSettings.h"

EditModelNoteController::EditModelNoteController(VXModelPresetControl& patch, VXModelManagerCenter& catalogue,
                                                 GlobalSoftwareSettings& preferences, QObject* parent)
    : QObject(parent)
    , _patch(patch)
    , _catalogue(catalogue)
    , _preferences(preferences)
{
    // Looked up before the signals are connected, so the first follow() already has a model to
    // compare with.
    _noteModel = _catalogue.getModel(_patch.getCurretCategoryID(), _patch.getCurretAlgID());
    const auto follow = [this] { this->follow(); };
    connect(&patch, &VXModelPresetControl::selectedPositionChanged, this, follow);
    connect(&patch, &VXModelPresetControl::chainOrderChanged, this, follow);
    connect(&patch, &VXModelPresetControl::currentPresetChanged, this, follow);
    connect(&patch, &VXModelPresetControl::slotChanged, this, follow);
    connect(&catalogue, &VXModelManagerCenter::catalogueLoaded, this, [this] { this->follow(true); });
    _isOpen = _preferences.modelNoteVisibility();
}

void EditModelNoteController::setShown(bool shown)
{
    _shown = shown;
    // The exchange clears the flag as it reads it, so showing the panel twice refreshes it once.
    if (shown && std::exchange(_staleWhileHidden, false))
        follow(true);
}

void EditModelNoteController::follow(bool always)
{
    if (!_shown) {
        _staleWhileHidden = true;
        return;
    }
    std::shared_ptr<const VXModel> model = _catalogue.getModel(_patch.getCurretCategoryID(), _patch.getCurretAlgID());
    const bool another = model != _noteModel;
    if (!another && !always)
        return;
    _noteModel = std::move(model);
    // A forced refresh of the same model emits false, so there is no jump to the top.
    Q_EMIT changed(another && _isOpen);
}

QString EditModelNoteController::description() const
{
    if (!_noteModel)
        return {};
    const bool chinese = vxLocale().startsWith(QLatin1String("zh"));
    return chinese ? _noteModel->descriptionCN : _noteModel->descriptionEN;
}

QString EditModelNoteController::iconPath() const
{
    return _noteModel ? VXModelSelectController::modelIconPath(*_noteModel) : QString();
}

void EditModelNoteController::toggle()
{
    // The state changes before the signals go out, so a slot that reads isOpen() gets the new
    // value.
    _isOpen = !_isOpen;
    _preferences.setModelNoteVisibility(_isOpen);
    Q_EMIT openChanged(_isOpen);
    Q_EMIT changed(false);
}
