// Arranging the chain against the emulated processor: slot and node drags made with QtTest mouse
// input on the chain view, the slot menu, and the processor's routing reports, with what reaches
// the processor compared byte for byte. Each action then waits for a round trip, so the
// processor's echo has come back and been handled: it must not cause a second packet.
#include "EditorEndToEndFixture.h"

#include "usb_tools/VXOutbox.h"

#include "Views/Editor/editor_page_controller.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/toasat.h"
#include "dialog/dialog_helper.h"
#include "vx_components_package/vx_button.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QApplication>
#include <QTest>

namespace {

using emu::Bytes;

constexpr int kPatch = 7;

using vxtest::hex;

Bytes repeat(const char* text, int times)
{
    Bytes one = hex(text), out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), one.begin(), one.end());
    return out;
}

// Slot k holds the first model of category k (slot 7 an IR), chain order 0..11, the split node
// before position 2 and the mix node before position 4.
Bytes fixturePatch()
{
    VXModelPreset p;
    p.init();
    p.initSubData();
    p.presetInfo.name = QStringLiteral("Chain");
    for (int k = 0; k < 12; ++k) {
        p.slot.seq[k] = k;
        p.slot.mod[k] = k;
        p.slot.alg[k] = int(vxtest::firstModelOf(k));
        p.scene.effectSlotState[k] = 1;
        for (int j = 0; j < 25; ++j)
            p.scene.effectSlotAlgroParam[k * 25 + j] = float(k);
    }
    p.temp.splitNodeAddr = 2;
    p.temp.mixerNodeAddr = 4;
    p.scene.empty[0] = 1;
    const VXByteList bytes = p.getStreamBytes();
    return Bytes(bytes.begin(), bytes.end());
}

class ChainEndToEnd : public EditorEndToEndTest {
public:
    ChainEndToEnd() : EditorEndToEndTest(kPatch) {}
    emu::Bytes processorPatch() const override { return fixturePatch(); }
    void beforePage() override { rig->root->outbox().setFollowUpGapMs(30); }

    EffectChainWidget* view() const { return page->chainView(); }
    EffectChainProvider& chain() { return *chainState; }
    VXModelPresetControl& c() { return rig->root->currentPatch(); }

    // The processor reports a node address (what a template or its own screen does).
    void report(int32_t address, int32_t value)
    {
        Bytes payload(4);
        std::memcpy(payload.data(), &value, 4);
        proc->sendPacket(address, payload);
        ASSERT_TRUE(vxtest::spinUntil([&] { return std::count(notices.begin(), notices.end(), address) > 0; }, kWaitMs));
        roundTrip();
    }
    void setNodes(int split, int mix)
    {
        report(0x1050005, split);
        report(0x1050006, mix);
        ASSERT_EQ(c().curretPreset()->temp.splitNodeAddr, split);
        ASSERT_EQ(c().curretPreset()->temp.mixerNodeAddr, mix);
    }
    void move(QPointF at)
    {
        QMouseEvent e(QEvent::MouseMove, at, view()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &e);
    }
    // Press at `from`, start the drag with a short move, go to `to` and let go there. `wiggles`
    // small moves at `to` let a dragged node walk on toward the pointer (it steps each time the
    // element under the pointer answers).
    void drag(QPointF from, QPointF to, int wiggles = 0)
    {
        QTest::mousePress(view(), Qt::LeftButton, {}, from.toPoint());
        move(from + QPointF(from.x() > view()->width() / 2.0 ? -12 : 12, 0));
        move(to);
        for (int i = 0; i < wiggles; ++i)
            move(to + QPointF(i % 2 ? 1 : 0, 0));
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to.toPoint());
        vxtest::drainPosted();
    }
    // The payload of the last write to `address` since `from`, empty without one.
    Bytes lastAt(size_t from, int32_t address) const
    {
        Bytes last;
        for (const auto& p : since(from))
            if (p.address == address)
                last = p.payload;
        return last;
    }
    EffectItemRef element(EffectType type, int position = -1)
    {
        for (const auto& row : chain().list())
            for (const auto& item : row.items)
                if (item->effectType == type && (position < 0 || item->realIndex == position))
                    return item;
        return nullptr;
    }
    QPointF centre(EffectType type, int position = -1)
    {
        const auto item = element(type, position);
        return item ? view()->itemRect(*item).center() : QPointF(-1, -1);
    }
    // A point in the gap between the rows: on no element.
    QPointF gap() const { return QPointF(view()->width() / 2.0, view()->top() + 80); }
    QPointF nodeCentre(const EffectItemRef& node) { return view()->nodeRect(*node).center(); }
    QList<QWidget*> menuEntries()
    {
        if (!view()->slotMenu() || !view()->slotMenu()->isOpen())
            return {};
        auto* layer = qobject_cast<VXPopupMenuLayer*>(view()->slotMenu()->content());
        QList<QWidget*> out;
        if (layer)
            for (auto* item : layer->findChildren<CustomPopupMenuItem*>())
                out.append(item->content());
        return out;
    }
    PromptDialog* prompt() const { return topDialog<PromptDialog>(); }

};

