#include "Views/Editor/editor_page_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QTimer>

VXEditorPageController::VXEditorPageController(VXModelPresetControl& patch, EffectChainProvider& chain,
                                               VXDeviceSession& device, EventBus& bus, VXInteractions& interactions,
                                               QObject* parent)
    : QObject(parent)
    , _chain(chain)
    , _interactions(interactions)
{
    connect(&device, &VXDeviceSession::overloadReported, this, &VXEditorPageController::onOverload);
    connect(&patch, &VXModelPresetControl::currentSceneChanged, this, &VXEditorPageController::onScene);
    connect(&patch, &VXModelPresetControl::routingReplaced, this, &VXEditorPageController::onRoutingReplaced);

    // What the page's panels show of the current patch. Level reports and operation results are
    // no announcements of the current patch, so they never get here; the routing is the chain
    // state's to follow, and its views (the chain, the routing panel) follow that.
    using C = VXModelPresetControl;
    const auto refresh = [this] { requestRebuild(); };
    connect(&patch, &C::currentPresetChanged, this, refresh);
    connect(&patch, &C::currentIndexChanged, this, refresh);
    connect(&patch, &C::sceneChanged, this, refresh);
    connect(&patch, &C::slotChanged, this, refresh);
    connect(&patch, &C::parameterChanged, this, refresh);
    connect(&patch, &C::slotDefinitionChanged, this, refresh);
    connect(&patch, &C::chainOrderChanged, this, refresh);
    connect(&patch, &C::selectedPositionChanged, this, refresh);
    connect(&patch, &C::assignmentsChanged, this, refresh);
    connect(&patch, &C::presetInfoChanged, this, refresh);
    _fontSize = bus.subscribe<VXFontSizeEvent>([this](const VXFontSizeEvent&) { requestRebuild(); });
}

VXEditorPageController::~VXEditorPageController()
{
    if (_overload)
        _overload->close();
}

void VXEditorPageController::requestRebuild()
{
    if (!_shown || _rebuildQueued)
        return;
    _rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        _rebuildQueued = false;
        if (_shown)
            Q_EMIT rebuild();
    });
}

void VXEditorPageController::onOverload(int64_t value)
{
    if (_shown && value == 1 && !overloadAlertOpen())
        showOverloadPrompt();
}

void VXEditorPageController::onScene(int scene)
{
    if (!_shown)
        return;
    requestRebuild();
    // Outside scene 0 nothing of the chain's arrangement can be edited: its menus and the
    // routing panel go.
    if (scene != 0) {
        Q_EMIT closePopups();
        _chain.setOperateCancelClick();
    }
}

void VXEditorPageController::onRoutingReplaced()
{
    if (!_shown)
        return;
    // The processor changed the routing on its own while a node was selected: the node may be
    // gone, so the panel shows chain A's input. A change made here keeps its node.
    if (_chain.hasNodeClick() && !_chain.changeFromPanel())
        _chain.operateOnTap(_chain.aInputItem());
    _chain.setChangeFromPanel(false);
}

void VXEditorPageController::showOverloadPrompt()
{
    VXConfirmation confirmation;
    confirmation.title = vxTr(QStringLiteral("CAUTION"));
    confirmation.text = vxTr(QStringLiteral("System overload !\n Please try to reorganize your effect chain !"));
    confirmation.cancellable = false;
    _overload = _interactions.confirm(std::move(confirmation));
}
