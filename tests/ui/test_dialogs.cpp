// The modal dialogs: the name filter, the prompt's actions, the input dialogs, the progress
// dialog and the spinner panels.
#include "ui_helpers.h"

#include "dialog/dialog_helper.h"
#include "dialog/loading_dialog.h"
#include "dialog/vx_name_filter.h"
#include "support/QtTestHelpers.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QLineEdit>

namespace {

// Fixture for the dialog tests. The dialogs open as layers on the inherited host, and the handle
// that DialogHelper returns gives access to the content, the options and the open state.
class Dialogs : public vxui::Window {
protected:
    // Null when no modal is open.
    QWidget* top() const { return host->topmostModal() ? host->topmostModal()->content() : nullptr; }
    // Null both when no modal is open and when the topmost one holds another type.
    template <typename T>
    T* topAs() const
    {
        return dynamic_cast<T*>(top());
    }
};

// Makes a callback that appends a name to the log. The log is held by reference and the name as a
// bare pointer, so the log has to outlive the dialog and the name should be a string literal.
std::function<void()> note(std::vector<std::string>& log, const char* what)
{
    return [&log, what] { log.push_back(what); };
}

} // namespace

TEST(NameFilter, FieldBeforeEditAfter)
{
    const QString nbsp(QChar(0x00A0));
    struct Case {
        // Used only in the failure message; the limit and the flag decide the behaviour.
        const char* field;
        QString before;
        QString after; // the text the edit would make
        int limit;
        // What a refused edit leaves behind: false keeps the text from before, true empties the
        // field.
        bool emptyOnRefuse;
        QString result;
    };
    // The cut to the limit comes before the character check, and one bad character refuses the
    // whole edit. "ab/cdefgh" is cut to "ab/cdef", which still holds the slash, so the label field
    // empties. "Verse 12" is only cut to "Verse 1", which is no refusal, so the text stays.
    const Case cases[] = {
        {"name", "abc", "abc/", 16, false, "abc"},                    // slash refused
        {"name", "abc", "abcd", 16, false, "abcd"},
        {"name", "", "ABCDEFGHIJKLMNOPQRST", 16, false, "ABCDEFGHIJKLMNOP"}, // pasted 20: first 16 kept
        {"name", "abc", "abc\u00e9", 16, false, "abc"},              // not ASCII
        {"name", "abc", "ab" + nbsp + "c", 16, false, "ab" + nbsp + "c"}, // no-break space allowed
        {"name", "abc", "a\tc", 16, false, "abc"},                    // control character
        {"name", "abc", "中文", 16, false, "abc"},
        {"name", "x", "~!@#%.&^*,?_+-'();:<=>[]\\{}|$\"` ", 40, false, "~!@#%.&^*,?_+-'();:<=>[]\\{}|$\"` "},
        {"name", "abc", "", 16, false, ""},                           // empty is always allowed
        {"template", "", "123456789012", 11, false, "12345678901"},
        {"label", "Verse", "Verse/", 7, true, ""},                    // the label field empties
        {"label", "Verse", "Verse 1", 7, true, "Verse 1"},
        {"label", "Verse 1", "Verse 12", 7, true, "Verse 1"},         // an eighth character is cut off
        {"label", "", "ab/cdefgh", 7, true, ""},                      // cut first, then refused
    };
    for (const Case& c : cases)
        EXPECT_EQ(VXNameFilter::apply(c.before, c.after, c.limit, c.emptyOnRefuse), c.result)
            << c.field << ": '" << qPrintable(c.before) << "' -> '" << qPrintable(c.after) << "'";
}