// ---- slot drags ---------------------------------------------------------------------------------

TEST_F(ChainEndToEnd, SlotDragsWriteTheWholeOrderForEachZone)
{
    setNodes(-1, -1);
    // The pointer holds a slot at its centre, so the preview's left edge is 35 left of the
    // pointer: X + 5 drops left (edge more than 20 before X), X + 25 in the middle, X + 50 right.
    constexpr double left = 5, middle = 25, right = 50;
    struct Row {
        int from, onto;
        double zone;
        const char* order;
        int selected;
    } rows[] = {
        {3, 9, middle, "00 01 02 09 04 05 06 07 08 03 0A 0B", 9},
        {9, 3, middle, "00 01 02 03 04 05 06 07 08 09 0A 0B", 3},
        {5, 0, left, "05 00 01 02 03 04 06 07 08 09 0A 0B", 0},
        {0, 5, right, "00 01 02 03 04 05 06 07 08 09 0A 0B", 5},
        {2, 8, left, "00 01 03 04 05 06 07 02 08 09 0A 0B", 7},
        {7, 1, right, "00 01 02 03 04 05 06 07 08 09 0A 0B", 2},
    };
    for (const auto& row : rows) {
        const std::string what = std::to_string(row.from) + " onto " + std::to_string(row.onto);
        const QRectF target = view()->baseRect(*element(EffectType::effect, row.onto));
        const size_t from = proc->received().size();
        drag(view()->slotRect(row.from).center(), QPointF(target.left() + row.zone, target.center().y()));
        expectPackets(what, from, {{0x1040001, hex(row.order)}});
        EXPECT_EQ(c().selectModelIndex(), row.selected) << what;
        EXPECT_FALSE(chain().isDragging());
        EXPECT_FALSE(view()->isDragging());
    }
}

TEST_F(ChainEndToEnd, ASlotDragShowsWhereItWouldGoAndFadesItsSource)
{
    setNodes(-1, -1);
    VXOverlayHost::setAnimationsEnabled(true);
    const QPointF start = view()->slotRect(1).center();
    QTest::mousePress(view(), Qt::LeftButton, {}, start.toPoint());
    const QRectF target = view()->baseRect(*element(EffectType::effect, 4));
    move(start + QPointF(20, 0));
    ASSERT_TRUE(view()->isDragging());
    EXPECT_TRUE(element(EffectType::effect, 1)->hasDrag);
    move(QPointF(target.left() + 5, target.center().y()));
    EXPECT_EQ(view()->dragAnswer(), DragAnswer::accept);
    EXPECT_EQ(view()->dragZone(), WillAcceptState::left);
    // The box opens over 200 ms; the target makes way.
    EXPECT_LT(view()->waitingProgress(), 1.0);
    ASSERT_TRUE(vxtest::spinUntil([&] { return view()->waitingProgress() >= 1.0; }, kWaitMs));
    // Position 4 (the fifth of six) gets the whole box before it less its share of the gaps.
    EXPECT_NEAR(view()->itemRect(*view()->dragTarget()).left() - target.left(), 70.0 - 5 * 70.0 / 7, 0.5);
    move(QPointF(target.left() + 25, target.center().y()));
    EXPECT_EQ(view()->dragZone(), WillAcceptState::middle);
    ASSERT_TRUE(vxtest::spinUntil([&] { return view()->waitingProgress() >= 1.0; }, kWaitMs));
    EXPECT_NEAR(view()->itemRect(*view()->dragTarget()).top(), target.top() - 21.0, 0.5);
    // Off the chain: nothing waits, nothing is written.
    const size_t from = proc->received().size();
    move(gap());
    EXPECT_EQ(view()->dragTarget(), nullptr);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, gap().toPoint());
    vxtest::drainPosted();
    roundTrip();
    EXPECT_TRUE(since(from).empty());
    EXPECT_FALSE(element(EffectType::effect, 1)->hasDrag);
}

