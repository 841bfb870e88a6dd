// Helpers of the UI kit's widget tests: a shown window with its own overlay host, and finders.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vxui {

// A 1300 x 740 window with an overlay host that dialogs open in, shown and active; animations off
// until closeWindow().
inline void openWindow(std::unique_ptr<QWidget>& window, std::unique_ptr<VXOverlayHost>& host)
{
    VXOverlayHost::setAnimationsEnabled(false);
    window = std::make_unique<QWidget>();
    window->resize(1300, 740);
    host = std::make_unique<VXOverlayHost>(window.get());
    VXOverlayHost::setCurrent(host.get());
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}
inline void closeWindow(std::unique_ptr<QWidget>& window, std::unique_ptr<VXOverlayHost>& host)
{
    host.reset();
    window.reset();
    VXOverlayHost::setAnimationsEnabled(true);
}

// A left click at `at` (the centre when left out) on a shown widget, then what it posted is
// handled.
inline void tap(QWidget* w, QPoint at = QPoint(-1, -1))
{
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
    QApplication::processEvents();
}

// One notch of the wheel away from the user, at the widget's centre.
inline void wheelUp(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

// A fixture with the window above; English, the default colours and fonts.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        VXLocalizations::resetSharedInstance();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        VXFonts::font_delta = 0;
        VXFonts::setAllFont();
        openWindow(window, host);
    }
    void TearDown() override
    {
        closeWindow(window, host);
        VXLocalizations::resetSharedInstance();
    }
    void chinese() { VXLocalizations::sharedInstance().setLocale(QStringLiteral("zh_CN")); }

    // Taps the window at a point (whatever lies there takes the tap).
    void tapAt(QPoint p)
    {
        QWidget* target = window->childAt(p);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), p));
        QApplication::processEvents();
    }
    void tap(QWidget* w, QPoint at = QPoint(-1, -1)) { vxui::tap(w, at); }
    void escape()
    {
        QWidget* f = window->focusWidget() ? window->focusWidget() : window.get();
        QTest::keyClick(f, Qt::Key_Escape);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
};

// The dialog button labelled `label` inside `root`, or null.
inline VXDialogButton* button(QWidget* root, const QString& label)
{
    if (!root)
        return nullptr;
    for (auto* b : root->findChildren<VXDialogButton*>())
        if (b->shownLabel() == label && b->isVisible())
            return b;
    return nullptr;
}

} // namespace vxui
