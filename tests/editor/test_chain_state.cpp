// The chain state's arrangement rules without windows: what a dragged element may enter, how the
// split and mix nodes are placed while they are dragged, what a drop writes and selects, the end
// of a node drag, and the slot menu's copy, paste and delete, each compared with the bytes sent;
// when the rows are derived again as the current patch announces its changes (never for a knob
// step), and the slot menu's prompts and toasts.
#include "EditorFixture.h"

#include "Views/Editor/effect_chain/effect_chain_controller.h"
#include "Views/Editor/effect_chain/effect_chain_lines.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QSignalSpy>

namespace {

// Renders a derived row as text so a test can compare a whole arrangement at once: S and M stand
// for the split and mix nodes, an underscore for a placeholder, and other elements print their
// chain position. With the split at 2 and the mix at 4, row A reads "0 1 S 2 3 M 4 5". The numbers
// are positions, not slot ids, so exchanging two slots leaves the text as it was.
QString describe(const EffectList& row)
{
    QStringList parts;
    for (const auto& item : row.items) {
        switch (item->effectType) {
        case EffectType::split: parts << QStringLiteral("S"); break;
        case EffectType::mix: parts << QStringLiteral("M"); break;
        case EffectType::placeholder: parts << QStringLiteral("_"); break;
        default: parts << QString::number(item->realIndex);
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Runs the chain state over the 12-slot patch with chain order 0..11, so position and slot id
// coincide until a test changes the order. Its helpers look elements up by kind and position in
// the rows as they are now; the expected node addresses are read from the current patch's routing
// instead.
class ChainStateTest : public EditorTest {
public:
    void SetUp() override
    {
        EditorTest::SetUp();
        patch = loadEditorPatch();
        // With no gap configured, a delete's second message need not wait as it does in the
        // end-to-end tests, which use 30 ms. It can still arrive after the call returns, so the
        // delete tests wait for it.
        outbox().setFollowUpGapMs(0);
    }
    // Sets the routing a case starts from with sending off, so the setup itself adds nothing to
    // `sent`. An address of -1 means the node is not placed.
    void place(int split, int mix) { placeNodes(split, mix); }
    QString rowA() { return describe(chain().list()[0]); }
    // The row element of kind `type` (a slot: at chain position `index`).
    EffectItemRef element(EffectType type, int index = -1)
    {
        // Both rows are searched, so a slot is found wherever its position lies. A negative index
        // takes the first element of the kind, which is enough for the split and the mix.
        for (const auto& row : chain().list())
            for (const auto& item : row.items)
                if (item->effectType == type && (index < 0 || item->realIndex == index))
                    return item;
        // The failure is recorded without leaving the helper, and a blank item is returned,
        // because callers dereference the result straight away and a null would crash the whole
        // run instead of failing one case.
        ADD_FAILURE() << "no element";
        return std::make_shared<EffectItem>();
    }
    EffectItemRef slot(int position) { return element(EffectType::effect, position); }
    // Split first, mix second, as in the tables below. Read from the current patch, so it shows
    // what a placement really stored and not just how the rows were drawn.
    std::pair<int, int> nodes() { return {c().routing().splitNodeAddr, c().routing().mixerNodeAddr}; }

    std::shared_ptr<VXModelPreset> patch;
};

// ---- acceptance ---------------------------------------------------------------------------------

TEST_F(ChainStateTest, RowElementAcceptanceByKindRowAndIdentity)
{
    // Source and target are functions, not elements, because they must be looked up after the
    // row's routing is placed. `nodesAfter` is there because asking is not a pure question: for a
    // node, the answer can come with a move of that node.
    struct Row {
        const char* what;
        int split, mix;
        std::function<EffectItemRef(ChainStateTest&)> source, target;
        DragAnswer answer;
        std::pair<int, int> nodesAfter;
    } rows[] = {
        {"slot onto itself", 2, 4, [](auto& t) { return t.slot(3); }, [](auto& t) { return t.slot(3); },
         DragAnswer::refuse, {2, 4}},
        {"slot onto the split node", 2, 4, [](auto& t) { return t.slot(3); },
         [](auto& t) { return t.element(EffectType::split); }, DragAnswer::refuse, {2, 4}},
        {"slot onto the mix node", 2, 4, [](auto& t) { return t.slot(3); },
         [](auto& t) { return t.element(EffectType::mix); }, DragAnswer::refuse, {2, 4}},
        {"slot onto a slot of the other row", 2, 4, [](auto& t) { return t.slot(3); },
         [](auto& t) { return t.slot(9); }, DragAnswer::accept, {2, 4}},
        {"slot onto a placeholder", 2, 4, [](auto& t) { return t.slot(3); },
         [](auto& t) { return t.chain().splitPlaceholder(); }, DragAnswer::accept, {2, 4}},
        {"chain B input onto row B", -1, -1, [](auto& t) { return t.chain().bInputItem(); },
         [](auto& t) { return t.slot(8); }, DragAnswer::refuse, {-1, -1}},
        {"split onto row B", 2, 4, [](auto& t) { return t.element(EffectType::split); },
         [](auto& t) { return t.slot(8); }, DragAnswer::refuse, {2, 4}},
        {"chain B input onto position 3 places a split there", -1, -1,
         [](auto& t) { return t.chain().bInputItem(); }, [](auto& t) { return t.slot(3); }, DragAnswer::accept,
         {3, -1}},
        {"chain B output onto position 5 places a mix there", -1, -1,
         [](auto& t) { return t.chain().bOutputItem(); }, [](auto& t) { return t.slot(5); }, DragAnswer::accept,
         {-1, 5}},
        {"split one step right toward position 4", 1, -1, [](auto& t) { return t.element(EffectType::split); },
         [](auto& t) { return t.slot(4); }, DragAnswer::accept, {2, -1}},
        {"split one step left toward position 0", 3, -1, [](auto& t) { return t.element(EffectType::split); },
         [](auto& t) { return t.slot(0); }, DragAnswer::accept, {2, -1}},
        {"mix one step left", 2, 5, [](auto& t) { return t.element(EffectType::mix); },
         [](auto& t) { return t.slot(0); }, DragAnswer::accept, {2, 4}},
    };
    // Slots and refused nodes leave the routing alone, while an accepted node moves during the
    // call. A split at 1 asked about position 4 goes to 2, one step toward it, and not straight to
    // 4; a split at 3 asked about position 0 also goes to 2.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        place(row.split, row.mix);
        // Taken after `place`, so the elements come from the rows of this routing. The refs also
        // keep both elements alive if the call below derives the rows again.
        const auto s = row.source(*this);
        const auto t = row.target(*this);
        EXPECT_EQ(chain().willAccept(*s, *t), row.answer);
        EXPECT_EQ(nodes(), row.nodesAfter);
    }
    EXPECT_TRUE(sent.empty()); // placing a node writes nothing
}

TEST_F(ChainStateTest, ANodeDraggedOverTheRowWalksToThePointerAndStopsThere)
{
    place(0, -1);
    // One element stands for the dragged node during the whole walk, as in a real drag, even
    // though the rows are derived again under it.
    const auto dragged = element(EffectType::split);
    // The element under the pointer stays position 4's box; each step derives the rows again.
    int steps = 0;
    DragAnswer answer = DragAnswer::accept;
    // The split starts at 0 and takes one step per accepted answer: 1, 2, 3, 4, 5. The sixth
    // question finds the split itself at index 5 and ends the loop with inPlace. The limit of 10
    // keeps a node that never settles from hanging the test.
    while (answer == DragAnswer::accept && steps < 10) {
        // The list is fetched again for each step, since the previous step replaced its
        // arrangement. A fixed index plays the part of a pointer that stays still while the
        // elements move beneath it.
        const auto& row = chain().list()[0].items;
        answer = chain().willAccept(*dragged, *row.at(5)); // the box at index 5: position 4 at first
        ++steps;
    }
    EXPECT_EQ(answer, DragAnswer::inPlace);
    // Address 5 puts the split before position 5, that is just after position 4, the slot the
    // pointer was on at first. Coming from the left, the node passes the slot it was dragged to.
    EXPECT_EQ(nodes(), std::make_pair(5, -1));
    EXPECT_EQ(rowA(), QStringLiteral("0 1 2 3 4 S 5"));
}

TEST_F(ChainStateTest, InputAndOutputNodeAcceptance)
{
    // Chain A's end nodes stand for the extreme addresses: its input gives 0, before the first
    // slot of row A, and its output gives 6, after the last one at position 5. Dragging an end of
    // chain B creates the node and is accepted; a split or mix that already exists is moved and
    // answers inPlace.
    struct Row {
        const char* what;
        int split, mix;
        bool ontoOutput; // chain A's output node, else its input node
        std::function<EffectItemRef(ChainStateTest&)> source;
        DragAnswer answer;
        std::pair<int, int> nodesAfter;
    };
    auto bIn = [](auto& t) { return t.chain().bInputItem(); };
    auto bOut = [](auto& t) { return t.chain().bOutputItem(); };
    auto split = [](auto& t) { return t.element(EffectType::split); };
    auto mix = [](auto& t) { return t.element(EffectType::mix); };
    const Row rows[] = {
        {"slot onto A input", -1, -1, false, [](auto& t) { return t.slot(2); }, DragAnswer::refuse, {-1, -1}},
        {"B input onto A input: split 0", -1, -1, false, bIn, DragAnswer::accept, {0, -1}},
        {"B input onto A output: split 6", -1, -1, true, bIn, DragAnswer::accept, {6, -1}},
        {"B output onto A output: mix 6", -1, -1, true, bOut, DragAnswer::accept, {-1, 6}},
        {"B output onto A input: mix 0", -1, -1, false, bOut, DragAnswer::accept, {-1, 0}},
        {"split onto A output moves it to 6 and stays", 2, -1, true, split, DragAnswer::inPlace, {6, -1}},
        {"mix onto A input moves it to 0 and stays", -1, 3, false, mix, DragAnswer::inPlace, {-1, 0}},
        {"split onto A input", 2, -1, false, split, DragAnswer::inPlace, {0, -1}},
        {"mix onto A output", -1, 3, true, mix, DragAnswer::inPlace, {-1, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        place(row.split, row.mix);
        const auto node = row.ontoOutput ? chain().aOutputItem() : chain().aInputItem();
        const auto s = row.source(*this);
        // The arguments are the other way round from `willAccept`: here the node dropped on comes
        // first and the dragged element second. The call also places the node, which is why the
        // addresses are checked right after it.
        EXPECT_EQ(chain().nodeWillAccept(*node, *s), row.answer);
        EXPECT_EQ(nodes(), row.nodesAfter);
    }
    // Anything else: accepted by a node that takes drops, never by itself.
    place(2, -1);
    // A split is refused by chain B's input, and a node is refused by itself even where it takes
    // drops from others.
    EXPECT_EQ(chain().nodeWillAccept(*chain().bInputItem(), *element(EffectType::split)), DragAnswer::refuse);
    EXPECT_EQ(chain().nodeWillAccept(*chain().aOutputItem(), *chain().aOutputItem()), DragAnswer::refuse);
}

// ---- live placement -----------------------------------------------------------------------------

TEST_F(ChainStateTest, PlacementPushesAndPullsTheOtherNodeAndNeverLeavesMinusOneToSix)
{
    // `address` is what the drag asks for, and `hovered` gives the logic index of the element
    // under the pointer, which the placement takes as its second argument. Where neighbours don't
    // matter, the cases pass 0.
    struct Row {
        const char* what;
        int split, mix;
        bool splitDrag;
        int address;
        std::function<int(ChainStateTest&)> hovered;
        std::pair<int, int> nodesAfter;
    } rows[] = {
        {"mix at 6 moves a split at 6 to 5", 6, -1, false, 6, [](auto&) { return 0; }, {5, 6}},
        {"split at 0 moves a mix that leads row A to 1", -1, 0, true, 0, [](auto&) { return 0; }, {0, 1}},
        {"split pushed toward a mix one slot ahead pushes it on", 2, 3, true, 3,
         [](auto& t) { return t.slot(2)->logicIndex; }, {3, 4}},
        {"a mix pushed past the end is removed", 5, 6, true, 6, [](auto& t) { return t.slot(5)->logicIndex; },
         {6, -1}},
        {"mix pulled toward a split one slot behind pulls it back", 2, 3, false, 2,
         [](auto& t) { return t.slot(2)->logicIndex; }, {1, 2}},
        {"a split pulled before the start is removed", 0, 1, false, 0, [](auto& t) { return t.slot(0)->logicIndex; },
         {-1, 0}},
        {"a split far from the mix leaves it", 1, 5, true, 2, [](auto& t) { return t.slot(1)->logicIndex; }, {2, 5}},
        {"a mix behind the split is not pushed", 4, 2, true, 5, [](auto& t) { return t.slot(5)->logicIndex; },
         {5, 2}},
        {"addresses above 6 are clamped", -1, -1, true, 9, [](auto&) { return 0; }, {6, -1}},
    };
    // A moved node shoves a close neighbour in its own direction. Split 2 with mix 3, split moved
    // to 3: the mix goes to 4. Mix 3 with split 2, mix moved to 2: the split goes to 1. A
    // neighbour shoved beyond the range, as a mix at 6 or a split at 0, becomes -1 and is gone,
    // while a requested address of 9 is held at 6.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        place(row.split, row.mix);
        // Must follow `place`: the logic index belongs to the element as derived for this routing,
        // and one read earlier would describe the previous case.
        const int h = row.hovered(*this);
        if (row.splitDrag)
            chain().setSplitNodeAddr(row.address, h);
        else
            chain().setMixNodeAddr(row.address, h);
        // The test never sets the drag kind itself, so this shows that the two setters do: placing
        // a split marks a split drag, placing a mix clears it. The end of a drag depends on this
        // mark.
        EXPECT_EQ(chain().isSplitDrag(), row.splitDrag);
        EXPECT_EQ(nodes(), row.nodesAfter);
    }
    EXPECT_TRUE(sent.empty());
}

// ---- drops --------------------------------------------------------------------------------------

TEST_F(ChainStateTest, DropZonesFromThePreviewsLeftEdge)
{
    // The first argument is the preview's left edge, the second the target's. The middle zone
    // includes both its ends, from 20 before the target up to its edge: 79.9 is 20.1 before 100
    // and gives left, 80 and 100 give middle, 100.5 gives right.
    EXPECT_EQ(EffectChainProvider::zoneFor(79.9, 100), WillAcceptState::left);
    EXPECT_EQ(EffectChainProvider::zoneFor(80, 100), WillAcceptState::middle);
    EXPECT_EQ(EffectChainProvider::zoneFor(100, 100), WillAcceptState::middle);
    EXPECT_EQ(EffectChainProvider::zoneFor(100.5, 100), WillAcceptState::right);
}

TEST_F(ChainStateTest, SlotDropWritesTheWholeOrderAndSelectsWhereTheSlotLanded)
{
    // `order` is the full list of twelve slot ids by chain position, one byte each, since a drop
    // sends the whole order and not just the change. `selected` is the position where the dragged
    // slot ends up, which can differ from the target's position.
    struct Row {
        const char* what;
        int from, onto;
        WillAcceptState zone;
        const char* order;
        int selected;
    } rows[] = {
        {"middle 3 on 9 exchanges", 3, 9, WillAcceptState::middle, "00 01 02 09 04 05 06 07 08 03 0A 0B", 9},
        {"left 5 on 0 goes to the front", 5, 0, WillAcceptState::left, "05 00 01 02 03 04 06 07 08 09 0A 0B", 0},
        {"right 5 on 2 lands after 2", 5, 2, WillAcceptState::right, "00 01 02 05 03 04 06 07 08 09 0A 0B", 3},
        {"left 5 on 2 lands before 2", 5, 2, WillAcceptState::left, "00 01 05 02 03 04 06 07 08 09 0A 0B", 2},
        {"right 1 on 4 lands after 4", 1, 4, WillAcceptState::right, "00 02 03 04 01 05 06 07 08 09 0A 0B", 4},
        {"left 1 on 4 lands before 4", 1, 4, WillAcceptState::left, "00 02 03 01 04 05 06 07 08 09 0A 0B", 3},
        {"left 2 on 8 across the rows", 2, 8, WillAcceptState::left, "00 01 03 04 05 06 07 02 08 09 0A 0B", 7},
    };
    // For left and right the slot is taken out first, so later positions shift down by one. Moving
    // 1 onto 4 leaves 0 2 3 4 5 ..., with 4 now at index 3: left inserts at 3 and right at 4.
    // Moving 5 onto 2 shifts nothing before it, giving 2 and 3.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        patch = loadEditorPatch(); // chain order 0..11 again
        // No case lands at 11, so the selection checked below must have been changed by the drop.
        // The log is cleared after this, leaving just the drop's own message to compare.
        c().setSelectModelIndex(11);
        sent.clear();
        chain().drop(*slot(row.from), *slot(row.onto), row.zone);
        EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1040001, row.order)}));
        EXPECT_EQ(c().selectModelIndex(), row.selected);
    }
}