TEST_F(ChainEndToEnd, RefusedSlotDropsWriteNothing)
{
    // Split before 2, mix before 4 (the processor's patch).
    struct Row {
        const char* what;
        std::function<QPointF(ChainEndToEnd&)> onto;
    } rows[] = {
        {"onto itself", [](auto& t) { return t.view()->slotRect(3).center() + QPointF(0, 25); }},
        {"onto the split node", [](auto& t) { return t.centre(EffectType::split); }},
        {"onto the mix node", [](auto& t) { return t.centre(EffectType::mix); }},
        {"onto chain A's output", [](auto& t) { return t.nodeCentre(t.chain().aOutputItem()); }},
        {"onto chain A's input", [](auto& t) { return t.nodeCentre(t.chain().aInputItem()); }},
        {"onto a placeholder", [](auto& t) { return t.view()->itemRect(*t.chain().splitPlaceholder()).center(); }},
    };
    for (const auto& row : rows) {
        const size_t from = proc->received().size();
        drag(view()->slotRect(3).center(), row.onto(*this));
        roundTrip();
        EXPECT_TRUE(since(from).empty()) << row.what;
    }
}

TEST_F(ChainEndToEnd, NothingDragsOutsideSceneZero)
{
    c().setCurretScene(1);
    vxtest::drainPosted();
    const size_t from = proc->received().size();
    drag(view()->slotRect(3).center(), view()->slotRect(9).center());
    drag(centre(EffectType::split), view()->slotRect(5).center());
    EXPECT_FALSE(view()->isDragging());
    click(view(), view()->slotRect(3).center(), Qt::RightButton);
    EXPECT_TRUE(menuEntries().isEmpty());
    roundTrip();
    EXPECT_TRUE(since(from).empty());
    c().setCurretScene(0);
}

// ---- node drags ---------------------------------------------------------------------------------

TEST_F(ChainEndToEnd, NodeDragsWriteBothAddressesAtTheirEnd)
{
    struct Row {
        const char* what;
        int split, mix;                                         // the routing before
        std::function<QPointF(ChainEndToEnd&)> from, onto;
        const char* splitBytes;
        const char* mixBytes;
        EffectType selected;
    } rows[] = {
        {"B input onto A input: split 0", -1, -1, [](auto& t) { return t.nodeCentre(t.chain().bInputItem()); },
         [](auto& t) { return t.nodeCentre(t.chain().aInputItem()); }, "00 00 00 00", "FF FF FF FF", EffectType::split},
        {"B input onto A output: split 6", -1, -1, [](auto& t) { return t.nodeCentre(t.chain().bInputItem()); },
         [](auto& t) { return t.nodeCentre(t.chain().aOutputItem()); }, "06 00 00 00", "FF FF FF FF", EffectType::split},
        {"B output onto A output: mix 6", -1, -1, [](auto& t) { return t.nodeCentre(t.chain().bOutputItem()); },
         [](auto& t) { return t.nodeCentre(t.chain().aOutputItem()); }, "FF FF FF FF", "06 00 00 00", EffectType::mix},
        {"B output onto A input: mix 0", -1, -1, [](auto& t) { return t.nodeCentre(t.chain().bOutputItem()); },
         [](auto& t) { return t.nodeCentre(t.chain().aInputItem()); }, "FF FF FF FF", "00 00 00 00", EffectType::mix},
        {"B input onto position 3 of row A", -1, 5, [](auto& t) { return t.nodeCentre(t.chain().bInputItem()); },
         [](auto& t) { return t.view()->slotRect(3).center(); }, "03 00 00 00", "05 00 00 00", EffectType::split},
        {"split walked right onto position 4", 1, -1, [](auto& t) { return t.centre(EffectType::split); },
         [](auto& t) { return t.view()->slotRect(4).center(); }, "05 00 00 00", "FF FF FF FF", EffectType::split},
    };
    for (const auto& row : rows) {
        setNodes(row.split, row.mix);
        const size_t from = proc->received().size();
        drag(row.from(*this), row.onto(*this), 8);
        expectPackets(row.what, from, {{0x1050005, hex(row.splitBytes)}, {0x1050006, hex(row.mixBytes)}});
        ASSERT_NE(chain().selectedNode(), nullptr) << row.what;
        EXPECT_EQ(chain().selectedNode()->effectType, row.selected) << row.what;
        EXPECT_TRUE(chain().showOperatePanel()) << row.what;
    }
}

