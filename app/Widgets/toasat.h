// Toasts: the short notice in a dark pill that rises from the bottom of the window, fades out
// again and is gone after 2 s. One at a time: a new toast replaces the one on screen at once and
// gets its own full 2 s. Toasts lie above every page and dialog, take no focus and let every
// input through. Callers pass text that is already translated.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"
#include "vx_components_package/vx_size.h"

#include <QRectF>
#include <QString>
#include <QWidget>

class QVariantAnimation;

enum class ToastMessageType { success, hint, ok, error };

// "ToastMessageType." followed by the value's name.
QString toString(ToastMessageType type);

class Toast {
public:
    static constexpr int kLifetimeMs = 2000;
    static constexpr int kAnimationMs = 1000;
    static constexpr int kPillHeight = 44;

    // Shows the toast in the current overlay host (the main window's) and returns at once.
    // The toast's layer comes back (null without a window).
    static VXOverlayRef showToast(const QString& text, ToastMessageType type);

    // The icon of a kind.
    static QString iconFor(ToastMessageType type);
    // The widest a pill may be in a window of the given width: 0.85 x width + 16.
    static qreal maxPillWidth(qreal windowWidth) { return 0.85 * windowWidth + VXSize::sw(16); }

    // The toast on screen, or null.
    static VXOverlayRef current();
    // Test hooks: every duration is multiplied by the scale (1 in the app).
    static void setTimeScale(double scale);
    static double timeScale();
    // Takes the toast away at once (tests, and a host that is being torn down).
    static void dismiss();
};

// The four shortcuts every screen uses.
struct ExToast {
    static void showToast(const QString& text) { Toast::showToast(text, ToastMessageType::ok); }
    static void showErrorToast(const QString& text) { Toast::showToast(text, ToastMessageType::error); }
    static void showSuccessToast(const QString& text) { Toast::showToast(text, ToastMessageType::success); }
    static void showHintToast(const QString& text) { Toast::showToast(text, ToastMessageType::hint); }
};

// The animated pill. It covers the window (input passes through) and paints the pill where the
// animation has it.
class ToastWidget : public QWidget {
    Q_OBJECT
public:
    ToastWidget(const QString& text, ToastMessageType type, QWidget* parent = nullptr);

    QString text() const { return _text; }
    ToastMessageType type() const { return _type; }
    // The pill's rectangle and opacity now, in this widget's coordinates.
    QRectF pillRect() const;
    qreal opacity() const;
    // The font size the text is drawn at and whether it was cut (tests).
    int textPixelSize() const;
    bool textElided() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal eased() const;
    qreal textWidthLimit() const;

    QString _text;
    ToastMessageType _type;
    QVariantAnimation* _animation = nullptr;
    qreal _t = 1.0;
};
