// The import dialogs' views bound to their controllers: ticks by tapping the rows, the count
// line and the Import button following the controller, Cancel and the controller closing it; the
// capture import dialog's close cross and Cancel both run the opener's callback; the app's
// interactions port opens the capture import dialog for given files with the offered slots ticked.
#include "RecordingInteractions.h"
#include "Views/Editor/ir_manager_page/ir_import_dialog_controller.h"
#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "Views/Editor/ir_manager_page/vx_ir_import_dialog.h"
#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"
#include "Widgets/list_checkBox.h"
#include "dialog/vx_AlertWidget.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXUserIRList.h"
#include "ui_helpers.h"
#include "utils/vx_task_manager.h"

#include <QAbstractButton>
#include <QFile>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Each test gets its own app model, a recorder for prompts and a temporary directory. controller()
// and open() are separate steps so that a test keeps the controller pointer and can drive the same
// dialog from both sides, by tapping the view or by calling the controller.
class IrImportView : public vxui::Window {
protected:
    std::unique_ptr<VXAppModel> root;
    vxtest::RecordingInteractions ui;
    QTemporaryDir dir;

    void SetUp() override
    {
        vxui::Window::SetUp();
        VXAppModelOptions o;
        // The transport reports success for whatever it is given, so the model can send without a
        // device.
        o.transport = [](uint32_t, const std::optional<VXPayloadMap>&, int) { return true; };
        root = std::make_unique<VXAppModel>(std::move(o));
        // The number of names set here is the number of rows the dialog must show:
        // RowsTickAndTheCountAndImportFollow expects 50. Index 2 breaks the "User IR n" pattern
        // with a name of its own.
        QList<VXUserIR> names;
        for (int i = 0; i < 50; ++i)
            names.append(VXUserIR{QStringLiteral("User IR %1").arg(i + 1)});
        names[2].name = QStringLiteral("Room Mic");
        root->userIRs().setNames(names);
    }
    void TearDown() override
    {
        root.reset();
        vxui::Window::TearDown();
    }
    // Writes the given number of small files, IR0.wav onwards, and hands their paths to a new
    // controller. That number is also the second figure of the count line, so controller(2) starts
    // at "(0 / 2)".
    IRImportDialogController* controller(int files)
    {
        QStringList paths;
        for (int i = 0; i < files; ++i) {
            paths << dir.filePath(QStringLiteral("IR%1.wav").arg(i));
            // The QFile goes out of scope at the end of each pass, which closes it and flushes its
            // bytes. The files are therefore complete on disk before takeFiles() gets the paths.
            QFile f(paths.back());
            f.open(QIODevice::WriteOnly);
            f.write("RIFF");
        }
        IRImportDialogController::Services s{root->taskQueue(), root->userIRs(), root->deviceSession(), ui,
                                             [](const QString&) { return QString(); }};
        auto* c = new IRImportDialogController(s);
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can only be used in a
        // function returning void. After a refusal the test goes on with this controller.
        EXPECT_TRUE(c->takeFiles(paths));
        return c;
    }
    VXIRImportDialog* open(IRImportDialogController* c, VXOverlayRef* handle = nullptr)
    {
        VXOverlayRef h = VXIRImportDialog::show(window.get(), c);
        if (handle)
            *handle = h;
        // Lets events posted while showing run before the dialog is looked up and its rows are
        // used.
        QApplication::processEvents();
        // The overlay's content may be the dialog itself or a widget that contains it, so both are
        // tried. The result is null if neither holds, which is why callers assert on it before
        // use.
        return qobject_cast<VXIRImportDialog*>(h->content()) ? qobject_cast<VXIRImportDialog*>(h->content())
                                                             : h->content()->findChild<VXIRImportDialog*>();
    }
};

