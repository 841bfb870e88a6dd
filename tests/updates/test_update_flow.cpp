// "Check Update" on the firmware and software pages, through the recording interactions port and
// against the stand-in server: the tips, the offer, the download bar, failures said as failures,
// one check at a time, and the installer that is checked and shown, never run.
#include "UpdateRig.h"

#include "Views/Global/update/software_download.h"
#include "Views/Global/update/update_flow.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingInteractions.h"
#include "main/vx_desktop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vxtest;
using Kind = RecordingInteractions::Kind;

namespace {

// The desktop: records what would have been opened.
class RecordingDesktop final : public VXDesktop {
public:
    void pickFolder(const QString&, std::function<void(const QString&)> done) override { done(QString()); }
    void copyText(const QString&) override {}
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// Drives one VXUpdateFlow with recorders in place of the dialogs and the browser. A test scripts
// the server, starts a request, then plays the user by calling confirm(), extra() or cancel() on
// the recorded dialog.
class UpdateFlowTest : public UpdateRig {
protected:
    void SetUp() override
    {
        UpdateRig::SetUp();
        // Built after the rig's own set-up, because it is given updates(), and for the same reason
        // dropped in TearDown before the rig is taken down.
        flow = std::make_unique<VXUpdateFlow>(updates(), ui, browser);
    }
    void TearDown() override
    {
        flow.reset();
        UpdateRig::TearDown();
    }

    VXUpdateFlow::Request firmwareRequest()
    {
        VXUpdateFlow::Request r;
        r.kind = VXUpdateFlow::Kind::firmware;
        r.fileUrl = updates().bases().file(QStringLiteral("prod/qx-720/QX-720.bin"));
        r.savePath = dir.filePath(QStringLiteral("fw.bin"));
        // Each call appends, so a download reported twice shows as two entries instead of passing
        // unseen.
        r.onDownloaded = [this](const QString& path, const VXUpdateFindings&) { downloaded << path; };
        return r;
    }

    // Runs the road until its first answer is on screen.
    void runAndWait(VXUpdateFlow::Request r)
    {
        ASSERT_TRUE(flow->run(std::move(r)));
        // The closing of the busy overlay is the sign that the answer is in. This works because
        // run() opens the overlay before it returns; otherwise the count would be 0 from the start
        // and the wait would end too early.
        ASSERT_TRUE(spinUntil([&] { return ui.openCount(Kind::busy) == 0; }, 8000));
    }

    RecordingInteractions ui;
    RecordingBrowser browser;
    std::unique_ptr<VXUpdateFlow> flow;
    QStringList downloaded;
};

TEST_F(UpdateFlowTest, NothingNewerShowsTheLatestTipWithTheProcessorsVersion)
{
    // Several firmware versions may come in one comma-separated text. The highest here, 1.0.6,
    // equals the processor's V1.0.6, so there is nothing to offer; the leading V does not count as
    // a difference.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.5,1.0.6")));
    setProcessor(VXDeviceModel::qx720, QStringLiteral("V1.0.6"));
    runAndWait(firmwareRequest());
    const auto* tip = ui.open(Kind::confirm);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->title, QStringLiteral("Firmware Update"));
    EXPECT_EQ(tip->text, QStringLiteral("The firmware you are currently using V1.0.6 is the latest version."));
    EXPECT_FALSE(tip->cancellable);
    // The flow is over once the tip is shown; it does not wait for the user to close it.
    EXPECT_FALSE(flow->running());
}

TEST_F(UpdateFlowTest, OnlyANewerAppSetsItsFlagAndShowsTheFirmwareTip)
{
    // Against the test above, only the app version goes up, from 1.3.0 to 1.3.1. A firmware
    // request notes that in the record, yet its dialog speaks of the firmware alone.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.1", "1.0.6")));
    setProcessor(VXDeviceModel::qx720, QStringLiteral("V1.0.6"));
    runAndWait(firmwareRequest());
    EXPECT_TRUE(record().hasNewSoftware());
    EXPECT_FALSE(record().hasNewFirmware());
    ASSERT_TRUE(ui.open(Kind::confirm));
    EXPECT_EQ(ui.open(Kind::confirm)->text,
              QStringLiteral("The firmware you are currently using V1.0.6 is the latest version."));
    // all() also counts dialogs that were closed again, so this rules out an offer that came and
    // went.
    EXPECT_EQ(ui.all(Kind::choice).size(), 0u);
}

// A failed check must not read as "you have the latest version". The cases fail at different
// levels: the code inside the answer, the HTTP status, the JSON text and the connection itself.
TEST_F(UpdateFlowTest, AFailedCheckSaysSoInsteadOfTheLatestTip)
{
    const std::vector<std::pair<const char*, StandInReply>> cases = {
        {"code 500", StandInReply::json(R"({"code":500})")},
        {"HTTP 404", StandInReply::json("{}", 404)},
        {"bad JSON", StandInReply::json("{\"code\":200,")},
        {"no answer", StandInReply::json("").as(StandInReply::Mode::closeWithoutAnswer)},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.script(kUpdatePath, reply);
        // Clears the record so that the lookups below find this case's dialogs and not those of
        // the case before.
        ui.shown.clear();
        runAndWait(firmwareRequest());
        const auto* tip = ui.open(Kind::confirm);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->title, QStringLiteral("Firmware Update"));
        EXPECT_EQ(tip->text, VXUpdateFlow::checkFailedText());
        EXPECT_EQ(ui.all(Kind::choice).size(), 0u);
        tip->confirm();
    }
}

