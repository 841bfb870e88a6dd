// The firmware update road end to end: the real library and app model, the emulated processor with
// its boot-loader and wireless module, the stand-in update server. Download, checks, the user's
// word, the jump, the restart in update mode, the boot-loader dialogue with the bar moving, the
// normal restart and handshake, the wireless-driver prompt and its transfer to the end; and the
// update-mode page's own pick-and-start, a refused file and a refused start.
#include "ConnectionRig.h"

#include "FirmwareBuilder.h"
#include "StandInHttpServer.h"
#include "Views/Global/update/firmware_page_controller.h"
#include "main/platform/browser.h"
#include "model/VXDeviceSession.h"
#include "model/VXUpdateCheck.h"
#include "support/RecordingBrowser.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

using namespace vxtest;

constexpr const char* kUpdatePath = "/software_info/tp5/public/index.php";

// Builds a small image: sections 0 to 3 have 600 bytes, later ones 400, each with its own seed
// (section 0 uses 7, section 4 uses 11) so that no two share their content. The full run below
// counts four sections at the boot-loader and two at the wireless module. `model` lets a test make
// a file for another device.
std::vector<uint8_t> smallFirmware(const std::string& model = "QX720")
{
    FirmwareSpec spec;
    spec.model = model;
    // Wireless images newer than the emulated module's 1.0.0 records.
    for (size_t i = 0; i < spec.sections.size(); ++i)
        spec.sections[i] = emu::noise(i < 4 ? 600 : 400, uint32_t(i + 7));
    return buildFirmware(spec);
}

class UpdateRoadE2E : public ConnectionRig {
protected:
    void SetUp() override
    {
        ConnectionRig::SetUp();
        // The boot-loader's unlock table, as the README says the editor finds it.
        unlockFile = dir.file("unlock.json");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the environment variable points to it.
        std::ofstream(unlockFile) << UnlockRecipe::sample().json();
        ::setenv("QX720_UNLOCK_SETTINGS", unlockFile.c_str(), 1);
        // Keeps a proxy configured on the machine from taking the requests meant for the local
        // server.
        VXAppModel::current().network().setProxy(QNetworkProxy::NoProxy);
        VXAppModel::current().updateCheck().setBases(VXUpdateBases::forServer(server.base()));
    }
    void TearDown() override
    {
        // The page holds services of the app model, so it goes before the rig is taken down. The
        // environment variable is removed afterwards so that later tests in this process do not
        // find it.
        firmwarePage.reset();
        ConnectionRig::TearDown();
        ::unsetenv("QX720_UNLOCK_SETTINGS");
    }

    // Made on demand, as only some tests need it. It shares `interactions` with the connect page,
    // so dialogs of both pages land in one record and interactions.open() finds either.
    void makeFirmwarePage()
    {
        VXAppModel& app = VXAppModel::current();
        firmwarePage = std::make_unique<FirmwarePageController>(FirmwarePageController::Services{
            app.globalSettings(), app.connectedDevice(), app.deviceSession(), app.updateCheck(), interactions, browser});
    }

    QString writeFirmware(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        return QString::fromStdString(path);
    }

    // The processor restarts: away, then back in the given mode.
    void restart(bool updateMode)
    {
        proc->unplug();
        // The loss has to be noticed before the processor is plugged in again; a quick unplug and
        // plug could otherwise pass as one unbroken connection. The mode is changed while it is
        // away, so it already holds at the next probe.
        ASSERT_TRUE(waitStatus(ConnectionStatus::notConnected));
        proc->setUpdateMode(updateMode);
        proc->plug();
    }

    // True once the boot-loader has received a message of the form tested here. The size is
    // checked first because index 3 is read. Tests use it both ways: to wait for an update to
    // start, and to show that a refused file led to none.
    bool bootloaderStarted() const
    {
        return proc->withBootloader([](auto& b) {
            return std::any_of(b.received.begin(), b.received.end(),
                               [](const emu::Bytes& m) { return m.size() > 3 && m[1] == 0x7E && m[3] == 0x01; });
        });
    }

    StandInHttpServer server;
    RecordingBrowser browser;
    std::unique_ptr<FirmwarePageController> firmwarePage;
    std::string unlockFile;
};

