// The editor page against the emulated processor: every action is made with QtTest input on the
// views, and what reaches the processor is compared byte for byte. Each row then waits for a
// round trip, so the processor's echo has come back and been handled: it must not cause a second
// packet.
#include "EditorEndToEndFixture.h"

#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"

#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/knob_view/vx_knob_view.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/scene_list/scene_list.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/image_button.h"
#include "Widgets/knob/vx_knob_circle.h"
#include "Widgets/knobFactory/vx_knob_control_widget.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/slider/switch_button.h"
#include "Widgets/slider/vx_slider_app.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/common/vx_entry_field.h"
#include "Views/Editor/editor_page_controller.h"
#include "dialog/dialog_helper.h"
#include "vx_components_package/vx_button.h"
#include "dialog/vx_name_filter.h"
#include "dialog/vx_preset_save_window.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>

namespace {

using emu::Bytes;

constexpr int kPatch = 7;
constexpr int64_t kCleanBoost = 0x300000A; // DYN: knob id 0, list id 1, switch id 2

using vxtest::concatBytes;
using vxtest::floatLE;
using vxtest::hex;
using vxtest::withText;

// The patch the processor holds: slot k the first model of category k, slot 3 the given model
// ("Clean Boost" unless told otherwise).
Bytes fixturePatch(int slot3Category = 0, int64_t slot3Model = kCleanBoost)
{
    VXModelPreset p;
    p.init();
    p.initSubData();
    p.presetInfo.name = QStringLiteral("Fixture");
    for (int k = 0; k < 12; ++k) {
        p.slot.seq[k] = k;
        p.slot.mod[k] = k;
        p.slot.alg[k] = int(vxtest::firstModelOf(k));
        p.scene.effectSlotState[k] = 1;
    }
    p.slot.mod[3] = slot3Category;
    p.slot.alg[3] = int(slot3Model);
    p.scene.empty[0] = 1;
    p.scene.patchVol[0] = 50;
    p.scene.patchTempo[0] = 120;
    const VXByteList bytes = p.getStreamBytes();
    return Bytes(bytes.begin(), bytes.end());
}

// Every packet counts here, the slot-time reads too.
class EditorEndToEnd : public EditorEndToEndTest {
protected:
    EditorEndToEnd() : EditorEndToEndTest(kPatch, kRoundTrip) {}
    emu::Bytes processorPatch() const override { return fixturePatch(); }

