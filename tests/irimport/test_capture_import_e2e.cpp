// The captures end to end: files picked in the capture import dialog's controller go through the
// real device link into the emulated processor, which checks each capture's sum and CRC before it
// stores it; a model file is rendered by the real library (a stand-in estimator gives the capture)
// under the "Converting" dialog first; a processor that goes away mid-import; the capture
// manager's export (byte for byte what the processor holds) and batch delete (8-byte
// acknowledgements).
#include "ConversionFixture.h"
#include "RecordingInteractions.h"
#include "Views/Editor/capture_manager/conversion_progress_controller.h"
#include "Views/Editor/tone_catch_manage/capture_import_dialog_controller.h"
#include "Views/Editor/tone_catch_manage/tone_catch_manage_controller.h"
#include "support/IntactCapture.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "res/assets.h"
#include "support/LinkRig.h"
#include "utils/tc_helper.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using emu::Bytes;
using vxtest::RecordingInteractions;
using Kind = RecordingInteractions::Kind;
using Mode = CaptureImportDialogController::Mode;

// Runs whole imports, exports and deletes over a link whose replies come in while the event loop
// spins, so the tests wait with spinUntil and do not look straight after a call. The controllers
// work on the rig's app model, while stored() and storeOnProcessor() read or change the
// processor's state directly. A test that plants captures there must therefore ask for the list
// again before the model knows of them. The environment registered here belongs to googletest,
// which sets it up before the first test runs.
[[maybe_unused]] auto* const gWorkingDirectory =
    ::testing::AddGlobalTestEnvironment(new convtest::PrivateWorkingDirectory);

// The controllers refer to the rig's models and to ui, so they must be gone before TearDown drops
// the rig. They are locals of the test bodies, which sees to that; a controller kept as a member
// would need its own reset.
class CaptureImportEndToEnd : public ::testing::Test {
protected:
    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    RecordingInteractions ui;
    QTemporaryDir dir;
    vxtest::TempDir support, assets;

