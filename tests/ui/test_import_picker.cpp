// The patch import destination picker, the "Save As" window and the "Save Template" dialog.
#include "ui_helpers.h"
#include "support/QtTestHelpers.h"
#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXPresetLibrary.h"

#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/list_checkBox.h"
#include "Widgets/toasat.h"
#include "dialog/dialog_helper.h"
#include "dialog/save_template_dialog.h"
#include "dialog/vx_AlertWidget.h"
#include "dialog/vx_import_picker.h"
#include "dialog/vx_name_filter.h"
#include "dialog/vx_preset_save_window.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <QScrollBar>

namespace {

// Fixture shared by the picker, "Save As" and "Save Template" tests. A test opens one dialog, taps
// its real widgets and then compares two things: what the widgets show and what the callbacks have
// collected. The list of names is filled before the test body runs, because open() hands it to the
// picker, and a test that needs another list must change it before calling open(). The handle
// always refers to the overlay opened last.
class Picker : public vxui::Window {
protected:
    void SetUp() override
    {
        vxui::Window::SetUp();
        // Gives "Patch 0" to "Patch 299", so valid rows are 0 to 299 and row numbers equal the
        // number in the name.
        for (int i = 0; i < 300; ++i)
            names << QStringLiteral("Patch %1").arg(i);
    }
    void TearDown() override
    {
        // The current toast is reached through a static call and not through this fixture, so it
        // is dismissed here, while the window still exists, to keep one test's hint out of the
        // next.
        Toast::dismiss();
        vxui::Window::TearDown();
    }
    // The processor's patch list as the picker is handed it.
    QStringList names;
    // Builds n paths, for example /tmp/p0.prst and /tmp/p1.prst for 2. The tests never create
    // these files; their expectations depend on how many there are.
    static QStringList files(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("/tmp/p%1.prst").arg(i);
        return out;
    }
    // Opens a picker over the current names and returns its content, or null if the overlay holds
    // another type. The callbacks keep the raw pointers, so the lists and counters passed in must
    // outlive the picker. Without a cancels pointer a cancel is simply not counted. A second call
    // overwrites the handle, so later checks on it speak of the newer picker.
    VXImportPickerView* open(const QList<int>& preselected, int fileCount, QList<QList<int>>* reports,
                             int* cancels = nullptr)
    {
        handle = VXAlertWidget::getImprtAlert(
            preselected, nullptr, files(fileCount), VXDeviceModel::qx720, names, [reports](const QList<int>& r) { reports->append(r); },
            [cancels] {
                if (cancels)
                    ++*cancels;
            });
        return dynamic_cast<VXImportPickerView*>(handle->content());
    }
    // Scrolls the row into view before tapping, since a click on a row outside the viewport would
    // not land on it. Events are processed in between so that the row has its new place when its
    // box is hit. The row must exist, as at() does not accept an index out of range.
    void tapRowBox(VXImportPickerView* v, int row)
    {
        List_checkBox* r = v->rows().at(row);
        v->scrollBar()->setValue(row * VXImportPickerView::kRowHeight);
        QApplication::processEvents();
        tap(r, r->boxRect().center());
    }
    // Taps 5 pixels from the right edge, well away from the tick box, to show that the whole line
    // reacts; tapSelectAllBox taps the box itself.
    void tapSelectAllText(VXImportPickerView* v) { tap(v->selectAll(), QPoint(v->selectAll()->width() - 5, 20)); }
    void tapSelectAllBox(VXImportPickerView* v) { tap(v->selectAll(), QPoint(15, 20)); }

    VXOverlayRef handle;
};

} // namespace

// Select-all keeps what is chosen and fills only the places still free, counted against the number
// of files.
TEST_F(Picker, ThreeFilesOnePreselectedAllSelectFillsFromTheTop)
{
    QList<QList<int>> reports;
    auto* v = open({4}, 3, &reports);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->rows().size(), 300);
    EXPECT_TRUE(v->rows()[4]->value());
    EXPECT_EQ(v->countText(), QStringLiteral("Select Patch import Location (1 / 3)"));
    // One location for three files is too few, so the button is disabled and the picture carries a
    // colour filter; both change once the count reaches 3.
    EXPECT_FALSE(v->importButton()->isEnabled());
    EXPECT_TRUE(v->picker()->getColorFilter().has_value());
    // A tap on the disabled button must not reach the callback.
    tap(v->importButton());
    EXPECT_TRUE(reports.isEmpty());

    tapSelectAllText(v);
    EXPECT_TRUE(v->picker()->allSelect());
    // Two places are free beside the preselected 4, and the lowest unchosen rows take them: 0 and
    // 1.
    EXPECT_EQ(v->picker()->getSelectLocation(), (QList<int>{0, 1, 4}));
    EXPECT_TRUE(v->rows()[0]->value() && v->rows()[1]->value());
    EXPECT_EQ(v->countText(), QStringLiteral("Select Patch import Location (3 / 3)"));
    EXPECT_TRUE(v->importButton()->isEnabled());
    EXPECT_FALSE(v->picker()->getColorFilter().has_value());
    tap(v->importButton());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], (QList<int>{0, 1, 4}));
    EXPECT_TRUE(handle->isOpen()); // the caller closes it when its import ends
}