TEST_F(UpdateFlowTest, OneCheckAtATimeUnderTheBusyOverlay)
{
    // The answer is held back for 300 ms, so the second run() surely falls into the wait of the
    // first.
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.0")).after(300));
    ASSERT_TRUE(flow->run(firmwareRequest()));
    EXPECT_EQ(ui.openCount(Kind::busy), 1u);
    EXPECT_FALSE(flow->run(firmwareRequest())); // a second tap while the first waits
    // Counts overlays ever shown, not just open ones: a refused second run must not even flash
    // one. The single request counted at the end shows that it did not reach the server either.
    EXPECT_EQ(ui.all(Kind::busy).size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return !flow->running(); }, 5000));
    EXPECT_EQ(ui.openCount(Kind::busy), 0u);
    EXPECT_EQ(server.requestsTo(kUpdatePath).size(), 1);
}

// Follows the whole road: check, offer, accepted offer, bar, file. The file comes in four drips of
// 512 bytes so that the bar has values between empty and full.
TEST_F(UpdateFlowTest, OfferDownloadsWithTheBarAndCompletesOnce)
{
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.5")));
    StandInReply file;
    file.body = QByteArray(2048, 'x');
    file.mode = StandInReply::Mode::slowDrip;
    file.dripBytes = 512;
    file.dripIntervalMs = 40;
    server.script("/prod/qx-720/QX-720.bin", file);
    runAndWait(firmwareRequest());
    const auto* offer = ui.open(Kind::choice);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title, QStringLiteral("Firmware Update"));
    EXPECT_EQ(offer->text,
              QStringLiteral("There current firmware version has been updated. Do you want to download it now?"));
    EXPECT_EQ(offer->extraButton, QStringLiteral("View Updates >"));
    EXPECT_FALSE(offer->dismissible);
    offer->confirm();
    // Looked up right after confirm() without turning the event loop, so the bar has to be open
    // before the first byte arrives. It also lets the listener below be attached before any value
    // can come from the network.
    const auto* bar = ui.open(Kind::progress);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title, QStringLiteral("Firmware Update"));
    EXPECT_EQ(bar->progress->status(), QStringLiteral("Downloading the latest firmware."));
    QList<double> values;
    QObject::connect(bar->progress.get(), &VXProgressInteraction::valueChanged, [&](double v) { values << v; });
    ASSERT_TRUE(spinUntil([&] { return !downloaded.isEmpty(); }, 8000));
    // Gives a second completion time to arrive; the comparison with a list of exactly one path
    // would then fail.
    spinFor(50);
    EXPECT_EQ(downloaded, QStringList{dir.filePath(QStringLiteral("fw.bin"))});
    // An exact comparison of doubles works here because 512 / 2048 is 0.25, which binary floating
    // point holds without rounding.
    EXPECT_TRUE(values.contains(0.25)) << "512 of 2048 bytes shows 25 %";
    EXPECT_FALSE(bar->isOpen());
    EXPECT_FALSE(flow->running());
}

