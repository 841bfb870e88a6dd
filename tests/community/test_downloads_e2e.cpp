// Downloaded patch files imported into the emulated processor through the real device library:
// the Downloads page's folder import lands in the chosen patches and ends with "Import finished. ";
// a silent processor ends it timed out; the import page's refusal of the same files holds only
// while their import runs. A capture downloaded from the stand-in server goes into a capture slot
// through the real capture import dialog, from the Downloads page and from the capture manager's
// import page.
#include "../patchlist/PatchFilesSupport.h"
#include "../ui/ui_helpers.h"
#include "CommunityRig.h"

#include "support/ZipBuilder.h"

#include "support/HandshakeReady.h"
#include "support/IntactCapture.h"
#include "support/LinkRig.h"
#include "support/RecordingInteractions.h"

#include "Views/Cloud/cloud_import_controller.h"
#include "Views/Cloud/downloads_controller.h"
#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"
#include "Widgets/list_checkBox.h"
#include "dialog/dialog_helper.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/VXCaptureList.h"
#include "model/cloud/tone_cloud_model.h"
#include "vx_components_package/vx_text.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/user_provider.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

namespace {

using Kind = vxtest::RecordingInteractions::Kind;

// Copies the app's byte list into the emulator's type, so that a stored patch can be compared with
// ==.
emu::Bytes bytes(const VXByteList& b) { return emu::Bytes(b.begin(), b.end()); }

// Patch imports against an emulated processor on a real link. SetUp connects and loads the current
// patch and the whole patch list, a test writes files into the store's Presets folder, and make()
// builds the controller under test. Dialogs go to a recording port, so the test answers them
// itself and then checks the processor's own state.
class DownloadsEndToEnd : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 20000;

    void SetUp() override
    {
        // The order matters: the processor attaches to the rig's ports, so the rig comes first,
        // and it must be ready for the handshake before connect() is called.
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        vxtest::makeHandshakeReady(*proc);
        ASSERT_TRUE(rig->connect());
        auto& root = *rig->root;
        root.globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        auto& c = root.currentPatch();
        c.setPatchRequestDelayMs(20);
        // The reply comes over the link, so the test spins the event loop until the patch is
        // there.
        c.requestCurretPreset(0);
        ASSERT_TRUE(vxtest::spinUntil([&] { return c.curretPreset() != nullptr; }, kWaitMs));
        root.presetLibrary().startLoadPresetList();
        // All 300 entries have to arrive before a test starts, since the tests pick destinations
        // such as 20 and 21 out of this list.
        ASSERT_TRUE(vxtest::spinUntil([&] { return root.presetLibrary().presetList().size() == 300; }, kWaitMs));
        // The store is built on the request and user objects of the rig's model, so it must be
        // destroyed before the rig.
        store = std::make_unique<VXFileManager>(QString::fromStdString(dir.path().string()), root.communityRequests(),
                                                root.userProvider());
        presets = store->getPresetsDirctory();
        QDir(presets).mkdir("Bank");
    }
    void TearDown() override
    {
        // Teardown runs against the order of construction: the controller uses the store and the
        // model, the store uses the model, and the processor uses the rig's ports.
        controller.reset();
        store.reset();
        proc.reset();
        rig.reset();
    }

    // Builds the controller with short delays so that a test need not wait for the app's normal
    // ones. The timeout counts per item, and a test that expects a timeout passes a smaller one. A
    // second call destroys the previous controller, so references from the first must not be used
    // afterwards.
    DownloadsController& make(int itemTimeoutMs = 2000)
    {
        auto& root = *rig->root;
        controller = std::make_unique<DownloadsController>(DownloadsServices{
            *store, root.userProvider(), interactions,
            VXOperateServices{root.presetLibrary(), root.captures(), root.userIRs(), root.presetLinks(),
                              root.deviceSession(), root.connectedDevice()},
            root.currentPatch(), [] { return false; }, [] {}});
        DownloadsImporter::Timing t;
        t.importStartMs = 5;
        t.operate.itemTimeoutMs = itemTimeoutMs;
        controller->importer().setTiming(t);
        return *controller;
    }