    void selectSlot(int position)
    {
        click(page->chainView(), page->chainView()->slotRect(position).center());
        ASSERT_TRUE(vxtest::spinUntil([&] { return page->modelSelect()->controller().currentSlotTime().has_value(); }, kWaitMs));
        roundTrip();
    }
    template <typename W>
    W* control(int n)
    {
        const auto& controls = page->knobView()->controls();
        return n < controls.size() && controls.at(n) ? dynamic_cast<W*>(controls.at(n)->inner()) : nullptr;
    }
};

TEST_F(EditorEndToEnd, EveryActionReachesTheProcessorAsExactlyTheseBytes)
{
    auto& c = rig->root->currentPatch();
    ASSERT_EQ(c.getSlotID(3), 3);

    // Slot tap: the selection, the model announced, then the slot's time is read.
    {
        announced.clear();
        QSignalSpy selected(&c, &VXModelPresetControl::selectedPositionChanged);
        const size_t from = proc->received().size();
        click(page->chainView(), page->chainView()->slotRect(3).center());
        ASSERT_TRUE(vxtest::spinUntil([&] { return countAt(0x10A0003) >= 2; }, kWaitMs));
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0][0].toInt(), 3);
        ASSERT_FALSE(announced.empty());
        EXPECT_EQ(announced.front(), (std::pair<int64_t, int64_t>(0, kCleanBoost)));
        expectPackets("slot tap", from, {{0x10A0003, 17, hex("03 00 00 00")}});
        EXPECT_EQ(c.selectModelIndex(), 3);
    }

    // Knob steps: the rotary knob, the list and the switch of "Clean Boost" in slot 3.
    ASSERT_EQ(page->knobView()->controls().size(), 3);
    {
        auto* knob = control<VXknobCircle>(0);
        ASSERT_NE(knob, nullptr);
        const size_t from = proc->received().size();
        typeAndEnter(knob->entry(), QStringLiteral("10"));
        expectPackets("rotary knob", from, {{0x1040003, 18, concatBytes({hex("03 00 00 00"), floatLE(10)})}});
        EXPECT_EQ(control<VXknobCircle>(0), knob); // refreshed in place
        EXPECT_DOUBLE_EQ(knob->value(), 10);
    }
    {
        auto* list = control<DropdownSearch<QString>>(1);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->itemCount(), 2);
        const size_t from = proc->received().size();
        list->pickIndex(1);
        vxtest::drainPosted();
        expectPackets("list knob", from, {{0x1040003, 18, concatBytes({hex("03 00 01 00"), floatLE(1)})}});
    }
    {
        auto* sw = control<SwitchButton>(2);
        ASSERT_NE(sw, nullptr);
        const bool before = sw->value();
        const size_t from = proc->received().size();
        click(sw, sw->imageRect().center());
        expectPackets("switch", from, {{0x1040003, 18, concatBytes({hex("03 00 02 00"), floatLE(before ? 0 : 1)})}});
        EXPECT_EQ(control<SwitchButton>(2), sw);
    }

    // A model row of the list: the third model of the category.
    {
        auto* browser = page->modelSelect();
        const auto models = browser->controller().models();
        ASSERT_GT(models.size(), 3);
        const size_t from = proc->received().size();
        click(browser->modelArea(), browser->modelRect(2).center());
        const auto code = models.at(2)->code;
        Bytes payload = hex("03 00");
        for (int i = 0; i < 4; ++i)
            payload.push_back(uint8_t(code >> (8 * i)));
        payload.push_back(1);
        expectPackets("model row", from, {{0x1040002, 18, payload}});
    }

    // A category tap writes the category's first model that fits: slot 3, category 0 ("DYN").
    {
        auto* browser = page->modelSelect();
        click(browser->categoryColumn(), browser->categoryRowRect(3).center()); // WAH first
        roundTrip();
        const size_t from = proc->received().size();
        click(browser->categoryColumn(), browser->categoryRowRect(1).center());
        expectPackets("category", from, {{0x1040002, 18, hex("03 00 01 00 00 03 01")}});
    }

    // "NONE" empties the slot.
    {
        auto* browser = page->modelSelect();
        const size_t from = proc->received().size();
        click(browser->categoryColumn(), browser->categoryRowRect(0).center());
        expectPackets("NONE", from, {{0x1040002, 18, hex("03 FF FF FF FF FF 01")}});
    }

    // The on/off button of slot 5, in scene 0.
    {
        const size_t from = proc->received().size();
        click(page->chainView(), page->chainView()->buttonRect(5).center());
        Bytes states = hex("00");
        for (int k = 0; k < 12; ++k)
            states.push_back(k == 5 ? 0 : 1); // slot 3 was switched on by its last choice
        expectPackets("on/off", from, {{0x1090004, 18, states}});
    }

    // Volume, every value of the issue through the slider's entry.
    for (int v : {0, 29, 57, 58, 100}) {
        auto* slider = page->toolBar()->volumeSlider();
        const size_t from = proc->received().size();
        click(slider->valueBox(), QRectF(slider->valueBox()->rect()).center());
        typeAndEnter(slider->entry(), QString::number(v == 50 ? 51 : v));
        expectPackets("volume", from, {{0x1090001, 18, Bytes{0, 0, uint8_t(v), 0}}});
        EXPECT_EQ(c.getVol(), v);
    }

    // Tempo with the global switch off, then on.
    {
        auto* slider = page->toolBar()->tempoSlider();
        size_t from = proc->received().size();
        click(slider->valueBox(), QRectF(slider->valueBox()->rect()).center());
        typeAndEnter(slider->entry(), QStringLiteral("140"));
        expectPackets("tempo", from, {{0x1090002, 18, hex("00 00 8C 00")}});
        proc->sendPacket(0x70006, Bytes{1, 0, 0, 0});
        ASSERT_TRUE(vxtest::spinUntil([&] { return page->toolBar()->controller().globalTempoOn(); }, kWaitMs));
        roundTrip();
        from = proc->received().size();
        click(slider->valueBox(), QRectF(slider->valueBox()->rect()).center());
        typeAndEnter(slider->entry(), QStringLiteral("90"));
        expectPackets("global tempo", from, {{0x70007, 18, hex("5A 00 00 00")}});
        proc->sendPacket(0x70006, Bytes{0, 0, 0, 0});
        ASSERT_TRUE(vxtest::spinUntil([&] { return !page->toolBar()->controller().globalTempoOn(); }, kWaitMs));
        roundTrip();
    }

    // Rename with Enter.
    {
        const size_t from = proc->received().size();
        typeAndEnter(page->toolBar()->nameField(), QStringLiteral("Clean"));
        expectPackets("rename", from, {{0x1010001, 18, withText(hex("07 00 00 00"), "Clean", 17)}});
    }

    // Scene tap, then the rename of the selected scene.
    {
        auto* scenes = page->sceneList();
        size_t from = proc->received().size();
        click(scenes, scenes->buttonRect(2).center());
        expectPackets("scene", from, {{0x3000001, 18, hex("02")}});
        ASSERT_EQ(c.curretScene(), 2);
        click(scenes, scenes->renameRect(2).center());
        auto* dialog = topDialog<TextFieldDialog2>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(QString());
        QTest::keyClicks(dialog->field(), QStringLiteral("Lead"));
        from = proc->received().size();
        click(dialog->saveButton(), QRectF(dialog->saveButton()->rect()).center());
        expectPackets("scene rename", from, {{0x1090007, 18, hex("02 00 00 00 4C 65 61 64 00 00 00 00")}});
        // Scene 2: empty slots are hidden and the browser refuses silently.
        EXPECT_FALSE(chainState->canEditModelWithScene());
        click(scenes, scenes->buttonRect(0).center());
        roundTrip();
    }
}