TEST_F(UpdateFlowTest, AFailedDownloadClosesTheBarSaysSoAndKeepsNoFile)
{
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.5")));
    server.script("/prod/qx-720/QX-720.bin", StandInReply::json("missing", 404));
    runAndWait(firmwareRequest());
    ui.open(Kind::choice)->confirm();
    const auto* bar = ui.open(Kind::progress);
    ASSERT_TRUE(bar);
    // The bar's closing is the only sign to wait for, as onDownloaded must stay silent after a
    // failure.
    ASSERT_TRUE(spinUntil([&] { return !bar->isOpen(); }, 5000));
    EXPECT_TRUE(downloaded.isEmpty());
    ASSERT_EQ(ui.toasts().size(), 1u);
    EXPECT_EQ(ui.toasts()[0].first, VXUpdateFlow::downloadFailedText());
    EXPECT_EQ(ui.toasts()[0].second, VXToastKind::error);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fw.bin"))));
    EXPECT_FALSE(flow->running());
}

// Both ways out of the offer end the flow without a download. The second run also shows that
// leaving through the news page frees the flow for another check.
TEST_F(UpdateFlowTest, ViewUpdatesOpensTheNewsPageAndCancelEndsTheRoad)
{
    server.script(kUpdatePath, StandInReply::json(updateAnswer("1.3.0", "1.0.5")));
    runAndWait(firmwareRequest());
    ui.open(Kind::choice)->extra();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], updates().bases().newsPage());
    EXPECT_FALSE(flow->running());
    runAndWait(firmwareRequest());
    ui.open(Kind::choice)->cancel();
    EXPECT_FALSE(flow->running());
    // Covers both runs, as the record is not cleared between them; the server's request count
    // confirms it from the other side.
    EXPECT_EQ(ui.all(Kind::progress).size(), 0u);
    EXPECT_EQ(server.requestsTo("/prod/qx-720/QX-720.bin").size(), 0);
}

// ---- the editor's installer --------------------------------------------------------------------

class SoftwareDownloadTest : public UpdateRig {
protected:
    void SetUp() override
    {
        UpdateRig::SetUp();
        controller = std::make_unique<SoftwareDownloadController>(updates(), ui, browser, desktop);
        // Shortens the pause between the end of the download and the "Start Setup" offer, so the
        // tests can wait it out. It must stay long enough for a test to see that the offer is not
        // there at once.
        controller->setSetupDelayMs(50);
        controller->setDownloadFolder(dir.filePath(QStringLiteral("downloads")));
        // The folder has to exist before the download starts, since a file cannot be opened for
        // writing in a folder that is missing.
        QDir().mkpath(dir.filePath(QStringLiteral("downloads")));
    }
    void TearDown() override
    {
        controller.reset();
        UpdateRig::TearDown();
    }

    // Scripts both the check answer and the installer file. An empty digest leaves the "sha256"
    // field out altogether, which stands for a server that names none; otherwise the hex text is
    // added after "fmwr_ver" in the same entry.
    void answerWithInstaller(const QByteArray& installer, const QByteArray& digest)
    {
        QByteArray answer = R"({"code":200,"data":[{"version":"1.3.1","fmwr_ver":"1.0.0")";
        if (!digest.isEmpty())
            answer += R"(,"sha256":")" + digest + '"';
        answer += "}]}";
        server.script(kUpdatePath, StandInReply::json(answer));
        StandInReply file;
        file.body = installer;
        // The key keeps the spaces as %20, the way they stand in the request line, while the file
        // saved on disk has real spaces in its name.
        server.script("/prod/qx-720/Oriska%20DA%20Marun.pkg", file);
    }

    // Check, accept the offer, wait for the download to end.
    void download()
    {
        ASSERT_TRUE(controller->checkUpdate());
        ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::choice) != nullptr; }, 5000));
        EXPECT_EQ(ui.open(Kind::choice)->text,
                  QStringLiteral("The current software version has been updated, do you want to download it now?"));
        ui.open(Kind::choice)->confirm();
        // The flow stops running whether the download succeeded or not, so the tests with a
        // damaged or missing installer use this helper too. The "Start Setup" offer may still be
        // to come when it returns.
        ASSERT_TRUE(spinUntil([&] { return !controller->flow().running(); }, 5000));
    }

    RecordingInteractions ui;
    RecordingBrowser browser;
    RecordingDesktop desktop;
    std::unique_ptr<SoftwareDownloadController> controller;
};