TEST_F(UpdateRoadE2E, DownloadJumpUpdateRestartAndWirelessDriverToTheEnd)
{
    plugIn("V1.0.4");
    // Atomic so that the handler may count on another thread while the test reads. Only requests
    // with an empty payload count as the jump.
    std::atomic<int> jumps{0};
    proc->setHandler(0x500000E, [&jumps](emu::EmulatedProcessor&, const emu::Packet& p) {
        if (p.payload.empty())
            ++jumps;
    });
    startPage();
    ASSERT_TRUE(waitConnected());
    makeFirmwarePage();

    // The server lists a newer firmware and serves the file.
    const auto image = smallFirmware();
    // 1.0.5 against the V1.0.4 plugged in above makes the firmware the newer one, so the offer
    // appears.
    server.script(kUpdatePath, StandInReply::json(R"({"code":200,"data":[{"version":"1.3.0","fmwr_ver":"1.0.5"}]})"));
    StandInReply file;
    file.body = QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    server.script("/prod/qx-720/QX-720.bin", file);

    firmwarePage->checkUpdate();
    ASSERT_TRUE(spinUntil([&] { return interactions.open(Shown::choice) != nullptr; }, 8000));
    interactions.open(Shown::choice)->confirm();
    ASSERT_TRUE(spinUntil([&] { return interactions.open(Shown::confirm) != nullptr; }, 8000));
    EXPECT_EQ(interactions.open(Shown::confirm)->text,
              QStringLiteral("Download complete, do you want to update the firmware now? "));
    EXPECT_EQ(jumps.load(), 0) << "nothing before the user's word";
    interactions.open(Shown::confirm)->confirm();
    ASSERT_TRUE(spinUntil([&] { return jumps.load() == 1; }, 5000)) << "0x500000E without payload";
    // The firmware page started the jump, but the connect page must now hold the path, since it is
    // the one that carries on when the processor returns in update mode.
    ASSERT_TRUE(spinUntil([&] { return !page->pendingFirmwarePath().isEmpty(); }, 2000));
    // Copied now, because the path is compared again after the update, when it may no longer be
    // pending.
    const QString downloaded = page->pendingFirmwarePath();

    // The processor restarts in its update mode: the update starts with the downloaded file.
    double highest = 0;
    // Both listeners are attached before the restart so that no early report is lost. The peak is
    // kept instead of the last value, so the check does not depend on where the bar stands
    // afterwards.
    QObject::connect(page.get(), &ConnectPageController::progressChanged,
                     [&highest](double p) { highest = std::max(highest, p); });
    std::vector<std::array<int, 4>> reports;
    QObject::connect(&VXAppModel::current().deviceSession(), &VXDeviceSession::updateProgressReported,
                     [&reports](int s, int ph, int d, int t) { reports.push_back({s, ph, d, t}); });
    restart(true);
    ASSERT_TRUE(waitStatus(ConnectionStatus::connected_Firmware));
    // Waits on the emulated side: the boot-loader itself says that it was told to jump, whatever
    // the page shows by then.
    ASSERT_TRUE(spinUntil([&] { return proc->withBootloader([](auto& b) { return b.jumped; }); }, 30000))
        << "the boot-loader dialogue ran to its jump";
    // The library's reports come behind the processor's side: the last one says the sections are
    // written.
    ASSERT_TRUE(spinUntil([&] {
        return std::any_of(reports.begin(), reports.end(), [](const auto& r) { return r[0] == 2 && r[1] == 0; });
    }, 10000));
    EXPECT_GT(highest, 90.0) << "the bar moved to the end";
    // More than three reports with 1 as their second value show that progress came in steps and
    // not as a single jump to the end.
    EXPECT_GT(std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r[1] == 1; }), 3);
    proc->withBootloader([&](auto& b) {
        // The page's screen-lock query, asked 100 ms after "connecting" before the probe is
        // answered, reaches the boot-loader as an ordinary frame, which it ignores.
        for (const auto& e : b.errors)
            if (e != "not a boot-loader message")
                ADD_FAILURE() << "boot-loader: " << e;
        // The first four sections of the image belong to this stage; the other two are left for
        // the wireless module after the normal restart.
        EXPECT_EQ(b.sections.size(), 4u);
        EXPECT_TRUE(b.unlocked);
    });
    EXPECT_EQ(VXDeviceManager::instance().firmwarePath, downloaded) << "kept for the wireless check";

    // The normal restart: a new handshake, then the wireless module's records are older.
    restart(false);
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(spinUntil([&] { return page->wirelessDriverPrompt() != nullptr; }, 8000));
    const auto* prompt = interactions.open(Shown::confirm);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, QStringLiteral("Update"));
    EXPECT_EQ(prompt->text, QStringLiteral("Wireless driver version low, Please update"));
    EXPECT_FALSE(prompt->cancellable);
    prompt->confirm();
    ASSERT_TRUE(page->wirelessDriverProgress());
    // Held here so that the bar can still be asked whether it is open after the page has let go of
    // its own reference.
    const VXProgressRef bar = page->wirelessDriverProgress();
    ASSERT_TRUE(spinUntil([&] { return !bar->isOpen(); }, 30000)) << "the transfer ran to its end";
    proc->withWireless([](auto& w) {
        for (const auto& e : w.errors)
            ADD_FAILURE() << "wireless module: " << e;
        EXPECT_EQ(w.sections.size(), 2u);
    });
    EXPECT_TRUE(interactions.toasts().empty()) << "no failure was said";
    // With the transfer done the kept path is cleared, so a later handshake has no old file to
    // offer.
    EXPECT_TRUE(VXDeviceManager::instance().firmwarePath.isEmpty());
}

