// The knob factory's widgets: each kind of control gets its widget at its size, changes reach the
// slot of the current patch the controls were built for, and a refresh of the same parameter keeps
// the widget, a drag under way and the keyboard focus.
#include "ControlTestSupport.h"
#include "support/CurrentPatchFixture.h"

#include "Widgets/common/vx_entry_field.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/eq/vx_eq_slider.h"
#include "Widgets/knob/vx_knob_circle.h"
#include "Widgets/knobFactory/vx_knob_control_widget.h"
#include "Widgets/slider/slider_widget.h"
#include "Widgets/slider/switch_button.h"
#include "Widgets/slider/vx_slider_track.h"
#include "model/VXCompatible.h"
#include "res/VXKnobValueFormat.h"
#include "model/VXModelManager/VXModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/colors.h"
#include "vx_components_package/vx_size.h"

#include <QFile>

#include <set>

namespace {

using namespace vxtest;

// Loads a catalogue, puts a model in a slot of the current patch, builds a factory widget for each
// control the patch returns, and drives the widget inside it. Changes leave through the control's
// callback and arrive in the patch's value array, which the fixture reads directly. New values go
// the other way: written to the array, then carried in by a freshly built control and a refresh.
// The catalogue is loaded before the patch is set, and the patch is set before controls are asked
// for. Hand-made models serve the detailed tests, and the last test walks through the shipped
// catalogue with the callback replaced by a recorder.
constexpr qint64 kDelay = 0x0C000001;
// Both ids are below 2^31, so the casts to int when they go into the slot lose nothing.
constexpr qint64 kCab = 0x09000001;
// The owner's accent colour, unlike the look's default.
const QColor kAccent(0x12, 0x9E, 0xD8);

class Factory : public OverlayWindowTest {
protected:
    void SetUp() override
    {
        OverlayWindowTest::SetUp();
        // The slider row is expected to be 1300 wide in the size test, the width set here.
        VXSize::setScreenSize(QSizeF(1300, 740));
        // After the name come the parameter's id and the number that picks the widget: 0 a rotary
        // knob, 2 a drop-down, 3 a switch, 4 a band slider, 5 the slider row. The value format,
        // the range and the default follow.
        ojson time = knobJson("Time", 0, 0, "ValToStr_025", 1, 2000, 400);
        time["Step"] = "1";
        ojson feedback = knobJson("Feedback", 1, 0, "ValToStr_163", 0, 100, 35);
        feedback["Step"] = "1";
        ojson side = knobJson("Side", 2, 2, "ValToStr_036", 0, 3, 0);
        ojson trails = knobJson("Trails", 3, 3, "ValToStr_000", 0, 1, 1);
        ojson band = knobJson("Band", 4, 4, "ValToStr_101", -12, 12, 0);
        ojson depth = knobJson("Depth", 5, 5, "", 0, 100, 10);
        ojson delay = modelJson("Delay", "DLY", kDelay, ojson::array({time, feedback, side, trails, band, depth}));
        ojson mic = knobJson("Mic", 0, 2, "ValToStr_153", 0, 3, 0);
        ojson cab = modelJson("4x12", "CAB", kCab, ojson::array({mic}));
        ojson cats = ojson::array({categoryJson("DLY", 0, ojson::array({delay}))});
        // A slot's mod holds a category index, so five empty categories fill 1 to 5 and the
        // cabinets are found at 6.
        for (int i = 1; i < 6; ++i)
            cats.push_back(categoryJson(("C" + std::to_string(i)).c_str(), i, ojson::array()));
        cats.push_back(categoryJson("CAB", 6, ojson::array({cab})));
        ASSERT_TRUE(center().loadCatalogueText(catalogueText(cats), everythingRules()).ok);
        // Events queued by the load run now, before a patch is set on top of the new catalogue.
        drainEvents();
        // The current patch: the delay in slot 0, the cabinet in slot 1.
        patch = blankPatch();
        patch->slot.mod[0] = 0;
        patch->slot.alg[0] = int(kDelay);
        patch->slot.mod[1] = 6;
        patch->slot.alg[1] = int(kCab);
        // Apart from the switch, the values differ from the catalogue defaults, 600 against 400
        // for Time, so a widget that showed its default would be noticed.
        value(0, 0) = 600;
        value(0, 1) = 50;
        value(0, 2) = 2;
        value(0, 3) = 1;
        value(0, 4) = 3;
        value(0, 5) = 42;
        value(1, 0) = 1;
        // The fixture keeps its own pointer to the same object, which is how value() sees what a
        // control has written.
        root->currentPatch().setCurretPreset(patch);
    }
    // Built anew at each call, so the controls carry the values the patch holds at that moment. A
    // refresh with a list kept from earlier would bring old values back.
    QList<VXKnobControl> delayControls() { return root->currentPatch().knobControls(0); }
    // Each slot has 25 places in one flat array: slot 1, id 0 is element 25. An id of 25 or more
    // would land in the next slot.
    double& value(int slot, int id) { return patch->scene.effectSlotAlgroParam[slot * 25 + id]; }