TEST_F(SoftwareDownloadTest, AMatchingInstallerIsShownInItsFolderNeverRun)
{
    const QByteArray installer(5000, 'i');
    // The digest is computed from the very bytes served and sent as 64 hex digits, so this is the
    // case where the check passes.
    answerWithInstaller(installer, QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    download();
    const QString path = controller->installerPath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Oriska DA Marun.pkg"));
    ASSERT_TRUE(QFile::exists(path));
    // The offer comes a moment after the download, not at once.
    EXPECT_FALSE(ui.open(Kind::confirm));
    ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::confirm) != nullptr; }, 2000));
    const auto* setup = ui.open(Kind::confirm);
    EXPECT_EQ(setup->title, QStringLiteral("Start Setup"));
    setup->confirm();
    ASSERT_EQ(desktop.opened.size(), 1);
    // absolutePath() leaves out the file name, so what the desktop gets is the folder and not the
    // installer.
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    // Shown, not opened: the file itself was never handed to anything, and it is not executable.
    EXPECT_FALSE(QFileInfo(path).isExecutable());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SoftwareDownloadTest, AnInstallerThatDoesNotMatchItsDigestIsDeleted)
{
    // The digest has the right length but does not belong to these bytes, so it is the comparison
    // that fails and not the reading of the field.
    answerWithInstaller(QByteArray(5000, 'i'), QByteArray(64, '0'));
    download();
    EXPECT_FALSE(QFile::exists(controller->installerPath()));
    const auto* tip = ui.open(Kind::confirm);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text, QStringLiteral("The downloaded file is damaged and was deleted. Please try again."));
    // Three times the 50 ms delay set in SetUp: a "Start Setup" offer wrongly scheduled would have
    // appeared by now.
    spinFor(150);
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(ui.all(Kind::confirm).size(), 1u); // no "Start Setup"
}

TEST_F(SoftwareDownloadTest, CancelKeepsTheInstallerAndTheEditorRunning)
{
    // No digest in the answer: the installer is kept and offered all the same.
    answerWithInstaller(QByteArray(100, 'i'), {});
    download();
    ASSERT_TRUE(spinUntil([&] { return ui.open(Kind::confirm) != nullptr; }, 2000));
    ui.open(Kind::confirm)->handle->close();
    EXPECT_TRUE(QFile::exists(controller->installerPath()));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(SoftwareDownloadTest, TheAddressIsTheSameForEveryModel)
{
    answerWithInstaller(QByteArray(10, 'i'), {});
    for (VXDeviceModel model : {VXDeviceModel::qx510, VXDeviceModel::qx640}) {
        setProcessor(model, QStringLiteral("V1.0.0"));
        // Without this, download() could find the offer of the model before and confirm that one
        // instead of waiting for the new one.
        ui.shown.clear();
        download();
    }
    // One request for each of the two models, both at the same address although neither model is
    // the one named in it.
    EXPECT_EQ(server.requestsTo("/prod/qx-720/Oriska%20DA%20Marun.pkg").size(), 2);
}

TEST_F(SoftwareDownloadTest, AnOlderInstallerIsReplacedOnlyByAWholeOne)
{
    answerWithInstaller(QByteArray(10, 'i'), {});
    QFile old(controller->installerPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older installer");
    // Closed before the download so that the text is on disk and the handle does not stand in the
    // way of a replacement.
    old.close();
    // Must come after answerWithInstaller(), which scripts a good file under this same key. The
    // check still offers the update; just the file request fails.
    server.script("/prod/qx-720/Oriska%20DA%20Marun.pkg", StandInReply::json("gone", 404));
    download();
    QFile kept(controller->installerPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older installer"));
}

} // namespace
