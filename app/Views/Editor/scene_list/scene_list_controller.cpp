/*
 * Holds the selected scene and supplies labels for the scene column, mirroring the patch. Signals
 * from the patch and the device end in announce, which stays silent while the column is hidden;
 * setShown catches up afterwards by reading the patch's scene again. A choice made here goes the
 * other way, from setSelectIndex to the patch.
 */
#include "Views/Editor/scene_list/scene_list_controller.h"

#include "main/vx_interactions.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"

#include <QPointer>

SceneListController::SceneListController(VXModelPresetControl& patch, const VXConnectedDevice& device,
                                         VXInteractions& interactions, QObject* parent)
    : QObject(parent)
    , _patch(patch)
    , _device(device)
    , _interactions(interactions)
    , _selectIndex(patch.curretScene())
{
    connect(&patch, &VXModelPresetControl::currentSceneChanged, this, &SceneListController::followScene);
    connect(&patch, &VXModelPresetControl::currentPresetChanged, this,
            [this] { followScene(_patch.curretScene()); });
    // A scene's name.
    connect(&patch, &VXModelPresetControl::sceneChanged, this, &SceneListController::announce);
    // The firmware decides whether names are shown.
    connect(&device, &VXConnectedDevice::changed, this, &SceneListController::announce);
}

void SceneListController::setShown(bool shown)
{
    // _shown starts true and the constructor has already read the scene, so a first show changes
    // nothing.
    if (shown == _shown)
        return;
    _shown = shown;
    if (shown) // what changed while hidden
        followScene(_patch.curretScene());
}

void SceneListController::followScene(int scene)
{
    // Scenes 0 to 4 are accepted; anything else, such as -1 or 5, selects scene 0.
    _selectIndex = scene >= 0 && scene <= 4 ? scene : 0;
    announce();
}

void SceneListController::announce()
{
    if (_shown)
        Q_EMIT changed();
}

int SceneListController::sceneCount() const { return _patch.curretPreset() ? _patch.sceneCount() : 0; }

bool SceneListController::canRename() const { return _device.isAfterTime1(); }

QString SceneListController::storedName(int scene) const
{
    const QStringList names = _patch.sceneNames();
    return scene >= 0 && scene < names.size() ? names.at(scene) : QString();
}

QString SceneListController::label(int scene) const
{
    const QString fallback = vxTr(QStringLiteral("Scene")) + QLatin1Char(' ') + QString::number(scene + 1);
    if (!canRename() || !_patch.curretPreset())
        return fallback;
    const QStringList names = _patch.sceneNames();
    // Stored names count only when there is one per scene; a list of another length gives the
    // numbered fallback for each row, as does an empty name for its own row.
    if (names.size() != sceneCount() || scene < 0 || scene >= names.size() || names.at(scene).isEmpty())
        return fallback;
    const QString& name = names.at(scene);
    // For scene 1, a stored "Scene 2" goes through the translation table, while "Lead" is shown as
    // stored.
    if (name.contains(QLatin1String("Scene")) && name.contains(QString::number(scene + 1)))
        return vxTr(name);
    return name;
}

void SceneListController::setSelectIndex(int scene)
{
    // Set before the patch is told, so code that reads selectIndex during changeScene already gets
    // the new scene. The index is not range checked here, so callers pass an existing row.
    _selectIndex = scene;
    // The current patch announces the choice to every panel that follows the scene.
    _patch.changeScene(scene);
    Q_EMIT changed();
}

void SceneListController::askRename(int scene)
{
    VXTextPrompt prompt;
    prompt.field = VXTextPrompt::Field::label;
    prompt.title = vxTr(QStringLiteral("Scene Rename"));
    prompt.label = vxTr(QStringLiteral("Scene")) + QString::number(scene + 1) + vxTr(QStringLiteral("Name"));
    prompt.initial = storedName(scene);
    // The prompt may be answered after the controller is gone; the guarded pointer then turns the
    // answer into nothing.
    prompt.onAccept = [self = QPointer<SceneListController>(this), scene](const QString& name) {
        if (self)
            self->rename(scene, name);
    };
    _interactions.prompt(std::move(prompt));
}

void SceneListController::rename(int scene, const QString& name)
{
    // Length is counted in UTF-16 units: "Scene 1" has 7 and just fits.
    if (name.isEmpty() || name.size() > kNameLimit)
        return;
    _patch.setSceneName(scene, name, true);
    Q_EMIT changed();
}
