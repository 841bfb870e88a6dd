// End to end: the whole handshake chain of the connection page, one request after the answer to
// the one before, against an emulated processor that was only constructed: every answer comes
// from its state, and the app's own readers take each one into the model.
#include "support/LinkRig.h"

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "model/VXCompatible.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <gtest/gtest.h>

namespace {

class Handshake : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so a test can rely on a
    // connected device. The model sink is what lets the answers fill the app's model, which the
    // test reads at the end.
    void SetUp() override
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        ASSERT_TRUE(rig->connect());
    }
    // The subscription goes first: its handler refers to locals of the test body, which no longer
    // exist by now, so no further event may reach it. The processor goes before the rig because it
    // was built on the rig's ports.
    void TearDown() override
    {
        subscription = {};
        proc.reset();
        rig.reset();
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    EventSubscription subscription;
};

TEST_F(Handshake, EveryStepIsAnsweredFromTheProcessorsState)
{
    // Indexes are zero-based while the default names count from 1, so current patch 41 is read
    // back as "Patch 42". Slot 2 gets capture data and slot 3 stays without, which gives the
    // states 1 and 0 checked below.
    proc->withState([](emu::State& s) {
        s.currentPatch = 41;
        s.userIrNames[0] = "Studio";
        s.captures[2] = emu::Bytes(8840, 0);
        s.captureNames[2] = "Crunch";
        emu::State::setPatchText(s.patches[41], emu::State::kAuthorAt, emu::State::kAuthorBytes, "Ana");
    });
    VXAppModel& app = *rig->root;
    auto& control = app.currentPatch();
    bool finished = false;
    // The chain of the connection page: each answer's notice sends the next request.
    subscription = app.eventBus().subscribe<VXMessageNoticeEvent>([&](const VXMessageNoticeEvent& e) {
        // There is no case for 0x90000 or 0x1000000: the app itself sends the requests for
        // 0x1000000 and 0x3000001. From 0x3000001 on, each case sends the next request, until the
        // answer at 0x5000013 ends the chain.
        switch (e.address) {
        case 0x3000001: app.presetLibrary().startLoadPresetList(); break;
        case 0x1080000: control.requestFirwareVersion(); break;
        case 0x3000005: LinkRig::device()->requestMessage(0xA0000); break;
        case 0xA0000: control.requestPersetStar(); break;
        case 0x3000003: app.userIRs().requestNames(); break;
        case 0x4000003: control.requestAlgTimes(); break;
        case 0x300000A:
            // A failed assertion only leaves this handler, not the test. The chain then stops, and
            // the wait for `finished` fails after its 15 s.
            ASSERT_TRUE(app.connectedDevice().canUseToneCatch());
            app.captures().getToneCatchList();
            break;
        case 0x7000003: app.deviceSession().requestDeviceInfo(); break;
        case 0x5000013: finished = true; break;
        default: break;
        }
    });
    app.deviceSession().requestBootProbe(); // a processor in normal mode stays silent
    app.deviceSession().requestScreenLockState();
    control.requestCurretIndex();
    ASSERT_TRUE(vxtest::spinUntil([&] { return finished; }, 15000));

    // The whole list is compared, so a repeated, extra or reordered request fails the test as
    // surely as one left out. The unanswered boot probe is in it too, as 0x3800.
    std::vector<int32_t> order;
    for (const auto& p : proc->received())
        order.push_back(p.address);
    EXPECT_EQ(order, (std::vector<int32_t>{0x3800, 0x5000017, 0x90000, 0x1000000, 0x3000001, 0x1080000, 0x3000005,
                                           0xA0000, 0x3000003, 0x4000003, 0x300000A, 0x7000003, 0x5000013}));

    ASSERT_TRUE(control.curretPreset());
    EXPECT_EQ(control.curretIndex(), 41);
    EXPECT_EQ(control.curretPreset()->presetInfo.name, QStringLiteral("Patch 42"));
    EXPECT_EQ(control.curretPreset()->presetInfo.slotCount, 12);
    ASSERT_EQ(app.presetLibrary().presetList().size(), 300);
    EXPECT_EQ(app.presetLibrary().presetList()[0].name, QStringLiteral("Patch 1"));
    EXPECT_EQ(app.presetLibrary().presetList()[299].name, QStringLiteral("Patch 300"));
    EXPECT_EQ(app.presetLibrary().presetList()[41].author, QStringLiteral("Ana"));
    EXPECT_EQ(app.presetLibrary().presetList()[299].presetId, 299);
    // The test sets neither the firmware version nor the drum values, so these are the processor's
    // initial state as it came through the readers.
    EXPECT_EQ(app.globalSettings().firwareVersion(), QStringLiteral("V1.4.0"));
    EXPECT_EQ(app.globalSettings().drumData().bpm, 120);
    EXPECT_EQ(app.globalSettings().drumData().volume, 50);
    ASSERT_EQ(app.userIRs().names().size(), 50);
    EXPECT_EQ(app.userIRs().names()[0].name, QStringLiteral("Studio"));
    const auto& captures = app.captures().slots();
    ASSERT_EQ(captures.size(), 30);
    EXPECT_EQ(captures[2].name, QStringLiteral("Crunch"));
    EXPECT_EQ(captures[2].state, 1);
    EXPECT_EQ(captures[3].state, 0);
    ASSERT_TRUE(LinkRig::device());
    EXPECT_EQ(LinkRig::device()->bootRecord, (std::vector<int>{3, 1, 0, 0}));
}

} // namespace