// With two files, rows 10 and 3 use up both places, and a third choice is refused until one is
// given back.
TEST_F(Picker, ChoosingBeyondTheFileCountIsRefusedWithTheHint)
{
    QList<QList<int>> reports;
    auto* v = open({}, 2, &reports);
    tapRowBox(v, 10);
    tapRowBox(v, 3);
    EXPECT_EQ(v->picker()->getSelectLenght(), 2);
    tapRowBox(v, 20);
    // The row's tick and the picker's own record are checked separately, because a refused tap has
    // to leave both unchanged.
    EXPECT_FALSE(v->rows()[20]->value());
    EXPECT_FALSE(v->picker()->isChosen(20));
    ASSERT_TRUE(Toast::current());
    auto* toast = dynamic_cast<ToastWidget*>(Toast::current()->content());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("The selected locations are already more than the patch files your selected."));
    tapRowBox(v, 10); // unchoosing is always allowed
    EXPECT_EQ(v->picker()->getSelectLocation(), (QList<int>{3}));
    // Only row 3 is left for two files, so this tap reports nothing; row 250 then completes the
    // pair.
    tap(v->importButton());
    EXPECT_TRUE(reports.isEmpty());
    tapRowBox(v, 250);
    tap(v->importButton());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], (QList<int>{3, 250})); // ascending, whatever the order chosen
}

// Preselection is not cut down to the file count. Three locations for two files leave the button
// enabled, but its tap opens a warning instead of reporting.
TEST_F(Picker, MorePreselectedThanFilesWarnsUntilOneIsUnchosen)
{
    QList<QList<int>> reports;
    auto* v = open({7, 8, 9}, 2, &reports);
    EXPECT_TRUE(v->importButton()->isEnabled());
    tap(v->importButton());
    EXPECT_TRUE(reports.isEmpty());
    VXOverlayRef warning = host->topmostModal();
    // The topmost modal must be a new layer over the picker; if it were the picker itself, no
    // warning was opened.
    ASSERT_NE(warning, handle);
    auto* prompt = dynamic_cast<PromptDialog*>(warning->content());
    ASSERT_NE(prompt, nullptr);
    // The warning offers nothing to decide, hence "OK" alone, and closing it returns to the picker
    // with the choice unchanged.
    EXPECT_EQ(prompt->cancelButton(), nullptr);
    EXPECT_NE(vxui::button(prompt, QStringLiteral("OK")), nullptr);
    tap(prompt->okButton());
    EXPECT_FALSE(warning->isOpen());
    EXPECT_TRUE(handle->isOpen());
    // Dropping 8 leaves 7 and 9, exactly one location per file, so the next tap reports them.
    tapRowBox(v, 8);
    tap(v->importButton());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], (QList<int>{7, 9}));
}

TEST_F(Picker, SelectAllNeverUnchoosesAndItsUntickClearsEverything)
{
    QList<QList<int>> reports;
    auto* v = open({7, 8, 9}, 2, &reports);
    tapSelectAllBox(v); // already more than files: nothing is added, nothing removed
    EXPECT_EQ(v->picker()->getSelectLocation(), (QList<int>{7, 8, 9}));
    // The flag is set even though the fill had nothing to add, so the next tap counts as an untick
    // and clears the preselected rows too.
    EXPECT_TRUE(v->picker()->allSelect());
    tapSelectAllBox(v);
    EXPECT_FALSE(v->picker()->allSelect());
    EXPECT_TRUE(v->picker()->getSelectLocation().isEmpty());
    EXPECT_FALSE(v->rows()[7]->value());
    // Choosing single rows leaves the select-all flag alone.
    tapRowBox(v, 5);
    EXPECT_FALSE(v->picker()->allSelect());
}

