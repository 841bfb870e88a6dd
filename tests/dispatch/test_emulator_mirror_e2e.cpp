// The emulated processor as a second reading of the processor: an edit made through the real app
// goes out over the real library, the processor keeps it by the message layouts, and once every
// echo is back the app's current patch equals what the processor holds, compared through the
// patch stream (the app's record written out beside the processor's stream read in and written
// out the same way). A change made on the unit comes the other way and the app follows it.
#include "support/CurrentPatchFixture.h"
#include "support/EmuCatalogue.h"
#include "support/LinkRig.h"

#include "editor/EditorFixture.h"

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using emu::Bytes;

constexpr int kPatch = 4;
constexpr int kWaitMs = 20000;

// The processor's patch: slot k holds the first model of category k at its catalogue defaults,
// switched on; scene 0 holds the data.
Bytes fixturePatch()
{
    Bytes stream = emu::State::patchStream("Mirror");
    emu::PatchImage image(stream);
    for (int k = 0; k < 12; ++k) {
        image.setModelRaw(k, k, vxtest::firstModelOf(k));
        for (const auto& d : emu::Catalogue::builtIn().parameters(k, vxtest::firstModelOf(k)))
            image.setParamRaw(0, k, d.id, float(d.defaultValue));
        image.setStateRaw(0, k, 1);
    }
    return stream;
}

class EmulatorMirror : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        proc->withState([](emu::State& s) {
            s.firmwareVersion = "V1.1.1";
            s.currentPatch = kPatch;
            s.patches[kPatch] = fixturePatch();
        });
        proc->setCannedAnswer(0x5000017, Bytes{0, 0, 0, 0});
        ASSERT_TRUE(rig->connect());
        rig->root->globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        vxtest::loadBuiltInCatalogue();
        sub = rig->bus().subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) { notices.push_back(e.address); });
        c().setPatchRequestDelayMs(0);
        c().requestCurretPreset(kPatch);
        ASSERT_TRUE(vxtest::spinUntil([&] { return c().curretPreset() != nullptr; }, kWaitMs));
        settle();
    }
    void TearDown() override
    {
        proc.reset();
        rig.reset();
    }

    VXModelPresetControl& c() { return rig->root->currentPatch(); }

    // Whatever the app wrote reaches the processor before this request (it queues behind anything
    // the outbox holds back); once its answer is handled, every echo and report sent before it has
    // been handled too.
    void settle()
    {
        vxtest::drainPosted();
        const size_t before = size_t(std::count(notices.begin(), notices.end(), 0x5000017));
        ASSERT_TRUE(rig->root->outbox().request(0x5000017));
        ASSERT_TRUE(vxtest::spinUntil(
            [&] { return size_t(std::count(notices.begin(), notices.end(), 0x5000017)) > before; }, kWaitMs));
        vxtest::drainPosted();
    }

    // After a reset: the processor holds its starting EQ block, and the editor shows its values.
    void expectEqAtItsStartingBlock()
    {
        const Bytes start = emu::State::eqStartingBlock();
        EXPECT_EQ(proc->snapshot().globalBlocks.at(0x30000), (Bytes(start.begin(), start.end())));
        const auto& eq = rig->root->globalEQ();
        for (int i = 0; i < 31; ++i) {
            float v;
            std::memcpy(&v, start.data() + 4 + 4 * size_t(i), 4);
            EXPECT_EQ(float(eq.eqValue(i)), v) << i;
        }
    }

    // The app's current patch and the processor's, written out the same way, with the scene names
    // (which only the processor's stream carries) compared apart; the current patch and scene too.
    void expectSamePicture(const char* what)
    {
        SCOPED_TRACE(what);
        const auto snap = proc->snapshot();
        ASSERT_NE(c().curretPreset(), nullptr);
        EXPECT_EQ(c().curretIndex(), snap.currentPatch);
        EXPECT_EQ(c().curretScene(), snap.currentScene);
        const auto built = VXModelPreset::create(VXByteList(snap.currentPatchStream.begin(), snap.currentPatchStream.end()),
                                                 snap.currentPatch);
        ASSERT_NE(built.preset, nullptr);
        const VXByteList app = c().curretPreset()->getStreamBytes();
        const VXByteList processor = built.preset->getStreamBytes();
        ASSERT_EQ(app.size(), processor.size());
        for (size_t i = 0; i < app.size(); ++i)
            if (app[i] != processor[i]) {
                ADD_FAILURE() << "first difference at byte " << i << ": app " << int(app[i]) << ", processor "
                              << int(processor[i]);
                break;
            }
        EXPECT_EQ(c().curretPreset()->scene.sceneName, built.preset->scene.sceneName);
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::vector<int64_t> notices;
    EventSubscription sub;
};