    void SetUp() override
    {
        // The conversion's test signal, as the app's assets hold it.
        Assets::setSupportFolder(QString::fromStdString(support.path().string()));
        // The asset root is a static setting, not one of this rig, so it is pointed at a folder of
        // this test. The conversion looks for assets/wavs/capture_signal.wav below it.
        const auto wavs = assets.path() / "assets" / "wavs";
        std::filesystem::create_directories(wavs);
        ASSERT_TRUE(vxtest::writeWav((wavs / "capture_signal.wav").string(), 44100, 24, {convtest::ramp(5000)}));
        VXModelManagerCenter::setAssetRoot(QString::fromStdString(assets.path().string()));

        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        // The processor is attached to the rig's ports before connect(), so that there is
        // something at the other end to answer.
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        ASSERT_TRUE(rig->connect());
        // The list arrives over the link, hence the wait. Ten slots are the least the tests need,
        // as the highest one they index is 9.
        rig->root->captures().getToneCatchList();
        ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().slots().size() >= 10; }, 5000));
    }
    // The order matters: conversion work has to be idle before the model it may report to goes,
    // and the processor uses the rig's ports, so it goes before the rig. The two static folders
    // are cleared last, so that no later test inherits paths into this test's temporary folders.
    void TearDown() override
    {
        convtest::WorkerStandIns::waitIdle();
        proc.reset();
        rig.reset();
        Assets::setSupportFolder({});
        VXModelManagerCenter::setAssetRoot({});
    }
    QString file(const QString& name, const Bytes& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    // Writes a model as text for the library to load and render. The file name matters as well,
    // since the slot's name is taken from it: Plexi.nam is stored as Plexi.
    QString modelFile(const QString& name)
    {
        const QString path = dir.filePath(name);
        namtest::writeText(path.toStdString(), convtest::gainModel(1.5f, 48000.0));
        return path;
    }
    // Without `converts` the converter stays empty, which is enough for capture files. With it,
    // the progress controller is attached to the same conversion and given the import controller
    // as its parent, so it is deleted together with it and needs no owner here.
    std::unique_ptr<CaptureImportDialogController> controller(bool converts = false)
    {
        VXAppModel& root = *rig->root;
        CaptureImportDialogController::Services s{root.captures(), root.deviceSession(), ui, {},
                                                  VXToneCatchImportUtils::Timing{5000, 3}};
        if (converts)
            s.convert = root.captureConversion().modelConverter();
        auto c = std::make_unique<CaptureImportDialogController>(s, Mode::pickLocal);
        if (converts)
            new ConversionProgressController(root.captureConversion(), ui, c.get());
        return c;
    }
    // Goes from the newest entry back and gives null while no confirm prompt was shown; the tests
    // use that null to wait for the outcome prompt.
    const RecordingInteractions::Shown* lastConfirm() const
    {
        for (auto it = ui.shown.rbegin(); it != ui.shown.rend(); ++it)
            if (it->kind == Kind::confirm)
                return &*it;
        return nullptr;
    }
    // Copies the bytes inside withState, so the comparison afterwards does not work on the
    // processor's live state. An empty result means the slot holds no capture.
    Bytes stored(int slot)
    {
        Bytes b;
        proc->withState([&](emu::State& s) { b = s.captures[size_t(slot)]; });
        return b;
    }
    std::unique_ptr<ToneCatchManageController> manager()
    {
        VXAppModel& r = *rig->root;
        ToneCatchManageController::Services s{
            r.captures(), r.connectedDevice(),
            VXOperateServices{r.presetLibrary(), r.captures(), r.userIRs(), r.presetLinks(), r.deviceSession(),
                              r.connectedDevice()},
            ui, [] {}};
        return std::make_unique<ToneCatchManageController>(s);
    }
    // Bypasses the link, so the app model still shows the slot as before until getToneCatchList()
    // has been called and answered.
    void storeOnProcessor(int slot, const Bytes& capture, const std::string& name)
    {
        proc->withState([&](emu::State& s) {
            s.captures[size_t(slot)] = capture;
            s.captureNames[size_t(slot)] = name;
        });
    }
    // Counts capture writes by address and length: a write carries 8872 bytes, so messages of up
    // to 8 bytes at the same address are left out. Resends would be counted again, which makes the
    // expected number a check that none took place.
    size_t writesReceived() const
    {
        size_t n = 0;
        for (const auto& p : proc->received())
            n += p.address == 0x7000000 && p.payload.size() > 8 ? 1 : 0;
        return n;
    }
};

TEST_F(CaptureImportEndToEnd, ThreeFilesInto2_5_9WithTheSecondDamagedWriteTwoAndListTheThird)
{
    const Bytes a = vxtest::intactCapture(1), c = vxtest::intactCapture(2);
    Bytes b = vxtest::intactCapture(3);
    // The bit is flipped after the CRC was stored and the CRC is not renewed, so the file keeps
    // its right length and size field and is refused for its checksum.
    b[600] ^= 0x40; // its CRC no longer holds
    auto ctl = controller();
    ASSERT_TRUE(ctl->takeFiles({file(QStringLiteral("Amber.clo"), a), file(QStringLiteral("Broken.clo"), b),
                                file(QStringLiteral("Cobalt.tone"), c)}));
    QSignalSpy closes(ctl.get(), &VXSlotPickController::closeRequested);
    QSignalSpy callerCloses(ctl.get(), &CaptureImportDialogController::callerCloseRequested);
    // The slots are ticked out of order on purpose. Files are matched to the ticked slots in
    // ascending order, not in the order of ticking: Amber goes to 2, Broken to 5 and Cobalt to 9.
    for (int slot : {9, 2, 5})
        ctl->tick(slot, true);
    ASSERT_TRUE(ctl->import());
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 20000));

    EXPECT_EQ(lastConfirm()->title, QStringLiteral("Successfully imported 2 files"));
    EXPECT_EQ(lastConfirm()->text,
              QStringLiteral("Broken.clo, \nFile import exception, please check the file and try again"));
    EXPECT_EQ(stored(2), a) << "the processor checked the sum and the CRC before it stored the capture";
    EXPECT_TRUE(stored(5).empty()) << "the damaged file never left";
    EXPECT_EQ(stored(9), c);
    EXPECT_EQ(writesReceived(), 2u);
    EXPECT_EQ(ui.openCount(Kind::progress), 0u) << "the import's progress closed";

    // The list is asked for again: the names and the used flags follow.
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().stateOf(9).value_or(0) == 1; }, 5000));
    EXPECT_EQ(rig->root->captures().slots()[2].name, QStringLiteral("Amber"));
    EXPECT_EQ(rig->root->captures().slots()[9].name, QStringLiteral("Cobalt"));
    EXPECT_EQ(rig->root->captures().stateOf(5), 0);

    lastConfirm()->confirm();
    EXPECT_EQ(closes.count(), 1) << "OK closes the import dialog";
    EXPECT_EQ(callerCloses.count(), 0) << "picked files: no screen below to close";
}

