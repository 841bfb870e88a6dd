/*
 * Shows a spinner centred in a fixed box, with an optional text below it. The bound step in the
 * constructor sizes the box and then places the spinner. Painting puts the text under the
 * spinner's current geometry, so the two stay together.
 */
#include "dialog/loading_dialog.h"

#include "Widgets/vx_spinner.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QDebug>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kSpinner = 50;
constexpr int kGap = 20;
} // namespace

LoadingDialog::LoadingDialog(const QString& text, double width, double height, double textPixelSize, QWidget* parent)
    : QWidget(parent), _text(text), _textPx(textPixelSize < 0 ? VXFonts::font_26 : textPixelSize)
{
    qDebug() << "object LoadingDialog";
    _spinner = new VXSpinner(VXColors::appMain(), kSpinner, 1200, this);
    VXScaled::bind(this, this, [this, width, height] {
        setFixedSize(std::max(1, VXSize::w(width)), std::max(1, VXSize::h(height)));
        const QFontMetrics fm(VXFonts::font(_textPx));
        const int textHeight = _text.isEmpty() ? 0 : fm.height();
        const int spinner = VXSize::r(kSpinner);
        const int block = spinner + (_text.isEmpty() ? 0 : VXSize::h(kGap) + textHeight);
        _spinner->move((this->width() - spinner) / 2, (this->height() - block) / 2);
    });
}

void LoadingDialog::paintEvent(QPaintEvent*)
{
    if (_text.isEmpty())
        return;
    QPainter p(this);
    p.setFont(VXFonts::font(_textPx));
    p.setPen(QColor(255, 255, 255, 179));
    const QRect textRect(0, _spinner->geometry().bottom() + 1 + VXSize::h(kGap), width(), height());
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _text);
}