// Edits a guitarist makes in the editor, each through the app's own routine.
struct AppEdit {
    const char* what;
    std::function<void(VXModelPresetControl&)> edit;
};

class EmulatorKeepsAppEdits : public EmulatorMirror, public ::testing::WithParamInterface<AppEdit> {
};

TEST_P(EmulatorKeepsAppEdits, AndTheAppsPictureEqualsTheProcessors)
{
    GetParam().edit(c());
    settle();
    expectSamePicture(GetParam().what);
    // Read again from the processor, the patch is the same as the app held it.
    const VXByteList held = c().curretPreset()->getStreamBytes();
    c().requestCurretPreset(kPatch);
    settle();
    settle();
    EXPECT_EQ(c().curretPreset()->getStreamBytes(), held);
}

const AppEdit kAppEdits[] = {
    {"a knob in scene 0", [](VXModelPresetControl& c) {
         c.setSelectModelIndex(3);
         c.algKnobChangeValue(0, 12.5);
     }},
    {"a knob in scene 2, then the same knob back to scene 0's value", [](VXModelPresetControl& c) {
         c.changeScene(2);
         c.setSelectModelIndex(1);
         const double was = c.getAlgParamValue(0, 1, 1);
         c.algKnobChangeValue(1, was + 3);
         c.algKnobChangeValue(0, 7);
         c.algKnobChangeValue(1, was);
     }},
    {"a knob turned, then another scene chosen before its echo is back", [](VXModelPresetControl& c) {
         c.setSelectModelIndex(2);
         c.algKnobChangeValue(0, 21);
         c.changeScene(3);
         c.algKnobChangeValue(0, 22);
         c.changeScene(0);
         c.setModelSwitch(0, 2, 0, true);
         c.changeScene(4);
     }},
    {"a knob turned, then a new model in its slot before the knob's echo is back", [](VXModelPresetControl& c) {
         c.setSelectModelIndex(5);
         c.algKnobChangeValue(0, 33);
         c.setSelectModel(5, 5, vxtest::firstModelOf(5) + 1);
     }},
    {"a slot switched off in scene 0 and in scene 3", [](VXModelPresetControl& c) {
         c.setModelSwitch(0, 5, 0, true);
         c.changeScene(3);
         c.setModelSwitch(3, 6, 0, true);
     }},
    {"a new model in a slot", [](VXModelPresetControl& c) {
         c.setSelectModelIndex(2);
         c.setSelectModel(2, 2, vxtest::firstModelOf(2) + 1);
     }},
    {"a new model in a slot in scene 1", [](VXModelPresetControl& c) {
         c.changeScene(1);
         c.setSelectModelIndex(4);
         c.setSelectModel(4, 4, vxtest::firstModelOf(4) + 1);
     }},
    {"a slot emptied in scene 0 and one in scene 2", [](VXModelPresetControl& c) {
         c.setQKnobTarget(1, 6);
         c.deleteSlotData(0, 6);
         c.changeScene(2);
         c.deleteSlotData(2, 8);
     }},
    {"slots moved and swapped", [](VXModelPresetControl& c) {
         c.effectChainReorder(3, 1, false);
         c.effectChainReorder(1, 9, false);
         c.effectChainReorder(0, 11, true);
     }},
    {"a slot pasted", [](VXModelPresetControl& c) {
         QList<double> params;
         for (int j = 0; j < 25; ++j)
             params.append(j * 0.5);
         c.changeScene(1);
         c.parseSlotData(7, 3, 1, vxtest::firstModelOf(3), params);
     }},
    {"scene volume, tempo and name", [](VXModelPresetControl& c) {
         c.changeScene(1);
         c.setVol(0.42);
         c.setBpmWithInt(140);
         c.setSceneName(1, QStringLiteral("Verse"), true);
         c.changeScene(0);
         c.setVol(0.61);
     }},
    {"quick knobs and footswitches", [](VXModelPresetControl& c) {
         c.setQKnobTarget(0, 3);
         c.setQKnobParam(0, 2);
         c.setQKnobTarget(2, 20);
         c.setFSSettings(2, QStringLiteral("Scene 3"));
         c.setFSSettings(4, QStringLiteral("B2 On/Off"));
     }},
    {"expression pedal targets and ranges, a ctrl switch", [](VXModelPresetControl& c) {
         c.setExpTarget(0, 1, 13);
         c.setExpTarget(1, 0, 3);
         c.setExpCtrlParam(1, 0, 3, 1);
         c.setExpRange(1, 0, 5, 60, 1, true);
         c.setExpTarget(2, 3, -1);
         c.setCtrlSetting(2, 4, 1);
         c.setCtrlSetting(2, 9, 1);
     }},
    {"the routing", [](VXModelPresetControl& c) {
         c.setInputSource(1, 2);
         c.setInputSourceParam(1, 3, 0.5);
         c.setOutputSource(0, 3);
         c.setOutputSourceParam(0, 1, 12);
         c.setSplitNodeAddr(2);
         c.setMixNodeAddr(9);
         c.setSplitMode(1);
         c.setSplitNodeParam(2, 30);
         c.setMixNodeParam(5, 40);
     }},
    {"a routing template applied", [](VXModelPresetControl& c) { c.applyTemplate(1); }},
};

