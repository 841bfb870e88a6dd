// The routing panel, the chain template menu, "Save Template" and the patch list's stepping gate,
// without the processor: which rows each routing node shows for its routing, which choices each
// drop-down offers on each model, what every row's change writes (address and exact bytes), the
// value texts of the sliders, the template ids, and when the menu and the gate react to notices.
#include "EditorFixture.h"

#include "Views/Editor/chain_select_menu/chain_select_menu.h"
#include "Views/Editor/chain_select_menu/chain_select_menu_controller.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/routing/effect_operate_parameter_widget.h"
#include "Views/Editor/routing/routing_panel_controller.h"
#include "Views/Editor/tool_bar/edit_tool_bar_controller.h"
#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/slider/vx_slider_app.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Node = RoutingNode;

// Builds the four-byte template id followed by the name in exactly 12 bytes. Shorter names are
// filled up with zeros and longer ones are cut after 12 characters, leaving no terminating zero.
// templateName(7, "Lead") gives 07 00 00 00, then 4C 65 61 64, then eight zeros: 16 bytes in all.
VXByteList templateName(int id, const char* name)
{
    VXByteList out = hexBytes("00 00 00 00");
    // Only the first byte of the id is written, so this holds for ids up to 255.
    out[0] = uint8_t(id);
    for (int i = 0; i < 12; ++i)
        out.push_back(i < int(std::strlen(name)) ? uint8_t(name[i]) : 0);
    return out;
}

// One 12-byte name of the processor's answer of the user template names.
VXByteList templateNameField(const char* name)
{
    // The id passed here does not matter, since its four bytes are dropped again. What remains is
    // the same padding and cutting of the name as in templateName().
    const VXByteList named = templateName(0, name);
    return VXByteList(named.begin() + 4, named.end());
}

// Works on a loaded patch whose routing each test sets with route(), then taps a node with
// select() and reads or operates the rows of panel->content(). What the controls write collects in
// the inherited sent list, so tests clear that list just before the step they measure.
class RoutingTest : public EditorTest {
protected:
    // The base fixture comes first because c(), chain() and root are taken from it. The patch is
    // routed before the panel is built, and sent is cleared last so that no message of the
    // preparation counts in a test.
    void SetUp() override
    {
        EditorTest::SetUp();
        VXLocalizations::resetSharedInstance(); // English
        patch = loadEditorPatch();
        route(0, 0, 0, 0, -1, -1);
        panel = std::make_unique<RoutingPanelController>(c(), chain(), root->connectedDevice());
        // Shortens the wait before the panel's delayed rebuild, for which
        // ChainAAsBsSourceSelectsTheSplitNodeTheAnswerBrings spins.
        panel->setTiming({1});
        sent.clear();
    }
    void TearDown() override
    {
        // The panel was given objects of the base fixture, so it has to go before the base is torn
        // down. Resetting the localizations keeps a locale chosen in one test out of the next.
        panel.reset();
        VXLocalizations::resetSharedInstance();
        EditorTest::TearDown();
    }

    // The current patch's routing; parameters are filled with recognisable values: input
    // parameter n of chain c and source s is c*28 + s*4 + n, the same for outputs, node parameter
    // n is 10 + n.
    void route(int inA, int inB, int outA, int outB, int split, int mix, int splitMode = 0)
    {
        // The fields are written straight into the patch, so nothing is sent. An address of -1 for
        // split or mix means that the routing has no such node.
        auto& t = patch->temp;
        t.inputSource = {inA, inB};
        t.outputSource = {outA, outB};
        t.inputSourceParam.clear();
        t.outputSourceParam.clear();
        // 56 values are 2 chains times 7 sources or destinations times 4 parameters. The value
        // equals its own index, so a wrong lookup shows which place was read: chain 1, source 4,
        // parameter 1 is 28 + 16 + 1 = 45, and the last one is 28 + 24 + 3 = 55.
        for (int i = 0; i < 56; ++i) {
            t.inputSourceParam.append(i);
            t.outputSourceParam.append(i);
        }
        t.splitNodeAddr = split;
        t.mixerNodeAddr = mix;
        t.splitNodeMode = splitMode;
        t.mixerNodeMode = 0;
        t.splitNodeModeParam.clear();
        t.mixerNodeModeParam.clear();
        // Starting at 10 keeps node parameters apart from their index: a shown 13 is parameter 3.
        for (int n = 0; n < 10; ++n) {
            t.splitNodeModeParam.append(10 + n);
            t.mixerNodeModeParam.append(10 + n);
        }
        // The chain's items are built from the patch, so without this call chain() would still
        // hold the nodes of the previous routing.
        chain().initData();
    }
    // Selects a node the way a tap in the chain does. The ASSERTs end only this helper, not the
    // calling test, so after a failure the test goes on with whatever is selected.
    void select(Node node)
    {
        auto& ch = chain();
        // Built again here because some tests change patch->temp by hand between route() and
        // select().
        ch.initData();
        EffectItemRef item;
        switch (node) {
        case Node::aInput: item = ch.aInputItem(); break;
        case Node::bInput: item = ch.bInputItem(); break;
        case Node::aOutput: item = ch.aOutputItem(); break;
        case Node::bOutput: item = ch.bOutputItem(); break;
        case Node::split:
        // Both kinds of split are the same item of the chain. Which of the two it counts as
        // follows from the split address of the routing: 2 gives split, 6 gives endOfRowSplit. The
        // check at the end catches a routing that does not fit the wanted node.
        case Node::endOfRowSplit: item = ch.splitItem(); break;
        case Node::mix: item = ch.mixItem(); break;
        case Node::none: break;
        }
        // An empty item is accepted for Node::none alone. For every other node it means the
        // current routing has no such item, and the name in the message tells which one.
        ASSERT_TRUE(node == Node::none || item) << toString(node).toStdString();
        ch.operateOnTap(item);
        ASSERT_EQ(RoutingPanelController::selectedNode(ch), node);
    }
    // The key stays English whatever the locale, so the expected lists need no translation; the
    // text shown to the user is the row's title.
    static QStringList keys(const QList<RoutingRow>& rows)
    {
        QStringList k;
        for (const auto& r : rows)
            k.append(r.key);
        return k;
    }
    // Returns a pointer into the caller's list, or nullptr if no row has the key. With a
    // temporary, as in row(panel->content(), "Mode")->onChoice(1), it is valid up to the end of
    // that statement; to keep the pointer longer, keep the list in a variable, as the tests with
    // rows do.
    static const RoutingRow* row(const QList<RoutingRow>& rows, const QString& key)
    {
        for (const auto& r : rows)
            if (r.key == key)
                return &r;
        return nullptr;
    }