TEST_F(EditorEndToEnd, SavePatchWithItsTimings)
{
    auto& c = VXAppModel::current().currentPatch();
    int refreshes = 0;
    auto sub = GlobalEventBus::sharedInstance().event().subscribe<TextEvent>([&](const TextEvent& e) {
        refreshes += e.text == QLatin1String("SavePatchRefresh");
    });
    auto& library = rig->root->presetLibrary();
    library.startLoadPresetList();
    ASSERT_TRUE(vxtest::spinUntil([&] { return library.presetList().size() == 300; }, kWaitMs));
    auto* bar = page->toolBar();
    click(bar->saveButton(), QRectF(bar->saveButton()->rect()).center());
    ASSERT_TRUE(bar->saveMenu() && bar->saveMenu()->isOpen());
    auto* layer = qobject_cast<VXPopupMenuLayer*>(bar->saveMenu()->content());
    ASSERT_NE(layer, nullptr);
    const auto entries = layer->findChildren<CustomPopupMenuItem*>();
    ASSERT_EQ(entries.size(), 2); // "Save Patch", "Save Template"
    QWidget* entry = entries.first()->content();
    click(entry, QRectF(entry->rect()).center());
    EXPECT_FALSE(bar->saveMenu()->isOpen());
    auto* window = topDialog<VXPresetSaveWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->selectedIndex(), kPatch);
    window->nameField()->setText(QStringLiteral("Lead Tone"));

    const size_t from = proc->received().size();
    QElapsedTimer clock;
    clock.start();
    click(window->okButton(), QRectF(window->okButton()->rect()).center());
    qint64 switchAt = -1, readAt = -1;
    ASSERT_TRUE(vxtest::spinUntil([&] {
        for (const auto& p : since(from)) {
            if (p.address == 0x90000 && switchAt < 0)
                switchAt = clock.elapsed();
            if (p.address == 0x1000000 && readAt < 0)
                readAt = clock.elapsed();
        }
        return readAt >= 0;
    }, kWaitMs));
    // The save goes out with the tap; the switch 100 ms and the patch request 200 ms after that.
    // Seen from here they can only be later, never earlier.
    EXPECT_GE(switchAt, 100);
    EXPECT_GE(readAt, 300);
    expectPackets("save", from,
                  {{0x5000000, 18, withText(hex("07 00 00 00"), "Lead Tone", 17)},
                   {0x90000, 18, hex("07 00 00 00")},
                   {0x1000000, 17, hex("07 00 00 00")}},
                  0x3000001); // the patch answer is followed by a read of its scene
    EXPECT_EQ(c.curretIndex(), kPatch);
    EXPECT_EQ(refreshes, 1);
    ASSERT_GT(library.presetList().size(), kPatch);
    EXPECT_EQ(library.presetList().at(kPatch).name, QStringLiteral("Lead Tone"));
}