TEST_F(IrImportView, RowsTickAndTheCountAndImportFollow)
{
    auto* c = controller(2);
    VXIRImportDialog* d = open(c);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->rows().size(), 50);
    EXPECT_EQ(d->countText(), QStringLiteral("Select Location (0 / 2)"));
    EXPECT_FALSE(d->importButton()->isEnabled());
    // With 50 rows in a scroll area, the row is scrolled into view before it is tapped.
    d->list()->ensureWidgetVisible(d->rows()[2]);
    vxui::tap(d->rows()[2]);
    EXPECT_TRUE(d->rows()[2]->value());
    EXPECT_EQ(d->countText(), QStringLiteral("Select Location (1 / 2)"));
    // A change made on the controller shows too.
    c->tick(7, true);
    EXPECT_TRUE(d->rows()[7]->value());
    EXPECT_EQ(d->countText(), QStringLiteral("Select Location (2 / 2)"));
    EXPECT_TRUE(d->importButton()->isEnabled());
    vxui::tap(d->importButton());
    EXPECT_TRUE(c->importing());
    // Fatal, because back() on an empty container would be undefined behaviour.
    ASSERT_FALSE(ui.shown.empty());
    // The progress display goes to the recorder passed in as the controller's service, so the test
    // reads it from there instead of looking for a widget.
    EXPECT_EQ(ui.shown.back().kind, vxtest::RecordingInteractions::Kind::progress);
}

