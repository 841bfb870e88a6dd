// The Global EQ page's logic without a window: the handles' places from the model and back, what
// each control writes, the reset, and values from the processor that are no usable numbers.
#include "GlobalPagesFixture.h"

#include "Views/Global/eq/vx_global_eq_controller.h"
#include "vx_components_package/vx_size.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Tests VXGlobalEQController against a fresh model, with a fixed page of 954 by 580 so that places
// can be checked as numbers. Input goes in as controller calls, direct model values or processor
// reports; results are read from the handle places, the model, the changed signal and the messages
// recorded in sent. Values set on the model with false as the last argument send nothing, which
// keeps sent free for what the controller itself writes.
class EQControllerTest : public GlobalPagesTest {
protected:
    void SetUp() override
    {
        GlobalPagesTest::SetUp();
        // A static call, so it acts on state that outlives a single test; it comes before the
        // controller is built and sized.
        VXSize::reset();
        eqc = std::make_unique<VXGlobalEQController>(eq(), root->connectedDevice(), interactions, 40);
        eqc->setPageSize({954, 580});
    }
    void TearDown() override
    {
        // The controller was built on objects of the root and goes first, before the base class
        // tears down.
        eqc.reset();
        GlobalPagesTest::TearDown();
    }
    std::unique_ptr<VXGlobalEQController> eqc;
};

TEST_F(EQControllerTest, HandlesStandOverTheirFiltersPoints)
{
    // Band 2 at 500 Hz and 0 dB.
    const QPointF band2 = eqc->handlePosition(3);
    // A place is the handle's top left corner, not its centre. That is why 0 dB lies at 94.25 and
    // not at the layer's middle, 0.36 * 580 / 2 = 104.4.
    EXPECT_NEAR(band2.x(), 406.76, 0.01);
    EXPECT_NEAR(band2.y(), 94.25, 1e-9);
    // The cut handles stay on their strip's top; the places turn back into the same values.
    eq().setEQValue(lowCutFreq, 1000, false);
    EXPECT_EQ(eqc->handlePosition(0).y(), 0.0);
    EXPECT_NEAR(eqc->frequencyAt(eqc->handlePosition(0).x()), 1000, 1e-6);
    EXPECT_NEAR(eqc->gainAt(94.25), 0.0, 1e-9);
    // The layers' edges are the ends of the ranges.
    EXPECT_EQ(eqc->gainAt(0), 20.0);
    EXPECT_EQ(eqc->gainAt(0.36 * 580), -20.0);
    EXPECT_EQ(eqc->frequencyAt(0), 20.0);
    EXPECT_EQ(eqc->frequencyAt(954), 20000.0);
}

TEST_F(EQControllerTest, ValuesThatAreNoNumbersPlaceHandlesInsideTheirLayer)
{
    // NaN needs its own cases because every ordered comparison with it is false, so a plain range
    // check can let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double freq, gain;
    } cases[] = {{"a frequency of 0", 0, 0},    {"a negative frequency", -100, 0}, {"no frequency", nan, 0},
                 {"no gain", 500, nan},         {"a huge gain", 500, 1e9},          {"a frequency past the end", 1e9, -1e9},
                 {"infinities", INFINITY, -INFINITY}};
    // Each case sets both frequency and gain, so nothing is left over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eq().setEQValue(band1Freq, c.freq, false);
        eq().setEQValue(band1Gain, c.gain, false);
        const QPointF at = eqc->handlePosition(2);
        const QSizeF layer = eqc->layerSize(2), handle = eqc->handleSize();
        EXPECT_TRUE(std::isfinite(at.x()) && std::isfinite(at.y()));
        EXPECT_GE(at.x(), 0.0);
        // The corner may go no further than the layer's size less the handle's, which keeps the
        // whole handle inside.
        EXPECT_LE(at.x(), layer.width() - handle.width());
        EXPECT_GE(at.y(), 0.0);
        EXPECT_LE(at.y(), layer.height() - handle.height());
    }
    // An output outside the list shows the first; nothing was written.
    eq().setEQOutput(7, false);
    EXPECT_EQ(eqc->shownOutput(), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(EQControllerTest, ADragWritesOnlyAtItsEnd)
{
    // A cut filter: one write, its frequency.
    eqc->setHandlePosition(0, {100, 0}, false);
    eqc->setHandlePosition(0, {0, 0}, false);
    EXPECT_TRUE(sent.empty());
    // The model already follows the drag although nothing was sent. The closing call at the same
    // place must still write, even though the value no longer changes.
    EXPECT_EQ(eq().eqValue(lowCutFreq), 20.0);
    eqc->setHandlePosition(0, {0, 0}, true);
    // The payload is a little-endian index followed by a little-endian float: 01 00 00 00 is the
    // Low Cut frequency and 00 00 A0 41 is 0x41A00000, or 20.0.
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0x30002, "01 00 00 00 00 00 A0 41")});
    // A band: frequency then gain; the top edge is +20 dB.
    sent.clear();
    eqc->setHandlePosition(3, {406.76, 0}, true);
    ASSERT_EQ(sent.size(), 2u);
    // Only the index byte is compared, since a frequency worked back from the rounded 406.76 is
    // near 500 but not exactly it. The gain at the top edge is exact, so that message is compared
    // whole.
    EXPECT_EQ(sent[0].bytes[0], 12);
    EXPECT_NEAR(eq().eqValue(band2Freq), 500.0, 0.01);
    EXPECT_EQ(sent[1], write(0x30002, "0E 00 00 00 00 00 A0 41"));
}

