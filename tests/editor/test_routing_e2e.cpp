// Routing and templates against the emulated processor, driven with QtTest input: node taps on
// the chain view open the routing panel, its drop-downs and sliders write the routing, the
// template menu applies templates the processor answers with a routing, and "Save Template"
// stores a user template. Each step is compared with the exact packets at the processor after a
// round trip, so the processor's echo has been handled and caused no second packet.
#include "EditorEndToEndFixture.h"

#include "Views/Editor/chain_select_menu/chain_select_menu.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/routing/effect_operate_parameter_widget.h"
#include "Widgets/settings_rows/global_widges.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/image_button.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/slider/vx_slider_app.h"
#include "dialog/save_template_dialog.h"
#include "dialog/vx_name_filter.h"
#include "vx_components_package/vx_button.h"
#include "model/VXAppModel.h"

namespace {

using vxtest::hex;
using vxtest::withText;

class RoutingEndToEnd : public EditorEndToEndTest {
protected:
    EffectChainProvider& chain() { return *chainState; }
    EffectOperateParameterWidget* panel() const { return page->routingPanel(); }

    void tapNode(const EffectItemRef& node)
    {
        ASSERT_TRUE(node);
        auto* view = page->chainView();
        const bool inRow = node->effectType == EffectType::split || node->effectType == EffectType::mix;
        click(view, (inRow ? view->itemRect(*node) : view->nodeRect(*node)).center());
        ASSERT_NE(panel(), nullptr);
    }
    template <typename Row>
    Row* rowOf(const char* key) const
    {
        return panel() ? qobject_cast<Row*>(panel()->rowWidget(QString::fromLatin1(key))) : nullptr;
    }
    // Picks the n-th offered entry of a row's drop-down.
    void pick(DropdownSearch<QString>* field, int n)
    {
        ASSERT_NE(field, nullptr);
        click(field, QPointF(10, 10));
        ASSERT_TRUE(field->isPopupOpen());
        QWidget* r = field->selectionWidget()->rows().value(n);
        ASSERT_NE(r, nullptr);
        click(r, QPointF(20, 10));
    }
    // Types a value into a slider row's entry and commits it with Enter.
    void type(VXParameSliderRow* row, const QString& text)
    {
        ASSERT_NE(row, nullptr);
        VxSliderApp* slider = row->slider();
        QTest::mousePress(slider->valueBox(), Qt::LeftButton);
        QTest::mouseRelease(slider->valueBox(), Qt::LeftButton);
        VXEntryField* entry = slider->entry();
        ASSERT_TRUE(vxtest::spinUntil([&] { return entry->hasFocus(); }, kWaitMs));
        QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
        vxtest::drainPosted();
    }
    ChainSelectMenu* templates() const { return page->toolBar()->templateMenu(); }
    // Opens the template menu (which reads the user template names) and waits for the names.
    ChainSelectMenuLayer* openTemplates()
    {
        const size_t names = countAt(0x2000004);
        click(templates()->button(), QPointF(16, 16));
        EXPECT_TRUE(vxtest::spinUntil([&] { return countAt(0x2000004) > names; }, kWaitMs));
        EXPECT_TRUE(templates()->isMenuOpen());
        return templates()->menuLayer();
    }
    void chooseTemplate(bool user, int n)
    {
        ChainSelectMenuLayer* layer = openTemplates();
        ASSERT_NE(layer, nullptr);
        ChainMenuEntry* submenu = user ? layer->userEntry() : layer->factoryEntry();
        click(submenu, QPointF(20, 20));
        ASSERT_GT(layer->subEntries().size(), n);
        const size_t applied = countAt(0x2000003);
        click(layer->subEntries().at(n), QPointF(20, 20));
        EXPECT_FALSE(templates()->isMenuOpen());
        ASSERT_TRUE(vxtest::spinUntil([&] { return countAt(0x2000003) > applied; }, kWaitMs));
    }
};

TEST_F(RoutingEndToEnd, EndNodeChoicesAndSlidersReachTheProcessorAsTheseBytes)
{
    ASSERT_EQ(page->routingPanel(), nullptr);
    auto& c = VXAppModel::current().currentPatch();

    // Chain A's output: "Unbalanced".
    tapNode(chain().aOutputItem());
    EXPECT_EQ(panel()->shownHeader().title, QStringLiteral("A Output Node"));
    auto* destination = rowOf<VXDownboxMapRow>("Output To");
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->field()->fieldText(), QStringLiteral("All Outputs"));
    size_t from = proc->received().size();
    pick(destination->field(), 1);
    expectPackets("A output Unbalanced", from, {{0x1050002, 18, hex("00 00 04 00")}});
    EXPECT_EQ(c.routing().outputSource.value(0), 4);
    EXPECT_EQ(rowOf<VXDownboxMapRow>("Output To"), destination); // the same row, refreshed
    EXPECT_EQ(destination->field()->fieldText(), QStringLiteral("Unbalanced"));

