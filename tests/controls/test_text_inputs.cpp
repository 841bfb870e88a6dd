// The search bar, the tag field with its controller, and the comma-excluding length formatter.
#include "ControlTestSupport.h"

#include "Widgets/CommaFormatter/comma_formatter.h"
#include "Widgets/VXTextFieldTags/textfield_tags.h"
#include "Widgets/searchBar/search_bar.h"
#include "Widgets/toasat.h"
#include "res/font.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <vector>

namespace {

using namespace vxtest;

// Drives the tag field, its length formatter and the search bar with the key presses, pastes and
// clicks a user would make, then compares the visible result with the state behind it. For tags, a
// completed piece passes from the input to the controller, which holds the list, and shows up as a
// chip; a refusal surfaces as a toast or as error text. The fixture places and focuses a tag field
// before any key is sent and reads back the toast. Event processing after focus changes, pastes
// and chip deletion lets queued work finish before the checks.
class TextInputs : public OverlayWindowTest {
protected:
    QString toastText()
    {
        // A toast that still exists but is no longer open counts as no toast and gives an empty
        // string. The cast is unchecked, so it relies on the content of an open toast being a
        // ToastWidget.
        auto t = Toast::current();
        return t && t->isOpen() ? static_cast<ToastWidget*>(t->content())->text() : QString();
    }
    VXTextFieldTags* tags(VXTextfieldTagsController::Validator validator = {})
    {
        auto* f = place(new VXTextFieldTags(std::move(validator)));
        f->resize(420, 60);
        f->input()->setFocus();
        QApplication::processEvents();
        return f;
    }
    // Pastes text at the caret, as Ctrl+V would.
    void paste(QLineEdit* input, const QString& text)
    {
        // The whole text arrives as one edit, so separators in its middle reach the field
        // together, unlike in type(), where each comma is handled before the next character comes.
        input->insert(text);
        QApplication::processEvents();
    }

    // Types text key by key (QTest's own typing knows ASCII only).
    void type(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(w, QString(c));
            } else {
                // A line edit inserts the text an event carries, so an unknown key code is enough
                // here. Only the press is sent; no release follows.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w, &press);
            }
        }
    }

};

