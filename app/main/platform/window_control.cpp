/*
 * Controls size, position, visibility and resizing of a window it does not own, and reports its
 * resizes by filtering its events. prepare() sets the window up hidden or not and calls back on a
 * later turn of the event loop. While resizing is off, the size is fixed through equal minimum and
 * maximum limits, so setSize() and setMinimumSize() act differently then.
 */
#include "main/platform/window_control.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {
QSize whole(QSizeF s) { return QSize(int(std::lround(s.width())), int(std::lround(s.height()))); }
} // namespace

VXWindowControl::VXWindowControl(QWidget* window, QObject* parent) : QObject(parent), _window(window)
{
    if (_window)
        _window->installEventFilter(this);
}

VXWindowControl::~VXWindowControl() = default;

void VXWindowControl::prepare(QSizeF size, QSizeF minimumSize, std::function<void()> onReady)
{
    if (_window) {
        _window->setWindowState(_window->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
        setSize(size);
        center();
        setMinimumSize(minimumSize);
    }
    // The native window exists once the event loop turns; showing waits for that.
    QTimer::singleShot(0, this, [onReady = std::move(onReady)] {
        // The timer is bound to this object: if the control is destroyed first, the callback does
        // not run.
        if (onReady)
            onReady();
    });
}

QSizeF VXWindowControl::size() const { return _window ? QSizeF(_window->size()) : QSizeF(); }

void VXWindowControl::setSize(QSizeF size)
{
    if (!_window)
        return;
    // With the limits fixed, a plain resize would be held at the old size, so the limits have to
    // move with it.
    if (!_resizable)
        _window->setFixedSize(whole(size));
    else
        _window->resize(whole(size));
}

void VXWindowControl::setMinimumSize(QSizeF size)
{
    // Remembered even while the size is fixed, so that setResizable(true) can apply it later.
    _minimum = size;
    if (_window && _resizable)
        _window->setMinimumSize(whole(size));
}

void VXWindowControl::center()
{
    if (!_window)
        return;
    const QRect area = availableGeometry();
    if (!area.isValid())
        return;
    // Example: a 1300 x 740 window in an area of 1920 x 1040 at (0, 0) has its centre moved to
    // (959, 519) and its top left corner to (310, 150).
    QRect frame(QPoint(0, 0), _window->size());
    frame.moveCenter(area.center());
    _window->move(frame.topLeft());
}

void VXWindowControl::show()
{
    if (_window)
        _window->show();
}

void VXWindowControl::focus()
{
    if (!_window)
        return;
    _window->raise();
    _window->activateWindow();
}

void VXWindowControl::setResizable(bool resizable)
{
    if (!_window || resizable == _resizable)
        return;
    _resizable = resizable;
    if (!resizable) {
        _window->setFixedSize(_window->size());
    } else {
        // setFixedSize() pinned both limits, so both must be released: the minimum returns to the
        // remembered one and the maximum to Qt's largest size.
        _window->setMinimumSize(whole(_minimum));
        _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QRect VXWindowControl::availableGeometry() const
{
    QScreen* screen = _window && _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    // The invalid rectangle tells center() to leave the window where it is.
    return screen ? screen->availableGeometry() : QRect();
}

bool VXWindowControl::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event after the new size is in place, so size() is already current for the
    // signal's receivers.
    if (watched == _window && event->type() == QEvent::Resize)
        Q_EMIT resized();
    // The event is only observed; the window still handles it.
    return QObject::eventFilter(watched, event);
}
