// The drum panel of the app bar: play/pause and the current pattern's name; a click on the name
// opens the drum dialog. 150 x 40. It follows the drum machine service and draws the play button in
// the accent colour of the preferences.
#pragma once

#include <QWidget>

class GlobalSoftwareSettings;
class VXDrumMachine;

class DrumWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 40;

    DrumWidget(VXDrumMachine& drum, GlobalSoftwareSettings& preferences, QWidget* parent = nullptr);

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
    VXDrumMachine& _drum;
    Part _pressed = Part::none;
};