TEST(CommaFormatter, LimitsNonCommaCharactersTo15)
{
    // Commas are free and all else counts: "abc,defghijklmnopq" keeps a to c plus the 12 letters d
    // to o, 15 in all, and drops p and q. A comma with nothing before it is removed, but ",,"
    // stays.
    const CommaExcludingLengthFormatter f(15);
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {",", ""},
        {"abcdefghijklmno", "abcdefghijklmno"},
        {"abcdefghijklmnop", "abcdefghijklmno"},
        {"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o"},
        {"abc,defghijklmnopq", "abc,defghijklmno"},
        {"abcdefghijklmn，x", "abcdefghijklmn，"}, // the full-width comma is a character
        {",,", ",,"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // The caret is put at the end of the typed text, so where the text is cut the formatter
        // must also pull the caret back, from 16 to 15 for "abcdefghijklmnop".
        const auto v = f.formatEditUpdate({}, {typed, int(typed.size())});
        EXPECT_EQ(v.text, QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(v.cursor, QString::fromUtf8(c.kept).size()) << c.typed;
    }
}

TEST_F(TextInputs, SeparatorsTurnTypedTextIntoTags)
{
    // Both comma forms complete a tag, and the spaces around it are trimmed. A piece that is blank
    // after trimming makes no tag and stays in the input, comma included.
    const struct {
        const char* typed;
        QStringList tags;
        const char* left;
    } cases[] = {
        {"rock,", {QStringLiteral("rock")}, ""},
        {"rock，", {QStringLiteral("rock")}, ""},
        {" blues ,", {QStringLiteral("blues")}, ""},
        {" ,", {}, " ,"},
        {"jazz", {}, "jazz"},
    };
    for (const auto& c : cases) {
        // Each row gets a new field, deleted at the end of the loop, so tags from one row cannot
        // count as duplicates in the next.
        auto* f = tags();
        type(f->input(), QString::fromUtf8(c.typed));
        EXPECT_EQ(f->controller()->getTags(), c.tags) << c.typed;
        EXPECT_EQ(f->input()->text(), QString::fromUtf8(c.left)) << c.typed;
        EXPECT_EQ(f->chips().size(), c.tags.size());
        delete f;
    }
}

TEST_F(TextInputs, TheRowHoldsOneWholeChipPerTag)
{
    auto* f = tags();
    for (const char* t : {"rock,", "blues,", "clean,"})
        type(f->input(), QString::fromUtf8(t));
    QApplication::processEvents();
    const QList<QWidget*> chips = f->chips();
    ASSERT_EQ(chips.size(), 3);
    // Only the current chips are in the row, even before the old ones are deleted.
    const QWidget* row = chips[0]->parentWidget();
    int shown = 0;
    // Direct children only: the widgets nested inside a chip would otherwise be counted too.
    for (QWidget* w : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        shown += w->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3);
    // A chip is never squeezed below its text.
    for (QWidget* chip : chips) {
        auto* text = chip->findChild<VXText*>();
        ASSERT_NE(text, nullptr);
        // The needed width is measured with font(13), so the check means something only while
        // chips draw their text in that font.
        EXPECT_GE(text->width(), QFontMetrics(VXFonts::font(13)).horizontalAdvance(text->text())) << text->text().toStdString();
    }
}

TEST_F(TextInputs, APastedListAddsEachCompletePieceAndKeepsTheRest)
{
    auto* f = tags();
    paste(f->input(), QStringLiteral("a,b,c"));
    EXPECT_EQ(f->controller()->getTags(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(f->input()->text(), QStringLiteral("c"));
    // The same checks hold for each piece: "c" is completed, "b" stops the rest.
    paste(f->input(), QStringLiteral(",b,d,e,f,g"));
    // The input now reads "c,b,d,e,f,g". "c" becomes a tag, "b" is refused as a duplicate, and d,
    // e and f are dropped unseen; "g" stays because no comma follows it.
    EXPECT_EQ(toastText(), QStringLiteral("Tag already exists"));
    EXPECT_EQ(f->controller()->getTags(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(f->input()->text(), QStringLiteral("g"));
}

TEST_F(TextInputs, AtMostFiveTagsAndNoExactDuplicates)
{
    auto* f = tags();
    // Duplicates are compared with case, so "rock" and "Rock" are two tags.
    QTest::keyClicks(f->input(), QStringLiteral("rock,Rock,"));
    EXPECT_EQ(f->controller()->getTags(), (QStringList{QStringLiteral("rock"), QStringLiteral("Rock")}));
    QTest::keyClicks(f->input(), QStringLiteral("rock,"));
    EXPECT_EQ(toastText(), QStringLiteral("Tag already exists"));
    EXPECT_EQ(f->input()->text(), QString());
    QTest::keyClicks(f->input(), QStringLiteral("pop,metal,funk,"));
    EXPECT_EQ(f->controller()->getTags().size(), 5);
    // Clears the duplicate message, so the next check can only see a toast raised by the sixth
    // tag.
    Toast::dismiss();
    QTest::keyClicks(f->input(), QStringLiteral("soul,"));
    EXPECT_EQ(toastText(), QStringLiteral("The maximum number of labels is 5"));
    EXPECT_EQ(f->input()->text(), QString());
    EXPECT_EQ(f->controller()->getTags().size(), 5);
    // Completing an empty input with five tags says so too.
    Toast::dismiss();
    QTest::keyClick(f->input(), Qt::Key_Return);
    EXPECT_EQ(toastText(), QStringLiteral("The maximum number of labels is 5"));
    // Deleting a chip makes room.
    QTest::mouseClick(f->deleteButtonOf(0), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f->controller()->getTags().size(), 4);
    EXPECT_FALSE(f->controller()->getTags().contains(QStringLiteral("rock")));
    QTest::keyClicks(f->input(), QStringLiteral("soul"));
    QTest::keyClick(f->input(), Qt::Key_Return);
    EXPECT_EQ(f->controller()->getTags().last(), QStringLiteral("soul"));
}

TEST_F(TextInputs, TheValidatorDecidesAndAnEmptyErrorIsNone)
{
    std::vector<QString> asked;
    auto* f = tags([&](const QString& tag) -> std::optional<QString> {
        asked.push_back(tag);
        if (tag == QLatin1String("bad"))
            return QStringLiteral("Not allowed");
        // This is an optional that holds an empty string, not an empty optional; both must mean
        // the tag is accepted.
        return QString();
    });
    QTest::keyClicks(f->input(), QStringLiteral("good,bad,"));
    // The validator is asked once per completed tag, not once per key.
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("good"), QStringLiteral("bad")}));
    EXPECT_EQ(f->controller()->getTags(), (QStringList{QStringLiteral("good")}));
    EXPECT_TRUE(f->controller()->hasError());
    EXPECT_EQ(f->errorText()->text(), QStringLiteral("Not allowed"));
    EXPECT_EQ(f->input()->text(), QString());
}

TEST_F(TextInputs, TheTagInputTakes15CharactersWithoutCommas)
{
    auto* f = tags();
    QTest::keyClicks(f->input(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(f->input()->text(), QStringLiteral("abcdefghijklmno"));
    f->input()->clear();
    QTest::keyClick(f->input(), Qt::Key_Comma);
    EXPECT_EQ(f->input()->text(), QString());
}

TEST_F(TextInputs, SearchBar)
{
    std::vector<QString> events;
    // All three callbacks write to one list, so the checks cover their order as well as their
    // number.
    auto* bar = place(new SearchBarWidget([&](const QString& t) { events.push_back(QStringLiteral("change:") + t); },
                                          [&] { events.push_back(QStringLiteral("complete")); },
                                          [&] { events.push_back(QStringLiteral("clear")); }));
    bar->resize(260, 36);
    EXPECT_EQ(bar->input()->placeholderText(), QStringLiteral("Search"));
    bar->input()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isClearShown());
    QTest::keyClicks(bar->input(), QStringLiteral("ab"));
    EXPECT_TRUE(bar->isClearShown());
    QTest::mouseClick(bar->clearIcon(), Qt::LeftButton);
    // Clearing first reports the change to empty text and only then the clear itself.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("change:a"), QStringLiteral("change:ab"), QStringLiteral("change:"),
                                            QStringLiteral("clear")}));
    EXPECT_FALSE(bar->isClearShown());
    events.clear();
    QTest::keyClicks(bar->input(), QStringLiteral("x"));
    QTest::keyClick(bar->input(), Qt::Key_Return);
    EXPECT_FALSE(bar->input()->hasFocus());
    EXPECT_EQ(bar->input()->text(), QStringLiteral("x"));
    // Return also takes the focus away, yet completion is reported just once and the text stays.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("change:x"), QStringLiteral("complete")}));
    // Losing the focus changes nothing; gaining it shows the icon for the text it holds.
    EXPECT_TRUE(bar->isClearShown());
    bar->input()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(bar->isClearShown());
}

} // namespace
