// VXknobCircle: the rotary knob of one effect parameter (the knob panel's control for every
// parameter that is not a list, switch, band or slider). A column 110 wide: the name, the face
// (RotateContainer) that the user drags up and down or turns with the wheel, and an entry field
// with the value text that takes a typed value.
//
// Callbacks (the knob stores nothing for anyone):
//   onChanged(value)              a new value, rounded to the step's decimals: from a drag or the
//                                 wheel once it moved a whole step from the last reported value,
//                                 and on every commit of the entry (also when unchanged);
//   onTouch(isDown, value, id)    pointer pressed / released on the face.
// Refresh in place: refresh(config) with the owner's current values. Never under the hand: during
// a drag the face keeps its value and the drag goes on; the last refreshed value is applied when
// the pointer is released. While the user types, the entry's text is left alone.
//
// Also here: RulerPainter (the scale the knob panel draws before band sliders) and, in
// Widgets/common/vx_app_flags.h, knobHover (true while the pointer is over a face).
#pragma once

#include "vx_components_package/vx_size.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class VXEntryField;
class VXText;

struct VXKnobConfig {
    int kind = 0;           // 0: continuous face; anything else: steps by whole units
    // The effect category the knob belongs to, by name (the pointer takes its colour); none for a
    // knob outside any category. A name the catalogue does not know is empty.
    std::optional<QString> category;
    QString name;
    double min = 0;
    double max = 100;
    double value = 0;
    double step = 1;
    int id = -1;
    QString codeing;
    QColor color{0xCC, 0xCC, 0xCC};
    std::optional<QColor> backgroundColor;
    std::function<void(double)> onChanged;
    std::function<void(bool isDown, double value, int id)> onTouch;
};

// The face: background, and the pointer turned (value - min) / (max - min) x 300 degrees.
class RotateContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr double startAngle = 120;
    static constexpr double angleRange = 300;
    static constexpr int kSize = 88;
    static constexpr int kStepLockMs = 200;

    explicit RotateContainer(QWidget* parent = nullptr);
    ~RotateContainer() override;

    // Range, step, kind, category and background of the face.
    void setup(double min, double max, double step, int kind, const std::optional<QString>& category,
               std::optional<QColor> backgroundColor);
    // A fresh face at `value`: the step lock is cleared.
    void restart(double value);

    double liveValue() const { return _liveValue; }
    bool stepLocked() const { return _stepLock; }
    bool isDragging() const { return _dragging; }
    // Clockwise turn of the pointer in degrees and the picture it uses.
    double pointerAngle() const;
    QString pointerImage() const { return _pointerPath; }

    // Moves liveValue by a drag delta (pixels, positive downwards) or, with isMouseSide, by a
    // wheel delta (d = minus the scroll). Reports nothing; its callers do.
    void newUpdateKnobValue(double delta, bool isMouseSide = false);

    // The face's value changed (unrounded).
    std::function<void(double)> onChanged;
    std::function<void(bool isDown)> onTouch;

    static QString pointerImageFor(const std::optional<QString>& category);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void dragBy(double dy);
    void setHover(bool hover);
    // The background and pointer pictures at the window's scale.
    void loadPictures();

    double _min = 0;
    double _max = 100;
    double _step = 1;
    int _kind = 0;
    std::optional<QColor> _background;
    double _liveValue = 0;
    bool _stepLock = false;
    QTimer _stepTimer;
    bool _dragging = false;
    double _lastY = 0;
    bool _hovered = false;
    QString _pointerPath;
    QPixmap _backgroundPicture;
    QPixmap _pointerPicture;
};

class VXknobCircle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 24 + 6 + RotateContainer::kSize + 26 + 1;

    explicit VXknobCircle(VXKnobConfig config, QWidget* parent = nullptr);

    void refresh(const VXKnobConfig& config);

    double value() const { return _value; }
    const VXKnobConfig& config() const { return _config; }
    RotateContainer* face() const { return _face; }
    VXEntryField* entry() const { return _entry; }
    QString nameText() const;
    // The value text of a value (the catalogue's conversion at the step's decimals).
    QString valueText(double value) const;
    // How many characters the entry takes.
    int entryLimit() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

private:
    void apply(const VXKnobConfig& config);
    void faceChanged(double unrounded);
    void commitEntry();
    double roundToStep(double value) const;
    double intoRange(double value) const;

    VXKnobConfig _config;
    std::optional<VXKnobConfig> _pending; // a refresh that came during a drag
    double _value = 0;
    double _lastReported = 0;
    int _decimals = -1;
    VXText* _name;
    RotateContainer* _face;
    VXEntryField* _entry;
};

// The fixed scale left of the band sliders: ticks every 10 from -50 to +50, labels at -50, 0, +50.
struct RulerPainter {
    // Paints for a column of `size` (the ticks reach 7.5 beyond its right edge).
    static void paint(QPainter& canvas, const QSizeF& size);
    // The y of the tick for o (-50..50); 25 design points stay free above and below.
    static double tickY(double height, int o) { return height / 2 - (height - VXSize::sh(50)) * o / 100.0; }
};

// The scale as a control: a column 40 wide (plus room for the ticks) as high as it is made.
class VXRuler : public QWidget {
public:
    static constexpr int kColumn = 40;
    explicit VXRuler(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {VXSize::w(kColumn + 8), VXSize::h(200)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
