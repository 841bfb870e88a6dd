// The settings rows of GlobalWidgets, the menu cell and the underlined slider row: what they show
// and report, and the progress alert that only its owner closes.
#include "ControlTestSupport.h"

#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/settings_rows/listViewCell.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/slider/vx_slider_app.h"
#include "Widgets/slider/vx_slider_track.h"
#include "res/colors.h"
#include "vx_components_package/vx_underline_list_tile.h"

#include <QPointer>

#include <vector>

namespace {

using namespace vxtest;

// Fixture for the row tests: the base class supplies the window, and this one adds an overlay host
// for popups and alerts, still animations and a known accent colour. The host, the animation
// switch and the accent are reached through static calls, so TearDown has to undo what SetUp or a
// test did to them.
class Rows : public ControlWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first because the host on the next line is built on its window.
        ControlWindowTest::SetUp();
        host = std::make_unique<VXOverlayHost>(window.get());
        VXOverlayHost::setCurrent(host.get());
        // With animations off, pick() can test for an open popup straight after the click instead
        // of waiting.
        VXOverlayHost::setAnimationsEnabled(false);
        VXColors::setAppMainColor(VXColors::defaultAppMain);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the host was built on the window, so it goes before the base
        // class cleans up.
        host.reset();
        VXOverlayHost::setAnimationsEnabled(true);
        // A test may leave another accent behind, as the menu cell test does with 0xFF4F78FF.
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        ControlWindowTest::TearDown();
    }
    GlobalWidgets& gw() { return GlobalWidgets::_getInstance(); }
    // Opens the field's popup with one click and picks an entry with a second. The row counts from
    // 0 among the entries offered, so texts left out of the list do not count. A failed ASSERT
    // here leaves this helper, not the calling test.
    void pick(DropdownSearch<QString>* field, int row)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(field->isPopupOpen());
        // A row past the end comes back as a null pointer, which the next check turns into a
        // failure instead of a crash.
        QWidget* r = field->selectionWidget()->rows().value(row);
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(20, 10));
    }

    std::unique_ptr<VXOverlayHost> host;
    std::vector<int> reports;
};

