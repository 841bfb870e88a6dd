// Input for control tests under the offscreen platform: a shown window to hold the control, mouse
// events at fractional positions (QTest only moves by whole pixels), wheel events with either
// delta, and a small catalogue whose category names the knob pictures use.
#pragma once

#include "catalogue/CatalogueTestSupport.h"
#include "support/QtTestHelpers.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/toasat.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vxtest {

// A 1300 x 740 window, shown and active, for the control under test.
class ControlWindowTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1300, 740);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        CatalogueTest::TearDown();
    }
    template <typename W>
    W* place(W* control, QPoint at = QPoint(20, 20))
    {
        control->setParent(window.get());
        control->move(at);
        control->show();
        QApplication::processEvents();
        return control;
    }

    std::unique_ptr<QWidget> window;
};

// A control window with its own overlay host, animations off, for the controls that open layers
// (menus, drop-down lists, toasts).
class OverlayWindowTest : public ControlWindowTest {
protected:
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        host = std::make_unique<VXOverlayHost>(window.get());
        VXOverlayHost::setCurrent(host.get());
        VXOverlayHost::setAnimationsEnabled(false);
    }
    void TearDown() override
    {
        Toast::dismiss();
        host.reset();
        VXOverlayHost::setAnimationsEnabled(true);
        ControlWindowTest::TearDown();
    }

    std::unique_ptr<VXOverlayHost> host;
};

// Delivered to the widget itself: QApplication's delivery rounds mouse positions to whole pixels,
// and these events carry fractions of one (as touch pads and scaled screens produce).
inline void sendMouse(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF global = local + QPointF(w->mapToGlobal(QPoint(0, 0)));
    QMouseEvent e(type, local, local, global, button, buttons, Qt::NoModifier);
    static_cast<QObject*>(w)->event(&e);
}
inline void press(QWidget* w, QPointF at) { sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
inline void moveHeld(QWidget* w, QPointF to) { sendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); }
inline void release(QWidget* w, QPointF at) { sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

// A wheel event: `angle` in eighths of a degree (120 = one notch, positive = away from the user),
// or a touch pad's pixel delta.
inline bool wheel(QWidget* w, QPoint angle, QPoint pixels = QPoint())
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}
inline bool wheelUp(QWidget* w) { return wheel(w, QPoint(0, 120)); }
inline bool wheelDown(QWidget* w) { return wheel(w, QPoint(0, -120)); }

// Types into a focused field and leaves it with Enter.
inline void typeAndEnter(QWidget* field, const QString& text)
{
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace vxtest