TEST_F(CaptureImportEndToEnd, AModelFileIsConvertedByTheLibraryThenWrittenWithTheCaptures)
{
    convtest::WorkerStandIns worker(false);
    const Bytes converted = vxtest::intactCapture(7);
    worker.estimator->answer = converted;
    rig->root->captureConversion().init();
    const Bytes clo = vxtest::intactCapture(4);
    auto ctl = controller(true);
    ASSERT_TRUE(ctl->takeFiles({modelFile(QStringLiteral("Plexi.nam")), file(QStringLiteral("Lead.clo"), clo)}));
    ctl->tick(3, true);
    ctl->tick(4, true);
    ASSERT_TRUE(ctl->import());
    // The limit is longer than in the other tests, because the model is really rendered before the
    // first write leaves.
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 30000));
    EXPECT_EQ(lastConfirm()->title, QStringLiteral("Import Success"));

    const auto progress = ui.all(Kind::progress);
    // Exactly two progress dialogs, in order of opening: the conversion has its own, and the
    // import's opens after it. The title checked above is the one for an import without failures;
    // with failures it gives the number of imported files.
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0]->title, QStringLiteral("Converting")) << "the model file is converted first";
    EXPECT_EQ(progress[1]->title, QStringLiteral("Import clone files"));
    EXPECT_FALSE(progress[0]->isOpen());
    EXPECT_EQ(stored(3), converted) << "the library's capture, as the processor stored it";
    EXPECT_EQ(stored(4), clo);
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().stateOf(3).value_or(0) == 1; }, 5000));
    EXPECT_EQ(rig->root->captures().slots()[3].name, QStringLiteral("Plexi"));
    EXPECT_TRUE(ui.all(Kind::toast).empty());
}

TEST_F(CaptureImportEndToEnd, AConversionThatCannotStartSaysWhyAndTheOtherFilesGoOn)
{
    // Started without its test signal (an asset folder without the WAV), the conversion cannot run.
    vxtest::TempDir bare;
    std::filesystem::create_directories(bare.path() / "assets" / "wavs");
    // Replaces the asset root from SetUp before init() is called. The folder exists but holds no
    // WAV, so the path found by init() stays empty, which is made sure of below before the import
    // is tried.
    VXModelManagerCenter::setAssetRoot(QString::fromStdString(bare.path().string()));
    rig->root->captureConversion().init();
    ASSERT_TRUE(rig->root->captureConversion().inputWavPath().isEmpty());
    const Bytes clo = vxtest::intactCapture(4);
    auto ctl = controller(true);
    ASSERT_TRUE(ctl->takeFiles({modelFile(QStringLiteral("Plexi.nam")), file(QStringLiteral("Lead.clo"), clo)}));
    ctl->tick(0, true);
    ctl->tick(1, true);
    ASSERT_TRUE(ctl->import());
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 20000));

    const auto progress = ui.all(Kind::progress);
    ASSERT_GE(progress.size(), 1u);
    EXPECT_EQ(progress[0]->title, QStringLiteral("Converting"));
    EXPECT_FALSE(progress[0]->isOpen()) << "its dialog closed";
    // One toast gives the reason, and the import then goes on with the model file's own bytes.
    // These are no capture, so the item is refused before sending and named in the closing prompt,
    // while Lead.clo is written: two files picked, one imported.
    const auto toasts = ui.all(Kind::toast);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->text,
              QStringLiteral("The conversion's test signal is missing. The model file cannot be converted."));
    EXPECT_EQ(lastConfirm()->title, QStringLiteral("Successfully imported 1 files"));
    EXPECT_TRUE(lastConfirm()->text.startsWith(QStringLiteral("Plexi.nam, ")));
    EXPECT_TRUE(stored(0).empty()) << "the model file's own bytes are no capture";
    EXPECT_EQ(stored(1), clo);
}

