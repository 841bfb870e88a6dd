// Which values of a scene follow scene 0: the masks, the "empty" flag, the first-edit copy, the
// volume and tempo rules and the two-state display of two models.
#include "ControlFixture.h"

#include <QSignalSpy>

#include "model/VXCompatible.h"

// Checks when a scene shows its own values and when it shows those of scene 0. Each mask holds one
// bit per scene, and a set bit means the scene follows scene 0; a scene whose "empty" entry is not
// 1 follows whatever its bits say. An edit in another scene therefore first copies scene 0 into it
// and marks it with 1, then stores the value and clears that one bit. The getters take the same
// decision on each read, so tests compare both the stored lists and what the getters show. Later
// tests cover copying slots, choosing a model and reading the catalogue's tables.
TEST_F(ControlTest, FirstEditOfASceneCopiesSceneZeroAndStopsFollowingThatParameter)
{
    auto p = loadPatch();
    // Volume and slot state of scene 2 are made to differ from scene 0, so that the checks for 70
    // and 1 below prove a copy took place.
    p->scene.patchVol[2] = 5;
    p->scene.effectSlotState[2 * K + 6] = 0;
    c().setCurretScene(2);
    c().setSelectModelIndex(3);
    // The place within one scene's block of values. Scene 2's value for the same parameter lies
    // two blocks further on, while the mask has one entry that the scenes share.
    const int i = 3 * P + 7;
    c().algKnobChangeValue(7, 0.5);

    EXPECT_EQ(p->scene.empty[2], 1);
    EXPECT_EQ(p->scene.patchVol[2], 70);
    EXPECT_EQ(p->scene.patchTempo[2], 120);
    EXPECT_EQ(p->scene.effectSlotState[2 * K + 6], 1);
    // Belongs to slot 5, which was not edited: the copy covers the other slots too, not just the
    // one under the knob.
    EXPECT_EQ(p->scene.effectSlotAlgroParam[2 * K * P + 5 * P + 1], 501.0); // copied
    EXPECT_EQ(p->scene.effectSlotAlgroParam[2 * K * P + i], 0.5);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[i], 307.0); // scene 0 untouched
    // Only bit 2 is cleared, which makes 251, so the other scenes go on following.
    EXPECT_EQ(p->scene.follow.para[i], 255 & ~(1 << 2));
    EXPECT_FALSE(c().getSceneFollow(2, 3, i));
    EXPECT_EQ(c().getAlgParamValue(2, 3, 7), 0.5);
    // Other parameters of scene 2 still show scene 0.
    EXPECT_TRUE(c().getSceneFollow(2, 3, i + 1));
    EXPECT_EQ(c().getAlgParamValue(2, 3, 8), 308.0);
    // Slot 3, parameter 7, then 0.5 as a float with its low byte first. The copy of scene 0 sends
    // nothing of its own.
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x1040003, "03 00 07 00 00 00 00 3F")}));

    // Back to scene 0's value: scene 2 follows again.
    c().algKnobChangeValue(7, 307.0);
    EXPECT_EQ(p->scene.follow.para[i], 255);
}

TEST_F(ControlTest, OnOldQX510AParameterBackAtSceneZerosValueKeepsItsOwn)
{
    setDevice(VXDeviceModel::qx510, QStringLiteral("1.0.0"));
    ASSERT_FALSE(root->connectedDevice().isQX510AndAfterTime1OrNotQx510());
    auto p = loadPatch();
    c().setCurretScene(1);
    c().setSelectModelIndex(0);
    c().algKnobChangeValue(2, 9.0);
    // Equal to what scene 0 holds, yet bit 1 stays clear and the mask remains 253. On this device
    // a later change of scene 0 would not carry over to scene 1.
    c().algKnobChangeValue(2, 2.0); // scene 0's value
    EXPECT_EQ(p->scene.follow.para[2], 255 & ~(1 << 1));
    EXPECT_EQ(c().getAlgParamValue(1, 0, 2), 2.0);
}

