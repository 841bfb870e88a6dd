// The dispatcher behind the real device link: a message the library posts reaches the model first,
// and only then do the screens hear its notice, both for the echo of an edit and for a change made
// on the processor.
#include "app/fake_device_lib.h"
#include "Views/Connection/connect_page_controller.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "utils/crc_calculator.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "support/QtTestHelpers.h"
#include "support/CurrentPatchFixture.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DispatchLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VXAppModel>();
        DeviceManager::instance();
        fake.resetDevice();
        fake.inputs["Oriska II Marun"] = { 1 };
        fake.outputs["Oriska II Marun"] = { 2 };
        link().startScanDevices();
        ASSERT_NE(link().getCurrentDevice(), nullptr);
        fake.sentMessages.clear();

        patch = vxtest::installFilledCurrentPatch();
    }
    void TearDown() override
    {
        root.reset();
        vxtest::drainPosted();
    }
    VXModelPresetControl& control() { return root->currentPatch(); }
    VXDeviceManager& link() { return root->deviceLink(); }
    // The library posts one received message; the app's port delivers it on the event loop.
    void receive(uint32_t address, const std::vector<uint8_t>& bytes)
    {
        auto device = link().getCurrentDevice();
        ASSERT_TRUE(fake.post(device->receivePort().nativePort(), builder.receive(device->handle(), address, bytes)));
        vxtest::drainPosted();
        vxtest::drainPosted();
    }

    std::unique_ptr<VXAppModel> root;
    std::shared_ptr<VXModelPreset> patch;
    MessageBuilder builder;
};

std::vector<uint8_t> paramValue(int slot, int id, float value)
{
    std::vector<uint8_t> b = { uint8_t(slot), 0, uint8_t(id), 0, 0, 0, 0, 0 };
    std::memcpy(b.data() + 4, &value, 4);
    return b;
}

TEST_F(DispatchLinkTest, TheEchoOfAKnobEditIsStoredBeforeItsNoticeAndNotWrittenBack)
{
    std::vector<double> seenByNotice;
    auto sub = root->eventBus().subscribe<VXMessageNoticeEvent>([&](const VXMessageNoticeEvent& e) {
        if (e.address == 0x1040003)
            seenByNotice.push_back(patch->scene.effectSlotAlgroParam[3 * 25 + 7]);
    });

    control().setSelectModelIndex(3);
    control().algKnobChangeValue(7, 0.5);
    ASSERT_EQ(fake.sentMessages.size(), 1u);
    const auto out = fake.sentMessages[0];
    EXPECT_EQ(out.address, 0x1040003u);

    // The processor changes its mind a little and echoes 0.75: the model follows the processor.
    patch->scene.effectSlotAlgroParam[3 * 25 + 7] = 0.0;
    receive(0x1040003, paramValue(3, 7, 0.75f));
    EXPECT_EQ(patch->scene.effectSlotAlgroParam[3 * 25 + 7], 0.75);
    EXPECT_EQ(seenByNotice, (std::vector<double> { 0.75 }));
    EXPECT_EQ(fake.sentMessages.size(), 1u); // nothing answered
}

TEST_F(DispatchLinkTest, AChangeMadeOnTheProcessorUpdatesTheModelTheSameWay)
{
    std::vector<int> seen;
    auto sub = root->eventBus().subscribe<VXMessageNoticeEvent>([&](const VXMessageNoticeEvent& e) {
        if (e.address == 0x1090001)
            seen.push_back(patch->scene.patchVol[1]);
        if (e.address == 0x20001)
            seen.push_back(int(root->globalSettings().usbAudioData().recLevel12));
    });
    receive(0x1090001, { 1, 0, 42, 0 });
    receive(0x20001, { 0xC3 });
    EXPECT_EQ(patch->scene.patchVol[1], 42);
    EXPECT_EQ(seen, (std::vector<int> { 42, -61 }));
    EXPECT_TRUE(fake.sentMessages.empty());
}

TEST_F(DispatchLinkTest, TheCurrentIndexAnswerRequestsThePatchThroughTheLink)
{
    receive(0x90000, { 9, 0 });
    EXPECT_EQ(control().curretIndex(), 9);
    ASSERT_EQ(fake.sentMessages.size(), 1u);
    EXPECT_EQ(fake.sentMessages[0].address, 0x1000000u);
    EXPECT_EQ(fake.sentMessages[0].kind, 17);
    EXPECT_EQ(fake.sentMessages[0].bytes, (std::vector<uint8_t> { 9, 0, 0, 0 }));
}

TEST_F(DispatchLinkTest, UnpluggingDropsTheCurrentPatch)
{
    control().setCurretIndex(12);
    link().disConnectDevice(link().getCurrentDevice());
    vxtest::drainPosted();
    EXPECT_EQ(control().curretPreset(), nullptr);
    EXPECT_EQ(control().curretIndex(), 0);
}

