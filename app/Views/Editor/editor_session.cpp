/*
 * Runs the follow-up work for processor answers and slot or patch choices, mostly through
 * single-shot timers. Slot time requests from the chain's signal and from the event bus meet in
 * requestSlotTimeIn(), which differs only in its delay. Each timer has this object as its context,
 * so destroying the session drops the steps still waiting.
 */
#include "Views/Editor/editor_session.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "model/GlobalDataStruct.h"
#include "model/VXCaptureList.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QTimer>

VXEditorSession::VXEditorSession(VXEditorSessionServices services, QObject* parent)
    : QObject(parent), _s(services)
{
    connect(&_s.patch, &VXModelPresetControl::presetAnswered, this, &VXEditorSession::onPatchAnswered);
    connect(&_s.device, &VXDeviceSession::factoryResetAnswered, this, &VXEditorSession::onFactoryReset);
    connect(&_s.chain, &EffectChainProvider::slotTimeWanted, this,
            [this] { requestSlotTimeIn(_timing.slotTimeAfterTapMs); });
    _texts = _s.bus.subscribe<TextEvent>([this](const TextEvent& e) {
        if (e.text == QLatin1String("slotTime"))
            requestSlotTimeIn(_timing.slotTimeAfterTapMs);
        else if (e.text == QLatin1String("ChangePatch"))
            requestSlotTimeIn(_timing.slotTimeAfterPatchMs);
    });
}

VXEditorSession::~VXEditorSession() = default;

void VXEditorSession::requestSlotTime()
{
    // The selected chain position is translated to a slot id first; a negative id means there is
    // nothing to read.
    const int slot = _s.patch.getSlotID(_s.patch.selectModelIndex());
    if (slot >= 0)
        _s.patch.getSlotTimeData(slot);
}

void VXEditorSession::requestSlotTimeIn(int delayMs)
{
    // The slot is looked up when the timer fires, not when the request is made, so a selection
    // changed in between is the one read. Requests are not merged: two within the delay cause two
    // reads.
    QTimer::singleShot(delayMs, this, [this] { requestSlotTime(); });
}

void VXEditorSession::onPatchAnswered()
{
    _s.chain.selectPosition(0);
    _s.chain.setOperateCancelClick();
    QTimer::singleShot(_timing.reopenSteppingMs, this, [this] { _s.stepping.setCanChangePreset(true); });
}

void VXEditorSession::onFactoryReset()
{
    // The four reads go out whether or not the editor is shown; a second reset within the 1.5 s
    // starts a second sequence.
    _s.userIRs.requestNames();
    // With the default 500 ms step the names are requested at once, the drum block at 500 ms, the
    // patch list at 1000 ms and the captures at 1500 ms. The steps run on time alone and do not
    // wait for the previous answer.
    const int step = _timing.reloadStepMs;
    QTimer::singleShot(step, this, [this] { _s.globals.requestBlock(GlobalDataStruct::Block::drum); });
    QTimer::singleShot(2 * step, this, [this] { _s.library.startLoadPresetList(); });
    QTimer::singleShot(3 * step, this, [this] { _s.captures.getToneCatchList(); });
}