INSTANTIATE_TEST_SUITE_P(E2E, EmulatorKeepsAppEdits, ::testing::ValuesIn(kAppEdits));

// Changes made on the unit: the processor reports them and the app follows.
struct UnitChange {
    const char* what;
    std::function<void(emu::EmulatedProcessor&)> change;
    std::function<void(VXModelPresetControl&)> before = {}; // made in the editor first
};

class AppFollowsTheUnit : public EmulatorMirror, public ::testing::WithParamInterface<UnitChange> {
};

TEST_P(AppFollowsTheUnit, AndItsPictureEqualsTheProcessors)
{
    if (GetParam().before) {
        GetParam().before(c());
        settle();
    }
    GetParam().change(*proc);
    settle();
    // A patch chosen on the unit is read by the app after the report: one more round.
    settle();
    expectSamePicture(GetParam().what);
}

const UnitChange kUnitChanges[] = {
    {"a knob turned in scene 0", [](emu::EmulatedProcessor& p) { p.turnKnob(3, 1, 0.25f); }},
    {"a scene chosen, then a knob turned in it", [](emu::EmulatedProcessor& p) {
         p.chooseScene(2);
         p.turnKnob(5, 0, 77.0f);
         p.turnKnob(5, 1, 3.0f);
     }},
    {"a slot switched off and on again", [](emu::EmulatedProcessor& p) {
         p.switchSlot(2, false);
         p.chooseScene(4);
         p.switchSlot(3, false);
         p.switchSlot(2, true);
     }},
    {"a footswitch on a slot, one on a scene", [](emu::EmulatedProcessor& p) {
         EXPECT_TRUE(p.pressFootswitch(1));
         EXPECT_TRUE(p.pressFootswitch(2));
         EXPECT_TRUE(p.pressFootswitch(0));
         EXPECT_FALSE(p.pressFootswitch(3)); // no function
     },
     [](VXModelPresetControl& c) {
         // The footswitches' functions as the editor sets them: "A1", "A2" and "Scene 3".
         c.setFSSettings(0, QStringLiteral("A1 On/Off"));
         c.setFSSettings(1, QStringLiteral("A2 On/Off"));
         c.setFSSettings(2, QStringLiteral("Scene 3"));
     }},
    {"another patch chosen", [](emu::EmulatedProcessor& p) {
         p.turnKnob(3, 1, 0.25f);
         p.choosePatch(7);
     }},
    // A scene that showed scene 0 for everything takes scene 0's data when it gets a volume or a
    // tempo of its own; its other values are scene 0's, not what its bytes held before.
    {"a scene volume set on the unit for a scene without data of its own", [](emu::EmulatedProcessor& p) {
         EXPECT_TRUE(p.setSceneVolume(2, 33));
     }},
    {"a scene chosen, then its tempo set on the unit", [](emu::EmulatedProcessor& p) {
         p.chooseScene(3);
         EXPECT_TRUE(p.setSceneTempo(3, 90));
         p.turnKnob(5, 0, 12.0f);
     }},
    {"a scene volume and tempo on the unit, then the same in the editor", [](emu::EmulatedProcessor& p) {
         EXPECT_TRUE(p.setSceneVolume(1, 70));
         EXPECT_TRUE(p.setSceneTempo(4, 300));
         EXPECT_FALSE(p.setSceneTempo(4, 39));
         EXPECT_FALSE(p.setSceneVolume(5, 10));
     },
     [](VXModelPresetControl& c) {
         c.changeScene(4);
         c.setVolWithInt(20);
     }},
};