    // The same patch the controller works on: a change of patch->temp is what panel->content()
    // reads next, and what the controls store can be read through c().routing().
    std::shared_ptr<VXModelPreset> patch;
    // Belongs to the fixture and is released at the start of TearDown(). The view tests work
    // mainly with a second controller that the view has itself.
    std::unique_ptr<RoutingPanelController> panel;
};

// ---- what each node shows ------------------------------------------------------------------------

TEST_F(RoutingTest, EachNodeShowsItsRowsForTheStoredRouting)
{
    // The rows depend on the stored numbers. A source of 5 or 6 leaves only "Source", because
    // chain A and nothing have no channel or level. A destination of 2 or 3 leaves only "Output
    // To", and 1 turns "Output Level" into "Send Level". The end-of-row split follows chain A's
    // destination, the third number.
    struct Case {
        const char* what;
        Node node;
        std::array<int, 7> routing; // inA, inB, outA, outB, split, mix, split mode
        QStringList rows;
    } cases[] = {
        {"A input", Node::aInput, {0, 0, 0, 0, -1, -1, 0}, {"Source", "Input Channel", "Level"}},
        {"B input from an input", Node::bInput, {0, 3, 0, 0, -1, -1, 0}, {"Source", "Input Channel", "Level"}},
        {"B input from chain A", Node::bInput, {0, 5, 0, 0, -1, -1, 0}, {"Source"}},
        {"B input from nothing", Node::bInput, {0, 6, 0, 0, -1, -1, 0}, {"Source"}},
        {"A output to all", Node::aOutput, {0, 0, 0, 0, -1, -1, 0}, {"Output To", "Output Level", "Pan"}},
        {"A output to the send", Node::aOutput, {0, 0, 1, 0, -1, -1, 0}, {"Output To", "Send Level", "Pan"}},
        {"A output into chain B", Node::aOutput, {0, 0, 2, 0, -1, -1, 0}, {"Output To"}},
        {"B output to the send", Node::bOutput, {0, 0, 1, 1, -1, -1, 0}, {"Output To", "Send Level", "Pan"}},
        {"B output to nothing", Node::bOutput, {0, 0, 0, 3, -1, -1, 0}, {"Output To"}},
        {"B balanced while A goes to all", Node::bOutput, {0, 0, 0, 5, -1, -1, 0}, {"Output To"}},
        {"B balanced while A is unbalanced", Node::bOutput, {0, 0, 4, 5, -1, -1, 0}, {"Output To", "Output Level", "Pan"}},
        {"split mode I", Node::split, {0, 5, 0, 0, 2, -1, 0}, {"Mode", "Level To A", "Level To B"}},
        {"split mode II", Node::split, {0, 5, 0, 0, 2, -1, 1}, {"Mode", "Level To A", "Balance A", "Level To B", "Balance B"}},
        {"an unknown split mode gets mode I's rows", Node::split, {0, 5, 0, 0, 2, -1, 7}, {"Mode", "Level To A", "Level To B"}},
        {"mix", Node::mix, {0, 5, 0, 0, 0, 6, 0}, {"A Level", "A Pan", "B Level", "B Pan", "B Polarity", "Master", "Master SUM"}},
        {"end-of-row split", Node::endOfRowSplit, {0, 5, 0, 0, 6, -1, 0}, {"Output To", "Output Level", "Pan"}},
        {"end-of-row split into chain B", Node::endOfRowSplit, {0, 5, 2, 0, 6, -1, 0}, {"Output To"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& r = c.routing;
        route(r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
        select(c.node);
        // Comparing the whole key list checks the order of the rows too, and fails on a row too
        // many as well as on a missing one.
        EXPECT_EQ(keys(panel->content()), c.rows);
    }
}

TEST_F(RoutingTest, InChineseEveryRowTitleAndHeaderIsTranslated)
{
    // Must come after SetUp(), which puts the localizations back to English.
    VXLocalizations::sharedInstance().setLocale(QStringLiteral("zh_CN"));
    // Chosen so that rows appearing only for some routings are covered: destination 1 brings "Send
    // Level", and split mode 1 brings the two balances.
    const std::pair<Node, std::array<int, 7>> cases[] = {
        {Node::aInput, {0, 0, 0, 0, -1, -1, 0}},  {Node::bInput, {0, 0, 0, 0, -1, -1, 0}},
        {Node::aOutput, {0, 0, 1, 0, -1, -1, 0}}, {Node::bOutput, {0, 0, 0, 0, -1, -1, 0}},
        {Node::split, {0, 5, 0, 0, 2, -1, 1}},    {Node::split, {0, 5, 0, 0, 2, -1, 0}},
        {Node::mix, {0, 5, 0, 0, 0, 6, 0}},       {Node::aOutput, {0, 0, 0, 0, -1, -1, 0}},
    };
    for (const auto& [node, r] : cases) {
        SCOPED_TRACE(toString(node).toStdString());
        route(r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
        select(node);
        // A title equal to its English key means that the table has no entry for it.
        for (const auto& row : panel->content())
            EXPECT_NE(row.title, row.key) << row.key.toStdString();
        EXPECT_TRUE(QStringList({QStringLiteral("输入"), QStringLiteral("输出"), QStringLiteral("节点")})
                        .contains(panel->header().kind));
    }
    // The last source is "None", which row titles do not cover; the same goes for the centre text
    // of the pan slider below.
    EXPECT_EQ(RoutingPanelController::inputList().last(), QStringLiteral("无"));
    EXPECT_EQ(RoutingPanelController::sliderTexts(RoutingSliderKind::pan).midString, QStringLiteral("居中"));
}

TEST_F(RoutingTest, HeadersNameTheNodeAndTheEndOfRowSplitHasNoTitle)
{
    // Node::none shares the heading of chain A's input, so the panel has a heading even while
    // nothing is marked. Only the end-of-row split goes without a title.
    struct Case {
        Node node;
        bool dot;
        const char* kind;
        const char* title; // null: no title box
    } cases[] = {
        {Node::none, false, "Input", "A Input Node"},      {Node::aInput, false, "Input", "A Input Node"},
        {Node::bInput, false, "Input", "B Input Node"},    {Node::aOutput, false, "Output", "A Output Node"},
        {Node::bOutput, false, "Output", "B Output Node"}, {Node::mix, true, "Node", "Mix Node"},
        {Node::split, true, "Node", "Split Node"},         {Node::endOfRowSplit, true, "Node", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.node).toStdString());
        // Asked by node alone, so this test needs neither a routing nor a selection.
        const RoutingHeader h = RoutingPanelController::header(c.node);
        EXPECT_EQ(h.nodeDot, c.dot);
        EXPECT_EQ(h.kind, QString::fromLatin1(c.kind)); // the English table's short words
        // A null title becomes nullopt, which keeps "no title box" different from a box with an
        // empty text.
        EXPECT_EQ(h.title, c.title ? std::optional<QString>(QString::fromLatin1(c.title)) : std::nullopt);
    }
}

TEST_F(RoutingTest, ParametersShownAreThoseOfThePresentSourceAndDestination)
{
    // Chain A reads source 2, chain B source 4, and chain A goes to destination 1. With the
    // numbering of route() each expected value below can be worked out from these.
    route(2, 4, 1, 0, -1, -1);
    select(Node::aInput);
    auto rows = panel->content();
    // chain 0, source 2: channel at 8 (shown as entry 8, outside the list: the field shows the
    // first), level at 9
    EXPECT_EQ(row(rows, "Input Channel")->selected, 8);
    // Parameter 1 of chain 0 and source 2: 2*4 + 1 = 9.
    EXPECT_EQ(row(rows, "Level")->value, 9);
    EXPECT_EQ(row(rows, "Source")->selected, 2);
    select(Node::bInput);
    rows = panel->content();
    // Chain 1 starts at 28, source 4 adds 16 and the level is parameter 1, so 45 is expected. A
    // lookup that forgot the chain would show 17.
    EXPECT_EQ(row(rows, "Level")->value, 28 + 16 + 1);
    select(Node::aOutput);
    rows = panel->content();
    // Destination 1 of chain 0 starts at 4: the level is parameter 0 there, and the pan is
    // parameter 1.
    EXPECT_EQ(row(rows, "Send Level")->value, 4);
    EXPECT_EQ(row(rows, "Pan")->value, 5);
    // Mode II keeps Balance A on the pan range.
    route(0, 5, 0, 0, 2, -1, 1);
    // Set after route(), which would overwrite it, and before select(). In mode II parameter 1 is
    // Balance A; 100 lies beyond the pan range and is shown as 50, the upper end.
    patch->temp.splitNodeModeParam[1] = 100;
    select(Node::split);
    rows = panel->content();
    EXPECT_EQ(row(rows, "Balance A")->value, 50);
    // Balance B is parameter 3, so 10 + 3. It lies within the range and is shown unchanged.
    EXPECT_EQ(row(rows, "Balance B")->value, 13);
}

// ---- choice sets ---------------------------------------------------------------------------------

TEST_F(RoutingTest, OutputChoicesFollowTheSetAndTheModel)
{
    using K = RoutingPanelController::OutputSetKind;
    // The place in the list and the stored value are two different things: in the first set
    // "Unbalanced" stands second but is stored as 4, and "FX Send" stands fourth but is stored as
    // 1. Both lists are therefore checked.
    struct Case {
        K set;
        bool qx510;
        QStringList offered;
        QList<int> values;
    } cases[] = {
        {K::aOutput, false, {"All Outputs", "Unbalanced", "Balanced & Phones", "FX Send", "Chain B"}, {0, 4, 5, 1, 2}},
        {K::aOutput, true, {"Output", "FX Send", "Chain B"}, {0, 1, 2}},
        {K::bPlain, false, {"All Outputs", "FX Send", "None"}, {0, 1, 3}},
        {K::bPlain, true, {"Output", "FX Send", "None"}, {0, 1, 3}},
        {K::bWide, false, {"All Outputs", "Unbalanced", "Balanced & Phones", "FX Send", "None"}, {0, 4, 5, 1, 3}},
        {K::bWide, true, {"Output", "FX Send", "None"}, {0, 1, 3}},
        {K::bSeparate, false, {"Unbalanced", "Balanced & Phones", "FX Send", "None"}, {4, 5, 1, 3}},
        {K::bSeparate, true, {"FX Send", "None"}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.set) * 10 + int(c.qx510));
        const auto set = RoutingPanelController::outputSet(c.set, c.qx510);
        EXPECT_EQ(set.offeredTexts(), c.offered);
        QList<int> values;
        // The second part of an offered pair is the value that goes into the patch.
        for (const auto& o : set.offered)
            values.append(o.second);
        EXPECT_EQ(values, c.values);
    }
    // A stored value the QX-510 never offers still shows; one the set has no entry for shows empty.
    EXPECT_EQ(RoutingPanelController::outputSet(K::aOutput, true).textOf(4), QStringLiteral("Unbalanced"));
    // An empty text is the answer for a value without an entry: "Chain B" (2) does not exist for
    // chain B itself, and "All Outputs" (0) is missing once the outputs are separate.
    EXPECT_EQ(RoutingPanelController::outputSet(K::bPlain, false).textOf(2), QString());
    EXPECT_EQ(RoutingPanelController::outputSet(K::bSeparate, false).textOf(0), QString());
}

TEST_F(RoutingTest, ChainBsDestinationSetFollowsChainAsDestinationAndTheSplit)
{
    using K = RoutingPanelController::OutputSetKind;
    // Chain A's destination is looked at first: 4 or 5 gives bSeparate even with a split at 6.
    // Otherwise destination 1 or a split at 6 gives bWide, and the rest gives bPlain. A split at 5
    // does not count as the end of the row, so {0, 5} stays plain.
    struct Case {
        int outA;
        int split;
        K expected;
    } cases[] = {
        {0, -1, K::bPlain}, {3, -1, K::bPlain}, {1, -1, K::bWide}, {0, 6, K::bWide},
        {4, -1, K::bSeparate}, {5, 6, K::bSeparate}, {0, 5, K::bPlain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outA * 10 + c.split);
        route(0, 0, c.outA, 0, c.split, -1);
        EXPECT_EQ(panel->bOutputSetKind(), c.expected);
    }
    // On a QX-510 the A output drop-down of the panel offers three.
    setDevice(VXDeviceModel::qx510, QStringLiteral("V2.3.0"));
    route(0, 0, 0, 0, -1, -1);
    select(Node::aOutput);
    // The panel was built in SetUp(), before the device changed, so the offered list has to follow
    // the present model and not the one at construction.
    EXPECT_EQ(row(panel->content(), "Output To")->outputs.offeredTexts(),
              (QStringList{"Output", "FX Send", "Chain B"}));
}

TEST_F(RoutingTest, SourceListsAndTheShownChoice)
{
    // Chain A gets five sources. Chain B gets the same five and then "Chain A" and "None", which
    // is why those two are entries 5 and 6 in the other tests.
    select(Node::aInput);
    EXPECT_EQ(row(panel->content(), "Source")->entries,
              (QStringList{"Input", "FX Return", "USB Out 3/4", "USB Out 5/6", "USB Out 7/8"}));
    select(Node::bInput);
    const auto rows = panel->content();
    EXPECT_EQ(row(rows, "Source")->entries,
              (QStringList{"Input", "FX Return", "USB Out 3/4", "USB Out 5/6", "USB Out 7/8", "Chain A", "None"}));
    EXPECT_EQ(row(rows, "Input Channel")->entries, (QStringList{"L", "R", "Sum", "Stereo"}));
    // Chain B's "Balanced & Phones" while chain A goes to all outputs is worked with as "None".
    route(0, 0, 0, 5, -1, -1);
    // The stored 5 is reported as 3, the value of "None", because chain A's destination is 0.
    EXPECT_EQ(panel->currentSourceIndex(Node::bOutput), 3);
    select(Node::bOutput);
    EXPECT_EQ(row(panel->content(), "Output To")->shown, QStringLiteral("None"));
    route(0, 0, 2, 5, -1, -1);
    // The replacement depends on chain A: with chain A going to chain B (2), the stored 5 is
    // reported as it is.
    EXPECT_EQ(panel->currentSourceIndex(Node::bOutput), 5);
}

// ---- what each control writes -------------------------------------------------------------------

TEST_F(RoutingTest, EveryControlWritesItsAddressAndExactBytes)
{
    // A source or destination is written as chain and value, two bytes each, low byte first: 01 00
    // 06 00 is chain B, entry 6. A level, pan or channel is written as chain, parameter and a
    // 32-bit float, low byte first: -12 is C1400000 and goes out as 00 00 40 C1. Split and mix
    // parameters have the parameter number in front and no chain. The end-of-row split writes to
    // chain A's output.
    struct Case {
        const char* what;
        Node node;
        std::array<int, 7> routing;
        const char* row;
        double value; // a choice's value (output sets), entry index (others) or slider value
        std::vector<SentMessage> expected;
    } cases[] = {
        {"A output Unbalanced", Node::aOutput, {0, 0, 0, 0, -1, -1, 0}, "Output To", 4, {write(0x1050002, "00 00 04 00")}},
        {"A input source", Node::aInput, {0, 0, 0, 0, -1, -1, 0}, "Source", 2, {write(0x1050001, "00 00 02 00")}},
        {"A input channel", Node::aInput, {0, 0, 0, 0, -1, -1, 0}, "Input Channel", 3,
         {write(0x1050003, "00 00 00 00 00 00 40 40")}},
        {"A input level -12", Node::aInput, {0, 0, 0, 0, -1, -1, 0}, "Level", -12, {write(0x1050003, "00 00 01 00 00 00 40 C1")}},
        {"B input None", Node::bInput, {0, 0, 0, 0, -1, -1, 0}, "Source", 6, {write(0x1050001, "01 00 06 00")}},
        {"B input level", Node::bInput, {0, 1, 0, 0, -1, -1, 0}, "Level", 20, {write(0x1050003, "01 00 01 00 00 00 A0 41")}},
        {"A output level", Node::aOutput, {0, 0, 0, 0, -1, -1, 0}, "Output Level", -6, {write(0x1050004, "00 00 00 00 00 00 C0 C0")}},
        {"A output pan", Node::aOutput, {0, 0, 0, 0, -1, -1, 0}, "Pan", -20, {write(0x1050004, "00 00 01 00 00 00 A0 C1")}},
        {"B output send", Node::bOutput, {0, 0, 1, 0, -1, -1, 0}, "Output To", 1, {write(0x1050002, "01 00 01 00")}},
        {"B output pan", Node::bOutput, {0, 0, 0, 0, -1, -1, 0}, "Pan", 35, {write(0x1050004, "01 00 01 00 00 00 0C 42")}},
        {"split mode II", Node::split, {0, 5, 0, 0, 2, -1, 0}, "Mode", 1, {write(0x1050007, "01 00 00 00")}},
        {"split Level To B", Node::split, {0, 5, 0, 0, 2, -1, 0}, "Level To B", 80, {write(0x1050009, "01 00 00 00 00 00 A0 42")}},
        {"split Balance B", Node::split, {0, 5, 0, 0, 2, -1, 1}, "Balance B", -50, {write(0x1050009, "03 00 00 00 00 00 48 C2")}},
        {"mix B Polarity Reverse", Node::mix, {0, 5, 0, 0, 0, 6, 0}, "B Polarity", 1, {write(0x105000A, "04 00 00 00 00 00 80 3F")}},
        {"mix Master SUM", Node::mix, {0, 5, 0, 0, 0, 6, 0}, "Master SUM", 1, {write(0x105000A, "06 00 00 00 00 00 80 3F")}},
        {"mix A Level", Node::mix, {0, 5, 0, 0, 0, 6, 0}, "A Level", 0, {write(0x105000A, "00 00 00 00 00 00 00 00")}},
        {"end-of-row split All Outputs", Node::endOfRowSplit, {0, 5, 1, 0, 6, -1, 0}, "Output To", 0,
         {write(0x1050002, "00 00 00 00")}},
        {"end-of-row split level", Node::endOfRowSplit, {0, 5, 0, 0, 6, -1, 0}, "Output Level", 3,
         {write(0x1050004, "00 00 00 00 00 00 40 40")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& r = c.routing;
        route(r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
        select(c.node);
        // Kept in a variable because target points into this list and is used several lines
        // further on.
        const auto rows = panel->content();
        const RoutingRow* target = row(rows, QString::fromLatin1(c.row));
        ASSERT_NE(target, nullptr);
        // Routing, selecting and building the rows come before this, so what is compared below
        // comes from the control alone.
        sent.clear();
        // A slider row takes the value as a double, a drop-down row takes a whole number. The
        // table keeps both as double, hence the cast.
        if (target->kind == RoutingRow::Kind::slider)
            target->onSlide(c.value);
        else
            target->onChoice(int(c.value));
        // The whole list is compared, so an additional message fails the case just as a wrong byte
        // does.
        EXPECT_EQ(sent, c.expected);
    }
}

TEST_F(RoutingTest, SplitModeReplacesTheNodeParametersWithoutSendingThem)
{
    route(0, 5, 0, 0, 2, -1, 0);
    select(Node::split);
    // Created after select(), so it counts only notices that follow the change of mode.
    QSignalSpy rebuilt(panel.get(), &RoutingPanelController::changed);
    row(panel->content(), "Mode")->onChoice(1);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050007, "01 00 00 00")}));
    // Entering mode II puts both levels to 100 and both balances to 0, in the order Level To A,
    // Balance A, Level To B, Balance B. The values 10 to 19 from route() are gone; none of the old
    // mode's numbers may be read with the new mode's meaning.
    const QList<double> two{100, 0, 100, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(c().routing().splitNodeModeParam, two);
    EXPECT_EQ(c().routing().splitNodeMode, 1);
    EXPECT_EQ(keys(panel->content()), (QStringList{"Mode", "Level To A", "Balance A", "Level To B", "Balance B"}));
    // At least one notice is asked for, not exactly one, so an additional rebuild does not fail
    // the test.
    EXPECT_GE(rebuilt.count(), 1);
    sent.clear();
    row(panel->content(), "Mode")->onChoice(0);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050007, "00 00 00 00")}));
    const QList<double> one{100, 100, 46, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(c().routing().splitNodeModeParam, one);
    EXPECT_EQ(keys(panel->content()), (QStringList{"Mode", "Level To A", "Level To B"}));
    // The same choice again is written again.
    sent.clear();
    row(panel->content(), "Mode")->onChoice(0);
    EXPECT_EQ(sent.size(), 1u);
}