TEST_F(EQControllerTest, EachControlWritesItsMessage)
{
    // The cases run in order on one controller, and the two switch cases depend on it: the first
    // toggle turns the switch on, the second off. In setFilterValue the middle argument is 0 for
    // frequency, 1 for Q and 2 for gain. A typed 50000 is held to 20000, sent as 00 40 9C 46.
    const struct {
        const char* what;
        std::function<void(VXGlobalEQController&)> act;
        std::vector<SentMessage> wire;
    } cases[] = {
        {"All Outputs", [](VXGlobalEQController& c) { c.chooseOutput(2); }, {write(0x30003, "02 00 00 00")}},
        {"level 50", [](VXGlobalEQController& c) { c.setLevel(50); }, {write(0x30002, "1E 00 00 00 00 00 48 42")}},
        {"switch on", [](VXGlobalEQController& c) { c.toggleSwitch(); }, {write(0x30001, "01 00 00 00")}},
        {"switch off", [](VXGlobalEQController& c) { c.toggleSwitch(); }, {write(0x30001, "00 00 00 00")}},
        {"Band 3 on", [](VXGlobalEQController& c) { c.toggleFilter(4); }, {write(0x30002, "0F 00 00 00 00 00 80 3F")}},
        {"Band 3 Q 2.5", [](VXGlobalEQController& c) { c.setFilterValue(4, 1, 2.5); }, {write(0x30002, "11 00 00 00 00 00 20 40")}},
        {"High Cut gain: none", [](VXGlobalEQController& c) { c.setFilterValue(7, 2, 5); }, {}},
        {"Low Cut frequency typed past the range", [](VXGlobalEQController& c) { c.setFilterValue(0, 0, 50000); },
         {write(0x30002, "01 00 00 00 00 40 9C 46")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        c.act(*eqc);
        EXPECT_EQ(sent, c.wire);
    }
}

TEST_F(EQControllerTest, ResetIsWrittenOnlyWhenConfirmed)
{
    eqc->askReset();
    ASSERT_EQ(interactions.shown.size(), 1u);
    EXPECT_EQ(interactions.shown[0].title, QStringLiteral("Global EQ"));
    interactions.shown[0].dismiss();
    EXPECT_TRUE(sent.empty());
    eqc->askReset();
    // The recorder keeps the dismissed dialog, so the second one is at index 1. Confirming sends
    // the reset and then a request at 0x30000, in that order.
    interactions.shown[1].confirm();
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x30004, "00 00 00 00"), request(0x30000, "")}));
}

TEST_F(EQControllerTest, ThePageChangesWithTheModelButNotForTheLevel)
{
    // The spy is not cleared, so each expected size is a running total: a repeated value adds
    // none, 2000 Hz adds one, the level none and the switch one.
    QSignalSpy changed(eqc.get(), &VXGlobalEQController::changed);
    report(0x30002, hexBytes("0C 00 00 00 00 00 FA 43")); // Band 2 at 500 Hz: what it held
    EXPECT_EQ(changed.size(), 0);
    report(0x30002, hexBytes("0C 00 00 00 00 00 FA 44")); // 2000 Hz
    EXPECT_EQ(changed.size(), 1);
    eqc->setLevel(40);
    EXPECT_EQ(changed.size(), 1);
    report(0x30001, hexBytes("01 00 00 00"));
    EXPECT_EQ(changed.size(), 2);
}

} // namespace