TEST_F(IrImportView, AllSelectByItsTextAndCancelCloses)
{
    auto* c = controller(3);
    VXOverlayRef handle;
    VXIRImportDialog* d = open(c, &handle);
    ASSERT_NE(d, nullptr);
    QWidget* all = d->selectAll();
    // Five pixels in from the right edge, at half height, so the tap lands on the label and not on
    // the box at the start of the row.
    vxui::tap(all, QPoint(all->width() - 5, all->height() / 2)); // the text
    // Selecting all is limited by the files, not by the slots: three files tick rows 0, 1 and 2
    // out of 50.
    EXPECT_EQ(c->selection()->selected(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(d->rows()[1]->value());
    vxui::tap(d->cancelButton());
    EXPECT_FALSE(handle->isOpen());
}

TEST_F(IrImportView, TheControllerClosesTheDialog)
{
    auto* c = controller(1);
    VXOverlayRef handle;
    open(c, &handle);
    ASSERT_TRUE(handle->isOpen());
    // The signal is emitted by hand, so this covers only the link from the controller's signal to
    // the overlay, not what makes the controller send it.
    Q_EMIT c->closeRequested();
    QApplication::processEvents();
    EXPECT_FALSE(handle->isOpen());
}

class CaptureImportView : public vxui::Window {
protected:
    std::unique_ptr<VXAppModel> root;
    vxtest::RecordingInteractions ui;
    QTemporaryDir dir;
    // Counts the runs of the callback given to controllers built by controller(). A test that
    // opens several dialogs has to reset it between them.
    int callbacks = 0;

    void SetUp() override
    {
        vxui::Window::SetUp();
        VXAppModelOptions o;
        o.transport = [](uint32_t, const std::optional<VXPayloadMap>&, int) { return true; };
        root = std::make_unique<VXAppModel>(std::move(o));
        root->connectedDevice().setModel(VXDeviceModel::qx720);
        root->connectedDevice().setFirmwareVersion(QStringLiteral("V1.1.1"));
    }
    void TearDown() override
    {
        root.reset();
        vxui::Window::TearDown();
    }
    // The files hold plain text and takeFiles() is still expected to accept them, so acceptance at
    // this stage must not depend on their content.
    CaptureImportDialogController* controller(int files, CaptureImportDialogController::Mode mode)
    {
        QStringList paths;
        for (int i = 0; i < files; ++i) {
            paths << dir.filePath(QStringLiteral("Clone%1.clo").arg(i));
            QFile f(paths.back());
            f.open(QIODevice::WriteOnly);
            f.write("not a capture");
        }
        CaptureImportDialogController::Services s{root->captures(), root->deviceSession(), ui, {}};
        auto* c = new CaptureImportDialogController(s, mode, [this] { ++callbacks; });
        EXPECT_TRUE(c->takeFiles(paths));
        return c;
    }
    // Unlike the helper in IrImportView, this one writes through the handle pointer without a
    // check, so it must not be null.
    VXCaptureImportDialog* open(CaptureImportDialogController* c, VXOverlayRef* handle)
    {
        *handle = VXCaptureImportDialog::show(window.get(), c);
        QApplication::processEvents();
        auto* d = qobject_cast<VXCaptureImportDialog*>((*handle)->content());
        return d ? d : (*handle)->content()->findChild<VXCaptureImportDialog*>();
    }
};

TEST_F(CaptureImportView, ItListsTheCaptureSlotsAndTicksLikeTheOtherPicker)
{
    auto* c = controller(3, CaptureImportDialogController::Mode::pickLocal);
    VXOverlayRef handle;
    VXCaptureImportDialog* d = open(c, &handle);
    ASSERT_NE(d, nullptr);
    // Compared with the model's own slot count instead of a fixed number. The slots used below, 1,
    // 4 and 7, must exist for the test to make sense.
    EXPECT_EQ(d->rows().size(), root->captures().slotCount());
    EXPECT_EQ(d->countText(), QStringLiteral("Select Location (0 / 3)"));
    EXPECT_FALSE(d->importButton()->isEnabled());
    vxui::tap(d->rows()[1]);
    c->tick(4, true);
    c->tick(7, true);
    EXPECT_TRUE(d->rows()[1]->value());
    EXPECT_EQ(d->countText(), QStringLiteral("Select Location (3 / 3)"));
    EXPECT_TRUE(d->importButton()->isEnabled());
}

TEST_F(CaptureImportView, TheCloseCrossAndCancelBothRunTheOpenersCallbackAndClose)
{
    // Each row names a way out and the accessor of its button. The accessors are members of the
    // base VXSlotPickDialog, so one loop body can call either on the capture dialog.
    struct Row {
        const char* way;
        QAbstractButton* (VXSlotPickDialog::*button)() const;
    };
    for (const Row& row : {Row{"close cross", &VXSlotPickDialog::closeCross},
                           Row{"Cancel", &VXSlotPickDialog::cancelButton}}) {
        // Reset for each way out, so that the expected 1 means exactly one run for this dialog: 0
        // would be a lost callback, 2 a close reported twice.
        callbacks = 0;
        auto* c = controller(1, CaptureImportDialogController::Mode::givenPaths);
        VXOverlayRef handle;
        VXCaptureImportDialog* d = open(c, &handle);
        ASSERT_NE(d, nullptr) << row.way;
        QAbstractButton* b = (d->*row.button)();
        ASSERT_NE(b, nullptr) << row.way;
        vxui::tap(b);
        QApplication::processEvents();
        EXPECT_EQ(callbacks, 1) << row.way;
        EXPECT_FALSE(handle->isOpen()) << row.way;
    }
}

// The port of the app as its root builds it, over this window and the root's captures.
TEST_F(CaptureImportView, ThePortOpensTheDialogForGivenFilesWithTheOfferedSlotsTicked)
{
    VXOverlayInteractions port(window.get(),
                               VXCaptureImportDialog::opener(root->captures(), root->deviceSession(), nullptr));
    const int slots = root->captures().slotCount();
    // The first case offers slots 0 to 9, so fewer than ten would change what it tests. The third
    // case uses the count itself as an index, the first one past the end.
    ASSERT_GE(slots, 10);
    // The expected ticks follow one rule: go through the offered slots in order, skip those that
    // do not exist, stop at one per file. With one file, {slots, 5} gives {5} and {6, 2} gives
    // {6}; with three files, {7} gives only {7}.
    const struct {
        const char* what;
        int files;
        QList<int> offered;
        QList<int> ticked;
        QString count;
    } cases[] = {
        {"the capture manager's ten, two files", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1}, "(2 / 2)"},
        {"one slot offered, three files", 3, {7}, {7}, "(1 / 3)"},
        {"a slot the processor lacks is passed over", 1, {slots, 5}, {5}, "(1 / 1)"},
        {"the order offered, not the slot order", 1, {6, 2}, {6}, "(1 / 1)"},
        {"nothing offered", 2, {}, {}, "(0 / 2)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QStringList paths;
        for (int i = 0; i < k.files; ++i) {
            paths << dir.filePath(QStringLiteral("Given%1.clo").arg(i));
            QFile f(paths.back());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("bytes");
        }
        // The callbacks capture these by reference, so the dialog has to be closed before the pass
        // ends, as the tap on the cross below does.
        int closedByUser = 0, imported = 0;
        const VXInteractionRef handle =
            port.captureImport(VXCaptureImport{paths, [&] { ++closedByUser; }, k.offered, [&] { ++imported; }});
        QApplication::processEvents();
        ASSERT_TRUE(handle->isOpen());
        // The port returns only an interaction handle, so the dialog is reached through the host's
        // topmost modal.
        auto top = host->topmostModal();
        ASSERT_TRUE(top);
        auto* d = qobject_cast<VXCaptureImportDialog*>(top->content());
        if (!d)
            d = top->content()->findChild<VXCaptureImportDialog*>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->controller()->selection()->selected(), k.ticked);
        EXPECT_EQ(d->countText(), QStringLiteral("Select Location ") + k.count);
        // Import needs a slot for every file: one tick for three files leaves it disabled, and so
        // does nothing offered for two.
        EXPECT_EQ(d->importButton()->isEnabled(), k.ticked.size() == k.files);
        // Its close cross: the request's callback once, and the handle goes with the dialog.
        QSignalSpy closed(handle.get(), &VXInteraction::closed);
        vxui::tap(d->closeCross());
        QApplication::processEvents();
        EXPECT_EQ(closedByUser, 1);
        EXPECT_EQ(imported, 0);
        EXPECT_EQ(closed.size(), 1);
        EXPECT_FALSE(handle->isOpen());
        // Also keeps the cases apart, since the next pass takes the topmost modal to be its own
        // dialog.
        EXPECT_EQ(host->topmostModal(), nullptr);
    }
}

TEST_F(CaptureImportView, ThePortsHandleClosesTheDialogAndRefusedFilesOpenOnlyTheirPrompt)
{
    VXOverlayInteractions port(window.get(),
                               VXCaptureImportDialog::opener(root->captures(), root->deviceSession(), nullptr));
    const QString clo = dir.filePath(QStringLiteral("A.clo")), nam = dir.filePath(QStringLiteral("B.nam"));
    for (const QString& p : {clo, nam}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes");
    }
    int closedByUser = 0;
    VXInteractionRef handle = port.captureImport(VXCaptureImport{{clo}, [&] { ++closedByUser; }, {}, {}});
    ASSERT_TRUE(handle->isOpen());
    handle->close(); // its owner takes it away: no answer of the user
    QApplication::processEvents();
    EXPECT_EQ(host->topmostModal(), nullptr);
    EXPECT_EQ(closedByUser, 0);

    // Given files are checked for their type: a model file among them gets the prompt, no dialog.
    handle = port.captureImport(VXCaptureImport{{clo, nam}, [&] { ++closedByUser; }, {}, {}});
    QApplication::processEvents();
    // The handle stands for the import dialog, not for the prompt, so it is closed although a
    // modal is showing.
    EXPECT_FALSE(handle->isOpen());
    auto top = host->topmostModal();
    ASSERT_TRUE(top);
    EXPECT_EQ(qobject_cast<VXCaptureImportDialog*>(top->content()), nullptr);
    // Checked together with the content itself, because the dialog could be either the content or
    // nested inside it.
    EXPECT_EQ(top->content()->findChild<VXCaptureImportDialog*>(), nullptr);
    // The prompt has to go before the last check, which expects no modal at all.
    top->close();

    // A port that was given no way to open the dialog hands back a closed handle.
    VXOverlayInteractions bare(window.get());
    EXPECT_FALSE(bare.captureImport(VXCaptureImport{{clo}, {}, {}, {}})->isOpen());
    EXPECT_EQ(host->topmostModal(), nullptr);
    // The counter is shared by the whole test, so this also shows that neither the refusal nor
    // closing its prompt ran the callback.
    EXPECT_EQ(closedByUser, 0);
}

// closeCross() may return null, as it does for this picker, so code that handles both pickers has
// to check it before use.
TEST_F(IrImportView, TheUserIrPickerHasNoCloseCross)
{
    VXOverlayRef handle;
    VXIRImportDialog* d = open(controller(1), &handle);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->closeCross(), nullptr);
}

} // namespace
