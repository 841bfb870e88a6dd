// The drum panel of the app bar: play/pause and the current pattern's name; a click on the name
// opens the drum dialog. 150 x 40.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QWidget>

class DrumWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 40;

    explicit DrumWidget(QWidget* parent = nullptr);

    QString label() const;
    QString playImage() const;
    QRectF playRect() const;
    QRectF labelRect() const;
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    enum class Part { none, play, label };
    Part partAt(QPointF p) const;
    Part _pressed = Part::none;
    EventSubscription _colour;
};
