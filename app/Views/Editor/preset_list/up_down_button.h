// The previous and next patch buttons of the editor's tool bar: two 30 x 30 buttons with a thin
// separator. Their face is tinted with the accent colour while the pointer is over it (else dark
// grey), the arrow always with the accent colour. A click steps the patch list (its controller
// keeps the list's selection and the processor's patch in step).
#pragma once

#include <QWidget>

class PresetListSourceController;

class UpDownButton : public QWidget {
    Q_OBJECT
public:
    static constexpr double kButton = 30;
    static constexpr double kWidth = 64;
    static constexpr double kHeight = 32;

    explicit UpDownButton(PresetListSourceController& controller, QWidget* parent = nullptr);

    QRect previousRect() const;
    QRect nextRect() const;
    bool previousHovered() const { return _hover == Hover::previous; }
    bool nextHovered() const { return _hover == Hover::next; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Hover { none, previous, next };
    void paintButton(class QPainter& p, const QRect& r, bool next, bool hovered);

    PresetListSourceController& _controller;
    Hover _hover = Hover::none;
};