TEST_F(EditorEndToEnd, UserIrRenameAndDelete)
{
    auto& irs = rig->root->userIRs();
    irs.requestNames();
    ASSERT_TRUE(vxtest::spinUntil([&] { return irs.names().size() >= 4; }, kWaitMs));
    selectSlot(7);
    auto* browser = page->modelSelect();
    ASSERT_EQ(browser->controller().selectCategoryIndex(), 7);
    ASSERT_GE(browser->controller().models().size(), 34);
    // Entry 33 of "All" is user IR 3.
    browser->modelScroll()->ensureVisible(0, browser->modelRect(33).center().y());
    click(browser->modelArea(), browser->modelRect(33).center(), Qt::RightButton);
    ASSERT_TRUE(browser->userIrMenu() && browser->userIrMenu()->isOpen());
    auto* layer = qobject_cast<VXPopupMenuLayer*>(browser->userIrMenu()->content());
    ASSERT_NE(layer, nullptr);
    // "Rename" is the first entry.
    auto entries = layer->findChildren<CustomPopupMenuItem*>();
    ASSERT_EQ(entries.size(), 3) << "Rename, Import IR, Delete";
    QWidget* rename = entries.at(0)->content();
    click(rename, QRectF(rename->rect()).center());
    auto* dialog = topDialog<SingleInputDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(QStringLiteral("Room"));
    size_t from = proc->received().size();
    click(dialog->okButton(), QRectF(dialog->okButton()->rect()).center());
    expectPackets("IR rename", from, {{0x4000002, 18, withText(hex("21 00 00 00"), "Room", 32)}});

    click(browser->modelArea(), browser->modelRect(33).center(), Qt::RightButton);
    layer = qobject_cast<VXPopupMenuLayer*>(browser->userIrMenu()->content());
    ASSERT_NE(layer, nullptr);
    entries = layer->findChildren<CustomPopupMenuItem*>();
    // "Import IR" asks the page for the user IR import.
    QSignalSpy importAsked(browser, &VXModelSelect::userIrImportRequested);
    QWidget* import = entries.at(1)->content();
    click(import, QRectF(import->rect()).center());
    EXPECT_EQ(importAsked.count(), 1);
    EXPECT_FALSE(browser->userIrMenu()->isOpen()) << "the entry closes the menu first";
    // The page opened the import's file picker: cancelled.
    for (auto* picker : page->window()->findChildren<QFileDialog*>())
        picker->reject();
    QApplication::processEvents();

    click(browser->modelArea(), browser->modelRect(33).center(), Qt::RightButton);
    layer = qobject_cast<VXPopupMenuLayer*>(browser->userIrMenu()->content());
    ASSERT_NE(layer, nullptr);
    entries = layer->findChildren<CustomPopupMenuItem*>();
    QWidget* del = entries.at(2)->content();
    click(del, QRectF(del->rect()).center());
    auto* prompt = topDialog<PromptDialog>();
    ASSERT_NE(prompt, nullptr);
    from = proc->received().size();
    click(prompt->okButton(), QRectF(prompt->okButton()->rect()).center());
    expectPackets("IR delete", from, {{0x4000001, 18, hex("21 00 00 00")}});
    EXPECT_EQ(irs.names().at(3).name, QStringLiteral("User IR 4"));
}