TEST_F(UpdateRoadE2E, UpdateModeAtStartWithAPickedFile)
{
    plugIn();
    proc->setUpdateModeAtProbe(1);
    startPage();
    ASSERT_TRUE(waitStatus(ConnectionStatus::connected_Firmware));
    EXPECT_TRUE(page->canPickFirmware());
    const QString good = writeFirmware("QX-720.bin", smallFirmware());
    // The busy overlay covers the time the file picker is open and goes away with the answer, as
    // the counts before and after pickPaths() show.
    page->pickFirmware();
    EXPECT_EQ(interactions.openCount(Shown::busy), 1u);
    ASSERT_TRUE(interactions.open(Shown::pick));
    interactions.open(Shown::pick)->pickPaths({good});
    EXPECT_EQ(interactions.openCount(Shown::busy), 0u);
    EXPECT_EQ(VXDeviceManager::instance().firmwarePath, good) << "kept for the wireless-driver check";
    // Nothing else is pressed: picking a good file starts the update by itself.
    ASSERT_TRUE(spinUntil([&] { return bootloaderStarted(); }, 5000));
    ASSERT_TRUE(spinUntil([&] { return page->progress() > 0; }, 10000));
    EXPECT_FALSE(page->canPickFirmware()) << "no button while the update runs";
}

TEST_F(UpdateRoadE2E, RefusedFilesOnTheUpdateModePageSendNothing)
{
    plugIn();
    proc->setUpdateModeAtProbe(1);
    startPage();
    ASSERT_TRUE(waitStatus(ConnectionStatus::connected_Firmware));
    const auto whole = smallFirmware();
    // Each file has one thing wrong. "update.BIN" holds a sound image, so it is refused for its
    // name and gets the toast about checking the file. The second is built for another model, and
    // the third is cut to its first 60 bytes; both are called incompatible.
    const std::pair<QString, QString> cases[] = {
        {writeFirmware("update.BIN", smallFirmware()), QStringLiteral("Please check the file you want to update and try again. ")},
        {writeFirmware("qx510.bin", smallFirmware("QX510")), QStringLiteral("The firmware file is not compatible with your device. ")},
        {writeFirmware("short.bin", std::vector<uint8_t>(whole.begin(), whole.begin() + 60)),
         QStringLiteral("The firmware file is not compatible with your device. ")},
    };
    for (const auto& [path, toast] : cases) {
        SCOPED_TRACE(path.toStdString());
        // Toasts add up over the cases, so each case is measured against the count before it:
        // exactly one more, and the newest has the expected text.
        const size_t before = interactions.toasts().size();
        page->pickFirmware();
        interactions.open(Shown::pick)->pickPaths({path});
        ASSERT_EQ(interactions.toasts().size(), before + 1);
        EXPECT_EQ(interactions.toasts().back().first, toast);
        EXPECT_TRUE(page->canPickFirmware());
    }
    // Leaves time for a dialogue started by mistake to reach the boot-loader; one check then
    // covers the three files.
    spinFor(300);
    EXPECT_FALSE(bootloaderStarted());
}

