#include "Views/Editor/editor_session.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "model/VXCmdCodeAddr.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"

#include <QTimer>

namespace {

std::unique_ptr<VXEditorSession>& instanceSlot()
{
    static std::unique_ptr<VXEditorSession> s;
    return s;
}

constexpr int64_t kPatchArrived = 0x1000000;
constexpr int64_t kFactoryResetDone = 0x5000006;
constexpr int64_t kSelectedPosition = 0x1040001;

} // namespace

VXEditorSession& VXEditorSession::sharedInstance()
{
    if (!instanceSlot())
        instanceSlot().reset(new VXEditorSession());
    return *instanceSlot();
}

void VXEditorSession::resetSharedInstance() { instanceSlot().reset(); }

void VXEditorSession::start()
{
    if (_started)
        return;
    _started = true;
    auto& bus = GlobalEventBus::sharedInstance().event();
    _notices = bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) { onNotice(e.address); });
    _texts = bus.subscribe<TextEvent>([this](const TextEvent& e) { onText(e.text); });
}

void VXEditorSession::selectPosition(int position)
{
    VXModelPresetControl::sharedInstance().setSelectModelIndex(position);
    GlobalEventBus::sharedInstance().event().fire(VXMessageNoticeEvent(kSelectedPosition));
}

void VXEditorSession::requestSlotTime()
{
    auto& c = VXModelPresetControl::sharedInstance();
    const int slot = c.getSlotID(c.selectModelIndex());
    if (slot >= 0)
        c.getSlotTimeData(slot);
}

void VXEditorSession::onNotice(int64_t address)
{
    if (address == kPatchArrived) {
        selectPosition(0);
        EffectChainProvider::sharedInstance().setOperateCancelClick();
        QTimer::singleShot(_timing.reopenSteppingMs, this,
                           [] { PresetListSourceController::sharedInstance().setCanChangePreset(true); });
        return;
    }
    if (address != kFactoryResetDone)
        return;
    // The four reads go out whether or not the editor is shown; a second reset within the 1.5 s
    // starts a second sequence.
    VXAppModel::current().userIRs().requestNames();
    const int step = _timing.reloadStepMs;
    QTimer::singleShot(step, this,
                       [] { VXAppModel::current().globalSettings().requestBlock(GlobalDataStruct::Block::drum); });
    QTimer::singleShot(2 * step, this, [] { VXAppModel::current().presetLibrary().startLoadPresetList(); });
    QTimer::singleShot(3 * step, this, [] { VXAppModel::current().captures().getToneCatchList(); });
}

void VXEditorSession::onText(const QString& text)
{
    int delay = -1;
    if (text == QLatin1String("slotTime"))
        delay = _timing.slotTimeAfterTapMs;
    else if (text == QLatin1String("ChangePatch"))
        delay = _timing.slotTimeAfterPatchMs;
    if (delay >= 0)
        QTimer::singleShot(delay, this, [] { requestSlotTime(); });
}
