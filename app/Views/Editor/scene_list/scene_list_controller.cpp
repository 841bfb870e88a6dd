#include "Views/Editor/scene_list/scene_list_controller.h"

#include "main/vx_interactions.h"
#include "model/VXCompatible.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QPointer>

namespace {
constexpr int64_t kSceneChange = 0x3000001;
VXModelPresetControl& control() { return VXModelPresetControl::sharedInstance(); }
} // namespace

SceneListController::SceneListController(VXInteractions& interactions, QObject* parent)
    : QObject(parent)
    , _interactions(interactions)
    , _selectIndex(control().curretScene())
{
    _notices = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
        [this](const VXMessageNoticeEvent& e) {
            if (!_shown || e.address != kSceneChange)
                return;
            const int scene = control().curretScene();
            _selectIndex = scene >= 0 && scene <= 4 ? scene : 0;
            Q_EMIT changed();
        });
}

int SceneListController::sceneCount() const { return control().curretPreset() ? control().sceneCount() : 0; }

bool SceneListController::canRename() { return isAfterTime1(); }

QString SceneListController::storedName(int scene) const
{
    const QStringList names = control().sceneNames();
    return scene >= 0 && scene < names.size() ? names.at(scene) : QString();
}

QString SceneListController::label(int scene) const
{
    const QString fallback = vxTr(QStringLiteral("Scene")) + QLatin1Char(' ') + QString::number(scene + 1);
    if (!canRename() || !control().curretPreset())
        return fallback;
    const QStringList names = control().sceneNames();
    if (names.size() != sceneCount() || scene < 0 || scene >= names.size() || names.at(scene).isEmpty())
        return fallback;
    const QString& name = names.at(scene);
    if (name.contains(QLatin1String("Scene")) && name.contains(QString::number(scene + 1)))
        return vxTr(name);
    return name;
}

void SceneListController::setSelectIndex(int scene)
{
    _selectIndex = scene;
    control().changeScene(scene);
    GlobalEventBus::sharedInstance().event().fire(VXMessageNoticeEvent(kSceneChange));
    Q_EMIT changed();
}

void SceneListController::askRename(int scene)
{
    VXTextPrompt prompt;
    prompt.field = VXTextPrompt::Field::label;
    prompt.title = vxTr(QStringLiteral("Scene Rename"));
    prompt.label = vxTr(QStringLiteral("Scene")) + QString::number(scene + 1) + vxTr(QStringLiteral("Name"));
    prompt.initial = storedName(scene);
    prompt.onAccept = [self = QPointer<SceneListController>(this), scene](const QString& name) {
        if (self)
            self->rename(scene, name);
    };
    _interactions.prompt(std::move(prompt));
}

void SceneListController::rename(int scene, const QString& name)
{
    if (name.isEmpty() || name.size() > kNameLimit)
        return;
    control().setSceneName(scene, name, true);
    Q_EMIT changed();
}
