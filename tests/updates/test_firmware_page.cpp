// The firmware page's controller: Browse and Update Now with the picker seam, "Check Update" to a
// downloaded file that is checked before the user is asked, the jump to update mode (0x500000E
// with no payload and the announcement of the file), the wait for the restart, and progress.
#include "UpdateRig.h"

#include "Views/Global/update/firmware_page_controller.h"
#include "model/VXDeviceSession.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingInteractions.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QFile>

using namespace vxtest;
using Kind = RecordingInteractions::Kind;

namespace {

constexpr uint32_t kJump = 0x500000E;

// Adds to the rig the controller under test, wired to the rig's own record, device, session and
// update check, with recorders in place of the dialogs and the browser. A test drives the
// controller and then reads ui, browser, the outbox in sent and the announced paths in jumps.
class FirmwarePageTest : public UpdateRig {
protected:
    void SetUp() override
    {
        // The rig goes first because it makes root, and both the subscription and the controller's
        // services come out of root.
        UpdateRig::SetUp();
        jumpSubscription = root->eventBus().subscribe<VXJumpFirmwareEvent>(
            [this](const VXJumpFirmwareEvent& e) { jumps << e.path; });
        controller = std::make_unique<FirmwarePageController>(FirmwarePageController::Services{
            record(), root->connectedDevice(), root->deviceSession(), updates(), ui, browser});
    }
    void TearDown() override
    {
        // Taken down in the reverse order: the controller and the subscription use parts of root,
        // which the rig's TearDown destroys.
        controller.reset();
        jumpSubscription = {};
        UpdateRig::TearDown();
    }

    // Writes the bytes under the rig's temporary folder and returns the full path. The QFile
    // closes as it leaves the scope, so the content is flushed before a caller hands the path on;
    // a name used twice overwrites the earlier file.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Browse and answer the picker with `path` (none: cancelled).
    void browseTo(const QString& path)
    {
        // browse() returns with the picker still unanswered, so the overlay can be counted once
        // while it is open and once after the answer. No other busy overlay may be open when this
        // is called, or the first count is not 1.
        controller->browse();
        ASSERT_EQ(ui.openCount(Kind::busy), 1u) << "the busy overlay while the picker is open";
        const auto* picker = ui.open(Kind::pick);
        ASSERT_TRUE(picker);
        picker->pickPaths(path.isEmpty() ? QStringList() : QStringList{path});
        EXPECT_EQ(ui.openCount(Kind::busy), 0u);
    }

