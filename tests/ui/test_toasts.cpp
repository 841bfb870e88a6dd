// Toasts: one at a time, the pill's geometry and text, timing (scaled, plus one real 2 s case),
// and toasts above dialogs without taking focus or input.
#include "ui_helpers.h"

#include "Widgets/toasat.h"
#include "dialog/dialog_helper.h"
#include "support/QtTestHelpers.h"
#include "vx_components_package/vx_text.h"

#include <QElapsedTimer>
#include <QLineEdit>

namespace {

class Toasts : public vxui::Window {
protected:
    void TearDown() override
    {
        Toast::dismiss();
        Toast::setTimeScale(1.0);
        vxui::Window::TearDown();
    }
    ToastWidget* shown() const
    {
        const auto t = Toast::current();
        return t ? static_cast<ToastWidget*>(t->content()) : nullptr;
    }
};

} // namespace

TEST_F(Toasts, KindsChooseOnlyTheIcon)
{
    EXPECT_EQ(toString(ToastMessageType::success), QStringLiteral("ToastMessageType.success"));
    EXPECT_EQ(toString(ToastMessageType::error), QStringLiteral("ToastMessageType.error"));
    const std::pair<ToastMessageType, const char*> icons[] = {
        {ToastMessageType::success, "assets/image/note_icon_save ok.png"},
        {ToastMessageType::hint, "assets/image/note_icon_note.png"},
        {ToastMessageType::ok, "assets/image/note_icon_ok.png"},
        {ToastMessageType::error, "assets/image/note_icon_warning.png"},
    };
    for (const auto& [type, icon] : icons)
        EXPECT_EQ(Toast::iconFor(type), QString::fromUtf8(icon));

    ExToast::showToast(QStringLiteral("Copy Success"));
    ASSERT_NE(shown(), nullptr);
    const QRectF okPill = shown()->pillRect();
    EXPECT_EQ(shown()->type(), ToastMessageType::ok);
    ExToast::showErrorToast(QStringLiteral("Copy Success"));
    EXPECT_EQ(shown()->type(), ToastMessageType::error);
    EXPECT_EQ(shown()->pillRect(), okPill); // same text: same pill, another icon
    ExToast::showSuccessToast(QStringLiteral("x"));
    EXPECT_EQ(shown()->type(), ToastMessageType::success);
    ExToast::showHintToast(QStringLiteral("x"));
    EXPECT_EQ(shown()->type(), ToastMessageType::hint);
}

TEST_F(Toasts, PillGeometryAndTextFitting)
{
    EXPECT_DOUBLE_EQ(Toast::maxPillWidth(1300), 1121);
    ExToast::showToast(QStringLiteral("Copy Success"));
    ToastWidget* t = shown();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), window->size());
    QRectF pill = t->pillRect();
    EXPECT_DOUBLE_EQ(pill.height(), 44);
    EXPECT_DOUBLE_EQ(pill.center().x(), 650);
    // At rest the pill stands at vertical alignment 0.8.
    EXPECT_NEAR(pill.top(), 0.9 * (740 - 44), 0.01);
    EXPECT_EQ(t->textPixelSize(), 14);
    EXPECT_FALSE(t->textElided());

    // Wider than 1121 - 64: shrinks to 12, then is cut; never taller than 44, never wider than 1121.
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("Data transfer timeout. Please try again. ");
    ExToast::showErrorToast(longText);
    t = shown();
    EXPECT_EQ(t->textPixelSize(), 12);
    EXPECT_TRUE(t->textElided());
    pill = t->pillRect();
    EXPECT_LE(pill.width(), 1121);
    EXPECT_GT(pill.width(), 1100);
    EXPECT_DOUBLE_EQ(pill.height(), 44);

    // A text that fits at 13 stops there.
    const qreal limit = 1121 - 64;
    QString mid = QStringLiteral("x");
    while (QFontMetricsF(VXFonts::font(13)).horizontalAdvance(mid + QStringLiteral("x")) < limit - 1)
        mid += QStringLiteral("x");
    ExToast::showToast(mid);
    EXPECT_EQ(shown()->textPixelSize(), 13);
    EXPECT_FALSE(shown()->textElided());

    // An empty text: the icon alone in a pill.
    ExToast::showHintToast(QString());
    EXPECT_DOUBLE_EQ(shown()->pillRect().width(), 16 + 24 + 8 + 16);
}

