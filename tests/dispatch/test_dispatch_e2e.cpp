// End to end with the emulated processor: the real library and device link carry an edit out and
// the processor's echo back, and the dispatcher has stored it before any screen hears the notice;
// a change made on the processor arrives the same way; an EQ reset is answered once, not for ever.
#include "support/LinkRig.h"
#include "support/CurrentPatchFixture.h"
#include "support/DeviceLinkJournal.h"
#include "usb_tools/VXReplyRouter.h"

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <gtest/gtest.h>

namespace {

using emu::Bytes;

size_t packetsAt(const emu::EmulatedProcessor& proc, int32_t address)
{
    size_t n = 0;
    for (const auto& p : proc.received())
        n += p.address == address ? 1 : 0;
    return n;
}

class DispatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The app model, not the journal, is behind the link.
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        ASSERT_TRUE(rig->connect());

        patch = vxtest::installFilledCurrentPatch();
    }
    void TearDown() override
    {
        proc.reset();
        rig.reset();
    }
    // Whatever the app wrote before this request reaches the processor before the request does:
    // once its answer is back, the processor has seen everything the app wrote until now.
    void roundTrip()
    {
        proc->setCannedAnswer(0x5000017, Bytes { 0, 0, 0, 0 });
        auto sub = rig->bus().subscribe<VXMessageNoticeEvent>(
            [&](const VXMessageNoticeEvent& e) { seen.emplace_back(e.address, 0.0); });
        ASSERT_TRUE(rig->device()->requestMessage(0x5000017));
        ASSERT_TRUE(waitForNotice(0x5000017));
    }
    bool waitForNotice(int64_t address)
    {
        return vxtest::spinUntil([&] {
            for (const auto& [a, data] : seen)
                if (a == address)
                    return true;
            return false;
        }, 3000);
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::shared_ptr<VXModelPreset> patch;
    std::vector<std::pair<int64_t, double>> seen; // notice address, model value when it arrived
};

TEST_F(DispatchEndToEnd, KnobEditGoesOutAndItsEchoIsInTheModelBeforeTheNotice)
{
    auto sub = rig->bus().subscribe<VXMessageNoticeEvent>([&](const VXMessageNoticeEvent& e) {
        seen.emplace_back(e.address, patch->scene.effectSlotAlgroParam[3 * 25 + 7]);
    });
    auto& c = VXAppModel::current().currentPatch();
    c.setSelectModelIndex(3);
    c.algKnobChangeValue(7, 0.5);
    ASSERT_TRUE(proc->waitForPackets(1));
    // The edit arrives at the processor as one write with the exact parameter payload.
    const auto got = proc->received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].address, 0x1040003);
    EXPECT_EQ(got[0].type, 18);
    EXPECT_EQ(got[0].payload, (emu::Bytes { 0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F }));
    patch->scene.effectSlotAlgroParam[3 * 25 + 7] = 0.0; // only the echo can put the value back
    ASSERT_TRUE(waitForNotice(0x1040003));
    for (const auto& [address, value] : seen) {
        if (address == 0x1040003) {
            EXPECT_EQ(value, 0.5);
        }
    }
    roundTrip();
    EXPECT_EQ(packetsAt(*proc, 0x1040003), 1u); // the echo is not written back
}

TEST_F(DispatchEndToEnd, AChangeMadeOnTheProcessorUpdatesTheModel)
{
    auto sub = rig->bus().subscribe<VXMessageNoticeEvent>([&](const VXMessageNoticeEvent& e) {
        seen.emplace_back(e.address, e.address == 0x1090001 ? patch->scene.patchVol[1]
                                                            : rig->root->globalSettings().drumData().bpm);
    });
    proc->sendPacket(0x1090001, Bytes { 1, 0, 42, 0 });
    proc->sendPacket(0xA0003, Bytes { 0x78, 0 });
    ASSERT_TRUE(waitForNotice(0x1090001));
    ASSERT_TRUE(waitForNotice(0xA0003));
    EXPECT_EQ(patch->scene.patchVol[1], 42);
    EXPECT_EQ(rig->root->globalSettings().drumData().bpm, 120);
    EXPECT_EQ(seen, (std::vector<std::pair<int64_t, double>> { { 0x1090001, 42.0 }, { 0xA0003, 120.0 } }));
    EXPECT_TRUE(proc->received().empty());
}

TEST_F(DispatchEndToEnd, AnEQResetOfAnEchoingProcessorIsAnsweredOnce)
{
    std::vector<bool> answered;
    QObject context;
    QObject::connect(&rig->root->globalEQ(), &VXGlobalEQModel::resetReported, &context,
                     [&](bool a) { answered.push_back(a); });
    proc->sendPacket(0x30004, Bytes {});
    // The processor's reset is answered; the processor echoes the answer; the echo is handled.
    ASSERT_TRUE(vxtest::spinUntil([&] { return answered.size() >= 2; }, 5000));
    EXPECT_EQ(answered, (std::vector<bool> { true, false }));
    roundTrip();
    EXPECT_EQ(packetsAt(*proc, 0x30004), 1u);
    EXPECT_EQ(answered.size(), 2u);
}

TEST(LinkRigTest, TheJournalOrTheAppModelIsBehindTheLink)
{
    {
        LinkRig rig;
        EXPECT_EQ(&LinkRig::manager().messageSink(), rig.journal.get());
    }
    {
        LinkRig rig(40, LinkRig::Sink::model);
        EXPECT_EQ(&LinkRig::manager().messageSink(), static_cast<VXDeviceMessageSink*>(&rig.root->router()));
    }
}

} // namespace