// Looks at the flag alone: a choice and a slide each have to set changeFromPanel.
TEST_F(RoutingTest, ChoicesKeepTheSelectionThroughTheProcessorsAnswer)
{
    select(Node::aInput);
    const auto rows = panel->content();
    EXPECT_FALSE(chain().changeFromPanel());
    row(rows, "Source")->onChoice(1);
    EXPECT_TRUE(chain().changeFromPanel());
    // Lowered by hand, so that the next check proves the slider raises it itself and does not just
    // find it left over from the choice.
    chain().setChangeFromPanel(false);
    row(rows, "Level")->onSlide(-3);
    EXPECT_TRUE(chain().changeFromPanel());
}

TEST_F(RoutingTest, EndOfRowSplitToAllOutputsSelectsChainAsOutput)
{
    // The end-of-row split is there while chain A goes into chain B, and "Output To" on it changes
    // chain A's destination. After "All Outputs" the selection therefore moves to chain A's
    // output, with the panel kept open.
    route(0, 5, 2, 0, 6, -1);
    select(Node::endOfRowSplit);
    row(panel->content(), "Output To")->onChoice(0);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050002, "00 00 00 00")}));
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), Node::aOutput);
    EXPECT_TRUE(chain().showOperatePanel());
    // Into chain B it stays where it is: the split node is what the processor keeps.
    route(0, 5, 0, 0, 6, -1);
    select(Node::endOfRowSplit);
    sent.clear();
    row(panel->content(), "Output To")->onChoice(2);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050002, "00 00 02 00")}));
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), Node::endOfRowSplit);
}