TEST_F(CaptureImportEndToEnd, UnpluggedMidImportTheImportEndsWithItsTimeoutToast)
{
    proc->setAckFault(0x7000000, {emu::AckFault::Late, -1, 0}); // held: the first write waits
    auto ctl = controller();
    ASSERT_TRUE(ctl->takeFiles({file(QStringLiteral("A.clo"), vxtest::intactCapture(1)),
                                file(QStringLiteral("B.clo"), vxtest::intactCapture(2))}));
    ctl->tick(0, true);
    ctl->tick(1, true);
    ASSERT_TRUE(ctl->import());
    // Waiting for the first write to arrive makes the unplugging fall in mid-import. Its answer is
    // held back, so the second file cannot have been sent and the count stays at 1.
    ASSERT_TRUE(vxtest::spinUntil([&] { return writesReceived() == 1; }, 10000));
    proc->unplug();
    // With 5000 ms between sends, three resends alone would take 15 seconds. A toast within 10
    // therefore comes from the lost link and not from the resend timer.
    ASSERT_TRUE(vxtest::spinUntil([&] { return !ui.all(Kind::toast).empty(); }, 10000));
    EXPECT_EQ(ui.all(Kind::toast).back()->text, QStringLiteral("Data transfer timeout. Please try again."));
    EXPECT_EQ(ui.openCount(Kind::progress), 0u);
    EXPECT_EQ(lastConfirm(), nullptr) << "no outcome prompt for an import that did not end";
    ctl.reset(); // the dialog goes after its processor: nothing is left behind
    // Runs events still queued from the link or the dialog now that the controller is gone, so
    // that a leftover call into it would show up in this test.
    QCoreApplication::processEvents();
}

TEST_F(CaptureImportEndToEnd, TheManagerExportsSlots2And5ByteForByteAsTheProcessorHoldsThem)
{
    // The different fills 0x21 and 0x55 keep the two captures apart when the exported files are
    // compared by content below.
    const Bytes two = vxtest::intactCapture(0x21), five = vxtest::intactCapture(0x55);
    storeOnProcessor(2, two, "Twin");
    storeOnProcessor(5, five, "Stack");
    // The captures were planted on the processor alone; the manager can tick them once the model
    // has received the new list.
    rig->root->captures().getToneCatchList();
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().stateOf(5).value_or(0) == 1; }, 5000));
    auto m = manager();
    m->setSelectMode(true);
    m->tick(5, true);
    m->tick(2, true);
    m->exportTicked();
    const auto* pick = ui.open(Kind::pick);
    ASSERT_NE(pick, nullptr);
    QTemporaryDir out;
    // Plays the user's choice of a folder. The export runs on from here over the link, so its end
    // is awaited through the closing prompt.
    pick->onPicked({out.path()});
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 20000));
    EXPECT_EQ(lastConfirm()->title, QStringLiteral("Export finished. "));
    EXPECT_FALSE(m->anyTicked());

    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.clo")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(',')).toStdString();
    std::vector<Bytes> written;
    for (const QString& f : files) {
        QFile file(QDir(out.path()).filePath(f));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        written.emplace_back(all.begin(), all.end());
    }
    // The files are looked up by content, not by name or position, so the test does not depend on
    // how an exported file is named or on the order of the ticks.
    EXPECT_NE(std::find(written.begin(), written.end(), two), written.end()) << "slot 2, byte for byte";
    EXPECT_NE(std::find(written.begin(), written.end(), five), written.end()) << "slot 5, byte for byte";
}