    RecordingInteractions ui;
    RecordingBrowser browser;
    std::unique_ptr<FirmwarePageController> controller;
    EventSubscription jumpSubscription;
    QStringList jumps;
};

TEST_F(FirmwarePageTest, BrowseTable)
{
    const QString good = file(QStringLiteral("good.bin"), firmwareBytes());
    struct Case {
        const char* name;
        QString path;
        QString toast; // empty: accepted
    };
    const QString extension = QStringLiteral("Please check the file you want to update and try again. ");
    const QString model = QStringLiteral("The firmware file is not compatible with your device. ");
    // The extension is tested with its case: update.BIN holds a valid image and is still refused.
    // A missing file and the first 60 bytes of a valid one get the same text as a file for another
    // model. The accepted row comes last, so the refusals all run against the controller's initial
    // path.
    const std::vector<Case> cases = {
        {"upper-case extension", file(QStringLiteral("update.BIN"), firmwareBytes()), extension},
        {"no extension", file(QStringLiteral("update"), firmwareBytes()), extension},
        {"another model", file(QStringLiteral("qx510.bin"), firmwareBytes("QX510")), model},
        {"a short file naming the model", file(QStringLiteral("short.bin"), firmwareBytes().left(60)), model},
        {"missing", dir.filePath(QStringLiteral("gone.bin")), model},
        {"good", good, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller and one toast list serve all rows, so each row compares with the state
        // just before it: a refusal adds exactly one toast, an acceptance adds none.
        const QString before = controller->path();
        const size_t toasts = ui.toasts().size();
        browseTo(c.path);
        if (c.toast.isEmpty()) {
            EXPECT_EQ(ui.toasts().size(), toasts);
            EXPECT_EQ(controller->path(), c.path);
            EXPECT_EQ(controller->pickedVersion(), QStringLiteral("V 1.2.7"));
            EXPECT_EQ(controller->pickedVersionText(), QStringLiteral("Firmware Version: V 1.2.7"));
        } else {
            ASSERT_EQ(ui.toasts().size(), toasts + 1);
            EXPECT_EQ(ui.toasts().back().first, c.toast);
            EXPECT_EQ(controller->path(), before) << "the field is unchanged on refusal";
        }
    }
    EXPECT_TRUE(sent.empty()) << "Browse sends nothing";
}

TEST_F(FirmwarePageTest, BrowseCancelledChangesNothing)
{
    controller->setPathText(QStringLiteral("/typed/path.bin"));
    browseTo(QString());
    EXPECT_EQ(controller->path(), QStringLiteral("/typed/path.bin"));
    EXPECT_TRUE(ui.toasts().empty());
}

TEST_F(FirmwarePageTest, TheVersionBytesAreShownAsTheyStand)
{
    // 10, 0 and 255 cover two digits, zero and the largest byte; 255 read as a signed char would
    // come out as -1.
    browseTo(file(QStringLiteral("v.bin"), firmwareBytes("QX720", 10, 0, 255)));
    EXPECT_EQ(controller->pickedVersion(), QStringLiteral("V 10.0.255"));
}

TEST_F(FirmwarePageTest, UpdateNowTable)
{
    const QString pathTip = QStringLiteral("Please check the file path you want to update and try again. ");
    QByteArray damaged = firmwareBytes();
    damaged[200] = char(damaged[200] + 1); // the payload no longer sums to byte 14
    struct Case {
        const char* name;
        QString path;
        QString tip;
    };
    // The first three rows share one tip: no path, a path to nothing, and a folder that exists but
    // is no file. The last two can be read, and are refused for the model or for the damage, each
    // with its own text.
    const std::vector<Case> cases = {
        {"empty", QString(), pathTip},
        {"missing", dir.filePath(QStringLiteral("none.bin")), pathTip},
        {"a folder", dir.path(), pathTip},
        {"another model", file(QStringLiteral("510.bin"), firmwareBytes("QX510")),
         QStringLiteral("The firmware file is not compatible with your device. ")},
        {"damaged", file(QStringLiteral("bad.bin"), damaged),
         QStringLiteral("The firmware file is damaged. Please check the file and try again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setPathText(c.path);
        // A refusal is synchronous: the tip is open as soon as updateNow() returns, without a turn
        // of the event loop.
        controller->updateNow();
        const auto* tip = ui.open(Kind::confirm);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->title, QStringLiteral("Firmware Update"));
        EXPECT_EQ(tip->text, c.tip);
        tip->confirm();
    }
    drainPosted();
    EXPECT_TRUE(sent.empty()) << "nothing is sent for a refused file";
    EXPECT_TRUE(jumps.isEmpty());
    EXPECT_EQ(ui.all(Kind::busy).size(), 0u);
}

TEST_F(FirmwarePageTest, UpdateNowWithATypedPathJumpsWithoutTheExtensionTest)
{
    // The image is valid but its name ends in .img, not in the .bin that Browse takes; Update Now
    // does not look at the ending.
    const QString path = file(QStringLiteral("typed-firmware.img"), firmwareBytes());
    controller->setPathText(path);
    controller->updateNow();
    EXPECT_EQ(ui.openCount(Kind::busy), 1u);
    // The write has reached the outbox by the time updateNow() returns, while the announcement is
    // waited for.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, kJump);
    EXPECT_EQ(sent[0].kind, 18);
    EXPECT_TRUE(sent[0].payload.isEmpty()) << "0x500000E carries no payload";
    ASSERT_TRUE(spinUntil([&] { return !jumps.isEmpty(); }));
    EXPECT_EQ(jumps, QStringList{path});
    EXPECT_TRUE(controller->waitingForRestart());
}

TEST_F(FirmwarePageTest, AProcessorThatDoesNotRestartIsSaidAfterTheLimit)
{
    // Set before updateNow() starts the wait. The rig's outbox leads nowhere, so no restart comes
    // and the 150 ms run out well inside the 3000 ms spin.
    controller->setRestartLimitMs(150);
    controller->setPathText(file(QStringLiteral("fw.bin"), firmwareBytes()));
    controller->updateNow();
    ASSERT_EQ(ui.openCount(Kind::busy), 1u);
    ASSERT_TRUE(spinUntil([&] { return ui.openCount(Kind::busy) == 0; }, 3000));
    const auto* tip = ui.open(Kind::confirm);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text, QStringLiteral("The device did not restart in its update mode. Please try again."));
    EXPECT_FALSE(controller->waitingForRestart());
}

TEST_F(FirmwarePageTest, TheRealRestartLimitIsTwentySeconds)
{
    // A second controller on the same services, with its restart limit left at the default. The
    // fixture's own controller stays idle, so the one busy overlay counted below belongs to this
    // one.
    FirmwarePageController fresh(FirmwarePageController::Services{record(), root->connectedDevice(),
                                                                  root->deviceSession(), updates(), ui, browser});
    fresh.setPathText(file(QStringLiteral("fw.bin"), firmwareBytes()));
    fresh.updateNow();
    spinFor(300);
    EXPECT_TRUE(fresh.waitingForRestart());
    EXPECT_EQ(ui.openCount(Kind::busy), 1u);
}

TEST_F(FirmwarePageTest, WithoutAProcessorNothingIsAnnounced)
{
    // The rig's transport returns this flag, so the send reports that no processor is there. The
    // transport records the call before it returns, so sent is no measure here; the missing
    // announcement, the closed overlay and the open message are.
    processorPresent = false;
    controller->setPathText(file(QStringLiteral("fw.bin"), firmwareBytes()));
    controller->updateNow();
    drainPosted();
    EXPECT_TRUE(jumps.isEmpty());
    EXPECT_EQ(ui.openCount(Kind::busy), 0u);
    EXPECT_FALSE(controller->waitingForRestart());
    EXPECT_TRUE(ui.open(Kind::confirm));
}

TEST_F(FirmwarePageTest, OnlyTheFirmwaresOwnProgressClosesItsOwnOverlay)
{
    controller->setPathText(file(QStringLiteral("fw.bin"), firmwareBytes()));
    controller->updateNow();
    // Another dialog above it (a toast does not count, a confirmation does).
    VXConfirmation other;
    other.title = QStringLiteral("other");
    // With this dialog on top, closing whatever is uppermost would take the wrong one; the
    // controller has to close the overlay it opened itself.
    ui.confirm(std::move(other));
    auto progress = [&](int source, int phase, int done, int total) {
        VXMessageProcessEvent e;
        e.source = source;
        e.phase = phase;
        e.done = done;
        e.total = total;
        root->eventBus().fire(std::move(e));
        drainPosted();
    };
    progress(1, 0, 0, 0); // the wireless driver's end: not ours
    EXPECT_EQ(ui.openCount(Kind::busy), 1u);
    // Source 2 is the firmware; 1 of 4 done gives 25 percent.
    progress(2, 1, 1, 4);
    EXPECT_DOUBLE_EQ(controller->progress(), 25.0);
    // Phase -1 from the firmware ends the update: its overlay closes and the progress returns to
    // zero.
    progress(2, -1, 0, 0);
    EXPECT_EQ(ui.openCount(Kind::busy), 0u);
    EXPECT_DOUBLE_EQ(controller->progress(), 0.0);
    EXPECT_TRUE(ui.open(Kind::confirm)) << "the other dialog stays";
}

TEST_F(FirmwarePageTest, CheckUpdateDownloadsChecksAndJumpsWithTheUsersWord)
{
    const QByteArray image = firmwareBytes();
    // The rig's processor has V1.0.4, so the listed 1.0.5 is newer and the controller has
    // something to offer.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.5")));
    StandInReply reply;
    reply.body = image;
    server.script("/prod/qx-720/QX-720.bin", reply);
    controller->checkUpdate();
    ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::choice) != nullptr; }, 5000));
    // Two consents are needed: this choice starts the download, and the confirmation after it
    // starts the jump.
    ui.open(Kind::choice)->confirm();
    ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::confirm) != nullptr; }, 5000));
    const auto* offer = ui.open(Kind::confirm);
    EXPECT_EQ(offer->title, QStringLiteral("Download complete."));
    EXPECT_EQ(offer->text, QStringLiteral("Download complete, do you want to update the firmware now? "));
    EXPECT_TRUE(offer->cancellable);
    EXPECT_TRUE(sent.empty()) << "nothing is written before the user's word";
    offer->confirm();
    ASSERT_TRUE(spinUntil([&] { return !jumps.isEmpty(); }));
    ASSERT_EQ(sentTo(kJump), 1u);
    const QString path = jumps.first();
    // A unique file of the private, owner-only folder, holding what the server sent.
    EXPECT_NE(QFileInfo(path).fileName(), QStringLiteral("firmware.bin"));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("firmware-")));
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), image);
}