TEST_F(RoutingTest, ChainAAsBsSourceSelectsTheSplitNodeTheAnswerBrings)
{
    // Choosing "Chain A" for chain B needs a split node that does not exist yet. The selection is
    // given up first, and the node is marked when the chain is built again with a split address.
    select(Node::bInput);
    QSignalSpy rebuilt(panel.get(), &RoutingPanelController::changed);
    row(panel->content(), "Source")->onChoice(5);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050001, "01 00 05 00")}));
    // Until the answer no node is marked: the header of "none" and the content built last.
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), Node::none);
    EXPECT_TRUE(chain().showOperatePanel());
    // Two states differ here on purpose: the chain has nothing marked, while the panel still holds
    // the node its rows were last built for. The heading follows the chain, the rows follow
    // node().
    EXPECT_EQ(panel->node(), Node::bInput);
    EXPECT_EQ(panel->header().title, QStringLiteral("A Input Node"));
    // Counted from here, because notices may already have come with the choice itself; the loop
    // waits for one more.
    const int before = rebuilt.count();
    ASSERT_TRUE(vxtest::spinUntil([&] { return rebuilt.count() > before; }, 2000)); // the delayed rebuild
    // The processor answers with a split node: it comes marked.
    patch->temp.splitNodeAddr = 1;
    // Stands in for the answer: the address is set in the patch and the chain is built from it.
    // The mark has to appear without another tap.
    chain().initData();
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), Node::split);

    // "Chain B" for chain A's output: the end-of-row split the answer brings is marked.
    route(0, 0, 0, 0, -1, -1);
    select(Node::aOutput);
    row(panel->content(), "Output To")->onChoice(2);
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), Node::none);
    // Address 6 is the end of the row, so the same kind of waiting mark ends on endOfRowSplit here
    // and on split above.
    patch->temp.splitNodeAddr = 6;
    chain().initData();
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), Node::endOfRowSplit);
}