    std::shared_ptr<VXModelPreset> patch;
};

TEST_F(Factory, EachKindGetsItsWidgetAtItsSize)
{
    const auto controls = delayControls();
    ASSERT_EQ(controls.size(), 6);
    const struct {
        VXKnobControl::Kind kind;
        QSize size;
    } expected[] = {
        {VXKnobControl::Kind::rotaryKnob, {110, 145}}, {VXKnobControl::Kind::rotaryKnob, {110, 145}},
        {VXKnobControl::Kind::dropDown, {110, 120}},   {VXKnobControl::Kind::switchButton, {110, 120}},
        {VXKnobControl::Kind::eqBandSlider, {44, 300}}, {VXKnobControl::Kind::slider, {1300, 266}},
    };
    for (int i = 0; i < controls.size(); ++i) {
        auto* w = place(new VXKnobControlWidget(controls[i], kAccent));
        // The band slider gets its height from its owner, so the test gives it one. For this kind
        // the size check only shows that the widget keeps it.
        if (w->kind() == VXKnobControl::Kind::eqBandSlider)
            w->resize(44, 300);
        EXPECT_EQ(w->kind(), expected[i].kind) << i;
        EXPECT_EQ(w->size(), expected[i].size) << i;
        delete w;
    }
    auto* knob = place(new VXKnobControlWidget(controls[0], kAccent));
    auto* circle = dynamic_cast<VXknobCircle*>(knob->inner());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->value(), 600);
    // The knob takes its colour from the category of its model, not from the accent handed to the
    // widget.
    EXPECT_EQ(circle->config().color, getProgressColor(QStringLiteral("DLY")).first());
    auto* list = place(new VXKnobControlWidget(controls[2], kAccent));
    auto* field = dynamic_cast<DropdownSearch<QString>*>(list->inner());
    ASSERT_NE(field, nullptr);
    // The expected text comes from the same conversion the format name stands for, so the test
    // does not depend on the wording for value 2.
    EXPECT_EQ(field->fieldText(), VXModelManagerCenter::getControlsConversionValue(QStringLiteral("ValToStr_036"), 2));
    EXPECT_TRUE(list->cabinetPicture().isEmpty());
    auto* sw = place(new VXKnobControlWidget(controls[3], kAccent));
    EXPECT_TRUE(dynamic_cast<SwitchButton*>(sw->inner())->value());
    auto* band = place(new VXKnobControlWidget(controls[4], kAccent));
    EXPECT_EQ(dynamic_cast<VxEQSlider*>(band->inner())->value(), 3);
    auto* slider = place(new VXKnobControlWidget(controls[5], kAccent));
    EXPECT_EQ(dynamic_cast<SliderWidget*>(slider->inner())->value(), 42);
}

