// The shared alert set: tip close paths, delete, rename, the lock overlay and file checks.
#include "ui_helpers.h"

#include "dialog/dialog_helper.h"
#include "dialog/vx_AlertWidget.h"
#include "dialog/vx_name_filter.h"
#include "vx_components_package/vx_text.h"

#include <QSignalSpy>

namespace {

class Alerts : public vxui::Window {
protected:
    void SetUp() override
    {
        vxui::Window::SetUp();
    }
    void TearDown() override
    {
        vxui::Window::TearDown();
    }
    VXAlertWidget& alerts() { return _alerts; }
    // A fixture member, so it is destroyed only after TearDown() has dealt with the window.
    VXAlertWidget _alerts;
};

} // namespace

TEST_F(Alerts, TipAlertReportsCancelExactlyOnceOnEveryCloseButOk)
{
    enum Way { Ok, CancelBtn, Barrier, Escape, ByOwner };
    struct Case {
        Way way;
        int oks;
        int cancels;
    };
    // One row for each way to close, with the number of OK and cancel reports it must cause. In
    // each row exactly one of the two callbacks fires, once.
    const Case cases[] = {{Ok, 1, 0}, {CancelBtn, 0, 1}, {Barrier, 0, 1}, {Escape, 0, 1}, {ByOwner, 0, 1}};
    for (const Case& c : cases) {
        // Vectors instead of counters, so that the reported values can be checked as well as their
        // number.
        std::vector<bool> oks, cancels;
        auto h = alerts().getTipAlert(nullptr, QStringLiteral("Reset Global"), QStringLiteral("Continue?"),
                                      [&](bool v) { oks.push_back(v); }, true, [&](bool v) { cancels.push_back(v); });
        QWidget* box = h->content();
        switch (c.way) {
        case Ok: tap(vxui::button(box, QStringLiteral("OK"))); break;
        case CancelBtn: tap(vxui::button(box, QStringLiteral("Cancel"))); break;
        // A point near the left edge and low in the window, beside the alert, so the tap lands on
        // the barrier.
        case Barrier: tapAt(QPoint(20, 720)); break;
        case Escape: escape(); break;
        case ByOwner: h->close(); break;
        }
        // Adds the row's number to failures below: 0 is Ok, 4 is ByOwner.
        SCOPED_TRACE(int(c.way));
        EXPECT_FALSE(h->isOpen());
        EXPECT_EQ(int(oks.size()), c.oks);
        EXPECT_EQ(int(cancels.size()), c.cancels);
        for (bool v : oks)
            EXPECT_TRUE(v);
        for (bool v : cancels)
            EXPECT_TRUE(v);
        // The handle is still usable after its layer has closed. For the Ok row this also shows
        // that a later close is not reported as a cancel.
        h->close(); // again: nothing more is reported
        EXPECT_EQ(int(cancels.size()), c.cancels);
    }
}

TEST_F(Alerts, TipAlertWithoutCancelClosesOnlyOnOk)
{
    int oks = 0, cancels = 0;
    auto h = alerts().getTipAlert(nullptr, QStringLiteral("t"), QStringLiteral("m"), [&](bool) { ++oks; }, false,
                                  [&](bool) { ++cancels; });
    EXPECT_EQ(vxui::button(h->content(), QStringLiteral("Cancel")), nullptr);
    // With the flag before the cancel callback set to false, neither the barrier nor Escape may
    // close the alert, and neither may count as a cancel.
    tapAt(QPoint(20, 720));
    escape();
    EXPECT_TRUE(h->isOpen());
    tap(vxui::button(h->content(), QStringLiteral("OK")));
    EXPECT_FALSE(h->isOpen());
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 0);
    // Without a cancel callback nothing is reported on other closes either.
    auto plain = alerts().getTipAlert(nullptr, QStringLiteral("t"), QStringLiteral("m"), [&](bool) { ++oks; });
    tapAt(QPoint(20, 720));
    EXPECT_FALSE(plain->isOpen());
    // Still 1 from the first alert, whose counter the second one shares: closing by the barrier
    // must not pass for an OK.
    EXPECT_EQ(oks, 1);
}