TEST_F(ChainEndToEnd, ASplitOrMixLetGoOffTheChainIsRemovedAndOverItsNewPlaceStays)
{
    // The split let go in the gap between the rows: both addresses, then the split's -1. The
    // link replaces a write still queued for the same address, so the processor may see the
    // split's first write replaced by the -1; what it ends with is what counts.
    size_t from = proc->received().size();
    drag(centre(EffectType::split), gap());
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastAt(from, 0x1050005) == hex("FF FF FF FF"); }, kWaitMs));
    roundTrip();
    EXPECT_EQ(lastAt(from, 0x1050006), hex("04 00 00 00"));
    for (const auto& p : since(from))
        EXPECT_TRUE(p.address == 0x1050005 || p.address == 0x1050006) << std::hex << p.address;
    EXPECT_EQ(c().curretPreset()->temp.splitNodeAddr, -1);
    EXPECT_EQ(element(EffectType::split), nullptr);
    EXPECT_TRUE(chain().bInputItem()->isVisibity);

    // The mix dragged one place on and let go where it now stands: it stays there.
    const QPointF target = view()->slotRect(4).center();
    const QPointF mix = centre(EffectType::mix);
    from = proc->received().size();
    QTest::mousePress(view(), Qt::LeftButton, {}, mix.toPoint());
    move(mix + QPointF(20, 0));
    move(target);
    move(target + QPointF(1, 0)); // the pointer is over the moved mix now
    EXPECT_EQ(view()->dragAnswer(), DragAnswer::inPlace);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, (target + QPointF(1, 0)).toPoint());
    vxtest::drainPosted();
    expectPackets("mix kept", from, {{0x1050005, hex("FF FF FF FF")}, {0x1050006, hex("05 00 00 00")}});
    EXPECT_EQ(c().curretPreset()->temp.mixerNodeAddr, 5);
    ASSERT_NE(chain().selectedNode(), nullptr);
    EXPECT_EQ(chain().selectedNode()->effectType, EffectType::mix);
}

// ---- slot menu ----------------------------------------------------------------------------------

TEST_F(ChainEndToEnd, SlotMenuCopyPasteAndDelete)
{
    // An empty slot for the paste: position 10 (slot 10) emptied by the processor.
    proc->sendPacket(0x1040002, hex("0A FF FF FF FF FF 00"));
    ASSERT_TRUE(vxtest::spinUntil([&] { return c().getCategoryIDWithSlotID(10) == -1; }, kWaitMs));
    roundTrip();

    click(view(), view()->slotRect(3).center(), Qt::RightButton);
    auto entries = menuEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(c().selectModelIndex(), 3);
    click(entries.at(0), QRectF(entries.at(0)->rect()).center()); // Copy
    ASSERT_TRUE(chain().copyData().has_value());
    EXPECT_EQ(chain().copyData()->slotId, 3);

    // Paste onto the empty position 10: at once.
    size_t from = proc->received().size();
    click(view(), view()->slotRect(10).center(), Qt::RightButton);
    entries = menuEntries();
    ASSERT_EQ(entries.size(), 3);
    click(entries.at(1), QRectF(entries.at(1)->rect()).center());
    EXPECT_EQ(prompt(), nullptr);
    expectPackets("paste onto an empty slot", from,
                  {{0x10A0002, vxtest::concatBytes({hex("0A 00 03 01"), hex("01 00 00 06"), repeat("00 00 40 40", 25)})}});

    // Paste onto an occupied slot asks first.
    from = proc->received().size();
    click(view(), view()->slotRect(6).center(), Qt::RightButton);
    entries = menuEntries();
    click(entries.at(1), QRectF(entries.at(1)->rect()).center());
    ASSERT_NE(prompt(), nullptr);
    roundTrip();
    EXPECT_TRUE(since(from).empty());
    click(prompt()->okButton(), QRectF(prompt()->okButton()->rect()).center());
    expectPackets("paste onto an occupied slot", from,
                  {{0x10A0002, vxtest::concatBytes({hex("06 00 03 01"), hex("01 00 00 06"), repeat("00 00 40 40", 25)})}});

    // Delete: the slot, then 30 ms later its emptied parameters.
    from = proc->received().size();
    click(view(), view()->slotRect(5).center(), Qt::RightButton);
    entries = menuEntries();
    click(entries.at(2), QRectF(entries.at(2)->rect()).center());
    ASSERT_NE(prompt(), nullptr);
    click(prompt()->okButton(), QRectF(prompt()->okButton()->rect()).center());
    expectPackets("delete", from,
                  {{0x1040002, hex("05 FF FF FF FF FF 00")}, {0x1090005, vxtest::concatBytes({hex("00 00 05 00"), repeat("00 00 80 BF", 25)})}});
    ASSERT_TRUE(Toast::current());

    // On the emptied slot Copy and Delete do nothing.
    from = proc->received().size();
    click(view(), view()->slotRect(5).center(), Qt::RightButton);
    entries = menuEntries();
    ASSERT_EQ(entries.size(), 3);
    click(entries.at(2), QRectF(entries.at(2)->rect()).center());
    EXPECT_EQ(prompt(), nullptr);
    roundTrip();
    EXPECT_TRUE(since(from).empty());
}

