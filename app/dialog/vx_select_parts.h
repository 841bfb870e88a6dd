// Parts of the destination pickers (the patch import's, the user IR and capture import dialogs):
// the "All Select" box with its text, a button drawn on a background picture that can be dimmed,
// and the bordered frame of the list. Sizes are design points that follow the window.
#pragma once

#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QAbstractButton>
#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vxpicker {

// The select-all check box (30 wide) and, 10 further, its text. A tap on the box reports the box's
// new value; a tap on the text reports a tap on the text.
class SelectAllBox : public QWidget {
public:
    SelectAllBox(std::function<void(bool)> onBox, std::function<void()> onText)
        : _onBox(std::move(onBox)), _onText(std::move(onText))
    {
        _text = vxTr(QStringLiteral("All Select"));
        VXScaled::bind(this, this, [this] {
            const int textWidth = QFontMetrics(VXFonts::font(VXFonts::font_14)).horizontalAdvance(_text) + VXSize::w(2);
            setFixedSize(VXSize::w(kBox + kGap) + textWidth, VXSize::h(40));
        });
        setCursor(Qt::PointingHandCursor);
    }
    void setValue(bool value)
    {
        if (value != _value) {
            _value = value;
            update();
        }
    }
    bool value() const { return _value; }
    QRect boxRect() const { return {0, 0, VXSize::w(kBox), height()}; }
    QRect textRect() const
    {
        const int left = VXSize::w(kBox + kGap);
        return {left, 0, width() - left, height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is square: its drawing goes by one factor.
        const double s = VXSize::roundFactor();
        const QRectF box(VXSize::sw(6.5), height() / 2.0 - 8.5 * s, 17 * s, 17 * s);
        p.setPen(QPen(QColor(0xFF666666u), 1.5 * s));
        p.drawRoundedRect(box, 2 * s, 2 * s);
        if (_value) {
            QPainterPath tick;
            tick.moveTo(box.left() + 3.5 * s, box.center().y() + 0.5 * s);
            tick.lineTo(box.left() + 7 * s, box.bottom() - 4 * s);
            tick.lineTo(box.right() - 3 * s, box.top() + 4.5 * s);
            p.setPen(QPen(VXColors::appMain(), 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(tick);
        }
        p.setFont(VXFonts::font(VXFonts::font_14));
        p.setPen(QColor(0xFFCCCCCCu));
        p.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, _text);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
            return;
        if (boxRect().contains(e->position().toPoint())) {
            if (_onBox)
                _onBox(!_value);
        } else if (_onText) {
            _onText();
        }
    }

private:
    static constexpr int kBox = 30;
    static constexpr int kGap = 10;
    QString _text;
    bool _value = false;
    std::function<void(bool)> _onBox;
    std::function<void()> _onText;
};

// A button drawn as a background picture with a centred label; dimmed (black at 50 %) on request.
class PictureButton : public QAbstractButton {
public:
    PictureButton(QString image, QSize size, std::function<void()> onTap) : _image(std::move(image))
    {
        VXScaled::fixedSize(this, size.width(), size.height());
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [cb = std::move(onTap)] {
            if (cb)
                cb();
        });
    }
    void setLook(const QString& label, QColor labelColour, std::optional<QColor> filter)
    {
        setText(label);
        _labelColour = labelColour;
        _filter = filter;
        update();
    }
    QColor labelColour() const { return _labelColour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VXArtwork::paint(p, QRectF(rect()), _image);
        if (_filter) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), VXSize::sr(4), VXSize::sr(4));
            p.fillPath(path, *_filter);
        }
        p.setFont(VXFonts::font(VXFonts::font_14));
        p.setPen(_labelColour);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QString _image;
    QColor _labelColour;
    std::optional<QColor> _filter;
};

// The 350 x 300 frame of the list: a 1-point border in 0xFF666666, radius 4.
class ListFrame : public QWidget {
public:
    explicit ListFrame(QSizeF designSize = QSizeF(350, 300)) { VXScaled::fixedSize(this, designSize.width(), designSize.height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double pen = VXSize::sr(1);
        p.setPen(QPen(QColor(0xFF666666u), pen));
        p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), VXSize::sr(4), VXSize::sr(4));
    }
};

} // namespace vxpicker