TEST_F(RoutingTest, ChainBsSourceNoneMakesRowBInactive)
{
    // Source 6 is "None" and 0 is "Input". The state of the row follows the choice at once, with
    // no answer of the processor in between.
    select(Node::bInput);
    row(panel->content(), "Source")->onChoice(6);
    EXPECT_EQ(chain().bChainState(), EffectState::inActive);
    row(panel->content(), "Source")->onChoice(0);
    EXPECT_EQ(chain().bChainState(), EffectState::active);
    // Building chain B's input content sets the row state from the stored source.
    patch->temp.inputSource[1] = 6;
    // Called for its effect on the chain, not for the rows it returns. Chain B's input has to be
    // the selected node, as it still is from above.
    panel->content();
    EXPECT_EQ(chain().bChainState(), EffectState::inActive);
}

TEST_F(RoutingTest, ANewPatchRebuildsThePanelWhileItIsShownAndNothingElseDoes)
{
    QSignalSpy rebuilt(panel.get(), &RoutingPanelController::changed);
    // The processor's reports of a routing value and of a knob, and a chain position chosen here:
    // the chain state passes routing on to the panel's view; the panel itself stays.
    router().analysisData(0x1050001, hexBytes("00 00 01 00"));
    // A knob value has the same shape as a routing parameter, a number and a float, but comes on
    // another address.
    router().analysisData(0x1040003, hexBytes("03 00 00 00 00 00 80 3F"));
    c().setSelectModelIndex(4);
    EXPECT_EQ(rebuilt.count(), 0);
    // A patch answer of the processor.
    const VXByteList stream = makePatch()->getStreamBytes();
    // The answer is a four-byte lead followed by the bytes of the whole patch. It gives exactly
    // one notice.
    router().analysisData(0x1000000, concat({hexBytes("04 00 00 00"), stream}));
    EXPECT_EQ(rebuilt.count(), 1);
    // A hidden panel lets a new patch pass: the next answer has a different lead, and the count
    // still stays at 1.
    panel->setShown(false);
    router().analysisData(0x1000000, concat({hexBytes("05 00 00 00"), stream}));
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(RoutingTest, WithoutAPatchThereAreNoRows)
{
    // Selected while the patch is still there, since select() needs the chain's items. Afterwards
    // content() has a node but no routing to read, and has to return an empty list.
    select(Node::aInput);
    c().setCurretPreset(nullptr);
    EXPECT_TRUE(panel->content().isEmpty());
}

// ---- slider value texts --------------------------------------------------------------------------

TEST_F(RoutingTest, SliderValueTexts)
{
    // The level range has one step below -60 that reads "Mute". On the pan slider the sign becomes
    // the letter, so -20 is L20 and 35 is R35, and 0 has its own word. Polarity and sum are
    // sliders with two positions, each with a word.
    struct Case {
        RoutingSliderKind kind;
        double value;
        const char* text;
    } cases[] = {
        {RoutingSliderKind::level, -61, "Mute"},    {RoutingSliderKind::level, -60, "-60dB"},
        {RoutingSliderKind::level, -12, "-12dB"},   {RoutingSliderKind::level, 20, "20dB"},
        {RoutingSliderKind::pan, -20, "L20"},       {RoutingSliderKind::pan, 0, "Center"},
        {RoutingSliderKind::pan, 35, "R35"},        {RoutingSliderKind::pan, -50, "L50"},
        {RoutingSliderKind::amount, 46, "46"},      {RoutingSliderKind::polarity, 0, "Normal"},
        {RoutingSliderKind::polarity, 1, "Reverse"}, {RoutingSliderKind::sum, 0, "OFF"},
        {RoutingSliderKind::sum, 1, "ON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled by hand, so the texts are tested without a patch or a selected node.
        RoutingRow r;
        r.kind = RoutingRow::Kind::slider;
        r.slider = c.kind;
        r.value = c.value;
        // Range and texts come from the slider kind and the value from the row; getParameSlider()
        // takes the maximum before the minimum.
        const auto config = r.sliderConfig();
        // Through the settings row the panel builds, as it shows the value.
        std::unique_ptr<VXParameSliderRow> row(GlobalWidgets::_getInstance().getParameSlider(
            config.max, config.min, {}, QStringLiteral("Row"), config.value, config.texts));
        EXPECT_EQ(row->slider()->valueText(), QString::fromUtf8(c.text));
    }
}

// ---- the panel's view ----------------------------------------------------------------------------

class RoutingViewTest : public RoutingTest {
protected:
    // The view is built on the window and has a controller of its own, which is why its timing is
    // shortened separately from that of panel. The window must be exposed before a test sends
    // mouse clicks to it; if that fails, the test body does not run.
    void SetUp() override
    {
        RoutingTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1000, 400);
        host = std::make_unique<VXOverlayHost>(window.get());
        // A setting for the whole process, not for this host, so TearDown() has to switch it on
        // again for the tests that follow.
        VXOverlayHost::setAnimationsEnabled(false);
        view = new EffectOperateParameterWidget(c(), chain(), root->connectedDevice(), window.get());
        view->setGeometry(0, 0, 1000, 400);
        view->controller().setTiming({1});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The host and the window go before the base fixture, because the view inside the window
        // works on c() and chain().
        host.reset();
        window.reset();
        VXOverlayHost::setAnimationsEnabled(true);
        RoutingTest::TearDown();
    }
    // Opens the drop-down by a click and clicks the entry at the given place, counted from 0 in
    // the offered list; this is not the stored value. The final drain() lets the events finish, so
    // the caller sees the refreshed rows.
    template <typename T>
    void pick(DropdownSearch<T>* field, int row)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(field->isPopupOpen());
        QWidget* r = field->selectionWidget()->rows().value(row);
        // value() gives nullptr for a place beyond the list, which stops here and is not clicked.
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(20, 10));
        drain();
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    // Not owned by this pointer: the window is the view's parent and deletes it, so it must not be
    // used after the window is reset.
    EffectOperateParameterWidget* view = nullptr;
};