TEST_F(DispatchLinkTest, DeviceInformationIsKeptAndNeedsAFirmwareFileForThePrompt)
{
    int prompts = 0;
    QObject context;
    QObject::connect(&root->deviceSession(), &VXDeviceSession::wirelessDriverUpdateNeeded, &context,
                     [&prompts] { ++prompts; });

    // No firmware update since start: nothing to compare with.
    receive(0x5000013, { 1, 2, 3, 4, 5, 6, 7, 8 });
    auto device = link().getCurrentDevice();
    EXPECT_EQ(device->bootRecord, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(device->applicationRecord, (std::vector<int> { 5, 6, 7, 8 }));
    vxtest::spinFor(5);
    EXPECT_EQ(prompts, 0);

    // Another length is ignored.
    receive(0x5000013, { 9, 9, 9, 9, 9, 9, 9 });
    EXPECT_EQ(device->bootRecord, (std::vector<int> { 1, 2, 3, 4 }));

    // With the file of the last update, the library's check decides (the stand-in says yes).
    vxtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("fw.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("FRMW");
    f.close();
    link().firmwarePath = path;
    receive(0x5000013, { 1, 2, 3, 4, 5, 6, 7, 8 });
    ASSERT_TRUE(vxtest::spinUntil([&] { return prompts == 1; }, 1000));
    EXPECT_EQ(fake.bootArgs, (std::vector<int32_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Confirming starts the transfer of that file and forgets it, so the check cannot ask again.
    root->deviceSession().startUpdateBootFromPrompt();
    EXPECT_EQ(fake.lastPath, path.toStdString());
    EXPECT_TRUE(link().firmwarePath.isEmpty());
    receive(0x5000013, { 1, 2, 3, 4, 5, 6, 7, 8 });
    vxtest::spinFor(5);
    EXPECT_EQ(prompts, 1);
}

// The connection page answers the session's question: the prompt without "Cancel", then the
// transfer's progress dialog following the link's reports of the wireless-driver transfer only,
// closed when the transfer ends.
TEST_F(DispatchLinkTest, TheWirelessDriverPromptStartsTheTransferAndShowsItsProgress)
{
    vxtest::RecordingInteractions interactions;
    ConnectPageController page(root->connectionHandshake(), root->deviceSession(), root->preferences(), interactions);
    using Kind = vxtest::RecordingInteractions::Kind;

    vxtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("fw.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("FRMW");
    f.close();
    link().firmwarePath = path;
    receive(0x5000013, { 1, 2, 3, 4, 5, 6, 7, 8 });
    ASSERT_TRUE(vxtest::spinUntil([&] { return !interactions.all(Kind::confirm).empty(); }, 1000));
    const auto prompts = interactions.all(Kind::confirm);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0]->title, QStringLiteral("Update"));
    EXPECT_EQ(prompts[0]->text, QStringLiteral("Wireless driver version low, Please update"));
    EXPECT_FALSE(prompts[0]->cancellable);
    fake.lastPath.clear(); // the check read the file; no transfer has started

    // Asked again before the answer: still one question on screen.
    Q_EMIT root->deviceSession().wirelessDriverUpdateNeeded();
    EXPECT_EQ(interactions.all(Kind::confirm).size(), 1u);
    EXPECT_TRUE(fake.lastPath.empty());

    prompts[0]->confirm();
    EXPECT_EQ(fake.lastPath, path.toStdString());
    EXPECT_TRUE(link().firmwarePath.isEmpty());
    const auto bars = interactions.all(Kind::progress);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->title, QStringLiteral("Wireless driver Updating"));
    const VXProgressRef bar = bars[0]->progress;
    EXPECT_EQ(page.wirelessDriverProgress(), bar);

    const auto report = [&](int64_t source, int64_t phase, int64_t done, int64_t total) {
        VXMessageProcessEvent e;
        e.source = source;
        e.phase = phase;
        e.done = done;
        e.total = total;
        root->eventBus().fire(std::move(e));
        vxtest::drainPosted();
    };
    report(1, 1, 3, 12);
    EXPECT_DOUBLE_EQ(bar->value(), 0.25);
    EXPECT_EQ(bar->status(), QStringLiteral("3/12"));
    // A firmware update's report is not this transfer's.
    report(2, 1, 9, 12);
    EXPECT_DOUBLE_EQ(bar->value(), 0.25);
    report(1, 1, 12, 12);
    EXPECT_DOUBLE_EQ(bar->value(), 1.0);
    EXPECT_EQ(bar->status(), QStringLiteral("12/12"));
    EXPECT_TRUE(bar->isOpen());
    report(1, 0, 0, 0);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(page.wirelessDriverProgress(), nullptr);
}

// One report of the link is one announcement of the session, with the value and the text of that
// report (the text was once read before the link had stored it).
TEST_F(DispatchLinkTest, EachTransferReportIsAnnouncedOnceWithItsOwnText)
{
    std::vector<std::pair<double, QString>> heard;
    QObject context;
    QObject::connect(&root->deviceSession(), &VXDeviceSession::wirelessDriverProgress, &context,
                     [&heard](double value, const QString& text) { heard.emplace_back(value, text); });
    const auto report = [&](int64_t phase, int64_t done, int64_t total) {
        VXMessageProcessEvent e;
        e.source = 1;
        e.phase = phase;
        e.done = done;
        e.total = total;
        root->eventBus().fire(std::move(e));
        vxtest::drainPosted();
    };
    report(1, 1, 4);
    report(1, 1, 4); // the same again: nothing new
    report(1, 2, 8); // the same share, another count: the text changed
    report(-1, 0, 0);
    const std::vector<std::pair<double, QString>> expected {
        { 0.25, QStringLiteral("1/4") }, { 0.25, QStringLiteral("2/8") }, { 0.0, QStringLiteral("2/8") } };
    EXPECT_EQ(heard, expected);
}

TEST_F(DispatchLinkTest, AMessageTheLibraryRefusesIsNoTaskAndNoSuccess)
{
    auto device = link().getCurrentDevice();
    ASSERT_TRUE(device->requestMessage(0x90000));
    const size_t tasks = device->tasks().size();
    fake.refuseSendsWith = -3; // e.g. a packet too large to frame

    EXPECT_EQ(device->sendMessage(0x1040003, VXPayloadMap{{"x", VXMapDataEle(1, "int", 1)}}), nullptr);
    EXPECT_EQ(device->requestMessage(0x90000), nullptr);
    EXPECT_EQ(device->tasks().size(), tasks);

    // The write helpers say so too.
    EXPECT_FALSE(root->globalSettings().setGlobalControlValue(0x10001, 2));
    EXPECT_FALSE(root->globalSettings().setItem(0x10001, 2));
    EXPECT_EQ(root->globalSettings().ioData().inputModeL, 2); // the page's choice is kept
    EXPECT_FALSE(root->globalEQ().writeReset(VXPayloadMap()));
    VXByteList capture(8840, 0);
    capture[4] = 8840 & 0xFF; // the record's size field
    capture[5] = 8840 >> 8;
    const int crc = CRCCalculator::tcCrc(capture);
    ASSERT_GE(crc, 0);
    capture[8] = uint8_t(crc);
    capture[9] = uint8_t(crc >> 8);
    ASSERT_TRUE(VXCaptureList::toneCatchFileIntact(capture));
    EXPECT_FALSE(root->captures().importToneCatch(0, capture, QStringLiteral("x")));

    // A patch import does not claim a patch that never left.
    root->presetLibrary().setPresetList(QList<VXPresetListModel>(300));
    vxtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("old.prst"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("TSRP\0\0\0\0\0\0\0\0\0\0\0\0\0", 17));
    f.close();
    const VXPresetImportResult r = VXPresetFile::importOldVersionPreset(path, 4, root->presetLinks());
    EXPECT_EQ(r.code, VXPresetImportResult::Code::notSent);
    EXPECT_EQ(fake.sentMessages.size(), 1u); // only the request made before the library refused
}

} // namespace

// The prompt's transfer that never starts or ends without success: its progress dialog, which the
// user cannot close, goes, and the user is told; a transfer that finishes closes it quietly.
TEST_F(DispatchLinkTest, AWirelessDriverTransferThatFailsClosesItsDialogAndSaysSo)
{
    using Kind = vxtest::RecordingInteractions::Kind;
    vxtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("fw.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("FRMW");
    f.close();
    const auto report = [&](int64_t phase) {
        VXMessageProcessEvent e;
        e.source = 1;
        e.phase = phase;
        e.done = 0;
        e.total = 0;
        root->eventBus().fire(std::move(e));
        vxtest::drainPosted();
    };
    struct Case {
        const char* name;
        int32_t startResult;
        int64_t endPhase; // after a started transfer; 2: none
        bool failureSaid;
    };
    const Case cases[] = {
        {"busy or no processor", -1, 2, true},
        {"no usable file", -2, 2, true},
        {"started, then failed", -4, -1, true},
        {"started, then finished", -4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vxtest::RecordingInteractions interactions;
        ConnectPageController page(root->connectionHandshake(), root->deviceSession(), root->preferences(),
                                   interactions);
        fake.bootResult = c.startResult;
        link().firmwarePath = path;
        receive(0x5000013, {1, 2, 3, 4, 5, 6, 7, 8});
        ASSERT_TRUE(vxtest::spinUntil([&] { return interactions.open(Kind::confirm) != nullptr; }, 1000));
        interactions.open(Kind::confirm)->confirm();
        ASSERT_EQ(interactions.all(Kind::progress).size(), 1u);
        if (c.endPhase != 2) {
            EXPECT_TRUE(interactions.all(Kind::progress)[0]->isOpen());
            report(c.endPhase);
        }
        EXPECT_FALSE(interactions.all(Kind::progress)[0]->isOpen()) << "the dialog never stays open for good";
        EXPECT_EQ(page.wirelessDriverProgress(), nullptr);
        const auto toasts = interactions.toasts();
        ASSERT_EQ(toasts.size(), c.failureSaid ? 1u : 0u);
        if (c.failureSaid) {
            EXPECT_EQ(toasts[0].first, QStringLiteral("The wireless driver update failed."));
            EXPECT_EQ(toasts[0].second, VXToastKind::error);
        }
    }
}