TEST_F(EditorEndToEnd, AParameterReportDuringADragKeepsTheKnobAndTheDragGoesOn)
{
    selectSlot(3);
    auto* knob = control<VXknobCircle>(0);
    ASSERT_NE(knob, nullptr);
    QWidget* face = knob->face();
    const QPointF at(face->width() / 2.0, face->height() / 2.0);
    QTest::mousePress(face, Qt::LeftButton, {}, at.toPoint());
    QMouseEvent move(QEvent::MouseMove, at + QPointF(0, -20), face->mapToGlobal(at + QPointF(0, -20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(face, &move);
    ASSERT_TRUE(knob->face()->isDragging());
    const int before = page->knobView()->constructions();
    // The processor reports another parameter of the slot meanwhile.
    proc->sendPacket(0x1040003, concatBytes({hex("03 00 01 00"), floatLE(2)}));
    ASSERT_TRUE(vxtest::spinUntil([&] { return std::count(notices.begin(), notices.end(), 0x1040003) > 0; }, kWaitMs));
    vxtest::drainPosted();
    EXPECT_EQ(page->knobView()->constructions(), before);
    EXPECT_EQ(control<VXknobCircle>(0), knob);
    EXPECT_TRUE(knob->face()->isDragging());
    const size_t from = proc->received().size();
    QMouseEvent further(QEvent::MouseMove, at + QPointF(0, -60), face->mapToGlobal(at + QPointF(0, -60)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(face, &further);
    QTest::mouseRelease(face, Qt::LeftButton, {}, (at + QPointF(0, -60)).toPoint());
    ASSERT_TRUE(vxtest::spinUntil([&] { return !since(from).empty(); }, kWaitMs));
    EXPECT_EQ(since(from).front().address, 0x1040003);
}

} // namespace

namespace {

// An amp whose parameter 7 ("Master Trim", -20..20 in steps of 0.5) sits in slot 3: a drag of the
// knob face reaches the processor as [slot int16][id int16][float], and so does a wheel notch.
class KnobDragEndToEnd : public EditorEndToEndTest {
protected:
    static constexpr int64_t kBasaltLead = 0x7000008; // AMP (category 4)

    KnobDragEndToEnd() : EditorEndToEndTest(kPatch, kRoundTrip) {}
    emu::Bytes processorPatch() const override { return fixturePatch(4, kBasaltLead); }
};

TEST_F(KnobDragEndToEnd, AWheeledAndADraggedKnobWriteSlotIdAndValue)
{
    click(page->chainView(), page->chainView()->slotRect(3).center());
    ASSERT_TRUE(vxtest::spinUntil([&] { return countAt(kSlotTimeRead) >= 2; }, kWaitMs));
    roundTrip();
    VXknobCircle* knob = nullptr;
    for (const auto& w : page->knobView()->controls())
        if (w && w->control().id == 7)
            knob = dynamic_cast<VXknobCircle*>(w->inner());
    ASSERT_NE(knob, nullptr);
    ASSERT_EQ(knob->value(), 0);
    ASSERT_EQ(knob->config().step, 0.5);

    QPointer<VXknobCircle> kept(knob);
    QWidget* face = knob->face();
    const QPointF at(face->width() / 2.0, face->height() / 2.0);

    // A wheel notch moves one step.
    size_t from = proc->received().size();
    QWheelEvent notch(at, face->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(face, &notch);
    vxtest::drainPosted();
    expectPackets("wheel", from, {{0x1040003, 18, hex("03 00 07 00 00 00 00 3F")}}, kSlotTimeRead);
    ASSERT_TRUE(kept); // refreshed in place
    EXPECT_DOUBLE_EQ(knob->value(), 0.5);

    // A drag: 1 % of the 40-wide range per pixel, so 2 px up adds 0.8.
    face = knob->face();
    from = proc->received().size();
    QTest::mousePress(face, Qt::LeftButton, {}, at.toPoint());
    QMouseEvent move(QEvent::MouseMove, at + QPointF(0, -2), face->mapToGlobal(at + QPointF(0, -2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(face, &move);
    QTest::mouseRelease(face, Qt::LeftButton, {}, (at + QPointF(0, -2)).toPoint());
    vxtest::drainPosted();
    expectPackets("drag", from, {{0x1040003, 18, hex("03 00 07 00 66 66 A6 3F")}}, kSlotTimeRead);
    ASSERT_TRUE(kept);
    EXPECT_NEAR(knob->value(), 1.3, 1e-6); // the patch stores a float
    EXPECT_EQ(knob->entry()->text(), knob->valueText(1.3));
}

TEST_F(EditorEndToEnd, ASceneOtherThanZeroClosesPopupsButNotDialogs)
{
    auto* bar = page->toolBar();
    bar->openSaveMenu();
    ASSERT_TRUE(bar->saveMenu() && bar->saveMenu()->isOpen());
    click(page->sceneList(), page->sceneList()->buttonRect(0).center()); // scene 0: the menu's layer takes the tap
    // The tap also writes scene 0; its echo must be in before the processor reports scene 2, or it
    // may arrive last and put scene 0 back.
    roundTrip();
    bar->saveMenu()->close();
    bar->openSaveMenu();
    auto prompt = DialogHelper::textPromptDialog({}, QStringLiteral("text"), QStringLiteral("title"), {}, page);
    ASSERT_TRUE(prompt->isOpen());
    // The processor reports a change to scene 2.
    proc->sendPacket(0x3000001, Bytes{2, 0, 0, 0});
    ASSERT_TRUE(vxtest::spinUntil([] { return VXAppModel::current().currentPatch().curretScene() == 2; }, kWaitMs));
    vxtest::drainPosted();
    EXPECT_FALSE(bar->saveMenu()->isOpen());
    EXPECT_TRUE(prompt->isOpen());
    prompt->close();
}

TEST_F(EditorEndToEnd, OverloadReportsOpenOnePromptAtATime)
{
    proc->sendPacket(0x3000008, Bytes{1, 0, 0, 0});
    proc->sendPacket(0x3000008, Bytes{1, 0, 0, 0});
    roundTrip();
    ASSERT_TRUE(page->controller().overloadPrompt());
    int open = 0;
    for (const auto& layer : host->layers())
        open += qobject_cast<PromptDialog*>(layer->content()) != nullptr;
    EXPECT_EQ(open, 1);
    auto* dialog = topDialog<PromptDialog>();
    ASSERT_NE(dialog, nullptr);
    click(dialog->okButton(), QRectF(dialog->okButton()->rect()).center());
    EXPECT_FALSE(page->controller().overloadAlertOpen());
    proc->sendPacket(0x3000008, Bytes{1, 0, 0, 0});
    roundTrip();
    EXPECT_TRUE(page->controller().overloadPrompt());
}

} // namespace