TEST_F(FirmwarePageTest, ADownloadedFileThatFailsItsChecksIsDeletedAndNeverOffered)
{
    QByteArray damaged = firmwareBytes();
    damaged[120] = char(damaged[120] ^ 0x5A);
    // Three ways to fail: a whole image for a model that is not connected, the right model with
    // one byte changed, and a body that is no firmware at all.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"another model", firmwareBytes("QX640")},
        {"damaged", damaged},
        {"a web page", QByteArray("<html>not found</html>")},
    };
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.5")));
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        StandInReply reply;
        reply.body = body;
        server.script("/prod/qx-720/QX-720.bin", reply);
        // Forgets the previous row's dialogs, so the waits below end on those of this download.
        ui.shown.clear();
        controller->checkUpdate();
        ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::choice) != nullptr; }, 5000));
        ui.open(Kind::choice)->confirm();
        ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::confirm) != nullptr; }, 5000));
        // The title tells the two confirmations apart: an accepted download is offered as
        // complete, a refused one is reported under Firmware Update.
        EXPECT_EQ(ui.open(Kind::confirm)->title, QStringLiteral("Firmware Update"));
        EXPECT_NE(ui.open(Kind::confirm)->text, QStringLiteral("Download complete, do you want to update the firmware now? "));
        ui.open(Kind::confirm)->confirm();
    }
    drainPosted();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(jumps.isEmpty());
}

