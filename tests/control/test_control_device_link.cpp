// The road of one edit through the real device link: the controller stores the value and the
// device connection hands the exact payload to the library's send export.
#include "fake_device_lib.h"

#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "usb_tools/VXOutbox.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"

#include <gtest/gtest.h>

#include "support/QtTestHelpers.h"
#include "support/CurrentPatchFixture.h"

namespace {

// Runs controller edits through a complete application root into a fake device library and checks
// what arrives at its send call. Setup registers one input and one output under the same name,
// scans until a current device exists, and only then installs a filled patch. The fake is shared
// by the tests, so its state is reset before each scan. Edits change the patch at once, while
// follow-up messages need the event loop to run.
class ControlDeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VXAppModel>();
        DeviceManager::instance();
        fake.resetDevice();
        fake.inputs["Oriska II Marun"] = {1};
        fake.outputs["Oriska II Marun"] = {2};
        root->deviceLink().startScanDevices();
        ASSERT_NE(root->deviceLink().getCurrentDevice(), nullptr);

        patch = vxtest::installFilledCurrentPatch();
    }
    void TearDown() override
    {
        // The root goes first, then the events still posted are drained, so none of them runs
        // during the next test.
        root.reset();
        vxtest::drainPosted();
    }
    std::unique_ptr<VXAppModel> root;
    std::shared_ptr<VXModelPreset> patch;
};

} // namespace

TEST_F(ControlDeviceLinkTest, KnobEditReachesTheLibraryWithTheExactPayload)
{
    auto& c = root->currentPatch();
    c.setSelectModelIndex(3);
    c.algKnobChangeValue(7, 0.5);
    // Parameters lie flat with 25 per slot, so slot 3, parameter 7 is entry 82.
    EXPECT_EQ(patch->scene.effectSlotAlgroParam[3 * 25 + 7], 0.5);
    ASSERT_EQ(fake.sentMessages.size(), 1u);
    EXPECT_EQ(fake.sentMessages[0].address, 0x1040003u);
    EXPECT_EQ(fake.sentMessages[0].kind, 18);
    EXPECT_EQ(fake.sentMessages[0].bytes, (std::vector<uint8_t> {0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F}));
}

TEST_F(ControlDeviceLinkTest, SlotDeleteSendsBothWritesFirstThenWhatCameDuringTheGapAndTheStepRequestsThePatch)
{
    auto& c = root->currentPatch();
    root->outbox().setFollowUpGapMs(5);
    c.setPatchRequestDelayMs(5);
    ASSERT_TRUE(c.deleteSlotData(0, 2));
    // Index 300 is one past the last patch and wraps to 0, which is why the final request carries
    // four zero bytes.
    c.changeCurretIndex(300);
    ASSERT_TRUE(vxtest::spinUntil([] { return fake.sentMessages.size() == 4; }, 1000));
    std::vector<std::pair<uint32_t, int32_t>> order;
    for (const auto& m : fake.sentMessages)
        order.emplace_back(m.address, m.kind);
    // The patch step came during the gap: it waits until the delete's second write is out.
    EXPECT_EQ(order, (std::vector<std::pair<uint32_t, int32_t>> {{0x1040002, 18}, {0x1090005, 18}, {0x90000, 18}, {0x1000000, 17}}));
    // Four bytes name the scene and slot, then 25 floats of four bytes follow.
    EXPECT_EQ(fake.sentMessages[1].bytes.size(), 4u + 100u);
    EXPECT_EQ(fake.sentMessages[3].bytes, (std::vector<uint8_t> {0, 0, 0, 0}));
}

TEST_F(ControlDeviceLinkTest, WithoutADeviceTheEditIsStoredAndNothingSent)
{
    root->deviceLink().disConnectDevice(root->deviceLink().getCurrentDevice());
    patch = vxtest::installFilledCurrentPatch(); // the unplug dropped the patch; edit one anyway
    // Cleared after the unplug and the new patch, so only the knob edit could fill the list.
    fake.sentMessages.clear();
    auto& c = root->currentPatch();
    c.setSelectModelIndex(1);
    c.algKnobChangeValue(2, 0.75);
    EXPECT_EQ(patch->scene.effectSlotAlgroParam[1 * 25 + 2], 0.75);
    EXPECT_TRUE(fake.sentMessages.empty());
}