TEST_F(Toasts, RisesFromTheBottomAndFadesInAndOutAgain)
{
    VXOverlayHost::setAnimationsEnabled(true);
    // The real times (1 s in, 1 s out): the peak is sampled from the frames actually painted, and
    // a loaded machine paints a frame only every 100 ms or so, which on a quarter of the time
    // missed the top by 40 %.
    Toast::setTimeScale(1.0);
    ExToast::showToast(QStringLiteral("Copy Success"));
    ToastWidget* t = shown();
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->opacity(), 0.5);
    EXPECT_GT(t->pillRect().top(), 0.95 * (740 - 44));
    qreal peak = 0, peakTop = 1e9;
    const bool rose = vxtest::spinUntil([&] {
        if (!Toast::current())
            return true;
        peak = std::max(peak, t->opacity());
        peakTop = std::min(peakTop, t->pillRect().top());
        return false;
    }, 8000);
    EXPECT_TRUE(rose);
    EXPECT_GT(peak, 0.9);
    EXPECT_NEAR(peakTop, 0.9 * (740 - 44), 8);
}

TEST_F(Toasts, ANewToastReplacesTheOldOneAtOnceWithItsOwnFullTime)
{
    Toast::setTimeScale(0.1); // 200 ms
    ExToast::showToast(QStringLiteral("first"));
    const VXOverlayRef first = Toast::current();
    ASSERT_TRUE(first && first->isOpen());
    vxtest::spinFor(100);
    QElapsedTimer sinceSecond;
    ExToast::showToast(QStringLiteral("second"));
    sinceSecond.start();
    const VXOverlayRef second = Toast::current();
    EXPECT_FALSE(first->isOpen()) << "the first toast stays on screen";
    ASSERT_TRUE(second->isOpen());
    EXPECT_EQ(host->layers().size(), 1);
    ASSERT_TRUE(vxtest::spinUntil([&] { return !second->isOpen(); }, 5000));
    // Had the first toast's timer fired, the second would have gone about 100 ms early.
    EXPECT_GE(sinceSecond.elapsed(), 180);
    EXPECT_EQ(Toast::current(), nullptr);
}

TEST_F(Toasts, RealTwoSecondLifetime)
{
    QElapsedTimer clock;
    ExToast::showToast(QStringLiteral("Copy Success"));
    clock.start();
    const VXOverlayRef t = Toast::current();
    vxtest::spinFor(1200);
    EXPECT_TRUE(t->isOpen());
    ASSERT_TRUE(vxtest::spinUntil([&] { return !t->isOpen(); }, 6000));
    EXPECT_GE(clock.elapsed(), 1900);
}

TEST_F(Toasts, AboveDialogsWithoutFocusOrInput)
{
    int confirms = 0;
    DialogHelper::sinlgeInputDialog(QStringLiteral("Please type in Patch name"), [&](const QString&) { ++confirms; },
                                    QStringLiteral("abc"), QStringLiteral("Rename"));
    QWidget* focused = window->focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(focused), nullptr);
    ExToast::showSuccessToast(QStringLiteral("Save Success"));
    EXPECT_EQ(host->topmost(), Toast::current());
    EXPECT_EQ(window->focusWidget(), focused) << "the toast took the focus";
    // Typing still reaches the dialog's field, and its button still takes a tap.
    QTest::keyClicks(focused, QStringLiteral("de"));
    EXPECT_EQ(static_cast<QLineEdit*>(focused)->text(), QStringLiteral("abcde"));
    VXDialogButton* ok = vxui::button(host->topmostModal()->content(), QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    tapAt(ok->mapTo(window.get(), ok->rect().center()));
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(Toast::current() && Toast::current()->isOpen());
}

TEST_F(Toasts, NoWindowNoToast)
{
    host.reset();
    VXOverlayHost::setCurrent(nullptr);
    ExToast::showToast(QStringLiteral("nowhere"));
    EXPECT_EQ(Toast::current(), nullptr);
}