INSTANTIATE_TEST_SUITE_P(E2E, AppFollowsTheUnit, ::testing::ValuesIn(kUnitChanges));

TEST_F(EmulatorMirror, TheUnitsReportsCarryTheLayoutsBytes)
{
    const size_t from = notices.size();
    proc->turnKnob(3, 7, 0.5f);
    proc->switchSlot(2, false);
    proc->chooseScene(3);
    proc->choosePatch(9);
    settle();
    settle();
    std::vector<int64_t> got(notices.begin() + std::ptrdiff_t(from), notices.end());
    got.erase(std::remove(got.begin(), got.end(), 0x5000017), got.end());
    // The reports in order; the patch the app then reads, and its scene.
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(std::vector<int64_t>(got.begin(), got.begin() + 4),
              (std::vector<int64_t>{0x1040003, 0x1090004, 0x3000001, 0x90000}));
    EXPECT_EQ(c().curretIndex(), 9);
    // What went out: the knob as [slot int16][param int16][float], the states of scene 0.
    const auto snap = proc->snapshot();
    EXPECT_EQ(snap.currentPatch, 9);
    EXPECT_EQ(snap.currentScene, 0);
    EXPECT_EQ(snap.unsavedMark, 0);
}

// The patch the processor holds read again while it is in scene 3 (the patch list does so after a
// clear): the processor stays in scene 3, so a knob turned before the scene answer is back lands in
// scene 3 on both sides. Showing scene 0 until then put it in scene 0 here and in scene 3 there.
TEST_F(EmulatorMirror, ThePatchReadAgainKeepsTheProcessorsSceneForAKnobTurnedBeforeTheSceneAnswer)
{
    c().changeScene(3);
    settle();
    ASSERT_EQ(proc->snapshot().currentScene, 3);
    proc->setAnswerFault(0x3000001, {emu::AnswerFault::Silent, 1, 0}); // the scene answer does not come
    const size_t from = notices.size();
    c().requestCurretIndex();
    ASSERT_TRUE(vxtest::spinUntil(
        [&] { return std::find(notices.begin() + std::ptrdiff_t(from), notices.end(), 0x1000000) != notices.end(); }, kWaitMs));
    EXPECT_EQ(c().curretScene(), 3);
    c().setSelectModelIndex(3);
    c().algKnobChangeValue(0, 33);
    settle();
    expectSamePicture("a knob turned after the patch was read again, before the scene answer");
}