TEST_F(CaptureImportEndToEnd, TheManagersBatchDeleteFollowsTheProcessorsEightByteAcknowledgements)
{
    for (int slot : {1, 4, 8})
        storeOnProcessor(slot, vxtest::intactCapture(uint8_t(slot)), "C" + std::to_string(slot));
    rig->root->captures().getToneCatchList();
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().stateOf(8).value_or(0) == 1; }, 5000));
    auto m = manager();
    m->setSelectMode(true);
    ASSERT_EQ(m->rows().size(), 3);
    for (int slot : {1, 4, 8})
        m->tick(slot, true);
    m->deleteTicked();
    ui.open(Kind::confirm)->confirm();
    const auto* progress = ui.open(Kind::progress);
    ASSERT_NE(progress, nullptr);
    QStringList statuses;
    // Connected before the wait below lets the event loop run, so the count is caught from "1 / 3"
    // on. Each status stands for one step of the three deletes.
    QObject::connect(progress->progress.get(), &VXProgressInteraction::statusChanged,
                     [&](const QString& s) { statuses << s; });
    // The title has to be checked too: the question before the delete is a confirm prompt as well,
    // so lastConfirm() is not null even before the first acknowledgement.
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() && lastConfirm()->title == QStringLiteral("Delete Success"); },
                                  20000));
    EXPECT_EQ(statuses, (QStringList{"1 / 3", "2 / 3", "3 / 3"}));
    proc->withState([&](emu::State& s) {
        for (int slot : {1, 4, 8})
            EXPECT_TRUE(s.captures[size_t(slot)].empty()) << slot;
    });
    // The processor's new list empties select mode.
    ASSERT_TRUE(vxtest::spinUntil([&] { return m->rows().isEmpty(); }, 5000));
    // Select mode is not left when the rows run out; the list is empty but the mode stays on.
    EXPECT_TRUE(m->selectMode());
}

TEST_F(CaptureImportEndToEnd, UnpluggedDuringTheManagersBatchDeleteItEndsWithoutACrash)
{
    for (int slot : {1, 2})
        storeOnProcessor(slot, vxtest::intactCapture(uint8_t(slot)), "C" + std::to_string(slot));
    rig->root->captures().getToneCatchList();
    ASSERT_TRUE(vxtest::spinUntil([&] { return rig->root->captures().stateOf(2).value_or(0) == 1; }, 5000));
    // Holds the acknowledgement of the delete address, as the import test does for the write, so
    // the batch is still waiting at its first slot when the link goes.
    proc->setAckFault(0x7000001, {emu::AckFault::Late, -1, 0});
    auto m = manager();
    // Names the slots directly, so neither select mode nor ticks are needed. The prompt still has
    // to be confirmed before a delete is sent.
    m->startDelete({1, 2});
    ui.open(Kind::confirm)->confirm();
    // The delete must have reached the processor before the unplugging; otherwise the test could
    // cut the link before the batch had begun. writesReceived() does not help here, as it looks at
    // the write address.
    ASSERT_TRUE(vxtest::spinUntil(
        [&] {
            for (const auto& p : proc->received())
                if (p.address == 0x7000001)
                    return true;
            return false;
        },
        10000));
    proc->unplug();
    ASSERT_TRUE(vxtest::spinUntil([&] { return !ui.all(Kind::toast).empty(); }, 10000));
    EXPECT_EQ(ui.all(Kind::toast).back()->text, QStringLiteral("Data transfer timeout. Please try again."));
    EXPECT_EQ(ui.openCount(Kind::progress), 0u);
}

} // namespace