TEST_F(UpdateRoadE2E, AFileTheBootloaderRefusesBringsTheButtonBackAndSaysSo)
{
    plugIn();
    proc->setUpdateModeAtProbe(1);
    // Set before the page starts, so the refusal is in place whenever the dialogue reaches it. The
    // file itself is good and passes the page's own checks; the failure comes from the device
    // side.
    proc->withBootloader([](auto& b) { b.refuseVersion = true; });
    startPage();
    ASSERT_TRUE(waitStatus(ConnectionStatus::connected_Firmware));
    page->pickFirmware();
    interactions.open(Shown::pick)->pickPaths({writeFirmware("QX-720.bin", smallFirmware())});
    ASSERT_TRUE(spinUntil([&] { return interactions.open(Shown::confirm) != nullptr; }, 15000));
    EXPECT_EQ(interactions.open(Shown::confirm)->text,
              QStringLiteral("The firmware update failed. Please check the file and try again."));
    // After a failure the page returns to its state before the pick: bar at zero, button
    // available, so the user can choose another file.
    EXPECT_DOUBLE_EQ(page->progress(), 0.0);
    EXPECT_TRUE(page->canPickFirmware()) << "the button is back";
}

TEST_F(UpdateRoadE2E, APendingFileTheLibraryCannotStartIsSaid)
{
    plugIn();
    proc->setUpdateModeAtProbe(3);
    startPage();
    VXJumpFirmwareEvent jump;
    // This file is never written, so the path is accepted as pending and the start fails only when
    // the library tries to use it.
    jump.path = QString::fromStdString(dir.file("gone.bin"));
    // Fired before the wait for update mode, so the path is already pending when that mode is
    // reached and the start is tried without a pick.
    VXAppModel::current().eventBus().fire(jump);
    ASSERT_TRUE(waitStatus(ConnectionStatus::connected_Firmware));
    ASSERT_TRUE(spinUntil([&] { return interactions.open(Shown::confirm) != nullptr; }, 5000));
    EXPECT_EQ(interactions.open(Shown::confirm)->text,
              QStringLiteral("The firmware update failed. Please check the file and try again."));
    // The failed path is dropped; otherwise the next connection in update mode would try the same
    // missing file again.
    EXPECT_TRUE(page->pendingFirmwarePath().isEmpty());
    EXPECT_TRUE(page->canPickFirmware());
    EXPECT_FALSE(bootloaderStarted());
}

TEST_F(UpdateRoadE2E, AProcessorThatIgnoresTheJumpIsSaidAfterTheLimit)
{
    plugIn();
    startPage();
    ASSERT_TRUE(waitConnected());
    // The handshake's last answer (the wireless module's records) is in before the jump.
    ASSERT_TRUE(waitRequest(0x5000013));
    // waitRequest() only shows that the request went out; this pause lets its answer arrive as
    // well.
    spinFor(200);
    makeFirmwarePage();
    // Cuts the wait for the restart to 400 ms, so the message comes well within the 5000 ms
    // allowed below.
    firmwarePage->setRestartLimitMs(400);
    firmwarePage->setPathText(writeFirmware("QX-720.bin", smallFirmware()));
    firmwarePage->updateNow();
    // The jump is sent, but this test never calls restart(), so the processor simply stays in its
    // normal mode.
    ASSERT_TRUE(waitRequest(0x500000E));
    ASSERT_TRUE(spinUntil([&] { return interactions.open(Shown::confirm) != nullptr; }, 5000));
    EXPECT_EQ(interactions.open(Shown::confirm)->text,
              QStringLiteral("The device did not restart in its update mode. Please try again."));
    // The page has stopped waiting and the connection is still the normal one, so the user can try
    // again without plugging in anew.
    EXPECT_EQ(firmwarePage->waitingForRestart(), false);
    EXPECT_EQ(page->status(), ConnectionStatus::connected);
}

} // namespace