TEST_F(ChainStateTest, ANodeDropChangesNoOrderAndAPlaceholderTakesNothing)
{
    place(2, 4);
    c().setSelectModelIndex(7);
    chain().drop(*element(EffectType::split), *slot(3), WillAcceptState::left);
    EXPECT_TRUE(sent.empty());
    // The selection goes from 7 to 2, which is the split's address and not position 3 where it was
    // dropped.
    EXPECT_EQ(c().selectModelIndex(), 2);
    // Dropping on a placeholder leaves both order and selection alone, although `willAccept`
    // answers accept for a slot over one. Acceptance during the drag therefore does not promise a
    // write at the drop.
    chain().drop(*slot(3), *chain().mixPlaceholder(), WillAcceptState::middle);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(c().selectModelIndex(), 2);
}

// ---- drag lifecycles ----------------------------------------------------------------------------

TEST_F(ChainStateTest, SlotDragMarksTheSourceAcrossRebuildsAndTwiceChangesNothing)
{
    place(-1, -1);
    // Created after the placement, so the rows derived for the routing are not counted.
    QSignalSpy changed(&chain(), &EffectChainProvider::changed);
    chain().setDraggingDelete(true, slot(4));
    chain().setDraggingDelete(true, slot(4));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(chain().isDragging());
    // Deriving the rows again must not lose the mark, because a report from the processor can do
    // so in the middle of a drag. The slot is looked up afresh afterwards, so the check sees the
    // new row's element.
    chain().initData();
    EXPECT_TRUE(slot(4)->hasDrag);
    EXPECT_FALSE(slot(3)->hasDrag);
    // Ending the drag has to clear the remembered source as well as the element's mark; otherwise
    // the next derivation would bring the fade back.
    chain().setDraggingDelete(false, slot(4));
    chain().initData();
    EXPECT_FALSE(slot(4)->hasDrag);
}

