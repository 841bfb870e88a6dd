// The fading-circle spinner: twelve dots around a circle, each lighting up in turn and fading.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class VXSpinner : public QWidget {
    Q_OBJECT
public:
    explicit VXSpinner(QColor dotColour, int size = 50, int cycleMs = 1200, QWidget* parent = nullptr);

    int cycleMs() const { return _cycleMs; }
    QColor dotColour() const { return _colour; }
    // The opacity of dot i (0..11) at a moment of the cycle (0..1): each dot lights up at 40 % of
    // its own phase and fades out by the end.
    static qreal dotOpacity(int dot, qreal cyclePosition);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor _colour;
    int _cycleMs;
    QTimer _tick;
    QElapsedTimer _clock;
};