TEST_F(RoutingViewTest, ADropDownPickWritesAndTheRowsFollowInPlace)
{
    select(Node::aOutput);
    // The view follows a selection through events, so its rows are looked up only after these have
    // run.
    drain();
    EXPECT_EQ(view->shownHeader().title, QStringLiteral("A Output Node"));
    auto* destination = qobject_cast<VXDownboxMapRow*>(view->rowWidget(QStringLiteral("Output To")));
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->field()->fieldText(), QStringLiteral("All Outputs"));
    auto* pan = qobject_cast<VXParameSliderRow*>(view->rowWidget(QStringLiteral("Pan")));
    ASSERT_NE(pan, nullptr);
    // Place 1 has the stored value 4, and it is the 4 that has to appear in the message.
    pick(destination->field(), 1); // the second offered: "Unbalanced"
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050002, "00 00 04 00")}));
    // The same rows stay, refreshed in place with the stored value.
    EXPECT_EQ(view->rowWidget(QStringLiteral("Output To")), destination);
    // All Outputs and Unbalanced show the same three rows, so the widgets can be kept. A rebuilt
    // row would lose the state of a control in use.
    EXPECT_EQ(view->rowWidget(QStringLiteral("Pan")), pan);
    EXPECT_EQ(destination->field()->fieldText(), QStringLiteral("Unbalanced"));
    // "FX Send" renames the level row.
    pick(destination->field(), 3);
    // Place 3 is "FX Send", stored as 1. The row is now found under its new key.
    EXPECT_NE(view->rowWidget(QStringLiteral("Send Level")), nullptr);
}