TEST_F(ControlTest, SceneFollowTable)
{
    auto p = loadPatch();
    p->scene.empty = {1, 0, 1, 1, 7};
    // Bits 0 and 2 are set, so scene 2 follows for the volume and scene 3 does not. Scene 1
    // follows although its bit is clear, because its "empty" entry is 0 and the masks are not
    // asked.
    p->scene.follow.vol = 0b00101;
    p->scene.follow.bpm = 0b01000;
    p->scene.follow.sta[4] = 0b00100;
    p->scene.follow.para[30] = 0b01000;
    struct Case { int scene, type, index; bool follows; };
    const Case cases[] = {
        {1, 0, 0, true},   // no data of its own
        {4, 3, 30, true},  // "empty" other than 1
        {2, 0, 0, true},  {3, 0, 0, false},
        {3, 1, 0, true},  {2, 1, 0, false},
        {2, 2, 4, true},  {3, 2, 4, false},
        {3, 3, 30, true}, {2, 3, 30, false},
        {2, 9, 0, true},   // unknown type
        {0, 1, 0, false},  // scene 0 has data: bit 0 of the tempo mask is clear
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.scene << "/" << k.type << "/" << k.index);
        EXPECT_EQ(c().getSceneFollow(k.scene, k.type, k.index), k.follows);
        // Both getters have to agree: following means that scene 0 is read, otherwise the scene
        // itself.
        EXPECT_EQ(c().getActualShowSceneIndexWithIndex(k.scene, k.type, k.index), k.follows ? 0 : k.scene);
    }
}

TEST_F(ControlTest, VolumeTimesHundredTruncatedAndFollowRule)
{
    auto p = loadPatch();
    // 0.505 times 100 is 50.5 and is stored as 50. Rounding up would give 51.
    c().setVol(0.505);
    EXPECT_EQ(p->scene.patchVol[0], 50);

    c().setCurretScene(3);
    c().setVol(0.3);
    EXPECT_EQ(p->scene.patchVol[3], 30);
    EXPECT_EQ(p->scene.empty[3], 1);
    EXPECT_EQ(p->scene.follow.vol & (1 << 3), 0);
    EXPECT_EQ(c().getVol(), 30);
    c().setVol(0.5); // scene 0's value: scene 3 follows again
    EXPECT_EQ(p->scene.follow.vol & (1 << 3), 1 << 3);

    sent.clear();
    // Scenes 5 and -1 lie just outside the five scenes, so neither volume may be sent.
    c().setCurretScene(5);
    c().setVol(0.4);
    c().setCurretScene(-1);
    c().setVol(0.4);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ControlTest, TempoRangeAndGlobalTempo)
{
    auto p = loadPatch();
    // 39 and 301 are refused without a trace, while the 40 at the end of the test is accepted.
    c().setBpmWithInt(39);
    c().setBpmWithInt(301);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(p->scene.patchTempo[0], 120);

    setGlobalTempo(true, 100);
    c().setCurretScene(2);
    // While the global tempo is on, the edit goes there and the patch is left alone: scene 2 gets
    // no copy of scene 0 and its "empty" entry stays 0. The message carries 150 as 0x96 and names
    // no scene, unlike the last message, which holds scene 2 and 40.
    c().setBpmWithInt(150);
    EXPECT_EQ(globalTempo(), 150);
    EXPECT_EQ(c().getBpm(), 150);
    EXPECT_EQ(p->scene.patchTempo, (QList<int> {120, 0, 0, 0, 0}));
    EXPECT_EQ(p->scene.empty[2], 0);
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x70007, "96 00 00 00")}));

    setGlobalTempo(false);
    c().setBpmWithInt(40);
    EXPECT_EQ(p->scene.patchTempo[2], 40);
    EXPECT_EQ(c().getBpm(), 40);
    EXPECT_EQ(sent.back(), write(0x1090002, "02 00 28 00"));
}

