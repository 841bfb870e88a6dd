// The slider track the value sliders share: a horizontal or vertical track that maps the pointer
// to a value in [min, max] (optionally on a grid of divisions) and draws one of the app's track
// shapes. It reports what the pointer asks for; its owner decides what the value is.
//
// Callbacks: onChanged(v) on a press and every drag move whose value differs from the track's
// current one (as a slider of the toolkit does); onTouch(isDown) on press and release.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class VXSliderTrack : public QWidget {
    Q_OBJECT
public:
    enum class Shape {
        Rounded,  // the rounded track of VxSliderApp and EQSliderWidget, no thumb
        Band,     // the band slider's track with its cap-shaped thumb (vertical)
        Material, // the knob factory's slider: thin track, round white thumb, value bubble
    };

    explicit VXSliderTrack(Shape shape, Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    void setRange(double min, double max);
    void setValue(double value);
    double value() const { return _value; }
    double min() const { return _min; }
    double max() const { return _max; }
    void setDivisions(int divisions) { _divisions = divisions; }
    // Sizes are design points: the track scales them to the window when it lays out and paints.
    void setTrackHeight(double height);
    double trackHeight() const { return _trackHeight; }
    void setColours(const QColor& active, const QColor& inactive);
    QColor activeColour() const { return _active; }
    // Material shape: the thumb radius and the text of the bubble shown while dragging.
    void setThumbRadius(double radius);
    void setBubbleText(const QString& text);
    // A track that takes no input still reports touches (as the toolkit's disabled slider).
    void setInteractive(bool interactive) { _interactive = interactive; }

    bool isDragging() const { return _dragging; }
    Qt::Orientation orientation() const { return _orientation; }
    // The track's rectangle in the widget (along the slider's direction).
    QRectF trackRect() const;
    // The value the pointer at `position` asks for (clamped, on the grid when there is one).
    double valueAt(QPointF position) const;
    // Where the thumb's centre is for a value.
    QPointF thumbCentre(double value) const;

    std::function<void(double)> onChanged;
    std::function<void(bool down)> onTouch;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveTo(QPointF position);
    double fraction(double value) const;
    // A design size along the track and across it, in window pixels.
    double alongPx(double design) const;
    double acrossPx(double design) const;

    Shape _shape;
    Qt::Orientation _orientation;
    double _min = 0;
    double _max = 1;
    double _value = 0;
    int _divisions = 0;
    double _trackHeight = 4;
    double _thumbRadius = 10;
    QColor _active;
    QColor _inactive;
    QString _bubble;
    bool _interactive = true;
    bool _dragging = false;
};