TEST_F(ChainStateTest, NodeDragEndSelectsTheNodeAndWritesBothAddresses)
{
    place(-1, -1);
    const auto bIn = chain().bInputItem();
    // The end of the drag is given no element, so this flag is what tells it whether the split or
    // the mix was dragged.
    chain().setSplitDrag(true);
    ASSERT_EQ(chain().nodeWillAccept(*chain().aOutputItem(), *bIn), DragAnswer::accept);
    chain().operatorNodeDragEnd();
    // Both addresses go out, split first, even though one of them did not change. They are 32-bit
    // little-endian values: 6 is 06 00 00 00, and -1, not placed, is FF FF FF FF.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050005, "06 00 00 00"), write(0x1050006, "FF FF FF FF")}));
    ASSERT_NE(chain().selectedNode(), nullptr);
    EXPECT_EQ(chain().selectedNode()->effectType, EffectType::split);
    EXPECT_TRUE(chain().changeFromPanel());
    EXPECT_TRUE(chain().showOperatePanel());

    // Chain B's output dropped nowhere: no mix, chain B's output is marked.
    sent.clear();
    // Now the mix is the dragged node, but it was never placed and its address is still -1. With
    // no mix to select, the mark goes to chain B's output, where such a drag begins.
    chain().setSplitDrag(false);
    chain().operatorNodeDragEnd();
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050005, "06 00 00 00"), write(0x1050006, "FF FF FF FF")}));
    EXPECT_TRUE(chain().bOutputItem()->hasClick);
    EXPECT_FALSE(chain().aInputItem()->hasClick);
}