TEST_F(Factory, TheCabinetListShowsItsPicture)
{
    const auto controls = root->currentPatch().knobControls(1);
    auto* w = place(new VXKnobControlWidget(controls[0], kAccent));
    const QString shown = dynamic_cast<DropdownSearch<QString>*>(w->inner())->fieldText();
    // The picture is named after the text shown, in lower case, so the list texts and the asset
    // files have to be kept in step.
    EXPECT_EQ(w->cabinetPicture(), QStringLiteral("assets/image/Edit-ParaEdit/cab/") + shown.toLower() + QStringLiteral(".png"));
    EXPECT_EQ(w->findChildren<QWidget*>().size() >= 2, true);
}

TEST_F(Factory, ChangesReachThePatchInTheSlotTheControlsWereBuiltFor)
{
    const auto controls = delayControls();
    auto* knob = place(new VXKnobControlWidget(controls[1], kAccent));
    auto* face = dynamic_cast<VXknobCircle*>(knob->inner())->face();
    press(face, QPointF(44, 44));
    // 10 px up on a range of 0..100 add 10 to the stored 50.
    moveHeld(face, QPointF(44, 34));
    release(face, QPointF(44, 34));
    // At x 200 and x 400 the widgets, 110 wide, do not cover each other, so each click reaches its
    // own.
    auto* sw = place(new VXKnobControlWidget(controls[3], kAccent), QPoint(200, 20));
    auto* button = dynamic_cast<SwitchButton*>(sw->inner());
    // Aims at the middle of the switch picture, wherever the layout puts it, and turns the stored
    // 1 into 0.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->imageRect().center().toPoint());
    auto* list = place(new VXKnobControlWidget(controls[2], kAccent), QPoint(400, 20));
    auto* field = dynamic_cast<DropdownSearch<QString>*>(list->inner());
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 10));
    // The click before opened the list. The index of the row is what gets written, so row 1 turns
    // the stored 2 into 1.
    QTest::mouseClick(field->selectionWidget()->rows().at(1), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(value(0, 1), 60);
    EXPECT_EQ(value(0, 3), 0);
    EXPECT_EQ(value(0, 2), 1);
}