    // Its pan: -20 reads L20.
    from = proc->received().size();
    type(rowOf<VXParameSliderRow>("Pan"), QStringLiteral("-20"));
    expectPackets("A output pan", from, {{0x1050004, 18, hex("00 00 01 00 00 00 A0 C1")}});
    EXPECT_EQ(rowOf<VXParameSliderRow>("Pan")->slider()->valueText(), QStringLiteral("L20"));

    // Chain A's input: level -12, then -61 (Mute).
    tapNode(chain().aInputItem());
    EXPECT_EQ(panel()->shownHeader().title, QStringLiteral("A Input Node"));
    from = proc->received().size();
    type(rowOf<VXParameSliderRow>("Level"), QStringLiteral("-12"));
    expectPackets("A input level", from, {{0x1050003, 18, hex("00 00 01 00 00 00 40 C1")}});
    EXPECT_EQ(rowOf<VXParameSliderRow>("Level")->slider()->valueText(), QStringLiteral("-12dB"));
    from = proc->received().size();
    type(rowOf<VXParameSliderRow>("Level"), QStringLiteral("-61"));
    expectPackets("A input mute", from, {{0x1050003, 18, hex("00 00 01 00 00 00 74 C2")}});
    EXPECT_EQ(rowOf<VXParameSliderRow>("Level")->slider()->valueText(), QStringLiteral("Mute"));

    // Chain B's source "None": row B goes inactive, the channel and level rows go.
    tapNode(chain().bInputItem());
    from = proc->received().size();
    pick(rowOf<VXDownboxRow>("Source")->field(), 6);
    expectPackets("B source None", from, {{0x1050001, 18, hex("01 00 06 00")}});
    EXPECT_EQ(chain().bChainState(), EffectState::inActive);
    EXPECT_EQ(panel()->shownRows().size(), 1);
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), RoutingNode::bInput);
    from = proc->received().size();
    pick(rowOf<VXDownboxRow>("Source")->field(), 0);
    expectPackets("B source Input", from, {{0x1050001, 18, hex("01 00 00 00")}});
    EXPECT_EQ(chain().bChainState(), EffectState::active);
    EXPECT_EQ(panel()->shownRows().size(), 3);

    // A slot tap clears the node selection: the panel goes, the browser and knobs come back.
    click(page->chainView(), page->chainView()->slotRect(2).center());
    EXPECT_FALSE(chain().showOperatePanel());
    ASSERT_TRUE(vxtest::spinUntil([&] { return page->routingPanel() == nullptr; }, kWaitMs));
    EXPECT_TRUE(page->modelSelect()->isVisible());
}