TEST_F(ChainStateTest, ANodeReleasedOffTheChainIsRemoved)
{
    for (auto kind : {EffectType::split, EffectType::mix}) {
        SCOPED_TRACE(toString(kind).toStdString());
        // The previous pass removed one of the nodes, so both are placed again before the next
        // kind is tried.
        place(2, 4);
        sent.clear();
        // Taken before the drag ends, as the view holds the dragged element from its press. The
        // removal then needs its kind, not its current place in the rows.
        const auto node = element(kind);
        chain().setSplitDrag(kind == EffectType::split);
        chain().operatorNodeDragEnd();
        // Must come after the end of the drag: the end writes both addresses as they stand, and
        // the removal then overrides one with -1. In the other order the last word to the
        // processor would not be the removal by itself.
        chain().cancelMixOrSplit(*node);
        const bool split = kind == EffectType::split;
        EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1050005, "02 00 00 00"), write(0x1050006, "04 00 00 00"),
                                                  write(split ? 0x1050005 : 0x1050006, "FF FF FF FF")}));
        EXPECT_EQ(nodes(), split ? std::make_pair(-1, 4) : std::make_pair(2, -1));
        EXPECT_EQ(rowA(), split ? QStringLiteral("0 1 2 3 M 4 5") : QStringLiteral("0 1 S 2 3 4 5"));
        // With its node gone, the matching end of chain B becomes the marked element: its input
        // for a split, its output for a mix.
        EXPECT_TRUE(split ? chain().bInputItem()->hasClick : chain().bOutputItem()->hasClick);
    }
}

