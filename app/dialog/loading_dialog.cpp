#include "dialog/loading_dialog.h"

#include "Widgets/vx_spinner.h"
#include "res/colors.h"
#include "res/font.h"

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
    setFixedSize(int(std::lround(std::max(1.0, width))), int(std::lround(std::max(1.0, height))));
    _spinner = new VXSpinner(VXColors::appMain(), kSpinner, 1200, this);
    const QFontMetrics fm(VXFonts::font(_textPx));
    const int textHeight = _text.isEmpty() ? 0 : fm.height();
    const int block = kSpinner + (_text.isEmpty() ? 0 : kGap + textHeight);
    _spinner->move((this->width() - kSpinner) / 2, (this->height() - block) / 2);
}

void LoadingDialog::paintEvent(QPaintEvent*)
{
    if (_text.isEmpty())
        return;
    QPainter p(this);
    p.setFont(VXFonts::font(_textPx));
    p.setPen(QColor(255, 255, 255, 179));
    const QRect textRect(0, _spinner->geometry().bottom() + 1 + kGap, width(), height());
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _text);
}
