// The window control of the platform layer: what the app asks of its main window (prepare it
// hidden, show it when ready, size, minimum size, centre, focus, resizable or not) and the resize
// events it listens to. One instance wraps the main window the runner hands to the app; the app
// shell hands it to the root view, which binds it to the screens that follow the window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include <functional>

class VXWindowControl : public QObject {
    Q_OBJECT
public:
    explicit VXWindowControl(QWidget* window, QObject* parent = nullptr);
    ~VXWindowControl() override;

    QWidget* window() const { return _window; }

    // Leaves full-screen, maximised or minimised state, sets the size, centres the window on its
    // screen and sets the minimum size, all while it is hidden; `onReady` runs on a later turn of
    // the event loop, when the window can be shown.
    void prepare(QSizeF size, QSizeF minimumSize, std::function<void()> onReady);

    QSizeF size() const;
    void setSize(QSizeF size);
    QSizeF minimumSize() const { return _minimum; }
    void setMinimumSize(QSizeF size);
    void center();
    void show();
    void focus();
    // A window that is not resizable keeps its present size.
    void setResizable(bool resizable);
    bool isResizable() const { return _resizable; }
    // The part of the window's screen that windows may use (the whole screen less panels).
    QRect availableGeometry() const;

Q_SIGNALS:
    // Every resize of the window.
    void resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
    QSizeF _minimum;
    bool _resizable = true;
};