// The scroll target is the first entry in the caller's order, not the lowest row: 120 comes before
// 3, and 120 rows of 40 pixels make 4800.
TEST_F(Picker, TheListScrollsToTheCallersFirstPreselectionAfterOpening)
{
    QList<QList<int>> reports;
    auto* v = open({120, 3}, 2, &reports);
    // Right after opening the list is still at the top; the scroll comes later from the event
    // loop, which is why the next check waits.
    EXPECT_EQ(v->scrollBar()->value(), 0);
    // The QtTest macros only log inside a GoogleTest body; the wait has to fail the test itself.
    EXPECT_TRUE(vxtest::spinUntil([&] { return v->scrollBar()->value() == 4800; }, 5000)) << v->scrollBar()->value();

    auto* none = open({}, 1, &reports);
    // Moved away from the top by hand first, so that reaching 0 proves a scroll took place even
    // with no preselection.
    none->scrollBar()->setValue(200);
    EXPECT_TRUE(vxtest::spinUntil([&] { return none->scrollBar()->value() == 0; }, 5000)) << none->scrollBar()->value();
}

// Three ways of closing are tried on three pickers with one shared counter: the cancel button, the
// close icon and a tap on the overlay.
TEST_F(Picker, CancelRunsTheOptionalCallbackOnceTheCloseIconNever)
{
    QList<QList<int>> reports;
    int cancels = 0;
    auto* v = open({1}, 1, &reports, &cancels);
    tap(v->cancelButton());
    EXPECT_FALSE(handle->isOpen());
    EXPECT_EQ(cancels, 1);

    v = open({1}, 1, &reports, &cancels);
    ASSERT_NE(v->closeIcon(), nullptr);
    tap(v->closeIcon());
    EXPECT_FALSE(handle->isOpen());
    open({1}, 1, &reports, &cancels);
    tapAt(QPoint(5, 5)); // the overlay
    EXPECT_FALSE(handle->isOpen());
    // Still 1 after all three, so only the cancel button ran the callback.
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Picker, CancelClosesThePickerNotTheHintToastAboveIt)
{
    QList<QList<int>> reports;
    int cancels = 0;
    auto* v = open({}, 1, &reports, &cancels);
    tapRowBox(v, 2);
    tapRowBox(v, 5); // one file: the hint toast opens above the picker
    ASSERT_TRUE(Toast::current() && Toast::current()->isOpen());
    // Keeps its own reference, so the same toast can be checked after the picker has closed.
    const VXOverlayRef toast = Toast::current();
    tap(v->cancelButton());
    EXPECT_FALSE(handle->isOpen());
    EXPECT_TRUE(toast->isOpen());
    EXPECT_EQ(cancels, 1);
}

TEST_F(Picker, WithoutAPatchListThereAreNoRows)
{
    // Emptied after SetUp and before open(), so preselected row 2 has nothing to refer to and is
    // dropped from the count.
    names.clear();
    QList<QList<int>> reports;
    auto* v = open({2}, 1, &reports);
    EXPECT_TRUE(v->rows().isEmpty());
    EXPECT_EQ(v->picker()->getSelectLenght(), 0);
    tap(v->importButton());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Picker, PatchNumbersFollowTheConnectedModel)
{
    // The model sets how many patches share a bank; bank and patch count from 1. With five per
    // bank, index 7 is 1 * 5 + 2, so "A02-3", and 299 is 59 * 5 + 4, so "A60-5". Four per bank
    // gives "A02-4" and six gives "A02-2".
    const struct {
        VXDeviceModel model;
        int index;
        const char* text;
    } cases[] = {
        {VXDeviceModel::qx720, 7, "A02-3"}, {VXDeviceModel::qx720, 0, "A01-1"}, {VXDeviceModel::qx720, 299, "A60-5"},
        {VXDeviceModel::qx640, 7, "A02-4"}, {VXDeviceModel::qx510, 7, "A02-2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VXImportPicker::getPresetNumberWithIndex(c.model, c.index), QString::fromLatin1(c.text)) << c.index;
    }
}

// ---- "Save As" --------------------------------------------------------------------------------

TEST_F(Picker, SaveAsShowsTheGivenPatchNumberAndReportsThePick)
{
    QList<QPair<int, QString>> saves;
    auto* w = VXAlertWidget::getPresetSaveWindow(nullptr, QStringLiteral("Save As"), QStringLiteral("Lead"), 7,
                                                 VXDeviceModel::qx720, VXPresetSaveWindow::kPatchCount, [&](int i, const QString& n) { saves.append({i, n}); });
    handle = VXAlertWidget::showAlertBox(nullptr, w, VXAlertWidget::getAppDefaultStyle());
    EXPECT_EQ(w->numberField()->fieldText(), QStringLiteral("A02-3"));
    EXPECT_EQ(w->numberField()->itemCount(), 300);
    tap(w->numberField());
    ASSERT_TRUE(w->numberField()->isPopupOpen());
    // List rows are zero based like the reported index, so row 1 is shown as "A01-2" and saved as
    // 1.
    tap(w->numberField()->selectionWidget()->rows().at(1));
    EXPECT_EQ(w->selectedIndex(), 1);
    EXPECT_EQ(w->numberField()->fieldText(), QStringLiteral("A01-2"));
    w->nameField()->setFocus();
    QTest::keyClick(w->nameField(), Qt::Key_Slash); // refused by the name filter
    EXPECT_EQ(w->nameField()->text(), QStringLiteral("Lead"));
    tap(w->okButton());
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].first, 1);
    EXPECT_EQ(saves[0].second, QStringLiteral("Lead"));
    EXPECT_FALSE(handle->isOpen());
}