TEST_F(ChainEndToEnd, AnIrCopyIsRefusedWhileThePatchHoldsTwoIrOrCaptureSlots)
{
    click(view(), view()->slotRect(7).center(), Qt::RightButton); // slot 7: an IR
    auto entries = menuEntries();
    ASSERT_EQ(entries.size(), 3);
    click(entries.at(0), QRectF(entries.at(0)->rect()).center());
    ASSERT_TRUE(chain().canPaste());
    // A second IR slot: the processor puts one into slot 9.
    proc->sendPacket(0x1040002, vxtest::concatBytes({hex("09 07"), hex("00 00 00 0A 01")}));
    ASSERT_TRUE(vxtest::spinUntil([&] { return c().irSlotNum() == 2; }, kWaitMs));
    roundTrip();
    EXPECT_FALSE(chain().canPaste());
    const size_t from = proc->received().size();
    click(view(), view()->slotRect(2).center(), Qt::RightButton);
    entries = menuEntries();
    ASSERT_EQ(entries.size(), 3);
    click(entries.at(1), QRectF(entries.at(1)->rect()).center());
    EXPECT_EQ(prompt(), nullptr);
    roundTrip();
    EXPECT_TRUE(since(from).empty());
}

TEST_F(ChainEndToEnd, LinesAreGreyOutsideSceneZeroAndTheNodesHidden)
{
    auto lineColour = [this] {
        const QImage image = view()->grab().toImage();
        return QColor(image.pixel(50, view()->top() + 34)).rgb() | 0xFF000000u;
    };
    EXPECT_EQ(lineColour(), 0xFF4D412Cu);
    c().setCurretScene(1);
    EXPECT_EQ(lineColour(), 0xFF343538u);
    // The split and mix nodes are not drawn: their circles' middles show the line colour.
    const QImage image = view()->grab().toImage();
    EXPECT_NE(QColor(image.pixel(centre(EffectType::split).toPoint())).rgb() | 0xFF000000u, 0xFF000000u);
    c().setCurretScene(0);
    const QImage shown = view()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(centre(EffectType::split).toPoint())).rgb() | 0xFF000000u, 0xFF000000u);
}

// ---- the processor's routing reports ------------------------------------------------------------

TEST_F(ChainEndToEnd, RoutingReportsRedrawTheChainAndItsLines)
{
    EXPECT_EQ(view()->linePaths().size(), 4);
    const int derived = chain().derivations();
    const int repaints = view()->repaintRequests();
    report(0x1050005, 6);
    report(0x1050006, -1);
    EXPECT_GT(chain().derivations(), derived);
    EXPECT_GT(view()->repaintRequests(), repaints);
    ASSERT_NE(element(EffectType::split), nullptr);
    EXPECT_EQ(element(EffectType::split)->realIndex, 6);
    EXPECT_FALSE(chain().aOutputItem()->isVisibity);
    EXPECT_EQ(view()->linePaths().size(), 1); // chain B after chain A: one path
}

} // namespace
