// Helpers of the UI kit's widget tests: a shown window with its own overlay host, and finders.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vxui {

// A 1300 x 740 window with an overlay host, shown and active; English, animations off.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        VXLocalizations::resetSharedInstance();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        VXFonts::font_delta = 0;
        VXFonts::setAllFont();
        VXOverlayHost::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(1300, 740);
        host = std::make_unique<VXOverlayHost>(window.get());
        VXOverlayHost::setCurrent(host.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        host.reset();
        window.reset();
        VXOverlayHost::setAnimationsEnabled(true);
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
    void tap(QWidget* w, QPoint at = QPoint(-1, -1))
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
        QApplication::processEvents();
    }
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