TEST_F(Factory, ARefreshOfTheSameParameterKeepsTheWidgetTheDragAndTheFocus)
{
    auto* w = place(new VXKnobControlWidget(delayControls()[1], kAccent));
    auto* circle = dynamic_cast<VXknobCircle*>(w->inner());
    press(circle->face(), QPointF(44, 44));
    moveHeld(circle->face(), QPointF(44, 34)); // 50 -> 60, written
    EXPECT_EQ(value(0, 1), 60);
    // The patch already holds 60, so this refresh brings the widget its own change back. The knob
    // object has to stay, because a new one would know nothing of the press and the drag would end
    // here.
    w->refresh(delayControls()[1]);
    EXPECT_EQ(w->inner(), circle);
    // y 29 is 15 px above the press at 44, and 50 + 15 = 65: the distance still counts from the
    // start of the drag.
    moveHeld(circle->face(), QPointF(44, 29)); // the drag goes on: 65
    EXPECT_EQ(value(0, 1), 65);
    value(0, 1) = 20; // the processor says otherwise meanwhile
    w->refresh(delayControls()[1]);
    // The 20 is held back while the button is down and shows only after the release.
    EXPECT_EQ(circle->face()->liveValue(), 65);
    release(circle->face(), QPointF(44, 29));
    EXPECT_EQ(circle->value(), 20);

    circle->entry()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(circle->entry(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(circle->entry(), QStringLiteral("7"));
    value(0, 1) = 33;
    // Typing protects the field as the press protected the face: the new 33 replaces neither the
    // text nor the focus.
    w->refresh(delayControls()[1]);
    EXPECT_EQ(w->inner(), circle);
    EXPECT_TRUE(circle->entry()->hasFocus());
    EXPECT_EQ(circle->entry()->text(), QStringLiteral("7"));
}

TEST_F(Factory, RefreshingAListKeepsTheWidgetsOfTheSameParameters)
{
    auto* panel = place(new QWidget);
    QList<VXKnobControlWidget*> widgets = vxRefreshKnobControls({}, delayControls(), kAccent, panel);
    ASSERT_EQ(widgets.size(), 6);
    const auto before = widgets;
    widgets = vxRefreshKnobControls(widgets, delayControls(), kAccent, panel);
    // This compares pointers, so it holds only if each widget was kept, and in the same order.
    EXPECT_EQ(widgets, before);
    // Another model in the slot: other parameters, other widgets; extra ones go.
    const auto cab = root->currentPatch().knobControls(1);
    widgets = vxRefreshKnobControls(widgets, cab, kAccent, panel);
    ASSERT_EQ(widgets.size(), 1);
    // Checked before the deletions run: while the old widget still exists, a new one cannot have
    // its address.
    EXPECT_NE(widgets[0], before[0]);
    // Widgets that are no longer needed go by deferred deletion, and no event loop runs here to
    // carry it out. It is delivered by hand, or the old ones would still be counted as children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->findChildren<VXKnobControlWidget*>().size(), 1);
}


// The slider's filled part and the drop-down's focused frame are the accent colour handed in, and
// take another in place when the owner hands one.
TEST_F(Factory, ControlsTakeTheAccentColourTheirOwnerHandsIn)
{
    const auto controls = delayControls();
    auto* slider = place(new VXKnobControlWidget(controls[5], kAccent));
    auto* list = place(new VXKnobControlWidget(controls[2], kAccent), QPoint(400, 20));
    auto* track = static_cast<SliderWidget*>(slider->inner())->track();
    auto* dropDown = static_cast<DropdownSearch<QString>*>(list->inner());
    EXPECT_EQ(track->activeColour(), kAccent);
    EXPECT_EQ(dropDown->config().decoration.focusedBorder, kAccent);
    const QColor other(0xE0, 0x40, 0x40);
    slider->setAccent(other);
    list->setAccent(other);
    // The colour changes in place. A rebuilt inner widget would lose a drag under way or an open
    // list.
    EXPECT_EQ(static_cast<SliderWidget*>(slider->inner())->track(), track);
    EXPECT_EQ(list->inner(), dropDown);
    EXPECT_EQ(track->activeColour(), other);
    EXPECT_EQ(dropDown->config().decoration.focusedBorder, other);
    // A list refresh hands its accent to the widgets it keeps.
    auto* panel = place(new QWidget);
    auto widgets = vxRefreshKnobControls({}, controls, kAccent, panel);
    // The same controls come in again, so the widgets stay and only the accent differs from the
    // first call.
    widgets = vxRefreshKnobControls(widgets, controls, other, panel);
    for (auto* w : widgets)
        EXPECT_EQ(w->accent(), other);
}

// Every control of every model in the shipped v1.0.7 catalogue gets its widget, shows its default in
// range, lets both ends be typed, and answers a wheel notch through its change callback.
class ShippedCatalogue : public OverlayWindowTest {
protected:
    void SetUp() override
    {
        OverlayWindowTest::SetUp();
        VXSize::setScreenSize(QSizeF(1300, 740));
        QFile file(VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(kAlgDataPath107)));
        // A fatal failure in SetUp skips the test body, so a missing asset shows up once, with its
        // file name.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        ASSERT_TRUE(center().loadCatalogueText(file.readAll(), everythingRules()).ok);
        patch = blankPatch();
        root->currentPatch().setCurretPreset(patch);
    }
    // The controls of `model` in slot 0, its parameters at their catalogue defaults.
    QList<VXKnobControl> controlsOf(int category, const std::shared_ptr<VXModel>& model)
    {
        // Overwrites whatever slot 0 held, so a list from an earlier call describes a model that
        // is no longer there.
        placeModel(*patch, 0, category, *model);
        return root->currentPatch().knobControls(0);
    }
    std::shared_ptr<VXModelPreset> patch;
};

TEST_F(ShippedCatalogue, EveryControlOfEveryModelWorks)
{
    std::set<VXKnobControl::Kind> kinds;
    int models = 0;
    int controls = 0;
    for (const auto& category : center().categories()) {
        for (const auto& model : category->models) {
            ++models;
            // Taken as a copy, because its callback is replaced below; the one it came with writes
            // to the patch.
            for (VXKnobControl c : controlsOf(category->index, model)) {
                SCOPED_TRACE(qPrintable(category->name + QStringLiteral(" / ") + model->name + QStringLiteral(" / ") + c.name));
                ++controls;
                kinds.insert(c.kind);
                std::vector<double> reports;
                c.changeValue = [&](double v) { reports.push_back(v); };
                auto* w = place(new VXKnobControlWidget(c, kAccent));
                // A wrong kind ends the whole test, since the casts below follow the kind.
                ASSERT_EQ(w->kind(), c.kind);
                switch (c.kind) {
                case VXKnobControl::Kind::rotaryKnob: {
                    auto* knob = dynamic_cast<VXknobCircle*>(w->inner());
                    ASSERT_NE(knob, nullptr);
                    EXPECT_GE(knob->value(), c.displayMin);
                    EXPECT_LE(knob->value(), c.displayMax);
                    EXPECT_EQ(knob->entry()->text(), knob->valueText(knob->value()));
                    EXPECT_GE(knob->entry()->limit(), VXKnobValueFormat::shortestText(c.displayMin).size());
                    EXPECT_GE(knob->entry()->limit(), VXKnobValueFormat::shortestText(c.displayMax).size());
                    const double before = knob->value();
                    wheelUp(knob->face());
                    // How far a notch goes depends on the range and the step, so only its
                    // direction and the upper end are checked. A knob already at the end has
                    // nothing to report.
                    if (before < c.displayMax) {
                        ASSERT_EQ(reports.size(), 1u);
                        EXPECT_GT(reports[0], before);
                        EXPECT_LE(reports[0], c.displayMax);
                    } else {
                        EXPECT_TRUE(reports.empty());
                    }
                    break;
                }
                case VXKnobControl::Kind::dropDown: {
                    auto* field = dynamic_cast<DropdownSearch<QString>*>(w->inner());
                    ASSERT_NE(field, nullptr);
                    EXPECT_EQ(field->itemCount(), c.items.size());
                    EXPECT_GT(field->itemCount(), 0);
                    EXPECT_FALSE(field->fieldText().isEmpty());
                    EXPECT_EQ(field->fieldText(), c.selectedText);
                    break;
                }
                case VXKnobControl::Kind::switchButton: {
                    auto* sw = dynamic_cast<SwitchButton*>(w->inner());
                    ASSERT_NE(sw, nullptr);
                    EXPECT_EQ(sw->value(), c.switchOn);
                    break;
                }
                case VXKnobControl::Kind::eqBandSlider: {
                    auto* band = dynamic_cast<VxEQSlider*>(w->inner());
                    ASSERT_NE(band, nullptr);
                    w->resize(VxEQSlider::kWidth, 300);
                    EXPECT_GE(band->value(), c.displayMin);
                    EXPECT_LE(band->value(), c.displayMax);
                    const double before = band->value();
                    wheelUp(band);
                    if (before < c.displayMax) {
                        // A band moves by exactly 1 for a notch, so the report can be given as a
                        // number here, unlike the knob's.
                        EXPECT_EQ(reports, (std::vector<double>{before + 1}));
                    } else {
                        EXPECT_TRUE(reports.empty());
                    }
                    break;
                }
                case VXKnobControl::Kind::slider: {
                    auto* slider = dynamic_cast<SliderWidget*>(w->inner());
                    ASSERT_NE(slider, nullptr);
                    // This row has limits of its own, sliderMin and sliderMax, instead of the
                    // display range the knobs and bands use.
                    EXPECT_GE(slider->value(), c.sliderMin);
                    EXPECT_LE(slider->value(), c.sliderMax);
                    break;
                }
                }
                // Has to go within the round: its callback refers to reports, which ends with the
                // round, and more than a thousand widgets would otherwise pile up in the window.
                delete w;
            }
        }
    }
    // With an empty or shortened catalogue the loops would pass without checking much, so the
    // counts prove that they ran.
    EXPECT_GT(models, 100);
    EXPECT_GT(controls, 1000);
    EXPECT_EQ(kinds.size(), 5u); // every kind, the slider row too (the volume model's)
}

} // namespace