TEST_F(Dialogs, NameFieldsFilterTyping)
{
    // Lives on the stack although the window is its parent. It is destroyed at the end of the test
    // body, before the window, and takes itself off the parent's list, so it is not deleted twice.
    VXNameField name(16);
    name.setParent(window.get());
    name.show();
    name.setFocus();
    QTest::keyClicks(&name, QStringLiteral("abc"));
    QTest::keyClicks(&name, QStringLiteral("/"));
    EXPECT_EQ(name.text(), QStringLiteral("abc"));
    name.clear();
    // insert() delivers all 20 characters as a single edit, unlike keyClicks(), which sends them
    // one by one.
    name.insert(QStringLiteral("ABCDEFGHIJKLMNOPQRST")); // a paste of 20
    EXPECT_EQ(name.text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QTest::keyClicks(&name, QStringLiteral("Z")); // a 17th character
    EXPECT_EQ(name.text(), QStringLiteral("ABCDEFGHIJKLMNOP"));

    VXNameField label(7, /*emptyOnRefuse=*/true);
    label.setParent(window.get());
    label.show();
    label.setFocus();
    QTest::keyClicks(&label, QStringLiteral("Chorus"));
    QTest::keyClicks(&label, QStringLiteral("/"));
    EXPECT_EQ(label.text(), QString());
    QTest::keyClicks(&label, QStringLiteral("1234567"));
    // Too long is not the same as refused: the eighth character is cut off and the seven stay,
    // whereas the slash above emptied the field.
    QTest::keyClicks(&label, QStringLiteral("8"));
    EXPECT_EQ(label.text(), QStringLiteral("1234567"));
}

// Each row: how the prompt is made, what is done, the callbacks in order, whether it is still open.
TEST_F(Dialogs, PromptActions)
{
    // Plain, NotDismissible and NoPop open the two-button prompt and differ in one option each;
    // Exp opens the variant with the extra button.
    enum Kind { Plain, NotDismissible, NoPop, Exp };
    enum Action { Ok, CancelBtn, Extra, Cross, Barrier, PanelTap, Escape };
    struct Case {
        Kind kind;
        Action action;
        std::vector<std::string> calls;
        bool open;
    };
    // A barrier tap closes a plain prompt without calling anything, while the cross and Escape
    // count as cancel. With NoPop only OK leaves the prompt open; Cancel still closes it.
    const Case cases[] = {
        {Plain, Ok, {"confirm"}, false},
        {Plain, CancelBtn, {"cancel"}, false},
        {Plain, Cross, {"cancel"}, false},
        {Plain, Barrier, {}, false},
        {Plain, PanelTap, {}, false},
        {Plain, Escape, {"cancel"}, false},
        {NotDismissible, Barrier, {}, true},
        {NotDismissible, PanelTap, {}, true},
        {NotDismissible, Ok, {"confirm"}, false},
        {NoPop, Ok, {"confirm"}, true},
        {NoPop, CancelBtn, {"cancel"}, false},
        {Exp, Extra, {"extra"}, false},
        {Exp, CancelBtn, {"cancel"}, false},
        {Exp, Ok, {"confirm"}, false},
        {Exp, Barrier, {}, true},
        {Exp, Cross, {"cancel"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        // Starts as true and is overwritten inside confirm, so the check after the switch also
        // fails if confirm never ran.
        bool openAtCallback = true;
        auto confirm = [&] {
            log.push_back("confirm");
            openAtCallback = host->topmostModal() != nullptr;
        };
        VXOverlayRef h;
        if (c.kind == Exp) {
            // The argument order here is cancel, confirm, extra, whereas textPromptDialog takes
            // confirm first and cancel through the options.
            h = DialogHelper::textPromptDialogExp(QStringLiteral("Export"), note(log, "cancel"), confirm,
                                                  note(log, "extra"), QStringLiteral("Content"), QStringLiteral("Title"));
        } else {
            VXPromptOptions o;
            o.barrierDismissible = c.kind != NotDismissible;
            o.isPop = c.kind != NoPop;
            o.onCancel = note(log, "cancel");
            h = DialogHelper::textPromptDialog(confirm, QStringLiteral("Content"), QStringLiteral("Title"), o);
        }
        auto* prompt = dynamic_cast<PromptDialog*>(h->content());
        // Stops before the switch, which uses the pointer in most of its branches.
        ASSERT_NE(prompt, nullptr);
        switch (c.action) {
        case Ok: tap(prompt->okButton()); break;
        case CancelBtn: tap(prompt->cancelButton()); break;
        case Extra: tap(prompt->extraButton()); break;
        case Cross: tap(prompt->closeIcon()); break;
        // A point near the window's left edge that has to stay outside the panel for this to count
        // as a barrier tap.
        case Barrier: tapAt(QPoint(30, 700)); break;
        // Just inside the panel's left edge, where no button may lie, otherwise the tap would not
        // test the bare panel.
        case PanelTap: tap(prompt, prompt->panelRect().topLeft() + QPoint(5, 60)); break;
        case Escape: escape(); break;
        }
        // The enums print as numbers: "kind 0 action 4" is a barrier tap on a plain prompt.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " action " << c.action);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(h->isOpen(), c.open);
        if (c.kind != NoPop && c.action == Ok) {
            EXPECT_FALSE(openAtCallback) << "OK closes first, then confirms";
        }
        // Removes the prompts that are meant to stay open. A leftover one would still be the
        // topmost modal in the next round and spoil openAtCallback. Most handles are closed
        // already at this point, so a second close() has to do no harm.
        h->close();
    }
}

TEST_F(Dialogs, PromptButtonsAndBarriers)
{
    auto plain = DialogHelper::textPromptDialog({}, QStringLiteral("c"), QStringLiteral("t"));
    auto* p = dynamic_cast<PromptDialog*>(plain->content());
    EXPECT_EQ(p->okButton()->width(), 140);
    EXPECT_EQ(p->cancelButton()->width(), 140);
    EXPECT_EQ(p->okButton()->height(), 40);
    EXPECT_EQ(p->panelRect().width(), 400);
    // An alpha of 51 is 0.2 * 255.
    EXPECT_EQ(plain->options().barrierColor, QColor(0, 0, 0, 51)); // black 20 %
    EXPECT_TRUE(plain->options().barrierDismissible);
    plain->close();
    VXPromptOptions alone;
    alone.ifCancelBtn = false;
    auto okOnly = DialogHelper::textPromptDialog({}, QStringLiteral("c"), QStringLiteral("t"), alone);
    p = dynamic_cast<PromptDialog*>(okOnly->content());
    // Without a cancel button the accessor returns null, so callers have to check it. The OK
    // button keeps its width of 140.
    EXPECT_EQ(p->cancelButton(), nullptr);
    EXPECT_EQ(p->okButton()->width(), 140);
    okOnly->close();
    auto three = DialogHelper::textPromptDialogExp(QStringLiteral("Export"), {}, {}, {}, QStringLiteral("c"), QStringLiteral("t"));
    p = dynamic_cast<PromptDialog*>(three->content());
    for (VXDialogButton* b : {p->cancelButton(), p->extraButton(), p->okButton()})
        EXPECT_EQ(b->width(), 90);
    // QRect::right() is x + width - 1, hence the extra 1. With Cancel at x = 0 and 90 wide,
    // right() is 89, and a gap of 20 puts the extra button at 110.
    EXPECT_EQ(p->extraButton()->x() - p->cancelButton()->geometry().right() - 1, 20);
    EXPECT_FALSE(three->options().barrierDismissible);
    three->close();
    // The extra button's text is translated by the dialog; the caller's texts are not.
    chinese();
    // The content is deliberately the same word as the button label, so one dialog shows both the
    // translated and the untouched use of it.
    three = DialogHelper::textPromptDialogExp(QStringLiteral("Export"), {}, {}, {}, QStringLiteral("Export"), QStringLiteral("t"));
    p = dynamic_cast<PromptDialog*>(three->content());
    EXPECT_EQ(p->extraButton()->shownLabel(), QStringLiteral("导出"));
    bool callerTextUntranslated = false;
    // Searches all nested texts, since the dialog offers no accessor for its content here. A
    // single one that still reads "Export" is enough.
    for (auto* t : p->findChildren<VXText*>())
        callerTextUntranslated |= t->text() == QStringLiteral("Export");
    EXPECT_TRUE(callerTextUntranslated);
}

TEST_F(Dialogs, WidgetPromptOnlyItsButtonsClose)
{
    std::vector<std::string> log;
    auto h = DialogHelper::widgetTextPromptDialog(note(log, "confirm"), new VXText(QStringLiteral("Body")),
                                                  new VXText(QStringLiteral("Heading")), note(log, "cancel"));
    auto* d = dynamic_cast<WidgetPromptDialog*>(h->content());
    tapAt(QPoint(30, 700));
    // The barrier tap neither closes nor calls back; the log checked at the end has no entry for
    // it.
    EXPECT_TRUE(h->isOpen());
    tap(d->closeIcon());
    EXPECT_FALSE(h->isOpen());
    // Content and heading may both be null, and the cancel callback may be left out.
    h = DialogHelper::widgetTextPromptDialog(note(log, "confirm"), nullptr, nullptr);
    tap(dynamic_cast<WidgetPromptDialog*>(h->content())->okButton());
    EXPECT_FALSE(h->isOpen());
    // The cross of the first dialog counts as cancel, and the second dialog adds confirm.
    EXPECT_EQ(log, (std::vector<std::string>{"cancel", "confirm"}));
}

TEST_F(Dialogs, NameInputReportsAnyTextAndClosesEveryWay)
{
    std::vector<QString> confirmed;
    auto h = DialogHelper::sinlgeInputDialog(QStringLiteral("Please type in Patch name"),
                                             [&](const QString& t) { confirmed.push_back(t); }, QStringLiteral("abc"),
                                             QStringLiteral("Rename"));
    auto* d = dynamic_cast<SingleInputDialog*>(h->content());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->panelRect().width(), 450);
    EXPECT_EQ(h->options().barrierColor, QColor(0, 0, 0, 128)); // black 50 %
    // The field has the focus as soon as the dialog opens, so the user can type without a click.
    EXPECT_EQ(window->focusWidget(), d->field());
    QTest::keyClicks(d->field(), QStringLiteral("/"));
    EXPECT_EQ(d->text(), QStringLiteral("abc"));
    d->field()->clear();
    tap(d->okButton()); // OK reports an empty text too
    EXPECT_FALSE(h->isOpen());
    // One entry that is empty, as opposed to no entry: the caller has to deal with an empty name
    // itself.
    EXPECT_EQ(confirmed, (std::vector<QString>{QString()}));

    // The ways are Cancel, the cross, a barrier tap and Escape. Each round opens a new dialog,
    // because the previous one is closed.
    for (int way = 0; way < 4; ++way) {
        h = DialogHelper::sinlgeInputDialog(QString(), [&](const QString& t) { confirmed.push_back(t); },
                                            QStringLiteral("x"), QStringLiteral("t"));
        d = dynamic_cast<SingleInputDialog*>(h->content());
        if (way == 0)
            tap(d->cancelButton());
        else if (way == 1)
            tap(d->closeIcon());
        else if (way == 2)
            tapAt(QPoint(30, 700));
        else
            escape();
        EXPECT_FALSE(h->isOpen()) << way;
    }
    // Still only the empty text from the OK above, so none of the four ways reported anything.
    EXPECT_EQ(confirmed.size(), 1u);
    // A tap on the panel does nothing.
    h = DialogHelper::sinlgeInputDialog(QString(), {}, QString(), QStringLiteral("t"));
    d = dynamic_cast<SingleInputDialog*>(h->content());
    tap(d, d->panelRect().topLeft() + QPoint(3, 3));
    EXPECT_TRUE(h->isOpen());
}

TEST_F(Dialogs, LabelInputKeepsTypingAndSavesOnlyANonEmptyLabel)
{
    std::vector<QString> saved;
    auto h = DialogHelper::textFieldDialog2([&](const QString& t) { saved.push_back(t); }, QStringLiteral("Name"),
                                            QStringLiteral("Scene Rename"), QStringLiteral("Verse"));
    auto* d = dynamic_cast<TextFieldDialog2*>(h->content());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field()->text(), QStringLiteral("Verse"));
    // "Verse 2" has seven characters, exactly the limit of this field.
    QTest::keyClicks(d->field(), QStringLiteral(" 2"));
    // Whatever redraws or relayouts the dialog, the typing stays.
    window->resize(1200, 700);
    d->update();
    d->adjustSize();
    // Resizing and update() work through events, so these have to be delivered before the text is
    // read. Otherwise the check would run before any redraw could have reset the field.
    QApplication::processEvents();
    vxtest::drainPosted();
    EXPECT_EQ(d->field()->text(), QStringLiteral("Verse 2"));
    QTest::keyClicks(d->field(), QStringLiteral("3")); // an eighth character is refused
    EXPECT_EQ(d->field()->text(), QStringLiteral("Verse 2"));
    // Makes room first. Typed after seven characters, the slash would be cut off as the eighth and
    // the text would stay. After the Backspace it fits the limit and is refused as a character.
    QTest::keyClick(d->field(), Qt::Key_Backspace);
    QTest::keyClicks(d->field(), QStringLiteral("/"));
    EXPECT_EQ(d->field()->text(), QString()) << "a refused character empties the field";
    tap(d->saveButton());
    EXPECT_TRUE(h->isOpen()) << "Save on an empty field does nothing";
    // Nothing was saved and the dialog is still open, so the user can go on typing in the same
    // field.
    EXPECT_TRUE(saved.empty());
    QTest::keyClicks(d->field(), QStringLiteral("Chorus"));
    tap(d->saveButton());
    EXPECT_FALSE(h->isOpen());
    EXPECT_EQ(saved, (std::vector<QString>{QStringLiteral("Chorus")}));
}

TEST_F(Dialogs, ProgressReportsTheEndOnceEachTimeItIsReachedFromBelow)
{
    // Shared pointers, because the test goes on changing both values while the dialog shows them;
    // the second dialog below uses them again.
    auto progress = std::make_shared<VXProgressValue>(0.0);
    auto status = std::make_shared<VXStatusText>(QStringLiteral("Importing"));
    int finished = 0;
    auto h = DialogHelper::linearProgressDialog(progress, status, QStringLiteral("Import Patch"), [&] { ++finished; });
    auto* d = dynamic_cast<LinearProgressDialog*>(h->content());
    ASSERT_NE(d, nullptr);
    const double steps[] = {0.2, 0.7, 1.0, 1.0, 1.2, 1.0, 0.5, 0.9, 1.0, 1.0};
    // The count rises only when the value goes from below 1.0 to 1.0 or more. Step 2 (0.7 to 1.0)
    // gives 1. The steps 1.0, 1.2 and 1.0 stay at the end and add nothing. The drop to 0.5 arms it
    // again, so step 8 (0.9 to 1.0) gives 2.
    const int expected[] = {0, 0, 1, 1, 1, 1, 1, 1, 2, 2};
    for (size_t i = 0; i < std::size(steps); ++i) {
        progress->setValue(steps[i]);
        // repaint() draws at once, so a report made from painting would show up in the count of
        // this very step.
        d->bar()->repaint(); // redraws at the end do not report again
        d->repaint();
        QApplication::processEvents();
        EXPECT_EQ(finished, expected[i]) << "step " << i;
        // The bar keeps the value as given, even 1.2; it is not limited to 1.0.
        EXPECT_DOUBLE_EQ(d->bar()->value(), steps[i]);
    }
    status->setValue(QStringLiteral("Import finished. "));
    EXPECT_EQ(d->statusText()->text(), QStringLiteral("Import finished. "));
    // The user cannot close it.
    escape();
    tapAt(QPoint(30, 700));
    tap(d);
    EXPECT_TRUE(h->isOpen());
    h->close();

    // Opened at the end already: reported once, after the opener has its handle.
    progress->setValue(1.0);
    // The first dialog left the count at 2.
    finished = 0;
    // Declared before the call because the callback closes the dialog through it. The assignment
    // happens only when linearProgressDialog() returns, so a callback during that call would find
    // an empty handle.
    VXOverlayRef second;
    second = DialogHelper::linearProgressDialog(progress, status, QStringLiteral("t"), [&] {
        ++finished;
        ASSERT_TRUE(second);
        second->close();
    });
    // Nothing may be reported before the opener has returned; the report arrives later, while
    // spinUntil() waits.
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(vxtest::spinUntil([&] { return finished == 1; }));
    EXPECT_FALSE(second->isOpen());
}

TEST_F(Dialogs, SpinnerPanelsTheUserCannotClose)
{
    auto loading = DialogHelper::showLoading();
    auto* panel = dynamic_cast<LoadingDialog*>(loading->content());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(180, 300));
    // The panel is centred in the window. Both points have to be in the same coordinates for this
    // comparison.
    EXPECT_EQ(panel->geometry().center(), window->rect().center());
    EXPECT_TRUE(panel->text().isEmpty());
    escape();
    tapAt(QPoint(10, 10));
    EXPECT_TRUE(loading->isOpen());

    auto busy = DialogHelper::showBusyOverlay();
    auto* wide = dynamic_cast<LoadingDialog*>(busy->content());
    EXPECT_EQ(wide->size(), QSize(1300 - 180, 300));
    // Two layers are open now, and Escape must not close the upper one.
    escape();
    EXPECT_TRUE(busy->isOpen());
    // Each closes its own layer.
    loading->close();
    // The lower layer was closed first, so closing goes by the handle and not by which layer is on
    // top.
    EXPECT_TRUE(busy->isOpen());
    busy->close();
    // No layer is left behind on the host.
    EXPECT_EQ(host->layers().size(), 0);
}

// Closing a dialog through its own buttons never closes another one above it.
TEST_F(Dialogs, ADialogClosesItsOwnLayerNotTheTopmost)
{
    std::vector<std::string> log;
    auto lower = DialogHelper::textPromptDialog(note(log, "lower confirm"), QStringLiteral("lower"), QStringLiteral("t"));
    auto upper = DialogHelper::showLoading();
    auto* lowerPrompt = dynamic_cast<PromptDialog*>(lower->content());
    // Calls click() directly instead of tapping, because the loading layer lies above this button
    // and a mouse tap would not have to reach it.
    lowerPrompt->okButton()->click(); // e.g. a shortcut or a timer acting on the lower dialog
    EXPECT_FALSE(lower->isOpen());
    EXPECT_TRUE(upper->isOpen());
    EXPECT_EQ(log, (std::vector<std::string>{"lower confirm"}));
}