TEST_F(Alerts, AlertBoxLook)
{
    auto h = alerts().getTipAlert(nullptr, QStringLiteral("t"), QStringLiteral("m"), {});
    // 87 % of 255 is 221.85, rounded to an alpha of 222.
    EXPECT_EQ(h->options().barrierColor, QColor(0, 0, 0, 222)); // black 87 %
    EXPECT_EQ(h->options().transition, VXTransition::SlideFromBottom);
    EXPECT_EQ(h->options().transitionMs, 400);
    const VXAlertStyle d = VXAlertWidget::getAppDefaultStyle();
    // The value is in ARGB order: FF is full opacity, followed by 08 for each of red, green and
    // blue.
    EXPECT_EQ(d.background.rgba(), 0xFF080808u);
    EXPECT_EQ(d.radius, 5);
    EXPECT_FALSE(d.isCloseButton);
    EXPECT_TRUE(d.isOverlayTapDismiss);
    EXPECT_EQ(d.animationMs, 400);
    for (auto* b : h->content()->findChildren<VXDialogButton*>())
        EXPECT_EQ(b->size(), QSize(140, 40));
}

TEST_F(Alerts, DeleteAlertAnswersThroughItsButtonsOnly)
{
    // Collects the answers of all three alerts below. Delete adds true, Cancel adds false and the
    // barrier tap adds nothing, hence the two values expected at the end.
    std::vector<bool> results;
    for (const char* button : {"Delete", "Cancel"}) {
        auto h = alerts().getDeleteAlert(nullptr, QStringLiteral("Delete Patch"), QStringLiteral("Sure?"),
                                         [&](bool v) { results.push_back(v); });
        tap(vxui::button(h->content(), QString::fromLatin1(button)));
        EXPECT_FALSE(h->isOpen());
    }
    auto h = alerts().getDeleteAlert(nullptr, QStringLiteral("t"), QStringLiteral("m"), [&](bool v) { results.push_back(v); });
    auto* del = vxui::button(h->content(), QStringLiteral("Delete"));
    EXPECT_EQ(del->background().rgba(), 0xFFD43333u);
    EXPECT_EQ(del->textColour().rgba(), 0xFFFAFAFAu);
    EXPECT_EQ(vxui::button(h->content(), QStringLiteral("Cancel"))->textColour().rgba(), 0xFF999999u);
    tapAt(QPoint(20, 720));
    EXPECT_FALSE(h->isOpen());
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(Alerts, RenameAlertFiltersAndRefusesAnEmptyName)
{
    std::vector<QString> names;
    auto h = alerts().getReName(nullptr, QStringLiteral("New Name"), QStringLiteral("Rename"), QStringLiteral("Crunch"),
                                [&](const QString& n) { names.push_back(n); });
    auto* field = h->content()->findChild<VXNameField*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Crunch"));
    EXPECT_EQ(field->maxLength(), 16);
    // Puts the cursor at the end with nothing selected, so that the keys below append to "Crunch"
    // instead of replacing it.
    field->setCursorPosition(field->text().size());
    field->deselect();
    // A slash is not an allowed character, so the key leaves the text as it was.
    QTest::keyClicks(field, QStringLiteral("/"));
    EXPECT_EQ(field->text(), QStringLiteral("Crunch"));
    // "Crunch" has 6 characters and this adds 11, which makes 17: the final 5 no longer fits.
    QTest::keyClicks(field, QStringLiteral(" Lead 12345"));
    EXPECT_EQ(field->text(), QStringLiteral("Crunch Lead 1234")); // the 17th character is refused
    field->clear();
    // OK on an empty field must keep the alert open and report nothing; the check of `names`
    // further down, which holds only "Lead", covers the second half.
    tap(vxui::button(h->content(), QStringLiteral("OK")));
    EXPECT_TRUE(h->isOpen());
    QTest::keyClicks(field, QStringLiteral("Lead"));
    tap(vxui::button(h->content(), QStringLiteral("OK")));
    EXPECT_FALSE(h->isOpen());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Lead")}));
    // The hint, in both languages.
    auto hint = [&](VXOverlayRef r) {
        // Both translations contain the number 16, so it finds the hint whatever the language. If
        // no text has it, the empty string fails the comparison.
        for (auto* t : r->content()->findChildren<VXText*>())
            if (t->text().contains(QStringLiteral("16")))
                return t->text();
        return QString();
    };
    h = alerts().getReName(nullptr, QString(), QString(), QString(), {});
    EXPECT_EQ(hint(h), QStringLiteral("1-16 characters/numbers"));
    h->close();
    // The language changes before the next alert is built, so the test covers the text chosen at
    // creation, not a retranslation of an open alert.
    chinese();
    h = alerts().getReName(nullptr, QString(), QString(), QString(), {});
    EXPECT_EQ(hint(h), QStringLiteral("请输入1-16个字符或者数字"));
}

TEST_F(Alerts, LockSequencesOpenOnceAndCloseOnlyTheLock)
{
    auto& a = alerts();
    a.showShowLockAlert(nullptr, true);
    // The repeated show must reuse the open lock, which is why one layer is expected below.
    a.showShowLockAlert(nullptr, true);
    ASSERT_TRUE(a.isLockShown());
    EXPECT_EQ(host->layers().size(), 1);
    // A copy of the handle, so the lock can still be questioned after it has been hidden.
    const VXOverlayRef lock = a.lockHandle();
    QSignalSpy closed(lock.get(), &VXOverlayHandle::closed);
    QWidget* panel = lock->content();
    EXPECT_EQ(panel->width(), 650);
    // The window is 740 high and 37.5 % of the free height lies above the panel: a panel 340 high
    // leaves 400 and starts at 150.
    EXPECT_EQ(panel->y(), qRound(0.375 * (740 - panel->height())));
    // No title was passed, so the default must show up in one of the panel's texts; the loop sets
    // the flag if any of them matches.
    bool defaultTitle = false;
    for (auto* t : panel->findChildren<VXText*>())
        defaultTitle |= t->text() == QStringLiteral("Dodod Evuda is in progress.");
    EXPECT_TRUE(defaultTitle);
    // The user cannot close it.
    escape();
    tapAt(QPoint(20, 720));
    tap(panel);
    EXPECT_TRUE(lock->isOpen());

    // A prompt above the lock: hiding the lock closes the lock, not the prompt.
    auto prompt = DialogHelper::textPromptDialog({}, QStringLiteral("c"), QStringLiteral("t"));
    a.showShowLockAlert(nullptr, false);
    EXPECT_FALSE(lock->isOpen());
    EXPECT_TRUE(prompt->isOpen());
    EXPECT_FALSE(a.isLockShown());
    // Hiding a lock that is already gone must do nothing: the spy still counts one close, and the
    // prompt is not closed in its place.
    a.showShowLockAlert(nullptr, false);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(prompt->isOpen());

    // A lock shown while a prompt is open lies above it and goes away alone.
    a.showShowLockAlert(nullptr, true, QStringLiteral("Internet function is in progress."));
    // The order of opening decides what lies on top, so this time the lock covers the prompt.
    EXPECT_EQ(host->topmostModal(), a.lockHandle());
    prompt->close();
    EXPECT_TRUE(a.isLockShown()) << "closing the prompt took the lock down";
    a.showShowLockAlert(nullptr, false);
    // Zero layers, because the prompt was closed before and the lock has now followed.
    EXPECT_EQ(host->layers().size(), 0);
}

TEST_F(Alerts, LockFlagFollowsItsOwnLayer)
{
    auto& a = alerts();
    a.showShowLockAlert(nullptr, true);
    // Its layer went away without a hide (the window's host was torn down): the next show opens
    // a lock again instead of believing one is up.
    a.lockHandle()->close();
    EXPECT_FALSE(a.isLockShown());
    a.showShowLockAlert(nullptr, true);
    // The count of one shows that the new lock replaced the closed layer instead of adding to it.
    EXPECT_TRUE(a.isLockShown());
    EXPECT_EQ(host->layers().size(), 1);
}

TEST(FileChecks, ExtensionOfTheFileNameOnly)
{
    // Each row gives the paths, the allowed extensions and the verdict. Letter case does not
    // matter on either side, and a single path with a wrong extension fails the whole list, as
    // with a.wav next to b.mp3.
    struct Case {
        QStringList paths;
        QStringList extensions;
        bool ok;
    };
    // Only what follows the last dot of the file name counts: a.tar.clo passes as "clo", while
    // archive.clo.zip is judged as "zip" and fails. An empty list of extensions accepts no file.
    const Case cases[] = {
        {{"/music/A.WAV"}, {"wav"}, true},
        {{"/music/a.wav", "/x/b.Wav"}, {"WAV"}, true},
        {{"/music/a.wav", "/x/b.mp3"}, {"wav"}, false},
        {{"/music/wav"}, {"wav"}, true},         // no dot: the whole name is the extension
        {{"/music/take1"}, {"wav"}, false},
        {{"/music.wav/take1"}, {"wav"}, false},  // a dotted folder changes nothing
        {{"/music.v2/take1.wav"}, {"wav"}, true},
        {{"/c/tone.CLO"}, {"tone", "clo"}, true},
        {{"/c/a.tar.clo"}, {"tone", "clo"}, true},
        {{"/c/archive.clo.zip"}, {"tone", "clo"}, false},
        {{}, {"wav"}, true},                     // no paths: true
        {{"/music/a.wav"}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VXAlertWidget::checkFileLegality(c.paths, c.extensions), c.ok) << qPrintable(c.paths.join(','));
}