TEST_F(RoutingViewTest, TheProcessorsRoutingReportShowsInPlace)
{
    select(Node::aOutput);
    drain();
    auto* destination = qobject_cast<VXDownboxMapRow*>(view->rowWidget(QStringLiteral("Output To")));
    ASSERT_NE(destination, nullptr);
    // Checked first, so that the later "Unbalanced" is proven to come from the report.
    EXPECT_EQ(destination->field()->fieldText(), QStringLiteral("All Outputs"));
    // The processor sends chain A to its unbalanced outputs, then to the FX send.
    router().analysisData(0x1050002, hexBytes("00 00 04 00"));
    drain();
    // The report has the same layout as the panel's own write: chain 0, value 4. The row widget
    // has to be the one from before.
    EXPECT_EQ(view->rowWidget(QStringLiteral("Output To")), destination);
    EXPECT_EQ(destination->field()->fieldText(), QStringLiteral("Unbalanced"));
    router().analysisData(0x1050002, hexBytes("00 00 01 00"));
    drain();
    EXPECT_NE(view->rowWidget(QStringLiteral("Send Level")), nullptr);
    // Showing a reported value must not write it back, or each report would be answered with a
    // message.
    EXPECT_TRUE(sent.empty());
}

TEST_F(RoutingViewTest, TheEndOfRowSplitHasNoTitleBoxAndMixShowsSevenSliders)
{
    route(0, 5, 0, 0, 6, -1);
    select(Node::endOfRowSplit);
    drain();
    EXPECT_FALSE(view->titleBox()->isVisible());
    route(0, 5, 0, 0, 0, 6);
    // Parameter 4 is B Polarity. route() left 14 in it, so it is set to 1 after route() and before
    // select().
    patch->temp.mixerNodeModeParam[4] = 1;
    select(Node::mix);
    drain();
    EXPECT_TRUE(view->titleBox()->isVisible());
    int sliders = 0;
    // The comparison adds 1 for each slider row. Polarity and Master SUM count too, since they are
    // two-position sliders and not drop-downs.
    for (const auto& r : view->shownRows())
        sliders += r.kind == RoutingRow::Kind::slider;
    EXPECT_EQ(sliders, 7);
    auto* polarity = qobject_cast<VXParameSliderRow*>(view->rowWidget(QStringLiteral("B Polarity")));
    ASSERT_NE(polarity, nullptr);
    EXPECT_EQ(polarity->slider()->valueText(), QStringLiteral("Reverse"));
}

// ---- template menu -------------------------------------------------------------------------------

class TemplateMenuTest : public RoutingTest {
protected:
    // The menu is enabled here because tap() refuses while it is disabled. sent is cleared once
    // more after the menu has been built.
    void SetUp() override
    {
        RoutingTest::SetUp();
        menu = std::make_unique<ChainSelectMenuController>(c());
        menu->setEnabled(true);
        sent.clear();
    }
    std::unique_ptr<ChainSelectMenuController> menu;
};

TEST_F(TemplateMenuTest, EveryTemplateWritesItsId)
{
    const auto factory = ChainSelectMenuController::factoryTemplates();
    ASSERT_EQ(factory.size(), 5);
    const char* titles[] = {"Parallel", "Split->Mix", "A/B->Y", "Y->A/B", "Serial"};
    // The place in the list is the id: Parallel is 0 and Serial is 4. The user templates continue
    // from there.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(factory[i].title, QString::fromLatin1(titles[i]));
        EXPECT_TRUE(factory[i].image.startsWith(QStringLiteral("assets/image/effect_edit_icon/icon_template_")));
        sent.clear();
        menu->choose(factory[i].mode);
        VXByteList id = hexBytes("00 00 00 00");
        id[0] = uint8_t(i);
        EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x2000003, id)}));
    }
    EXPECT_EQ(factory[1].image, QStringLiteral("assets/image/effect_edit_icon/icon_template_split to mix.png"));

    // The processor's answer of the five user template names.
    router().analysisData(0x2000004, concat({templateNameField("Clean Y"), templateNameField(""),
                                             templateNameField("Wet Dry"), templateNameField(""), templateNameField("")}));
    // The answer is five fields of 12 bytes with nothing in front, so the third name, "Wet Dry",
    // begins at byte 24.
    const auto user = menu->userTemplates();
    ASSERT_EQ(user.size(), 5);
    EXPECT_EQ(user[0].title, QStringLiteral("Clean Y"));
    EXPECT_EQ(user[1].title, QStringLiteral("Empty")); // an empty place can still be chosen
    // User templates follow the five factory ones: place 2 has the id 5 + 2 = 7.
    EXPECT_EQ(user[2].mode, 7);
    sent.clear();
    menu->choose(user[2].mode);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x2000003, "07 00 00 00")}));
    c().setCurretPreset(nullptr);
    // The user templates are gone with the patch, so the list is empty and not filled with five
    // "Empty" entries.
    EXPECT_TRUE(menu->userTemplates().isEmpty());
}

