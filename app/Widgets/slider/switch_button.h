// SwitchButton: the knob factory's control for a switch parameter (type 3): the name over a
// picture that shows the on or the off state.
//
// It keeps its own value. Callbacks: onChanged(on) after each completed tap (press and release on
// the picture); a press that is dragged away is cancelled and reports nothing.
// Refresh in place: refresh(config).
#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

struct SwitchButtonConfig {
    QString onImage;
    QString pressedImage;
    QString name;
    QString offImage;
    std::function<void(bool)> onChanged;
    bool value = false;
    QColor color{0xCC, 0xCC, 0xCC};
};

class SwitchButton : public QWidget {
    Q_OBJECT
public:
    static constexpr double kImageWidth = 60.5;
    static constexpr double kImageHeight = 33;
    static constexpr double kCancelDistance = 18;

    explicit SwitchButton(SwitchButtonConfig config, QWidget* parent = nullptr);

    void refresh(const SwitchButtonConfig& config);
    bool value() const { return _config.value; }
    bool isPressed() const { return _pressed; }
    // The picture shown now.
    QString shownImage() const;
    QRectF imageRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QPixmap& picture(const QString& path);

    SwitchButtonConfig _config;
    bool _pressed = false;
    QPointF _pressAt;
    QHash<QString, QPixmap> _pictures;
};