TEST_F(ControlTest, TwoStateDisplayOfModels34And35)
{
    auto p = loadPatch();
    struct Case { int code; int parameter; int state; double value; int shown; };
    // For the first code parameter 3 decides and for the second parameter 4: the value 1 shows
    // state 2 and the value 0 shows state 1, whichever of the two is stored. A stored 0 stays 0,
    // and the third code shows what is stored.
    const Case cases[] = {
        {0x4000034, 3, 1, 1.0, 2}, {0x4000034, 3, 2, 0.0, 1}, {0x4000034, 3, 1, 0.0, 1},
        {0x4000034, 3, 2, 1.0, 2}, {0x4000034, 3, 0, 1.0, 0}, {0x4000034, 4, 1, 1.0, 1},
        {0x4000035, 4, 1, 1.0, 2}, {0x4000035, 4, 2, 0.0, 1}, {0x4000035, 3, 1, 1.0, 1},
        {0x4000036, 3, 1, 1.0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.code << std::dec << " p" << k.parameter << " st" << k.state);
        p->slot.alg[5] = k.code;
        p->scene.effectSlotState[5] = k.state;
        // Both parameters are reset before the row sets its own, so that a 0 or 1 left by the row
        // before cannot decide the result.
        p->scene.effectSlotAlgroParam[5 * P + 3] = 0.5;
        p->scene.effectSlotAlgroParam[5 * P + 4] = 0.5;
        p->scene.effectSlotAlgroParam[5 * P + k.parameter] = k.value;
        EXPECT_EQ(c().getModelSwitch(0, 5), k.shown);
    }
}

TEST_F(ControlTest, LeavingSceneZeroResetsModel34ParameterThree)
{
    auto p = loadPatch();
    p->slot.alg[6] = 0x4000034;
    const int i = 6 * P + 3;
    p->scene.effectSlotAlgroParam[i] = 1.0;
    p->scene.empty[2] = 1;
    p->scene.follow.para[i] = 255 & ~(1 << 2); // scene 2 has its own value already
    p->scene.effectSlotAlgroParam[2 * K * P + i] = 1.0;

    // Leaving scene 0 sets its parameter to 0 and gives the other four scenes values of their own,
    // so bits 1 to 4 of the mask are cleared and each scene is marked as holding data. Scene 2 had
    // its own 1.0 already, and that is not overwritten.
    c().changeScene(1);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[i], 0.0);
    EXPECT_EQ(p->scene.follow.para[i] & 0b11110, 0);
    EXPECT_EQ(p->scene.empty, (QList<int> {1, 1, 1, 1, 1}));
    EXPECT_EQ(p->scene.effectSlotAlgroParam[2 * K * P + i], 1.0);
    EXPECT_EQ(c().curretScene(), 1);

    // Leaving scene 1 for scene 2 changes nothing.
    p->scene.effectSlotAlgroParam[i] = 1.0;
    const auto before = *p;
    c().changeScene(2);
    EXPECT_EQ(p->scene, before.scene);
}

TEST_F(ControlTest, SlotCopyPasteAndFollowMasks)
{
    auto p = loadPatch();
    p->scene.empty[1] = 1;
    // Masks with some bits clear, so that a paste which just made every scene follow would be
    // noticed.
    p->scene.follow.sta[2] = 0b11101;
    p->scene.follow.para[2 * P + 4] = 0b10101;
    p->scene.effectSlotState[K + 2] = 0;
    p->scene.effectSlotAlgroParam[K * P + 2 * P + 4] = 77.0;
    ASSERT_TRUE(c().parseSlot(2, 5));
    EXPECT_EQ(p->slot.mod[5], 2);
    EXPECT_EQ(p->slot.alg[5], 0x102);
    EXPECT_EQ(p->scene.follow.sta[5], 0b11101);
    EXPECT_EQ(p->scene.follow.para[5 * P + 4], 0b10101);
    // Slot 2's value 204, now in slot 5. Scene 1's own 77 comes along as well, so the copy reaches
    // beyond scene 0.
    EXPECT_EQ(p->scene.effectSlotAlgroParam[5 * P + 4], 204.0);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[K * P + 5 * P + 4], 77.0);
    EXPECT_TRUE(sent.empty());

    // A paste puts one state and one parameter set into every scene, then every scene follows.
    ASSERT_TRUE(c().parseSlotData(8, 3, 1, 0x4000002, QList<double>(25, 0.25), false));
    for (int s = 0; s < S; ++s)
        EXPECT_EQ(p->scene.effectSlotAlgroParam[s * K * P + 8 * P + 24], 0.25);
    EXPECT_EQ(p->scene.follow.sta[8], 255);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ControlTest, SelectingAModelResetsFollowAndTheKnobsThatTargetIt)
{
    auto p = loadPatch();
    catalogue->models[{4, 0x4000020}] = {{0, 1, -1, 0.5, 0, 1}, {1, 3, 0, 0.0, 0, 1}};
    // Position 2 now holds slot 9, which keeps the two numbers apart. The knob and EXP targets
    // below are 2 and are reset, so they name the position in the chain, while model and
    // parameters are stored under slot 9.
    p->slot.seq[2] = 9;
    p->qKnob.obj = {2, 0, 3};
    p->qKnob.param = {5, 5, 5};
    p->exp.expTargetAlgorObjectList[1] = 2;
    p->exp.expTargetAlgorEffectNum[1] = 6;
    p->scene.follow.sta[9] = 1;
    c().setSelectModelIndex(2);
    c().setSelectModel(9, 4, 0x4000020);
    EXPECT_EQ(p->slot.mod[9], 4);
    EXPECT_EQ(p->slot.alg[9], 0x4000020);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[9 * P], 0.5); // catalogue default
    EXPECT_EQ(p->scene.follow.sta[9], 255);
    EXPECT_EQ(p->qKnob.param, (QList<int> {0, 5, 5}));
    EXPECT_EQ(p->exp.expTargetAlgorEffectNum[1], 0);
    // Slot 9, category 4, the code 0x4000020 with its low byte first, and a final 1.
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x1040002, "09 04 20 00 00 04 01")}));
}