    // Texts in the order they were shown, so back() is the latest message.
    QStringList toasts() const
    {
        QStringList out;
        for (const auto& [text, kind] : interactions.toasts())
            out << text;
        return out;
    }
    // Counts the packets the processor has received at one address since it was created, which
    // shows whether a write was repeated or left out.
    size_t countAt(int32_t address) const
    {
        size_t n = 0;
        for (const auto& p : proc->received())
            n += p.address == address ? 1 : 0;
        return n;
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    vxtest::RecordingInteractions interactions;
    vxtest::TempDir dir;
    std::unique_ptr<VXFileManager> store;
    QString presets;
    std::unique_ptr<DownloadsController> controller;
};

TEST_F(DownloadsEndToEnd, AFolderImportLandsInTheChosenPatches)
{
    // The contents are crossed with the names on purpose: Bravo goes into 1.prst and Alpha into
    // 2.prst, and 2.prst is created first. Sorted by path, Bravo must reach patch 20 and Alpha
    // patch 21; an import in creation order would swap them.
    const VXByteList a = patchfiles::stream("Alpha"), b = patchfiles::stream("Bravo");
    QFile fa(presets + "/Bank/2.prst"), fb(presets + "/Bank/1.prst");
    ASSERT_TRUE(fa.open(QIODevice::WriteOnly) && fb.open(QIODevice::WriteOnly));
    fa.write(VXPresetFile::encodePresetFileText(a));
    fb.write(VXPresetFile::encodePresetFileText(b));
    // Closing flushes the files; without it the importer could read them while they are still
    // incomplete.
    fa.close();
    fb.close();
    DownloadsController& c = make();
    // The spy is attached before the import begins, so the signal cannot slip past it.
    QSignalSpy finished(&c.importer(), &DownloadsImporter::importFinished);
    c.chooseMenu(presets + "/Bank", DownloadsController::MenuItem::importPatch);
    const auto* picker = interactions.open(Kind::destinations);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->paths, (QStringList{presets + "/Bank/1.prst", presets + "/Bank/2.prst"}));
    // Destinations pair with the sorted paths by position: 1.prst goes to 20 and 2.prst to 21.
    picker->chooseDestinations({20, 21});
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(toasts().back(), "Import finished. ");
    // After success neither the picker nor the progress display may stay open. The timeout test
    // below expects the picker to remain.
    EXPECT_EQ(interactions.openCount(Kind::destinations), 0u);
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);
    const emu::State s = proc->state();
    EXPECT_EQ(s.patches[20], bytes(b));
    EXPECT_EQ(s.patches[21], bytes(a));
    // Exactly one packet per patch arrived at this address, so neither write was sent twice.
    EXPECT_EQ(countAt(0x1000001), 2u);
    // Progress goes back to zero at the end, so the next import does not start from a full bar.
    EXPECT_EQ(c.importer().progress(), 0.0);
}