TEST_F(RoutingEndToEnd, TemplatesRedrawTheChainAndTheirNodesAreEdited)
{
    proc->withState([](emu::State& s) {
        s.userTemplateNames = {"Clean Y", "", "Wet Dry", "", ""};
    });
    auto& c = VXAppModel::current().currentPatch();
    EXPECT_FALSE(chain().splitItem());

    // The button reads the user templates; an empty place shows "Empty".
    ChainSelectMenuLayer* layer = openTemplates();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(vxtest::spinUntil([&] { return c.userTemplateNames().size() == 5; }, kWaitMs));
    click(layer->userEntry(), QPointF(20, 20));
    ASSERT_TRUE(vxtest::spinUntil([&] { return layer->subEntries().size() == 5; }, kWaitMs));
    EXPECT_EQ(layer->subEntries().at(0)->text(), QStringLiteral("Clean Y"));
    EXPECT_EQ(layer->subEntries().at(1)->text(), QStringLiteral("Empty"));
    // A tap outside the cards closes the menu and sends nothing.
    size_t from = proc->received().size();
    click(layer, QPointF(5, 700));
    EXPECT_FALSE(templates()->isMenuOpen());

    // "Split->Mix": the processor's routing answer brings a split node at 2 and a mix node at 4.
    from = proc->received().size();
    chooseTemplate(false, 1);
    // (the menu reads the user template names at each tap of its button)
    expectPackets("Split->Mix", from, {{0x2000004, 17, {}}, {0x2000003, 18, hex("01 00 00 00")}});
    ASSERT_TRUE(vxtest::spinUntil([&] { return chain().splitItem() && chain().mixItem(); }, kWaitMs));
    EXPECT_EQ(chain().splitItem()->realIndex, 2);
    EXPECT_EQ(chain().mixItem()->realIndex, 4);

    // The split node: mode II writes only the mode; the stored parameters become mode II's.
    tapNode(chain().splitItem());
    EXPECT_EQ(panel()->shownHeader().title, QStringLiteral("Split Node"));
    from = proc->received().size();
    pick(rowOf<VXDownboxRow>("Mode")->field(), 1);
    expectPackets("split mode II", from, {{0x1050007, 18, hex("01 00 00 00")}});
    EXPECT_EQ(c.routing().splitNodeModeParam, (QList<double>{100, 0, 100, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NE(rowOf<VXParameSliderRow>("Balance B"), nullptr);
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), RoutingNode::split);

    // The mix node: "B Polarity" to Reverse.
    tapNode(chain().mixItem());
    EXPECT_EQ(panel()->shownHeader().title, QStringLiteral("Mix Node"));
    from = proc->received().size();
    type(rowOf<VXParameSliderRow>("B Polarity"), QStringLiteral("1"));
    expectPackets("mix B polarity", from, {{0x105000A, 18, hex("04 00 00 00 00 00 80 3F")}});
    EXPECT_EQ(rowOf<VXParameSliderRow>("B Polarity")->slider()->valueText(), QStringLiteral("Reverse"));

    // "Serial": the split node ends row A and stands for chain A's output.
    from = proc->received().size();
    chooseTemplate(false, 4);
    expectPackets("Serial", from, {{0x2000004, 17, {}}, {0x2000003, 18, hex("04 00 00 00")}});
    ASSERT_TRUE(vxtest::spinUntil([&] { return chain().splitItem() && chain().splitItem()->realIndex == 6; }, kWaitMs));
    EXPECT_FALSE(chain().mixItem());
    tapNode(chain().splitItem());
    EXPECT_FALSE(panel()->shownHeader().title.has_value());
    EXPECT_FALSE(panel()->titleBox()->isVisible());
    from = proc->received().size();
    pick(rowOf<VXDownboxMapRow>("Output To")->field(), 0); // "All Outputs"
    expectPackets("end-of-row split All Outputs", from, {{0x1050002, 18, hex("00 00 00 00")}});
    EXPECT_EQ(RoutingPanelController::selectedNode(chain()), RoutingNode::aOutput);
    EXPECT_EQ(panel()->shownHeader().title, QStringLiteral("A Output Node"));

    // The third user template.
    from = proc->received().size();
    chooseTemplate(true, 2);
    expectPackets("third user template", from, {{0x2000004, 17, {}}, {0x2000003, 18, hex("07 00 00 00")}});
}

TEST_F(RoutingEndToEnd, SaveTemplateStoresThePositionAndNameThenReadsTheNames)
{
    auto* bar = page->toolBar();
    click(bar->saveButton(), QRectF(bar->saveButton()->rect()).center());
    ASSERT_TRUE(bar->saveMenu() && bar->saveMenu()->isOpen());
    auto* menu = qobject_cast<VXPopupMenuLayer*>(bar->saveMenu()->content());
    ASSERT_NE(menu, nullptr);
    const auto entries = menu->findChildren<CustomPopupMenuItem*>();
    ASSERT_EQ(entries.size(), 2);
    click(entries.at(1)->content(), QPointF(20, 20)); // "Save Template"
    auto* dialog = topDialog<SaveTemplateDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->position(), 0);

    // Without a name nothing is sent and the dialog stays.
    size_t from = proc->received().size();
    click(dialog->okButton(), QRectF(dialog->okButton()->rect()).center());
    roundTrip();
    EXPECT_TRUE(since(from).empty());
    ASSERT_EQ(topDialog<SaveTemplateDialog>(), dialog);

    dialog->nameField()->setText(QStringLiteral("Lead Split"));
    from = proc->received().size();
    click(dialog->okButton(), QRectF(dialog->okButton()->rect()).center());
    ASSERT_TRUE(vxtest::spinUntil([&] { return countAt(0x2000004) >= 1; }, kWaitMs));
    expectPackets("save template", from,
                  {{0x2000002, 18, withText(hex("05 00 00 00"), "Lead Split", 12)}, {0x2000004, 17, {}}});
    ASSERT_TRUE(vxtest::spinUntil([&] { return topDialog<SaveTemplateDialog>() == nullptr; }, kWaitMs));
    ASSERT_TRUE(vxtest::spinUntil(
        [&] { return VXAppModel::current().currentPatch().userTemplateNames().value(0) == QStringLiteral("Lead Split"); },
        kWaitMs));
}

} // namespace