TEST_F(Rows, DownboxOffersTheNonEmptyTextsAndReportsPositions)
{
    // Both selected and pickRow count among the offered texts. With A, an empty text and B, index
    // 1 shows B, and picking row 1 reports 1 although B stands at 2 in the list passed in. A pick
    // is reported by its text's first position, so the second X gives 0. A pickRow of -1 marks a
    // case with nothing to pick.
    const struct {
        const char* what;
        QStringList texts;
        int selected;
        const char* shown;
        int pickRow;
        std::vector<int> expected;
    } cases[] = {
        {"an empty text is not offered", {QStringLiteral("A"), QString(), QStringLiteral("B")}, 1, "B", 1, {1}},
        {"past the end shows the first", {QStringLiteral("A"), QStringLiteral("B")}, 5, "A", 1, {1}},
        {"a negative index shows the first", {QStringLiteral("A"), QStringLiteral("B")}, -2, "A", 0, {0}},
        {"duplicates report the first", {QStringLiteral("X"), QStringLiteral("X")}, 0, "X", 1, {0}},
        {"the shown text again", {QStringLiteral("A"), QStringLiteral("B")}, 0, "A", 0, {0}},
        {"nothing offered: empty field, nothing to pick", {QString(), QString()}, 0, "", -1, {}},
        {"no texts at all", {}, 0, "", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives through the whole loop, so reports of the case before would otherwise
        // be counted again.
        reports.clear();
        auto* row = place(gw().getDownbox(QStringLiteral("Input"), 200, c.texts, c.selected,
                                          [this](int i) { reports.push_back(i); }));
        EXPECT_EQ(row->shownText(), QString::fromLatin1(c.shown));
        if (c.pickRow >= 0) {
            pick(row->field(), c.pickRow);
        } else {
            // The popup opens even with nothing to offer and shows a no-data text. No pick
            // follows, so it is closed by hand before the row is deleted.
            QTest::mouseClick(row->field(), Qt::LeftButton, {}, QPoint(10, 10));
            EXPECT_NE(row->field()->selectionWidget()->noDataText(), nullptr);
            row->field()->closePopup();
        }
        EXPECT_EQ(reports, c.expected);
        delete row;
    }
}

TEST_F(Rows, DownboxWithoutATitleStartsTheFieldAfterTheGap)
{
    auto* row = place(gw().getDownbox(QString(), 200, {QStringLiteral("A")}, 0, {}));
    row->resize(600, 35);
    // Positions are read after pending layout events have run; before that the field may still
    // have its old place.
    QApplication::processEvents();
    EXPECT_EQ(row->field()->x(), 50);
    // Placed lower down so that the two rows, each 35 high, do not overlap.
    auto* titled = place(gw().getDownbox(QStringLiteral("Mode"), 200, {QStringLiteral("A")}, 0, {}), QPoint(20, 100));
    titled->resize(600, 35);
    QApplication::processEvents();
    EXPECT_EQ(titled->field()->x(), 200);
    EXPECT_EQ(titled->field()->size(), QSize(200, 35));
}

TEST_F(Rows, DownboxMapReportsTheMappedValueOfAPick)
{
    const QStringList texts{QStringLiteral("Low"), QStringLiteral("High"), QStringLiteral("Odd")};
    // Odd is offered in the list but has no value here, which the last pick relies on.
    const QMap<QString, int> map{{QStringLiteral("Low"), 7}, {QStringLiteral("High"), 12}};
    auto* row = place(gw().getDownboxMap(QStringLiteral("Level"), 120, 200, texts, map, QStringLiteral("Custom"),
                                         [this](int v) { reports.push_back(v); }));
    EXPECT_EQ(row->field()->fieldText(), QStringLiteral("Custom")); // shown though not offered
    pick(row->field(), 1);
    EXPECT_EQ(reports, (std::vector<int>{12}));
    // QMap::value gives 0 for a missing key, so a row that reported a plain lookup would add a 0
    // to the list here.
    pick(row->field(), 2); // not in the map: nothing to report
    EXPECT_EQ(reports, (std::vector<int>{12}));
}

TEST_F(Rows, ColourSwatchesMarkTheCurrentColourAndReportTaps)
{
    std::vector<int64_t> picked;
    auto* row = place(gw().getColorWidget(QStringLiteral("Theme"), 0xFF4F78FF, [&](int64_t c) { picked.push_back(c); }));
    // Stops the test before at(0) is called on a list that could be too short.
    ASSERT_EQ(row->swatches().size(), 7);
    EXPECT_EQ(row->markedSwatch(), 2);
    QTest::mouseClick(row->swatches().at(0), Qt::LeftButton);
    EXPECT_EQ(picked, (std::vector<int64_t>{0xFFF4B755}));
    // A colour that matches no swatch is legal: the row then marks none and answers -1.
    row->refresh({QStringLiteral("Theme"), 0xFF123456, {}});
    EXPECT_EQ(row->markedSwatch(), -1);
}

TEST_F(Rows, TextAndSwitchTogglesWhatItHoldsUntilTheOwnerRefreshes)
{
    auto* row = place(gw().getTextImageButWidget(QStringLiteral("Global Tempo"), QStringLiteral("All patches"), 1,
                                                 [this](int v) { reports.push_back(v); }));
    EXPECT_EQ(row->switchTint(), VXColors::appMain());
    // The row starts with 1 and flips its own copy on each tap. The first tap reports 0 and the
    // second 1, with no refresh between them; a row that flipped the owner's value would report 0
    // twice.
    QTest::mouseClick(row->switchPicture(), Qt::LeftButton);
    QTest::mouseClick(row->switchPicture(), Qt::LeftButton);
    EXPECT_EQ(reports, (std::vector<int>{0, 1}));
    EXPECT_EQ(row->switchTint(), VXColors::appMain()); // the picture waits for the owner
    row->refresh({QStringLiteral("Global Tempo"), QStringLiteral("All patches"), 0, {}});
    EXPECT_EQ(row->switchTint(), QColor(0xCC, 0xCC, 0xCC));
}

TEST_F(Rows, PictureChoiceReactsOnlyOnItsRadioButton)
{
    auto* row = place(gw().getselectImageMode(QStringLiteral("assets/image/global/display_mode_a.png"), QStringLiteral("Mode A"),
                                              [this](int v) { reports.push_back(v); }, 1, 2));
    QTest::mouseClick(row->picture(), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    QTest::mouseClick(row->radio(), Qt::LeftButton);
    // The value reported is the last argument, 2, not the 1 before it.
    EXPECT_EQ(reports, (std::vector<int>{2}));
}

TEST_F(Rows, ButtonRowsReportTrue)
{
    std::vector<bool> pressed;
    auto* a = place(gw().getTextButWidget(40, QStringLiteral("Factory reset"), QStringLiteral("Reset"),
                                          [&](bool v) { pressed.push_back(v); }));
    auto* b = place(gw().getRichTextButWidget(QStringLiteral("Version "), QStringLiteral("1.2.0"), QStringLiteral("Update"),
                                              [&](bool v) { pressed.push_back(v); }), QPoint(20, 100));
    QTest::mouseClick(a->button(), Qt::LeftButton);
    QTest::mouseClick(b->button(), Qt::LeftButton);
    EXPECT_EQ(pressed, (std::vector<bool>{true, true}));
    // Looks for the piece of text inside the whole, so markup around it does not matter.
    EXPECT_TRUE(b->richText().contains(QStringLiteral("1.2.0")));
}

TEST_F(Rows, ParameterSliderStartsOverForAnotherTitle)
{
    auto* row = place(gw().getParameSlider(100, 0, [this](double v) { reports.push_back(int(v)); }, QStringLiteral("Level"), 40));
    // A guard, not the address: a new slider may well be allocated where the old one was.
    QPointer<VxSliderApp> first = row->slider();
    EXPECT_EQ(first->config().height, 16);
    EXPECT_EQ(first->config().trackHeight, 8);
    // The value shows beside the track, where it can be typed.
    ASSERT_NE(first->valueBox(), nullptr);
    EXPECT_EQ(first->valueText(), QStringLiteral("40"));
    // The title decides between update and rebuild. With Level again the same slider object stays
    // and just takes the value 41.
    row->refresh({100, 0, {}, QStringLiteral("Level"), 41, {}});
    EXPECT_EQ(row->slider(), first.data());
    EXPECT_EQ(row->slider()->config().value, 41);
    // Another title destroys the old slider and makes a new one. No events run before the guard is
    // read, so the old one must be gone when refresh() returns; a deleteLater() would leave the
    // guard set. Pointers from slider() therefore do not outlive a change of title.
    row->refresh({100, 0, {}, QStringLiteral("Pan"), 0, {}});
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(row->slider(), nullptr);
    EXPECT_EQ(row->slider()->config().value, 0);
}

TEST_F(Rows, SliderWidgetRowIsEnabledAndReports)
{
    std::vector<double> values;
    auto* s = place(gw().getSliderWidget(EQSliderAlignment::LeftAndRight, 300, 30, 0, 100, 1, 20, 4, QString(),
                                         VXColors::appMain(), true, [&](double v) { values.push_back(v); },
                                         QColor(0x21, 0x22, 0x25), 10));
    EXPECT_TRUE(s->config().enabled);
    EXPECT_FALSE(s->config().symbol.has_value());
    // Press and release on the same spot make one report together: the release must not add a
    // second 70.
    press(s->track(), s->track()->thumbCentre(70));
    release(s->track(), s->track()->thumbCentre(70));
    EXPECT_EQ(values, (std::vector<double>{70}));
}

TEST_F(Rows, ProgressAlertIsReadOnlyAndClosedOnlyThroughItsHandle)
{
    // The value is shared between test and alert. Setting it to 43 further down changes the bar's
    // text without any refresh from here.
    auto progress = std::make_shared<VXProgressPercent>(42.0);
    auto alert = gw().getProgressAlert(window.get(), QStringLiteral("Update"), QStringLiteral("Sending"), progress);
    ASSERT_TRUE(alert->isOpen());
    auto* bar = alert->content()->findChild<EQSliderWidget*>(QStringLiteral("progressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->entry()->text(), QStringLiteral("42%"));
    EXPECT_EQ(bar->entry()->focusPolicy(), Qt::NoFocus);
    // A press that would mean 90 on a working slider leaves the bar at 42.
    press(bar->track(), bar->track()->thumbCentre(90));
    release(bar->track(), bar->track()->thumbCentre(90));
    EXPECT_EQ(bar->value(), 42);
    progress->setValue(43);
    EXPECT_EQ(bar->entry()->text(), QStringLiteral("43%"));
    // Neither a tap outside nor Escape closes it.
    QWidget* layer = alert->content()->parentWidget();
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(alert->content(), Qt::Key_Escape);
    EXPECT_TRUE(alert->isOpen());
    // Something opens above it; closing the alert closes the alert, not what lies on top.
    auto* panel = new QWidget;
    // An empty QWidget has no size of its own to offer, so the panel gets a fixed one.
    panel->setFixedSize(100, 100);
    auto above = host->open(panel);
    // The panel was opened later and lies on top, so a close that took the topmost layer would hit
    // the panel.
    alert->close();
    EXPECT_FALSE(alert->isOpen());
    EXPECT_TRUE(above->isOpen());
    // The test opened this layer, so it closes it before the host is torn down.
    above->close();
}

TEST_F(Rows, MenuCellDrawsTheAccentColourOfTheMomentAndReportsTaps)
{
    // The cell reads the accent colour when it paints; its owner asks it to paint again when the
    // colour changes (the Global Settings screen's test covers that road).
    int taps = 0;
    auto* cell = place(new ListViewCell({220, QStringLiteral("assets/image/global/global_settings_icon_io.png"), true,
                                         QStringLiteral("Inputs"), [&taps] { ++taps; }, true}));
    EXPECT_EQ(cell->foreground(), QColor::fromRgba(VXColors::defaultAppMain));
    VXColors::setAppMainColor(0xFF4F78FF);
    // The colour differs without a refresh in between, so the cell cannot have stored it when it
    // was built.
    EXPECT_EQ(cell->foreground(), QColor::fromRgba(0xFF4F78FF));
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->cellRect().center().toPoint());
    EXPECT_EQ(taps, 1);
    // A tap on the leading gap is no tap on the cell.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(2, int(cell->cellRect().center().y())));
    EXPECT_EQ(taps, 1);
    // After this refresh the cell is grey although the accent is still 0xFF4F78FF.
    cell->refresh({220, std::nullopt, false, QStringLiteral("Inputs"), {}, false});
    EXPECT_EQ(cell->foreground(), QColor(0xCC, 0xCC, 0xCC));
}

TEST_F(Rows, UnderlinedSliderRowTapsOutsideTheSlider)
{
    int taps = 0;
    VxSliderAppConfig c;
    c.title = QStringLiteral("Heel");
    c.value = 10;
    auto* tile = place(new VXUnderLineListTile(c, [&taps] { ++taps; }));
    tile->resize(400, tile->sizeHint().height());
    QApplication::processEvents();
    EXPECT_GT(tile->divider()->y(), tile->slider()->y());
    // Two pixels from the top edge lies on the tile itself, above the slider, so the tap reaches
    // the tile's callback.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(200, 2));
    EXPECT_EQ(taps, 1);
}

} // namespace