// Another patch chosen on the unit while the editor shows scene 2: the processor loads it in
// scene 0, and so does the editor, whether or not the scene answer comes.
TEST_F(EmulatorMirror, APatchChosenOnTheUnitIsShownInSceneZero)
{
    c().changeScene(2);
    settle();
    proc->setAnswerFault(0x3000001, {emu::AnswerFault::Silent, 1, 0});
    proc->choosePatch(kPatch + 2);
    ASSERT_TRUE(vxtest::spinUntil([&] { return c().curretIndex() == kPatch + 2 && c().curretPreset()->presetInfo.name == QStringLiteral("Patch 7"); }, kWaitMs));
    settle();
    EXPECT_EQ(c().curretScene(), 0);
    expectSamePicture("a patch chosen on the unit");
}

TEST_F(EmulatorMirror, SavePatchStoresTheEditsAndAnotherPatchDropsThem)
{
    auto& lib = rig->root->presetLibrary();
    c().setSelectModelIndex(3);
    c().algKnobChangeValue(0, 33);
    settle();
    EXPECT_EQ(proc->snapshot().unsavedMark, 1);
    lib.savePreset(kPatch, QStringLiteral("Kept"));
    settle();
    c().algKnobChangeValue(1, 44);
    settle();
    c().changeCurretIndex(kPatch + 1);
    settle();
    settle();
    c().changeCurretIndex(kPatch);
    ASSERT_TRUE(vxtest::spinUntil([&] { return c().curretIndex() == kPatch; }, kWaitMs));
    settle();
    settle();
    expectSamePicture("back on the saved patch");
    EXPECT_EQ(c().getAlgParamValue(0, 3, 0), 33);
    EXPECT_NE(c().getAlgParamValue(0, 3, 1), 44);
    EXPECT_EQ(c().curretPreset()->presetInfo.name, QStringLiteral("Kept"));
}

// The patch list: each list write of the app changes the processor's patches, and the app's rows
// equal the processor's list answer (names, authors, descriptions, styles) once all is back.
struct ListEdit {
    const char* what;
    std::function<void(VXPresetLibrary&)> edit;
};

class EmulatorKeepsListEdits : public EmulatorMirror, public ::testing::WithParamInterface<ListEdit> {
};

TEST_P(EmulatorKeepsListEdits, AndTheAppsRowsEqualTheProcessorsList)
{
    auto& lib = rig->root->presetLibrary();
    lib.startLoadPresetList();
    settle();
    ASSERT_EQ(lib.presetList().size(), 300);
    GetParam().edit(lib);
    settle();
    // What the app's list flows do after an operation the processor only acknowledges: read again.
    lib.startLoadPresetList();
    settle();
    const auto list = proc->snapshot().patchList;
    ASSERT_EQ(list.size(), 29700u);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const auto& row = lib.presetList()[i];
        EXPECT_EQ(row.name.toStdString(), emu::readText(list, 600 + 17 * size_t(i), 17));
        EXPECT_EQ(row.author.toStdString(), emu::readText(list, 5700 + 20 * size_t(i), 20));
        EXPECT_EQ(row.info.toStdString(), emu::readText(list, 11700 + 50 * size_t(i), 50));
        EXPECT_EQ(row.style.toStdString(), emu::readText(list, 26700 + 10 * size_t(i), 10));
    }
    expectSamePicture(GetParam().what);
}