TEST_F(DownloadsEndToEnd, ASilentProcessorEndsTheImportTimedOutAndTheSameFilesMayBeTriedAgain)
{
    QFile f(presets + "/Bank/1.prst");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(VXPresetFile::encodePresetFileText(patchfiles::stream("Alpha")));
    f.close();
    // The processor stops acknowledging writes to this address, so the importer can only end
    // through its item timeout.
    proc->setAckFault(0x1000001, {emu::AckFault::Missing, -1, 0});
    // With 300 ms instead of 2000 the timeout comes soon, yet leaves time to try a repeat while
    // the import is running.
    DownloadsController& c = make(300);
    DownloadsImporter& importer = c.importer();
    // The refusal is a switch on the importer. It is turned on by hand here because this importer
    // belongs to the Downloads controller, not to the import page.
    importer.setRefuseRepeatWhileRunning(true);
    QSignalSpy failed(&importer, &DownloadsImporter::importFailed);
    importer.startImport({presets + "/Bank/1.prst"});
    interactions.open(Kind::destinations)->chooseDestinations({9});
    // While it runs, the same list again opens nothing.
    ASSERT_TRUE(vxtest::spinUntil([&] { return importer.operation() && importer.operation()->isRunning(); }, kWaitMs));
    // The number of pickers shown so far is the measure: unchanged after a refused repeat, one
    // higher after an accepted one.
    const size_t pickers = interactions.all(Kind::destinations).size();
    importer.startImport({presets + "/Bank/1.prst"});
    EXPECT_EQ(interactions.all(Kind::destinations).size(), pickers);
    ASSERT_TRUE(failed.wait(kWaitMs));
    // The signal's first argument is the result code, which tells a timeout from other failures.
    EXPECT_EQ(failed.first().first().toInt(), VXModelOperate::timedOut);
    EXPECT_EQ(toasts().back(), "Data transfer timeout. Please try again.");
    // The picker stays for another try; the same files may be tried again now.
    EXPECT_EQ(interactions.openCount(Kind::destinations), 1u);
    importer.startImport({presets + "/Bank/1.prst"});
    EXPECT_EQ(interactions.all(Kind::destinations).size(), pickers + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A downloaded capture, from the stand-in server into a capture slot of the emulated processor:
// the app's own interactions port opens the real capture import dialog for the files the
// Downloads page or the import page hands it.

namespace {


// The byte array copies the data, so it does not depend on the lifetime of the emulator's buffer.
QByteArray bytesOf(const emu::Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

class CaptureDownloadsEndToEnd : public vxtest::CommunityRig {
protected:
    static constexpr int kWaitMs = 20000;

    void SetUp() override
    {
        CommunityRig::SetUp();
        // The download sends the signed-in user's id: the last value here comes back as uid=1234
        // in the request checked below.
        user->setUserData(QString(), QStringLiteral("a@b.cd"), QStringLiteral("Nick"), QStringLiteral("tok"),
                          QStringLiteral("1234"));
        // Delivers what the sign-in posted before the other objects are built.
        vxtest::drainPosted();
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        ASSERT_TRUE(rig->connect());
        VXAppModel& root = *rig->root;
        root.captures().getToneCatchList();
        // Slots 0 to 9 must be known before a dialog can list them; the tests tick rows 0 and 6.
        ASSERT_TRUE(vxtest::spinUntil([&] { return root.captures().slots().size() >= 10; }, kWaitMs));
        store = std::make_unique<VXFileManager>(QString::fromStdString(dir.path().string()), *requests, *user);
        vxui::openWindow(window, host);
        // The port is tied to the window, so it is created after it and dropped before it closes.
        // The opener makes the port build the real import dialog on the rig's captures and
        // session.
        port = std::make_unique<VXOverlayInteractions>(
            window.get(), VXCaptureImportDialog::opener(root.captures(), root.deviceSession(), nullptr));
    }
    void TearDown() override
    {
        // The port goes first because it works on the window; the store follows before its request
        // and user objects are torn down by the base class.
        port.reset();
        vxui::closeWindow(window, host);
        store.reset();
        proc.reset();
        rig.reset();
        CommunityRig::TearDown();
    }

    // The same bundle as in the patch fixture, except that the interactions are the real overlay
    // port, so dialogs appear as widgets.
    DownloadsServices services()
    {
        VXAppModel& root = *rig->root;
        return DownloadsServices{*store, *user, *port,
                                 VXOperateServices{root.presetLibrary(), root.captures(), root.userIRs(),
                                                   root.presetLinks(), root.deviceSession(), root.connectedDevice()},
                                 root.currentPatch(), [] { return false; }, [] {}};
    }

    // The community serves a capture item's zip; the store downloads it. Its folder in Presets.
    QString download(const QString& name, const emu::Bytes& capture)
    {
        vxtest::ZipBuilder zip;
        zip.file("Amber.clo", bytesOf(capture));
        // A second file that is not a clone file, there to show that the import leaves it behind.
        zip.file("readme.txt", "how it was made");
        vxtest::StandInReply reply;
        reply.body = zip.bytes();
        reply.headers = {{"Content-Type", "application/zip"}};
        // The reply is scripted for the path alone; the query is checked afterwards on the
        // recorded request.
        server.script("/api/v1/presetdownload", reply);
        ToneListElement item;
        item.id = 88;
        item.name = name;
        // Empty until the callback runs, so the wait ends at the first state reported, and that
        // state must already be the success.
        std::optional<CloudCellState> got;
        store->downloadToneFile(item, &context, [&](CloudCellState s) { got = s; });
        // The checks are EXPECT, not ASSERT, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(vxtest::spinUntil([&] { return got.has_value(); }, kWaitMs));
        EXPECT_EQ(got, CloudCellState::CloudCellState_Download_Sucess);
        EXPECT_EQ(server.requests().back().target, "/api/v1/presetdownload?id=88&uid=1234");
        // The zip stays in the tones folder under the item's name. The returned path is the folder
        // of the same name under Presets, where its contents are unpacked.
        EXPECT_TRUE(QFileInfo::exists(store->getDownloadTonesDirctory() + "/" + name + ".zip"));
        return store->getPresetsDirctory() + "/" + name;
    }

    // The layer on top, and what it shows.
    template <typename T>
    T* top() const
    {
        auto layer = host->topmostModal();
        if (!layer || !layer->content())
            return nullptr;
        // The content is tried first, since findChild looks only at descendants. The result is
        // null when there is no layer or when it holds no such widget.
        if (auto* t = qobject_cast<T*>(layer->content()))
            return t;
        return layer->content()->template findChild<T*>();
    }
    // Compares whole texts, so a longer sentence containing the words does not match.
    static bool shows(QWidget* w, const QString& text)
    {
        for (auto* t : w->findChildren<VXText*>())
            if (t->text() == text)
                return true;
        return false;
    }
    // Waits for the prompt titled so on top.
    PromptDialog* promptTitled(const QString& title)
    {
        // Another prompt may be on top for a while, so both the type and the title are polled.
        PromptDialog* found = nullptr;
        vxtest::spinUntil(
            [&] {
                found = top<PromptDialog>();
                return found && shows(found, title);
            },
            kWaitMs);
        // After a timeout found may still point to a prompt with another title; checking again
        // turns that into null, which the tests assert on.
        return found && shows(found, title) ? found : nullptr;
    }
    emu::Bytes stored(int slot)
    {
        emu::Bytes b;
        // The slot is copied out inside the callback, so the comparison works on the test's own
        // bytes.
        proc->withState([&](emu::State& s) { b = s.captures[size_t(slot)]; });
        return b;
    }
    size_t capturesWritten() const
    {
        size_t n = 0;
        // Packets with a payload of at most 8 bytes at the same address are left out, so the count
        // covers just the longer writes.
        for (const auto& p : proc->received())
            n += p.address == 0x7000000 && p.payload.size() > 8 ? 1 : 0;
        return n;
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    vxtest::TempDir dir;
    std::unique_ptr<VXFileManager> store;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    std::unique_ptr<VXOverlayInteractions> port;
};

TEST_F(CaptureDownloadsEndToEnd, ADownloadedCaptureGoesFromTheDownloadsPageIntoTheSlotTheUserTicks)
{
    const emu::Bytes capture = vxtest::intactCapture(5);
    const QString folder = download(QStringLiteral("Amber tone"), capture);
    DownloadsController page(services());
    ASSERT_EQ(page.topLevel().size(), 1);
    // The folder holds no patch file, so importing patches is not offered.
    EXPECT_EQ(DownloadsController::menuItems(folder),
              (QList<DownloadsController::MenuItem>{DownloadsController::MenuItem::importFile,
                                                    DownloadsController::MenuItem::remove}));

    // The folder's "Import File ": its clone files, in the real dialog over the window.
    page.chooseMenu(folder, DownloadsController::MenuItem::importFile);
    auto* dialog = top<VXCaptureImportDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->controller()->names(), QStringList{"Amber"}) << "the text file stays behind";
    // The text reads ticked slots over files to place: nothing is preselected from this page, and
    // there is one file.
    EXPECT_EQ(dialog->countText(), QStringLiteral("Select Location (0 / 1)")) << "the Downloads page offers no slot";
    // Ticking one slot for the one file completes the choice, which enables the import button.
    vxui::tap(dialog->rows()[6]);
    ASSERT_TRUE(dialog->importButton()->isEnabled());
    vxui::tap(dialog->importButton());

    // The processor acknowledges the write, the list is asked for again and the outcome shows.
    PromptDialog* outcome = promptTitled(QStringLiteral("Import Success"));
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(stored(6), capture) << "the processor checked the sum and the CRC before it stored it";
    EXPECT_EQ(capturesWritten(), 1u);
    // The model learns of the new capture only from the refreshed list, so its state is waited for
    // even though the processor already holds the bytes.
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().stateOf(6).value_or(0) == 1; }, kWaitMs));
    EXPECT_EQ(rig->root->captures().slots()[6].name, QStringLiteral("Amber"));
    vxui::tap(outcome->okButton());
    EXPECT_EQ(host->topmostModal(), nullptr) << "OK closes the prompt and the dialog";
}

TEST_F(CaptureDownloadsEndToEnd, TheImportPageOfTheCaptureManagerTicksItsFirstSlotAndClosesOnceTheCaptureWent)
{
    const emu::Bytes old = vxtest::intactCapture(1), capture = vxtest::intactCapture(9);
    // The old capture is put straight into the processor, past the link. The model does not know
    // of it until the list is requested again below.
    proc->withState([&](emu::State& s) {
        s.captures[0] = old;
        s.captureNames[0] = "Old";
    });
    rig->root->captures().getToneCatchList();
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().stateOf(0).value_or(0) == 1; }, kWaitMs));
    const QString folder = download(QStringLiteral("Amber tone"), capture);

    // As the capture manager opens it: the slots 0 to 9, the index 0.
    CloudImportController page(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, services());
    QSignalSpy pageCloses(&page, &CloudImportController::closeRequested);
    page.toggle(folder + "/Amber.clo");
    page.next();
    auto* dialog = top<VXCaptureImportDialog>();
    ASSERT_NE(dialog, nullptr);
    // Ten slots are offered but only one file is to be placed, so just the first slot is ticked: 1
    // / 1.
    EXPECT_EQ(dialog->controller()->selection()->selected(), QList<int>{0});
    EXPECT_EQ(dialog->countText(), QStringLiteral("Select Location (1 / 1)"));
    vxui::tap(dialog->importButton());

    // Slot 0 holds a capture: the warning first.
    PromptDialog* warning = promptTitled(QStringLiteral("Warning"));
    ASSERT_NE(warning, nullptr);
    // Nothing is written while the warning is open; the old capture is replaced only after OK.
    EXPECT_EQ(capturesWritten(), 0u);
    vxui::tap(warning->okButton());
    PromptDialog* outcome = promptTitled(QStringLiteral("Import Success"));
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(stored(0), capture);
    // The name is the sign to wait for: slot 0 was already occupied, so its state reads 1 both
    // before and after the import.
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().slots()[0].name == QStringLiteral("Amber"); },
                                  kWaitMs));
    // A finished transfer alone does not close the page; that takes the user's OK on the outcome.
    EXPECT_EQ(pageCloses.size(), 0);
    vxui::tap(outcome->okButton());
    EXPECT_EQ(pageCloses.size(), 1) << "the page below the dialog closes too";
    EXPECT_TRUE(page.pathList().isEmpty());
    EXPECT_EQ(host->topmostModal(), nullptr);
}

} // namespace
