// Image buttons: the captioned image toggle of the global EQ band switches and the 32 x 32 tool
// bar button of the editor. Pictures are named by asset path and drawn by the artwork resolver.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

// An image with a caption below, 45 high: the image 22.5 high, fully opaque when on and at 40 %
// when off; the caption at font_12 in 0xFFCCCCCC (on) or 0xFF666666 (off). A tap inverts the
// flag, reports (new flag, index) and redraws; the owner's next configuration replaces the flag.
class ImageButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 45;
    static constexpr qreal kImageHeight = 22.5;

    ImageButton(const QString& image, const QString& caption, int width, std::function<void(bool, int)> onChanged,
                bool on, int index, QWidget* parent = nullptr);

    bool isOn() const { return _on; }
    void setOn(bool on);
    int index() const { return _index; }
    // Where the image is drawn, its opacity and the caption colour (tests).
    QRectF imageRect() const;
    qreal imageOpacity() const { return _on ? 1.0 : 0.4; }
    QColor captionColour() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void toggle();

    QString _image;
    QString _caption;
    std::function<void(bool, int)> _onChanged;
    bool _on;
    int _index;
    bool _pressed = false;
};

// Where a tap ended, in the button's and in global coordinates (owners anchor menus to it).
struct VXTapDetails {
    QPointF localPosition;
    QPointF globalPosition;
};

// A 32 x 32 image button on a dark square (0xFF2B2C2E): the image in its own colours when active
// and tinted grey (0xFF999999) when not. A tap reports its position whether active or not.
class EditToolImageButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 32;

    EditToolImageButton(std::function<void(const VXTapDetails&)> onTapUp, const QString& image, bool active = true,
                        QWidget* parent = nullptr);

    bool isActive() const { return _active; }
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<void(const VXTapDetails&)> _onTapUp;
    QString _image;
    bool _active;
    bool _pressed = false;
};