TEST_F(ControlTest, ProcessingCostTablesPerCategory)
{
    catalogue->categories = {QStringLiteral("Dyn"), QStringLiteral("Drive")};
    // Each table is a 16-bit count followed by that many 16-bit values: 2 with 5 and 6, then 1
    // with 7. The tables belong to the categories in their order.
    EXPECT_TRUE(c().loadAlgTime(hexBytes("02 00 05 00 06 00 01 00 07 00"), 0));
    EXPECT_EQ(catalogue->algTimes.value(QStringLiteral("Dyn")), (QList<int> {5, 6}));
    EXPECT_EQ(catalogue->algTimes.value(QStringLiteral("Drive")), (QList<int> {7}));
    // A table that claims more values than the answer holds stops the reading.
    catalogue->algTimes.clear();
    EXPECT_FALSE(c().loadAlgTime(hexBytes("01 00 05 00 09 00 01 00"), 0));
    // The first table was complete and is kept. The second claims nine values where one is left,
    // so nothing is stored for its category.
    EXPECT_EQ(catalogue->algTimes.value(QStringLiteral("Dyn")), (QList<int> {5}));
    EXPECT_FALSE(catalogue->algTimes.contains(QStringLiteral("Drive")));
}

TEST_F(ControlTest, ASyncSwitchStoresTheDrivenParametersDefaultInItsOwnSlotOnly)
{
    auto p = loadPatch();
    // Model of slot 1: parameter 0 (a knob), and the switch with id 4 at position 1 that drives
    // the definition at position 0.
    catalogue->models[{1, 0x101}] = {{0, 1, -1, 0, 0, 1}, {4, 3, 0, 0, 0, 1}};
    QSignalSpy definitions(&c(), &VXModelPresetControl::slotDefinitionChanged);
    // The switch's own value, stored under its id 4 and not under its position 1 in the definition
    // list. The two differ here, so confusing them would fail.
    p->scene.effectSlotAlgroParam[1 * P + 4] = 1.0;
    c().searchSync(1, 4, 1.0, true);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[1 * P + 0], 4.0); // the tempo-note default
    EXPECT_EQ(definitions.count(), 1);
    EXPECT_EQ(definitions.at(0).at(0).toInt(), 1);
    // Not a switch, or a slot whose model the catalogue does not know: nothing.
    c().searchSync(1, 0, 1.0, true);
    // Slot 2 holds a model without a catalogue entry, so there is no definition to look the switch
    // up in.
    c().searchSync(2, 4, 1.0, true);
    EXPECT_EQ(definitions.count(), 1);
    EXPECT_TRUE(sent.empty());
}