TEST_F(TemplateMenuTest, ATapReadsTheUserTemplatesOnlyWhileEnabled)
{
    // tap() tells whether the menu may open. While it is disabled it also must not ask the
    // processor for the names.
    menu->setEnabled(false);
    EXPECT_FALSE(menu->tap());
    EXPECT_TRUE(sent.empty());
    menu->setEnabled(true);
    EXPECT_TRUE(menu->tap());
    ASSERT_EQ(sent.size(), 1u);
    // The request goes to the address on which the names are answered in the other tests.
    EXPECT_EQ(sent[0].address, 0x2000004u);
    EXPECT_EQ(sent[0].kind, 17);
    // Without a patch the menu still opens, with nothing to read.
    c().setCurretPreset(nullptr);
    sent.clear();
    EXPECT_TRUE(menu->tap());
    EXPECT_TRUE(sent.empty());
}

TEST_F(TemplateMenuTest, TheTemplateAnswerRedrawsTheChainAndTheNamesRebuildTheMenu)
{
    // Two listeners on the same answer are watched separately: the menu, which has to be rebuilt,
    // and the chain, which has to be redrawn.
    QSignalSpy rebuilt(menu.get(), &ChainSelectMenuController::changed);
    QSignalSpy redrawn(&chain(), &EffectChainProvider::changed);
    // The processor applies a template: its answer carries the new routing (both chains from
    // input 0 to output 0, split 2, mix 4, every parameter 0).
    VXByteList routing = concat({vxtest::le16(0), vxtest::le16(0), vxtest::le16(0), vxtest::le16(0)});
    // The block has 8 bytes of sources and destinations, 64 of their parameters, 4 beginning with
    // the two node addresses, and 80 of node parameters: 156 in all.
    routing.resize(routing.size() + 64, 0); // the sources' parameters
    routing.insert(routing.end(), {2, 4, 0, 0});
    routing.resize(routing.size() + 80, 0); // the nodes' parameters
    // The routing stands behind a four-byte lead and 12 zero bytes, so it starts at byte 16.
    router().analysisData(0x2000000, concat({hexBytes("01 00 00 00"), VXByteList(12, 0), routing}));
    ASSERT_NE(chain().splitItem(), nullptr);
    EXPECT_EQ(chain().splitItem()->realIndex, 2);
    EXPECT_EQ(chain().mixItem()->realIndex, 4);
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(rebuilt.count(), 1);
    // The same answer again changes nothing.
    router().analysisData(0x2000000, concat({hexBytes("01 00 00 00"), VXByteList(12, 0), routing}));
    // Both counts stay at 1, so the answer is compared with what is stored before anyone is told.
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(rebuilt.count(), 1);
    // New user template names rebuild the menu; a knob value does not.
    router().analysisData(0x2000004, templateNameField("Lead"));
    // One field of 12 bytes is enough to bring the notice; the answer need not carry all five
    // names.
    EXPECT_EQ(rebuilt.count(), 2);
    router().analysisData(0x1040003, hexBytes("03 00 00 00 00 00 80 3F"));
    EXPECT_EQ(rebuilt.count(), 2);
    // Hidden: nothing.
    menu->setShown(false);
    router().analysisData(0x2000004, templateNameField("Solo"));
    EXPECT_EQ(rebuilt.count(), 2);
}

// ---- the patch list's stepping gate: one owner ---------------------------------------------------

TEST_F(TemplateMenuTest, TheSteppingGateReopensOncePerPatchAnswerFromTheSessionAlone)
{
    // takeStep() allows one step and closes the gate with it, whereas canChangePreset() only asks
    // and leaves the gate as it is.
    auto& gate = patchList();
    EXPECT_TRUE(gate.takeStep());
    EXPECT_FALSE(gate.takeStep()); // closed until the patch arrives
    // A patch answer of the processor.
    const auto answer = [&] {
        // The events are drained inside the helper, so a check right after answer() sees what the
        // answer did directly, without any delay still to run.
        const VXByteList stream = makePatch()->getStreamBytes();
        router().analysisData(0x1000000, concat({hexBytes("04 00 00 00"), stream}));
        drain();
    };
    // The menu is shown but does not re-arm the gate.
    answer();
    // Gives a delayed opening the time to happen, so the check below does not pass just because it
    // came too early.
    QTest::qWait(30);
    EXPECT_FALSE(gate.canChangePreset());

    // From here on a session runs, and the same answer that had no effect on the gate before now
    // opens it after a delay.
    startSession({500, 50, 500, 40});
    answer();
    EXPECT_FALSE(gate.canChangePreset()); // not at once
    ASSERT_TRUE(vxtest::spinUntil([&] { return gate.canChangePreset(); }));
    // One step per answer.
    EXPECT_TRUE(gate.takeStep());
    // No new answer comes during these 80 ms. A gate that opened twice for one answer would let
    // the second step through.
    QTest::qWait(80);
    EXPECT_FALSE(gate.takeStep());
}

// ---- "Save Template" ------------------------------------------------------------------------------

TEST_F(RoutingTest, SaveTemplateWritesPositionAndNameThenReadsTheNames)
{
    EditToolBarController bar(c(), lib(), root->globalSettings(), root->eventBus(), interactions);
    bar.setTiming({100, 20});
    sent.clear();
    int done = 0;
    // A negative position or an empty name is refused: the result is false and nothing is sent.
    // The callback must not run either, which the count of exactly 1 further down confirms.
    EXPECT_FALSE(bar.saveTemplate(-1, QStringLiteral("Lead"), [&] { ++done; }));
    EXPECT_FALSE(bar.saveTemplate(0, QString(), [&] { ++done; }));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(bar.saveTemplate(2, QStringLiteral("Lead"), [&] { ++done; }));
    // Position 2 among the user templates is written as id 7, the same offset of 5 that the menu
    // uses. The name follows in its 12 bytes.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x2000002, templateName(7, "Lead"))}));
    // A result of true only means that the write has gone out. The callback comes later, so it
    // must not have run yet.
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(vxtest::spinUntil([&] { return done == 1; }));
    // By the time the callback has run, the names have been asked for again, after the write and
    // not before it, so that the answer can contain the new name.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].address, 0x2000004u);
    EXPECT_EQ(sent[1].kind, 17);
}

} // namespace