// ---- slot menu ----------------------------------------------------------------------------------

TEST_F(ChainStateTest, CopyTakesSceneZeroAndSurvivesPatchChangesButNotTheProcessorGoing)
{
    // Position 2 now holds slot 5, so position and slot id differ and a copy that confused them
    // would return slot 2's data. The parameters run 0, 0.5, 1 and so on, which makes the last of
    // 25 equal 24 * 0.5 = 12.
    patch = loadEditorPatch([](VXModelPreset& p) {
        p.slot.seq[2] = 5;
        p.scene.effectSlotState[5] = 2;
        p.scene.effectSlotState[5 + K] = 0; // scene 1's own state is not copied
        for (int j = 0; j < P; ++j)
            p.scene.effectSlotAlgroParam[5 * P + j] = j * 0.5;
    });
    // A negative position means no slot; the copy is refused and nothing is stored.
    EXPECT_FALSE(chain().copy(-1));
    ASSERT_TRUE(chain().copy(2));
    const auto& copied = chain().copyData();
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->slotId, 5);
    EXPECT_EQ(copied->category, 5);
    EXPECT_EQ(copied->modelCode, vxtest::firstModelOf(5));
    EXPECT_EQ(copied->state, 2);
    ASSERT_EQ(copied->params.size(), P);
    EXPECT_EQ(copied->params[24], 12.0);

    loadEditorPatch(); // another patch
    EXPECT_TRUE(chain().copyData().has_value());
    EXPECT_TRUE(chain().canPaste());

    // Unplugged: the patch goes, and what was copied from the processor goes with it.
    QSignalSpy copyChanged(&chain(), &EffectChainProvider::copyDataChanged);
    // Losing the patch through the router clears the copy, unlike replacing one patch by another
    // above. The change is announced once, so whatever shows the paste entry can follow.
    router().resetCurrentPatch();
    EXPECT_FALSE(chain().copyData().has_value());
    EXPECT_FALSE(chain().canPaste());
    EXPECT_EQ(copyChanged.size(), 1);
}

