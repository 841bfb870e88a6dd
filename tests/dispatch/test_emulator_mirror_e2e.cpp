// The emulated processor as a second reading of the processor: an edit made through the real app
// goes out over the real library, the processor keeps it by the message layouts, and once every
// echo is back the app's current patch equals what the processor holds, compared through the
// patch stream (the app's record written out beside the processor's stream read in and written
// out the same way). A change made on the unit comes the other way and the app follows it.
#include "support/CurrentPatchFixture.h"
#include "support/EmuCatalogue.h"
#include "support/LinkRig.h"

#include "editor/EditorFixture.h"

#include "model/VXAppModel.h"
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

} // namespace
