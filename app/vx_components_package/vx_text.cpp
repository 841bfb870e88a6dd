/*
 * Fits text by laying it out at falling font sizes, and draws the result. vxFitText() calls
 * layOut() once per pixel size until nothing overflows or the floor is reached, and
 * vxDrawFittedText() stacks the lines in a rectangle. VXText stores text and style but no fit: it
 * works the fit out again for each paint and height query, so a new width or scale leaves nothing
 * stale.
 */
#include "vx_components_package/vx_text.h"

#include "res/font.h"
#include "vx_components_package/vx_size.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

struct Laid {
    QStringList lines;
    qreal widest = 0;
    bool overflow = false; // a line wider than the width, or more lines than allowed
    QString rest;          // text from the start of the last allowed line
};

Laid layOut(const QString& text, const QFont& font, qreal width, int maxLines)
{
    Laid out;
    QString t = text;
    // QTextLayout breaks lines at the separator character and not at a newline; swapping one
    // character for one keeps the line positions valid.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font);
    QTextOption option;
    option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A single line gets a huge width, so that its full natural width is measured and compared
        // below.
        line.setLineWidth(maxLines == 1 ? 1e6 : width);
        ++count;
        QString part = t.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back().isSpace()))
            part.chop(1);
        const qreal w = line.naturalTextWidth();
        // The first line past the limit proves the overflow; it is not added, so the result never
        // holds more than maxLines lines.
        if (maxLines > 0 && count > maxLines) {
            out.overflow = true;
            break;
        }
        if (maxLines > 0 && count == maxLines)
            out.rest = t.mid(line.textStart());
        // The 0.01 absorbs rounding; a wrapped line can still be too wide when one word alone does
        // not fit.
        if (w > width + 0.01)
            out.overflow = true;
        out.widest = std::max(out.widest, w);
        out.lines << part;
    }
    layout.endLayout();
    return out;
}

} // namespace

VXTextFit vxFitText(const QString& text, const QFont& base, qreal width, int maxLines, int minPixelSize)
{
    VXTextFit fit;
    fit.font = base;
    // pixelSize() is -1 for a font set in points, so the resolved size is asked for instead.
    const int start = base.pixelSize() > 0 ? base.pixelSize() : QFontInfo(base).pixelSize();
    // The floor never lies above the start, so the loop runs at least once: at a width factor of
    // 1.5 the default 12 becomes 18, and a base of 16 lowers it to 16.
    const int floor = std::min(start, std::max(1, qRound(VXSize::sp(minPixelSize))));
    if (text.isEmpty()) {
        fit.lineHeight = QFontMetricsF(base).height();
        return fit;
    }
    for (int px = start; px >= floor; --px) {
        QFont f = base;
        f.setPixelSize(px);
        Laid laid = layOut(text, f, width, maxLines);
        if (!laid.overflow || px == floor) {
            const QFontMetricsF fm(f);
            fit.font = f;
            fit.lineHeight = fm.height();
            fit.lines = laid.lines;
            fit.width = laid.widest;
            if (laid.overflow && !fit.lines.isEmpty()) {
                // The smallest size still overflows: cut the last allowed line with an ellipsis.
                QString rest = maxLines == 1 ? text : laid.rest;
                rest.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                fit.lines.back() = fm.elidedText(rest, Qt::ElideRight, width);
                fit.elided = true;
                fit.width = 0;
                for (const QString& l : fit.lines)
                    fit.width = std::max(fit.width, std::min(width, fm.horizontalAdvance(l)));
            }
            return fit;
        }
    }
    return fit;
}

void vxDrawFittedText(QPainter& painter, const QRectF& rect, const VXTextFit& fit, Qt::Alignment alignment,
                      const QColor& colour)
{
    if (fit.lines.isEmpty())
        return;
    painter.save();
    painter.setFont(fit.font);
    painter.setPen(colour);
    qreal y = rect.top();
    // Two lines of 16 in a height of 40 start 4 below the top; a block taller than the rectangle
    // starts above it.
    if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - fit.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        y = rect.bottom() - fit.height();
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : fit.lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), fit.lineHeight), int(h | Qt::AlignVCenter), line);
        y += fit.lineHeight;
    }
    painter.restore();
}

VXText::VXText(const QString& text, QWidget* parent) : QWidget(parent), _text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void VXText::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    updateGeometry();
    update();
}

void VXText::setFontSize(double pixelSize, int weight)
{
    _pixelSize = pixelSize;
    _weight = weight;
    updateGeometry();
    update();
}

// Made at each use: the window's text factor may have changed since the size was set.
QFont VXText::baseFont() const { return VXFonts::font(_pixelSize, _weight); }

void VXText::setColor(const QColor& colour)
{
    _colour = colour;
    update();
}

void VXText::setMaxLines(int lines)
{
    _maxLines = std::max(0, lines);
    QSizePolicy p = sizePolicy();
    // Kept in step with hasHeightForWidth(): the height of a one-line control does not depend on
    // its width.
    p.setHeightForWidth(_maxLines != 1);
    setSizePolicy(p);
    updateGeometry();
    update();
}

void VXText::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

VXTextFit VXText::fitFor(qreal width) const { return vxFitText(_text, baseFont(), std::max<qreal>(1, width), _maxLines); }

QSize VXText::sizeHint() const
{
    const QFont font = baseFont();
    const QSizeF natural = boundingTextSize(_text, font);
    const qreal lineHeight = QFontMetricsF(font).height();
    // Rounded up, because losing a fraction of a pixel would make the text too wide at its own
    // hint and shrink the font.
    return {int(std::ceil(natural.width())), int(std::ceil(std::max(lineHeight, _maxLines == 1 ? lineHeight : natural.height())))};
}

// A minimum width of 0 lets a layout squeeze the control, and the font then shrinks.
QSize VXText::minimumSizeHint() const { return {0, int(std::ceil(QFontMetricsF(baseFont()).height()))}; }

int VXText::heightForWidth(int width) const
{
    // At least one line of the base font, so an empty or shrunken text does not collapse the row.
    return int(std::ceil(std::max(QFontMetricsF(baseFont()).height(), fitFor(width).height())));
}

void VXText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    vxDrawFittedText(p, rect(), fit(), _alignment, _colour);
}

VXText* vxText(const QString& text, double px, const QColor& colour, int maxLines, int weight)
{
    // Created without a parent, so the caller has to place it in a layout or own it.
    auto* t = new VXText(text);
    t->setFontSize(px, weight);
    t->setColor(colour);
    t->setMaxLines(maxLines);
    return t;
}