TEST_F(ChainStateTest, PasteOfAnIrOrCaptureNeedsAtMostOneSuchSlotInThePatch)
{
    // IR and capture slots share one limit of two, so the paste of either kind is allowed while
    // the patch holds at most one of them. Other categories ignore the limit, as the amp case
    // shows.
    struct Row {
        const char* what;
        int copied;
        std::vector<int> irOrCaptureSlots; // categories 7 or 16 put into slots 0, 1
        bool allowed;
    } rows[] = {
        {"an IR with one IR slot", 7, {7}, true},
        {"an IR with one IR and one capture slot", 7, {7, 16}, false},
        {"a capture with two IR slots", 16, {7, 7}, false},
        {"a capture with two capture slots", 16, {16, 16}, false},
        {"a capture with none", 16, {}, true},
        {"an amp with two IR slots", 4, {7, 7}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        patch = loadEditorPatch([&](VXModelPreset& p) {
            // Recategorised so that the count comes from the row's own list alone. Left as it was,
            // the case with one IR slot would hold two and be refused.
            p.slot.mod[7] = 1; // the fixture's IR slot
            for (size_t i = 0; i < row.irOrCaptureSlots.size(); ++i)
                p.slot.mod[int(i)] = row.irOrCaptureSlots[i];
        });
        // The fields are source slot, category, state, model code and parameters. The model code
        // is arbitrary here, as the answer depends on the category and on what the patch holds.
        chain().setCopyData(VXCopiedSlot{9, row.copied, 1, 0x123, QList<double>(P, 0.0)});
        EXPECT_EQ(chain().canPaste(), row.allowed);
    }
    chain().clearCopyData();
    EXPECT_FALSE(chain().canPaste());
}

TEST_F(ChainStateTest, PasteWritesTheSlotWithSceneZeroValuesAndAnnouncesIt)
{
    // The paste goes into the selected slot, which is what makes the announcement and the request
    // for its processing time expected below.
    c().setSelectModelIndex(8);
    QSignalSpy announced(&chain(), &EffectChainProvider::selectionAnnounced);
    QSignalSpy timeWanted(&chain(), &EffectChainProvider::slotTimeWanted);
    QList<double> params(P, 0.0);
    params[0] = 1.0;
    chain().setCopyData(VXCopiedSlot{3, 2, 1, 0x3000004, params});
    ASSERT_TRUE(chain().paset(8));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x10A0002u);
    // Eight bytes of head and 25 parameters of four bytes each: 8 + 25 * 4 = 108.
    ASSERT_EQ(sent[0].bytes.size(), 108u);
    // Target slot 8, then category 2 and state 1 in the third and fourth bytes, the model code
    // 0x3000004 in little-endian order, and the first parameter, 1.0, as the float 00 00 80 3F.
    // The source slot 3 does not appear.
    EXPECT_EQ(VXByteList(sent[0].bytes.begin(), sent[0].bytes.begin() + 12),
              hexBytes("08 00 02 01 04 00 00 03 00 00 80 3F"));
    // The selected slot's panels follow, and its processing time is read again.
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0][0].toInt(), 8);
    EXPECT_EQ(timeWanted.size(), 1);
    EXPECT_EQ(slot(8)->effectType, EffectType::effect);
    EXPECT_EQ(chain().slotLook(8).category, 2);

    c().setCurretPreset(nullptr);
    // Set again after the patch is gone, so that the refusal can't come from an empty copy.
    chain().setCopyData(VXCopiedSlot{3, 2, 1, 0x3000004, params});
    sent.clear();
    EXPECT_FALSE(chain().paset(8)); // refused: no patch
    EXPECT_TRUE(sent.empty());
}

TEST_F(ChainStateTest, DeleteAnswersWhatTheControllerDid)
{
    // Positions 4 and 7 exchange their slots. Deleting the element at position 4 must therefore
    // name slot 7 in both messages.
    patch = loadEditorPatch([](VXModelPreset& p) {
        p.slot.seq[4] = 7;
        p.slot.seq[7] = 4;
    });
    ASSERT_TRUE(chain().deleteSlot(*slot(4)));
    // The delete sends two messages, the emptied slot and then its parameters. The second can come
    // after the call returns, so comparing at once could miss it. The parameters are 25 times
    // -1.0, the float 00 00 80 BF.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 2; }, 2000));
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1040002, "07 FF FF FF FF FF 00"),
                                              {0x1090005, 18, concat({hexBytes("00 00 07 00"), repeated("00 00 80 BF", 25)})}}));
    sent.clear();
    EXPECT_FALSE(chain().deleteSlot(EffectItem{})); // no chain position
    c().setCurretPreset(nullptr);
    EXPECT_FALSE(chain().deleteSlot(*slot(4))); // no patch
    // Lets posted work run first, so a message sent late by a refused delete would still be
    // caught.
    drain();
    EXPECT_TRUE(sent.empty());
}

// ---- following the current patch -----------------------------------------------------------------

using vxtest::le16;
using vxtest::le32;

TEST_F(ChainStateTest, TheRowsAreDerivedOnceForWhatTheChainShowsAndNeverForAKnobStep)
{
    place(-1, -1);
    // The knob step acts on the selected slot, so this makes it slot 3, the one named by the echo
    // in the second row.
    c().setSelectModelIndex(3);
    QSignalSpy changed(&chain(), &EffectChainProvider::changed);
    // The cases run in order on one patch and build on each other: the repeated split report
    // derives nothing because the one before it already stored 2, and the mix joins that split. A
    // case inserted or moved can change what later ones expect.
    struct Row {
        const char* what;
        std::function<void()> act;
        int derivations;
        const char* rowA; // after the row
    } rows[] = {
        {"a knob step", [&] { c().algKnobChangeValue(0, 7.0); }, 0, "0 1 2 3 4 5"},
        {"its echo", [&] { router().analysisData(0x1040003, concat({le16(3), le16(0), hexBytes("00 00 E0 40")})); }, 0,
         "0 1 2 3 4 5"},
        {"a parameter the processor reports", [&] { router().analysisData(0x1040003, concat({le16(5), le16(1), hexBytes("00 00 80 3F")})); },
         0, "0 1 2 3 4 5"},
        {"a scene's volume", [&] { c().setVolWithInt(40); }, 0, "0 1 2 3 4 5"},
        {"another selected slot", [&] { c().setSelectModelIndex(4); }, 0, "0 1 2 3 4 5"},
        {"a split node report", [&] { router().analysisData(0x1050005, le32(2)); }, 1, "0 1 S 2 3 4 5"},
        {"the same report again", [&] { router().analysisData(0x1050005, le32(2)); }, 0, "0 1 S 2 3 4 5"},
        {"a routing summary with a mix", [&] { router().analysisData(0x105000B, concat({le16(0), le16(0), le16(0), le16(0), {2, 4}})); },
         1, "0 1 S 2 3 M 4 5"},
        {"a slot switched off", [&] { c().setModelSwitch(0, 5, 0, true); }, 1, "0 1 S 2 3 M 4 5"},
        {"the chain order", [&] { router().analysisData(0x1040001, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}); }, 1,
         "0 1 S 2 3 M 4 5"},
        {"a new patch", [&] { patch = loadEditorPatch(); }, 1, "0 1 2 3 4 5"},
    };
    // Counting derivations catches what the text can't. Exchanging the first two slots or
    // switching one off leaves row A's positions unchanged, yet each must derive the rows once.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = chain().derivations();
        changed.clear();
        row.act();
        // Changes may be handled through posted events, so the counts are read after these have
        // run. Reading sooner could miss a derivation, or charge it to the next case.
        drain();
        EXPECT_EQ(chain().derivations() - before, row.derivations);
        EXPECT_EQ(changed.size(), row.derivations); // every derivation is announced, nothing else
        EXPECT_EQ(rowA(), QString::fromLatin1(row.rowA));
    }
}

