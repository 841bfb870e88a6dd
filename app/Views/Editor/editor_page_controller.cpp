#include "Views/Editor/editor_page_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"

namespace {
constexpr int64_t kSceneSlotStates = 0x1090004;
constexpr int64_t kRouting = 0x2000000;
constexpr int64_t kLevelA = 0x3000006;
constexpr int64_t kLevelB = 0x3000007;
constexpr int64_t kOperationResult = 0x6000000;
constexpr int64_t kRoutingFirst = 0x1050000;
constexpr int64_t kRoutingAll = 0x105000B;
} // namespace

VXEditorPageController::VXEditorPageController(VXInteractions& interactions, QObject* parent)
    : QObject(parent)
    , _interactions(interactions)
{
    auto& bus = GlobalEventBus::sharedInstance().event();
    _notices = bus.subscribe<VXMessageNoticeEvent>(
        [this](const VXMessageNoticeEvent& e) { onNotice(e.address, e.value); });
    _fontSize = bus.subscribe<VXFontSizeEvent>([this](const VXFontSizeEvent&) {
        if (_shown)
            Q_EMIT rebuild();
    });
}

VXEditorPageController::~VXEditorPageController()
{
    if (_overload)
        _overload->close();
}

bool VXEditorPageController::isSkipped(int64_t address)
{
    return address == kLevelA || address == kLevelB || address == kOperationResult;
}

void VXEditorPageController::onNotice(int64_t address, int64_t value)
{
    if (!_shown || isSkipped(address))
        return;
    auto& chain = EffectChainProvider::sharedInstance();
    if (address == kSceneSlotStates)
        chain.refresh();
    if (address == kRouting) {
        chain.refresh();
    } else if (address == kOverload) {
        if (value == 1 && !overloadAlertOpen())
            showOverloadPrompt();
    } else {
        Q_EMIT rebuild();
        if (address == kSceneChange && VXModelPresetControl::sharedInstance().curretScene() != 0) {
            Q_EMIT closePopups();
            chain.setOperateCancelClick();
        }
    }

    if (address == kRoutingAll) {
        if (chain.hasNodeClick() && !chain.changeFromPanel())
            chain.operateOnTap(chain.aInputItem());
        chain.setChangeFromPanel(false);
    }
    if (address >= kRoutingFirst && address <= kRoutingAll)
        chain.refresh();
}

void VXEditorPageController::showOverloadPrompt()
{
    VXConfirmation confirmation;
    confirmation.title = vxTr(QStringLiteral("CAUTION"));
    confirmation.text = vxTr(QStringLiteral("System overload !\n Please try to reorganize your effect chain !"));
    confirmation.cancellable = false;
    _overload = _interactions.confirm(std::move(confirmation));
}