const ListEdit kListEdits[] = {
    {"a patch renamed, and the current one", [](VXPresetLibrary& lib) {
         lib.presetRename(12, QStringLiteral("Lead"));
         lib.presetRename(kPatch, QStringLiteral("Current"));
     }},
    {"a style bound", [](VXPresetLibrary& lib) { lib.patchBindStyle(QStringLiteral("Blues"), 3); }},
    {"a styled patch copied and pasted", [](VXPresetLibrary& lib) {
         lib.patchBindStyle(QStringLiteral("Metal"), 8);
         lib.presetRename(8, QStringLiteral("Heavy"));
         lib.copyPreset(20, 8);
     }},
    {"a patch cleared", [](VXPresetLibrary& lib) { lib.deletePreset(6); }},
    {"a patch moved past the current one", [](VXPresetLibrary& lib) { lib.movePreset(9, 1); }},
    {"the current patch saved under a new name", [](VXPresetLibrary& lib) { lib.savePreset(kPatch, QStringLiteral("Saved")); }},
};

INSTANTIATE_TEST_SUITE_P(E2E, EmulatorKeepsListEdits, ::testing::ValuesIn(kListEdits));

// Global settings and the global EQ: what the app stores and writes is what the processor keeps in
// its blocks, and reading the blocks again changes nothing in the app's record.
TEST_F(EmulatorMirror, GlobalWritesAreKeptInTheProcessorsBlocks)
{
    auto& g = rig->root->globalSettings();
    auto& eq = rig->root->globalEQ();
    const auto readAll = [&] {
        for (auto block : {GlobalDataStruct::Block::inputsAndOutputs, GlobalDataStruct::Block::usbAudio,
                           GlobalDataStruct::Block::midi, GlobalDataStruct::Block::expAndTempo,
                           GlobalDataStruct::Block::display, GlobalDataStruct::Block::drum})
            g.requestBlock(block);
        eq.requestBlock();
        settle();
    };
    // As each settings page does when it opens.
    readAll();
    using Item = GlobalDataStruct::Item;
    ASSERT_TRUE(g.set(Item::inputModeL, 2));
    ASSERT_TRUE(g.set(Item::noCabModelR, 3));
    ASSERT_TRUE(g.set(Item::recLevel12, -61));
    ASSERT_TRUE(g.set(Item::clockSource, 4));
    ASSERT_TRUE(g.set(Item::brightness, 80));
    ASSERT_TRUE(g.set(Item::patchFsFunction, 52));
    ASSERT_TRUE(g.set(Item::bpmSwitch, 1));
    ASSERT_TRUE(g.setJack(GlobalDataStruct::JackList::singleFsFunction, 1, 51));
    ASSERT_TRUE(g.setJack(GlobalDataStruct::JackList::dualFsFunction, 3, 42));
    ASSERT_TRUE(g.setJack(GlobalDataStruct::JackList::expFunction, 0, 2));
    ASSERT_TRUE(g.setItem(0xA0003, 133));
    eq.setEQSwitch(0, true);
    eq.setEQValue(5, 2.5, true);
    eq.setEQValue(30, 40, true);
    eq.setEQOutput(2, true);
    settle();

    const auto snap = proc->snapshot();
    auto byteAt = [&](int32_t group, size_t at) { return int64_t(int8_t(snap.globalBlocks.at(group).at(at))); };
    for (uint32_t a : {0x10001u, 0x10011u, 0x20001u, 0x60008u, 0x8000Au})
        EXPECT_EQ(g.item(a), byteAt(int32_t(a & 0xFFFF0000u), (a & 0xFFFF) - 1)) << std::hex << a;
    const Bytes& exp = snap.globalBlocks.at(0x70000);
    EXPECT_EQ(g.expData().expFunction, (QList<int64_t>{exp[0], exp[1]}));
    EXPECT_EQ(g.expData().singleFsFunction, (QList<int64_t>{exp[2], exp[3]}));
    EXPECT_EQ(g.expData().dualFsFunction, (QList<int64_t>{exp[4], exp[5], exp[6], exp[7]}));
    EXPECT_EQ(g.expData().patchFsFunction, exp[14]);
    EXPECT_EQ(g.expData().bpmSwitch, exp[15]);
    EXPECT_EQ(g.drumData().bpm, emu::getLE(snap.globalBlocks.at(0xA0000), 2, 2));
    const Bytes& eqBlock = snap.globalBlocks.at(0x30000);
    auto eqFloat = [&](size_t i) {
        float v;
        std::memcpy(&v, eqBlock.data() + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(eqFloat(0), eq.eqSwitch() == 1 ? 1.0f : 0.0f);
    EXPECT_EQ(eqFloat(1 + 5), float(eq.eqValue(5)));
    EXPECT_EQ(eqFloat(1 + 30), float(eq.eqValue(30)));
    EXPECT_EQ(int(eqFloat(eqBlock.size() / 4 - 1)), eq.eqOutput());

    // Read back whole, the blocks leave the app's record as it was.
    const auto io = g.ioData();
    const auto usb = g.usbAudioData();
    const auto midi = g.midiData();
    const auto ex = g.expData();
    const auto display = g.displayData();
    const auto drum = g.drumData();
    const auto params = eq.params();
    const int eqSwitch = eq.eqSwitch(), eqOutput = eq.eqOutput();
    readAll();
    EXPECT_EQ(g.ioData(), io);
    EXPECT_EQ(g.usbAudioData(), usb);
    EXPECT_EQ(g.midiData(), midi);
    EXPECT_EQ(g.expData(), ex);
    EXPECT_EQ(g.displayData(), display);
    EXPECT_EQ(g.drumData(), drum);
    EXPECT_EQ(eq.params(), params);
    EXPECT_EQ(eq.eqSwitch(), eqSwitch);
    EXPECT_EQ(eq.eqOutput(), eqOutput);
}

// The EQ page's reset: the processor puts its filters back where it starts them, and the app reads
// them back.
TEST_F(EmulatorMirror, AnEqResetIsReadBackAsTheProcessorLeftIt)
{
    auto& eq = rig->root->globalEQ();
    eq.setEQValue(1, 900, true);
    eq.setEQValue(30, 12, true);
    settle();
    ASSERT_TRUE(eq.resetToDefaults());
    settle();
    settle();
    expectEqAtItsStartingBlock();
}

// A patch chosen in the editor while another is chosen on the unit: the processor's 0x90000 report
// and the editor's write cross, and nothing in either tells which the processor took last. The
// editor ends on the patch the processor plays.
TEST_F(EmulatorMirror, APatchChosenOnTheUnitWhileTheEditorChoosesAnother)
{
    struct Case {
        const char* what;
        int delayMs; // the editor's wait between its choice and its read
        bool unitFirst; // the unit's choice reaches the processor before the editor's write
        int expected;
    };
    const Case cases[] = {
        {"the unit's choice first, the read right after the write", 0, true, 41},
        {"the unit's choice first, the read later", 300, true, 41},
        {"the editor's write first, the read after the unit's report", 300, false, 162},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c().setPatchRequestDelayMs(k.delayMs);
        if (k.unitFirst) {
            ASSERT_TRUE(proc->choosePatch(162));
            c().changeCurretIndex(41);
        } else {
            const size_t before = proc->received().size();
            c().changeCurretIndex(41);
            ASSERT_TRUE(vxtest::spinUntil([&] {
                const auto got = proc->received();
                return std::any_of(got.begin() + std::ptrdiff_t(before), got.end(),
                                   [](const emu::Packet& p) { return p.address == 0x90000 && p.type == emu::kWrite; });
            }, kWaitMs));
            ASSERT_TRUE(proc->choosePatch(162));
        }
        vxtest::spinFor(k.delayMs + 200);
        settle();
        settle();
        EXPECT_EQ(proc->snapshot().currentPatch, k.expected);
        expectSamePicture(k.what);
        // Back to the fixture's patch for the next case.
        c().setPatchRequestDelayMs(0);
        c().changeCurretIndex(kPatch);
        settle();
        settle();
    }
}

// Global settings changed on the unit are reported item by item and kept by the app.
TEST_F(EmulatorMirror, GlobalSettingsChangedOnTheUnitAreKept)
{
    auto& g = rig->root->globalSettings();
    for (auto block : {GlobalDataStruct::Block::inputsAndOutputs, GlobalDataStruct::Block::midi,
                       GlobalDataStruct::Block::expAndTempo, GlobalDataStruct::Block::display, GlobalDataStruct::Block::drum})
        g.requestBlock(block);
    settle();
    EXPECT_TRUE(proc->setGlobalItem(0x10001, {2}));
    EXPECT_TRUE(proc->setGlobalItem(0x60008, {3}));
    EXPECT_TRUE(proc->setGlobalItem(0x8000A, {70}));
    EXPECT_TRUE(proc->setGlobalItem(0x70006, {1, 0, 0, 0}));
    EXPECT_TRUE(proc->setGlobalItem(0xA0003, {0x8C, 0}));
    EXPECT_FALSE(proc->setGlobalItem(0x90000, {1}));
    EXPECT_FALSE(proc->setGlobalItem(0x30001, {1}));
    settle();
    const auto snap = proc->snapshot();
    for (uint32_t a : {0x10001u, 0x60008u, 0x8000Au})
        EXPECT_EQ(g.item(a), int64_t(int8_t(snap.globalBlocks.at(int32_t(a & 0xFFFF0000u)).at((a & 0xFFFF) - 1)))) << std::hex << a;
    EXPECT_EQ(g.item(0x10001), 2);
    EXPECT_EQ(g.expData().bpmSwitch, 1);
    EXPECT_EQ(g.drumData().bpm, 140);
}

// A reset made on the unit: the app answers it and reads back the values the processor went to.
TEST_F(EmulatorMirror, AnEqResetOnTheUnitIsReadBack)
{
    auto& eq = rig->root->globalEQ();
    eq.requestBlock();
    eq.setEQValue(1, 900, true);
    eq.setEQValue(30, 12, true);
    settle();
    ASSERT_EQ(eq.eqValue(1), 900);
    proc->resetEq();
    settle();
    settle();
    expectEqAtItsStartingBlock();
}

// A paste or a clear over the current patch: the processor plays what it now stores there, and
// the app's own read after the operation shows it.
TEST_F(EmulatorMirror, APasteOrClearOverTheCurrentPatchIsShownAfterTheRead)
{
    auto& lib = rig->root->presetLibrary();
    lib.startLoadPresetList();
    settle();
    proc->withState([](emu::State& s) { emu::State::setPatchText(s.patches[11], emu::State::kNameAt, emu::State::kNameBytes, "Source"); });
    // An unsaved edit of the current patch, which the copy replaces; the processor stays in its
    // scene.
    c().changeScene(2);
    c().setSelectModelIndex(3);
    c().algKnobChangeValue(0, 33);
    settle();
    ASSERT_EQ(proc->snapshot().unsavedMark, 1);
    lib.copyPreset(kPatch, 11);
    c().requestCurretPreset(kPatch); // what the paste does after its prompt
    settle();
    settle();
    expectSamePicture("pasted over the current patch");
    EXPECT_EQ(proc->snapshot().currentScene, 2);
    EXPECT_EQ(c().curretPreset()->presetInfo.name, QStringLiteral("Source"));
    EXPECT_EQ(proc->snapshot().unsavedMark, 0);

    lib.deletePreset(kPatch);
    settle();
    c().requestCurretPreset(kPatch); // what the clear does once it is acknowledged
    settle();
    settle();
    expectSamePicture("the current patch cleared");
}

} // namespace
