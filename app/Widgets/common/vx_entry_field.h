// The input rules every parameter control shares: the value entry field, the app-wide rule that a
// click outside a focused entry takes its focus (which commits it), the long press, and how far a
// mouse wheel event scrolls.
#pragma once

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointF>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

class QWheelEvent;

// A one-line entry of a value: no frame, transparent, the owner's colour and size. It commits on
// the focus-out itself (Enter, a click anywhere else, or the owner moving the focus away); Qt's
// editingFinished is not used because it skips a field whose text did not change.
//
// Callbacks: onFocusLost (commit here), onFocusGained.
class VXEntryField : public QLineEdit {
    Q_OBJECT
public:
    explicit VXEntryField(QWidget* parent = nullptr);

    // Typed or pasted characters outside `charClass` (a regular-expression character class body
    // such as "0-9.\\-") are dropped; the rest of the edit is kept.
    void setAllowedCharacters(const QString& charClass);
    // Every edit whose result does not match `pattern` (anchored) is refused as a whole.
    void setPattern(const QRegularExpression& pattern);
    // Typed text longer than this is cut (-1: no limit). Unlike maxLength it leaves the owner's
    // own texts alone.
    void setLimit(int characters);
    int limit() const { return _limit; }

    void setTextColor(const QColor& colour);
    // The app's family at a design pixel size, scaled as text to the window at every change.
    void setPixelSize(double pixelSize, int weight = 400);

    // The owner's text with the caret at the end, unless the user is typing (the field has the
    // keyboard focus): then the typed text is left alone. Returns whether it was set. The
    // character rules apply to typing only, so a value text like "Mute" or "42%" shows whole.
    bool showText(const QString& text);
    // The same, also while the user is typing.
    void setShownText(const QString& text);

    std::function<void()> onFocusLost;
    std::function<void()> onFocusGained;

    // The property that puts a focused widget under the click-outside rule.
    static constexpr const char* kReleaseOnOutsideClick = "vxReleaseOnOutsideClick";
    // Installs the app-wide rule once (every VXEntryField does this itself).
    static void installOutsideClickRule();

protected:
    void focusInEvent(QFocusEvent* event) override;
    friend class VXEntryRules;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void installRules();

    QString _charClass;
    QRegularExpression _pattern;
    int _limit = -1;
};

// A long press: the pointer held down 500 ms without moving more than a couple of pixels.
class VXLongPress : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 500;
    static constexpr double kSlop = 3.0;

    // Watches `target`'s left-button presses; `onLongPress` runs with the press's global position
    // when one is held long enough.
    VXLongPress(QWidget* target, std::function<void(QPointF globalPosition)> onLongPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QPointF)> _onLongPress;
    QTimer _timer;
    QPointF _pressAt;
};

namespace VXWheel {
// One notch of a wheel (angleDelta 120) counts as this many pixels.
inline constexpr double kPixelsPerNotch = 50.0;
// The event's vertical scroll in pixels, positive downwards (content moving up), as a touch pad
// reports it or 50 px per notch; 0 for an event without a vertical part.
double verticalPixels(const QWheelEvent* event);
} // namespace VXWheel