TEST_F(ChainStateTest, ANodePlacementReadsTheElementsItStartedWithAndDerivesOnce)
{
    // The mix dragged onto the end of row A moves a split standing there back to 5 first; the
    // pull of a split just before the mix is then judged on the elements as they stood when the
    // drag entered (the split after the mix), not on rows derived halfway.
    place(6, 5);
    EXPECT_EQ(rowA(), QStringLiteral("0 1 2 3 4 M 5 S"));
    const int before = chain().derivations();
    chain().setMixNodeAddr(6, 0);
    EXPECT_EQ(nodes(), std::make_pair(5, 6));
    // Two addresses changed, the split from 6 to 5 and the mix from 5 to 6, but the rows are
    // derived once, after both are stored.
    EXPECT_EQ(chain().derivations() - before, 1);
    EXPECT_EQ(rowA(), QStringLiteral("0 1 2 3 4 S 5 M"));
    EXPECT_TRUE(sent.empty());
}

// ---- the slot menu -------------------------------------------------------------------------------

class SlotMenuTest : public ChainStateTest {
protected:
    void SetUp() override
    {
        ChainStateTest::SetUp();
        // The controller works on the fixture's chain state and puts its prompts and toasts into
        // the recorder, so a test can read them and answer them without a window.
        menu = std::make_unique<EffectChainController>(chain(), interactions);
        sent.clear();
    }
    std::vector<std::pair<QString, VXToastKind>> toasts() const { return interactions.toasts(); }
    // Owned through a pointer so that a test can destroy the controller while one of its prompts
    // is still open.
    std::unique_ptr<EffectChainController> menu;
};

TEST_F(SlotMenuTest, EntriesFollowTheSlotAndTheCopy)
{
    patch = loadEditorPatch([](VXModelPreset& p) {
        // Category and model code of -1 together make the slot empty.
        p.slot.mod[9] = -1;
        p.slot.alg[9] = -1;
    });
    using E = EffectChainController::MenuEntries;
    // The entries are copy, paste and delete, in that order. Copy and delete depend on the slot
    // holding an effect, paste on there being something to paste, so an empty slot offers paste
    // alone once a copy exists.
    EXPECT_EQ(menu->menuFor(3), (E{true, false, true}));
    EXPECT_EQ(menu->menuFor(9), (E{false, false, false}));
    menu->copy(3);
    EXPECT_EQ(menu->menuFor(9), (E{false, true, false}));
    EXPECT_EQ(toasts(), (std::vector<std::pair<QString, VXToastKind>>{{QStringLiteral("Copy Success"), VXToastKind::ok}}));
    // An empty slot copies nothing and says nothing.
    menu->copy(9);
    // The failed copy must also leave the earlier one in place, not clear it.
    EXPECT_EQ(chain().copyData()->slotId, 3);
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(SlotMenuTest, PasteAsksBeforeReplacingAnEffectAndDeleteAlwaysAsks)
{
    patch = loadEditorPatch([](VXModelPreset& p) {
        p.slot.mod[9] = -1;
        p.slot.alg[9] = -1;
    });
    menu->copy(2);
    // Drops the toast of the copy, so that the comparison after the paste sees just the paste's
    // own.
    interactions.shown.clear();

    // Into an empty slot: at once, the slot becomes the selected one.
    menu->paste(9);
    EXPECT_TRUE(interactions.all(Shown::confirm).empty());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x10A0002u);
    EXPECT_EQ(sent[0].bytes[0], 9);
    EXPECT_EQ(c().selectModelIndex(), 9);
    EXPECT_EQ(toasts(), (std::vector<std::pair<QString, VXToastKind>>{{QStringLiteral("Paste Success"), VXToastKind::success}}));

    // Over an effect: asked first; dismissed, nothing is written.
    sent.clear();
    interactions.shown.clear();
    menu->paste(5);
    const auto* ask = interactions.open(Shown::confirm);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, QStringLiteral("Paste"));
    EXPECT_EQ(ask->text, QStringLiteral("The effect of the target effect slot will be replaced, will it continue?"));
    EXPECT_TRUE(ask->cancellable);
    ask->dismiss();
    EXPECT_TRUE(sent.empty());
    menu->paste(5);
    // Fetched anew, as the first prompt has been answered and this paste opened another.
    // Confirming it sends the write that dismissing left out.
    interactions.open(Shown::confirm)->confirm();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[0], 5);

    // Delete: asked; its OK empties the slot and says so.
    sent.clear();
    interactions.shown.clear();
    menu->askDelete(4);
    const auto* del = interactions.open(Shown::confirm);
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(del->title, QStringLiteral("Delete Effect Module"));
    EXPECT_EQ(del->text, QStringLiteral(" Caution: The effect in the selected slot will be cleared. Are you sure to continue? "));
    // Asking alone must send nothing; the delete starts with the confirmation.
    EXPECT_TRUE(sent.empty());
    del->confirm();
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 2; }, 2000));
    EXPECT_EQ(sent[0], write(0x1040002, "04 FF FF FF FF FF 00"));
    EXPECT_EQ(toasts(), (std::vector<std::pair<QString, VXToastKind>>{{QStringLiteral("Delete Success"), VXToastKind::success}}));

    // An answer after the menu's controller went does nothing.
    sent.clear();
    menu->askDelete(6);
    // The prompt outlives the controller here. Its confirm callback must notice that and neither
    // touch the destroyed controller nor delete the slot, although the chain state is still there
    // to carry out a delete.
    menu.reset();
    interactions.open(Shown::confirm)->confirm();
    drain();
    EXPECT_TRUE(sent.empty());
}

} // namespace

