// Expression pedals, ctrl switches, quick-access knobs and footswitches: what is stored.
#include "ControlFixture.h"

// Loads a fixture patch, calls the controller's assignment setters and checks the values stored in
// the patch, plus the messages where an edit should send or stay silent. Pedal data lies flat with
// four controls per pedal, so pedal 1, control 0 is index 4 and pedal 2, control 3 is index 11. A
// refused input must leave both the stored value and the recorder untouched.
TEST_F(ControlTest, ExpTargetStoresTargetAndRange)
{
    auto p = loadPatch();
    p->exp.expTargetAlgorCurve[1] = 2.0;
    c().setExpTarget(0, 1, 13);
    EXPECT_EQ(p->exp.expTargetAlgorObjectList[1], 13);
    EXPECT_EQ(c().getExpRangeValue(0, 1, 0), 40.0);
    EXPECT_EQ(c().getExpRangeValue(0, 1, 1), 300.0);
    EXPECT_EQ(c().getExpRangeValue(0, 1, 2), 2.0);
    EXPECT_EQ(c().getExpRangeValue(0, 1, 3), 0.0);

    // An effect position takes the range of the model's first parameter.
    p->slot.mod[3] = 2;
    p->slot.alg[3] = 0x4000007;
    // The fake catalogue knows only what a test enters, so the effect's limits 0 and 10 have to be
    // here before the target is set.
    catalogue->models[{2, 0x4000007}] = {{0, 1, -1, 0, 0, 10}};
    p->exp.expTargetAlgorCurve[4] = 3.0;
    c().setExpTarget(1, 0, 3);
    EXPECT_EQ(p->exp.expTargetAlgorObjectList[4], 3);
    EXPECT_EQ(p->exp.expTargetAlgorEffectNum[4], 0);
    EXPECT_EQ(p->exp.expTargetAlgorMin[4], 0.0);
    EXPECT_EQ(p->exp.expTargetAlgorMax[4], 10.0);
    EXPECT_EQ(p->exp.expTargetAlgorCurve[4], 3.0);
    EXPECT_EQ(sent.back(), write(0x1060002, "01 00 03 02 07 00 00 04 00"));

    // A negative target stores -1 and leaves the range alone.
    c().setExpTarget(1, 0, -5);
    EXPECT_EQ(p->exp.expTargetAlgorObjectList[4], -1);
    EXPECT_EQ(p->exp.expTargetAlgorMax[4], 10.0);
}

TEST_F(ControlTest, ExpParameterOfAFunctionTargetOnlyStoresTheNumber)
{
    auto p = loadPatch();
    c().setExpCtrlParam(0, 2, 13, 6);
    EXPECT_EQ(p->exp.expTargetAlgorEffectNum[2], 6);
    EXPECT_TRUE(sent.empty());
    c().setExpControlAllParam(2, 3, 7, 9);
    EXPECT_EQ(p->exp.expTargetAlgorObjectList[11], 7);
    EXPECT_EQ(p->exp.expTargetAlgorEffectNum[11], 9);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ControlTest, CtrlRows)
{
    auto p = loadPatch();
    // A row one entry short is dropped whole; otherwise switch 2 would read on for slot 0.
    c().setCtrlsSetting(2, VXByteList(K - 1, 1));
    EXPECT_FALSE(c().getCtrlSwitch(2, 0));
    VXByteList row(K, 0);
    row[5] = 1;
    c().setCtrlsSetting(2, row);
    EXPECT_TRUE(c().getCtrlSwitch(2, 5));
    EXPECT_FALSE(c().getCtrlSwitch(2, 4));
    EXPECT_EQ(p->ctrl.ctrlTargetSlot[2 * K + 5], 1);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ControlTest, QuickKnobTargetsAndReset)
{
    auto p = loadPatch();
    // Position 20 is past the last chain position, 11, so the target is kept but its parameter
    // becomes -1. Position 4 below holds a slot and starts at parameter 0.
    c().setQKnobTarget(2, 20);
    EXPECT_EQ(p->qKnob.obj[2], 20);
    EXPECT_EQ(p->qKnob.param[2], -1);
    c().setQKnobTarget(0, 4);
    EXPECT_EQ(p->qKnob.param[0], 0);
    c().setQKnobTarget(1, 4);
    // Knobs 0 and 1 both target position 4 and are both cleared; knob 2 keeps 20.
    c().resetQknobTarget(4);
    EXPECT_EQ(p->qKnob.obj, (QList<int> {-1, -1, 20}));
}

TEST_F(ControlTest, UnknownFootswitchFunctionIsRefused)
{
    auto p = loadPatch();
    p->fs.click = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(c().setFSSettings(2, QStringLiteral("No Such Function")));
    EXPECT_EQ(p->fs.click[2], 2);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(c().setFSSettings(2, QStringLiteral("Tap Tempo")));
    EXPECT_EQ(p->fs.click[2], 13);
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x1030001, "00 01 0D 03 04 05 06")}));
}