TEST_F(FirmwarePageTest, PerModelTexts)
{
    struct Row {
        VXDeviceModel model;
        const char* picture;
        const char* download;
        bool stepTwo;
    };
    // Without a known model the page falls back to the QX720 picture, but has no file to download
    // and no text for step two.
    const Row rows[] = {
        {VXDeviceModel::qx720, "global_settings_img_firmware_update_note.png", "prod/qx-720/QX-720.bin", true},
        {VXDeviceModel::qx640, "global_settings_img_firmware_update_note_640.png", "prod/qx-640/QX-640.bin", true},
        {VXDeviceModel::qx510, "global_settings_img_firmware_update_note_510.png", "prod/qx-510/QX-510.bin", true},
        {VXDeviceModel::none, "global_settings_img_firmware_update_note.png", "", false},
    };
    for (const Row& r : rows) {
        // The controller is not rebuilt between rows, so its texts have to follow the model
        // connected at the time of the call.
        setProcessor(r.model, QStringLiteral("V1.0.0"));
        EXPECT_EQ(controller->instructionPicture(), QStringLiteral("assets/image/global/") + QLatin1String(r.picture));
        EXPECT_EQ(vxFirmwareDownloadPath(r.model), QString::fromLatin1(r.download));
        EXPECT_EQ(!controller->stepTwoText().isEmpty(), r.stepTwo);
    }
}

TEST_F(FirmwarePageTest, SupportPageOpensInTheBrowser)
{
    controller->openSupportPage();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], updates().bases().firmwareSupportPage());
    // Makes the recorder refuse to open pages; it still notes the attempt, so the count goes to 2.
    browser.opens = false;
    controller->openSupportPage(); // nothing happens, nothing breaks
    EXPECT_EQ(browser.opened.size(), 2);
}

} // namespace