// ---- chain lines --------------------------------------------------------------------------------

namespace {

using Points = QList<QPointF>;

// Reduces each line path to its list of points for a view 700 wide. S and M are the left edges of
// the split and mix boxes; the cases pass 0 for a node that isn't placed.
QList<Points> linePoints(int split, int mix, double S, double M)
{
    ChainLineGeometry g;
    g.width = 700;
    g.splitAddress = split;
    g.mixAddress = mix;
    g.splitLeft = S;
    g.mixLeft = M;
    QList<Points> out;
    for (const auto& path : chainLinePaths(g))
        out.append(chainLinePoints(path));
    return out;
}

// Row A's straight line, inset by 46 on both sides: 700 - 46 = 654. It is shared because some
// routings contain it more than once.
const Points kRowA{{46, 35}, {654, 35}};

// A node's line leaves from 35 right of its left edge, so a split at 200 drops at x = 235 and a
// mix at 400 at x = 435. With both nodes placed, row A's line appears twice, before the path of
// each node. A split at 6 alone instead joins everything into one path, as chain B then follows
// chain A.
TEST(ChainLines, PathsForEachRouting)
{
    struct Row {
        const char* what;
        int split, mix;
        double S, M;
        QList<Points> expected;
    } rows[] = {
        {"no nodes: a straight line per row", -1, -1, 0, 0, {kRowA, {{46, 121}, {654, 121}}}},
        {"split at 6 alone: one path along row A, down and back along row B", 6, -1, 570, 0,
         {{{46, 35}, {605, 35}, {605, 68}, {595, 78}, {67, 78}, {57, 88}, {57, 111.5}, {67, 121.5}, {676, 121.5}}}},
        {"split 0 and mix 6: row A, a drop turning right, a drop turning left to the split", 0, 6, 60, 600,
         {kRowA, {{95, 35}, {95, 111}, {105, 121}, {105, 121}}, kRowA, {{635, 35}, {635, 111}, {625, 121}, {105, 121}}}},
        {"mix at 3 alone: a loop to the right end and back along row B to 0", -1, 3, 0, 330,
         {kRowA, {{365, 35}, {365, 68}, {375, 78}, {629, 78}, {639, 88}, {639, 111.5}, {629, 121.5}, {0, 121}}}},
        {"split 2 and mix 4", 2, 4, 200, 400,
         {kRowA, {{235, 35}, {235, 68}, {225, 78}, {71, 78}, {61, 88}, {61, 111.5}, {71, 121.5}, {416, 121.5}}, kRowA,
          {{435, 35}, {435, 68}, {445, 78}, {629, 78}, {639, 88}, {639, 111.5}, {629, 121.5}, {245, 121}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(linePoints(row.split, row.mix, row.S, row.M), row.expected);
    }
}

TEST(ChainLines, TurnsAreRoundedCornersWithLegsOfTen)
{
    ChainLineGeometry g;
    g.width = 700;
    g.splitAddress = 0;
    g.splitLeft = 60;
    const auto paths = chainLinePaths(g);
    ASSERT_EQ(paths.size(), 2);
    // The third step of the second path, after its start and the line down. The split's left edge
    // of 60 puts the drop at x = 95; it stops at y = 111, ten above the corner, and the turn ends
    // ten to the right of it.
    const auto& turn = paths[1][2];
    EXPECT_EQ(turn.kind, ChainLineStep::Kind::turn);
    // The control point is the square corner itself, which the rounded turn bends toward but which
    // is not among the points listed for the path.
    EXPECT_EQ(turn.control, QPointF(95, 121));
    EXPECT_EQ(turn.to, QPointF(105, 121));
    // True gives the colour that the end-to-end test finds in scene 0, false the grey it finds in
    // other scenes.
    EXPECT_EQ(chainLineColour(true), QColor::fromRgba(0xFF4D412Cu));
    EXPECT_EQ(chainLineColour(false), QColor::fromRgba(0xFF343538u));
}

} // namespace
