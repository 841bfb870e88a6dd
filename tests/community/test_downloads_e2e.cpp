// Downloaded patch files imported into the emulated processor through the real device library:
// the Downloads page's folder import lands in the chosen patches and ends with "Import finished. ";
// a silent processor ends it timed out; the import page's refusal of the same files holds only
// while their import runs.
#include "../patchlist/PatchFilesSupport.h"

#include "support/HandshakeReady.h"
#include "support/LinkRig.h"
#include "support/RecordingInteractions.h"

#include "Views/Cloud/downloads_controller.h"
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

emu::Bytes bytes(const VXByteList& b) { return emu::Bytes(b.begin(), b.end()); }

class DownloadsEndToEnd : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 20000;

    void SetUp() override
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        vxtest::makeHandshakeReady(*proc);
        ASSERT_TRUE(rig->connect());
        auto& root = *rig->root;
        root.globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        auto& c = root.currentPatch();
        c.setPatchRequestDelayMs(20);
        c.requestCurretPreset(0);
        ASSERT_TRUE(vxtest::spinUntil([&] { return c.curretPreset() != nullptr; }, kWaitMs));
        root.presetLibrary().startLoadPresetList();
        ASSERT_TRUE(vxtest::spinUntil([&] { return root.presetLibrary().presetList().size() == 300; }, kWaitMs));
        store = std::make_unique<VXFileManager>(QString::fromStdString(dir.path().string()), root.communityRequests(),
                                                root.userProvider());
        presets = store->getPresetsDirctory();
        QDir(presets).mkdir("Bank");
    }
    void TearDown() override
    {
        controller.reset();
        store.reset();
        proc.reset();
        rig.reset();
    }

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

    QStringList toasts() const
    {
        QStringList out;
        for (const auto& [text, kind] : interactions.toasts())
            out << text;
        return out;
    }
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
    const VXByteList a = patchfiles::stream("Alpha"), b = patchfiles::stream("Bravo");
    QFile fa(presets + "/Bank/2.prst"), fb(presets + "/Bank/1.prst");
    ASSERT_TRUE(fa.open(QIODevice::WriteOnly) && fb.open(QIODevice::WriteOnly));
    fa.write(VXPresetFile::encodePresetFileText(a));
    fb.write(VXPresetFile::encodePresetFileText(b));
    fa.close();
    fb.close();
    DownloadsController& c = make();
    QSignalSpy finished(&c.importer(), &DownloadsImporter::importFinished);
    c.chooseMenu(presets + "/Bank", DownloadsController::MenuItem::importPatch);
    const auto* picker = interactions.open(Kind::destinations);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->paths, (QStringList{presets + "/Bank/1.prst", presets + "/Bank/2.prst"}));
    picker->chooseDestinations({20, 21});
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(toasts().back(), "Import finished. ");
    EXPECT_EQ(interactions.openCount(Kind::destinations), 0u);
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);
    const emu::State s = proc->state();
    EXPECT_EQ(s.patches[20], bytes(b));
    EXPECT_EQ(s.patches[21], bytes(a));
    EXPECT_EQ(countAt(0x1000001), 2u);
    EXPECT_EQ(c.importer().progress(), 0.0);
}

TEST_F(DownloadsEndToEnd, ASilentProcessorEndsTheImportTimedOutAndTheSameFilesMayBeTriedAgain)
{
    QFile f(presets + "/Bank/1.prst");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(VXPresetFile::encodePresetFileText(patchfiles::stream("Alpha")));
    f.close();
    proc->setAckFault(0x1000001, {emu::AckFault::Missing, -1, 0});
    DownloadsController& c = make(300);
    DownloadsImporter& importer = c.importer();
    importer.setRefuseRepeatWhileRunning(true);
    QSignalSpy failed(&importer, &DownloadsImporter::importFailed);
    importer.startImport({presets + "/Bank/1.prst"});
    interactions.open(Kind::destinations)->chooseDestinations({9});
    // While it runs, the same list again opens nothing.
    ASSERT_TRUE(vxtest::spinUntil([&] { return importer.operation() && importer.operation()->isRunning(); }, kWaitMs));
    const size_t pickers = interactions.all(Kind::destinations).size();
    importer.startImport({presets + "/Bank/1.prst"});
    EXPECT_EQ(interactions.all(Kind::destinations).size(), pickers);
    ASSERT_TRUE(failed.wait(kWaitMs));
    EXPECT_EQ(failed.first().first().toInt(), VXModelOperate::timedOut);
    EXPECT_EQ(toasts().back(), "Data transfer timeout. Please try again.");
    // The picker stays for another try; the same files may be tried again now.
    EXPECT_EQ(interactions.openCount(Kind::destinations), 1u);
    importer.startImport({presets + "/Bank/1.prst"});
    EXPECT_EQ(interactions.all(Kind::destinations).size(), pickers + 1);
}

} // namespace