TEST_F(Picker, SaveAsWithoutACurrentPatchHasNoNumbersAndKeepsTheGivenIndex)
{
    // A patch count of 0 leaves the number field without entries, and the index passed in, 7,
    // comes back unchanged on saving.
    QList<QPair<int, QString>> saves;
    auto* w = VXAlertWidget::getPresetSaveWindow(nullptr, QStringLiteral("Save As"), QString(), 7, VXDeviceModel::qx720,
                                                 0, [&](int i, const QString& n) { saves.append({i, n}); });
    handle = VXAlertWidget::showAlertBox(nullptr, w, VXAlertWidget::getAppDefaultStyle());
    EXPECT_EQ(w->numberField()->itemCount(), 0);
    tap(w->okButton()); // an empty name: nothing, the window stays
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_TRUE(handle->isOpen());
    w->nameField()->setFocus();
    // Twenty characters are typed and sixteen stay: "Clean " takes six, ten digits follow, and the
    // last four are dropped.
    QTest::keyClicks(w->nameField(), QStringLiteral("Clean 01234567890123"));
    EXPECT_EQ(w->nameField()->text(), QStringLiteral("Clean 0123456789"));
    tap(w->okButton());
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].first, 7);
    EXPECT_EQ(saves[0].second, QStringLiteral("Clean 0123456789"));
    EXPECT_FALSE(handle->isOpen());
}

// ---- "Save Template" --------------------------------------------------------------------------

TEST_F(Picker, SaveTemplateReportsPositionAndNameAndStaysOpen)
{
    QList<QPair<int, QString>> saves;
    handle = SaveTemplateDialog::show([&](int p, const QString& n) { saves.append({p, n}); }, 4, QString());
    auto* d = dynamic_cast<SaveTemplateDialog*>(handle->content());
    ASSERT_NE(d, nullptr);
    // Position 4 is shown counted from one with two digits, "05", while the callback still
    // receives 4.
    EXPECT_EQ(d->positionField()->fieldText(), QStringLiteral("05"));
    tap(d->okButton()); // an empty name goes to the caller, which ignores it
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0], qMakePair(4, QString()));
    EXPECT_TRUE(handle->isOpen());

    tap(d->positionField());
    ASSERT_TRUE(d->positionField()->isPopupOpen());
    ASSERT_EQ(d->positionField()->itemCount(), 5);
    EXPECT_EQ(d->positionField()->itemText(0), QStringLiteral("01"));
    tap(d->positionField()->selectionWidget()->rows().at(1));
    d->nameField()->setFocus();
    // The slash is filtered out, and the x behind it finds the field already full at 11
    // characters.
    QTest::keyClicks(d->nameField(), QStringLiteral("My Template/x"));
    EXPECT_EQ(d->nameField()->text(), QStringLiteral("My Template")); // 11 characters, the slash refused
    tap(d->okButton());
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[1], qMakePair(1, QStringLiteral("My Template")));
    EXPECT_TRUE(handle->isOpen());
    // Cancel closes the dialog without another report, so the list stays at two.
    tap(d->cancelButton());
    EXPECT_FALSE(handle->isOpen());
    EXPECT_EQ(saves.size(), 2);
    EXPECT_EQ(SaveTemplateDialog::positionText(0), QStringLiteral("01"));
}
