/*
 * Lets the user pick a 3 : 2 part of a picture and hands that part to a callback. VXCropView keeps
 * the frame in picture pixels as fractions, so resizing the widget does not alter it; shown() and
 * frameOnScreen() convert to widget coordinates for painting and hit testing. Drag, corner and
 * wheel changes all pass through clampFrame(), and frame() rounds to whole pixels when the part is
 * cut out. ImageCropPage wraps the view with its two buttons and is opened as an overlay through
 * open().
 */
#include "Views/Cloud/upload/image_crop_page.h"

#include "Views/Cloud/upload/upload_rows.h"
#include "res/VXLocalizations.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Width divided by height.
constexpr double kRatio = 1.5;
constexpr double kHandle = 14; // design points of the corner handle
} // namespace

VXCropView::VXCropView(QImage picture, QWidget* parent) : QWidget(parent), _picture(std::move(picture))
{
    _frame = initialFrame(_picture.size());
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
    setMinimumSize(60, 40);
}

QRectF VXCropView::initialFrame(const QSize& picture)
{
    const double w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0)
        return {};
    // The largest centred 3 : 2 frame: full width first, full height if that is too tall. A 1600 x
    // 900 picture would need a height of 1067, so it gets 1350 x 900 at x = 125. An empty picture
    // gives an empty frame.
    double fw = w, fh = w / kRatio;
    if (fh > h) {
        fh = h;
        fw = h * kRatio;
    }
    return QRectF((w - fw) / 2, (h - fh) / 2, fw, fh);
}

QRect VXCropView::frame() const
{
    // Whole pixels, 3 : 2 to the pixel: the height is an even number and the width 1.5 times it.
    int h = std::max(2, int(std::floor(_frame.height() / 2)) * 2);
    // Both limits are rounded down to even numbers, so h * 3 / 2 stays exact. For a 1000 x 1000
    // picture the initial height of 666.67 becomes 666 and the width 999.
    h = std::min(h, _picture.height() - _picture.height() % 2);
    h = std::min(h, int(std::floor(_picture.width() / kRatio / 2)) * 2);
    if (h < 2)
        return QRect(0, 0, _picture.width(), _picture.height()); // too small to frame: the whole picture
    const int w = h * 3 / 2;
    // Rounding the position could push the frame one pixel past the edge, hence the clamp against
    // the final size.
    const int x = std::clamp(int(std::lround(_frame.x())), 0, _picture.width() - w);
    const int y = std::clamp(int(std::lround(_frame.y())), 0, _picture.height() - h);
    return QRect(x, y, w, h);
}

void VXCropView::setFrame(const QRectF& frame)
{
    _frame = frame;
    clampFrame();
    update();
}

// Cuts from the picture itself, so the result has its full resolution whatever the size on screen.
QImage VXCropView::framedPart() const { return _picture.copy(frame()); }

QRectF VXCropView::shown() const
{
    if (_picture.isNull())
        return {};
    // The smaller scale fits the whole picture in and centres it: 1200 x 800 in a 600 x 600 widget
    // is drawn at 0.5 as 600 x 400, starting at y = 100.
    const double scale = std::min(width() / double(_picture.width()), height() / double(_picture.height()));
    const QSizeF size(_picture.width() * scale, _picture.height() * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF VXCropView::frameOnScreen() const
{
    const QRectF s = shown();
    if (s.isEmpty())
        return {};
    const double k = s.width() / _picture.width();
    return QRectF(s.left() + _frame.left() * k, s.top() + _frame.top() * k, _frame.width() * k, _frame.height() * k);
}

void VXCropView::clampFrame()
{
    const QRectF largest = initialFrame(_picture.size());
    // The width decides and the height follows from it, which restores the ratio whatever
    // rectangle came in. The minimum is 12 picture pixels, or the largest possible width if that
    // is smaller.
    double w = std::clamp(_frame.width(), std::min(largest.width(), 12.0), largest.width());
    double h = w / kRatio;
    // The position comes after the size because its limits depend on it. A frame at x = 800, 400
    // wide in a picture 1200 wide, grown to 460, slides left to 740.
    const double x = std::clamp(_frame.x(), 0.0, _picture.width() - w);
    const double y = std::clamp(_frame.y(), 0.0, _picture.height() - h);
    _frame = QRectF(x, y, w, h);
}

void VXCropView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF s = shown();
    p.drawImage(s, _picture);
    const QRectF f = frameOnScreen();
    QPainterPath outside;
    outside.addRect(s);
    outside.addRect(f);
    // With the odd-even rule the area inside both rectangles stays unfilled, so the dimming leaves
    // the frame clear.
    outside.setFillRule(Qt::OddEvenFill);
    QColor dim = VXUploadUi::kPanel;
    dim.setAlphaF(0.5);
    p.fillPath(outside, dim);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xFFFFFFFFu), std::max(1.0, VXSize::sr(1.5))));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
    // Thirds, and the corner handle that sizes the frame.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(f.left() + f.width() * i / 3, f.top()), QPointF(f.left() + f.width() * i / 3, f.bottom()));
        p.drawLine(QPointF(f.left(), f.top() + f.height() * i / 3), QPointF(f.right(), f.top() + f.height() * i / 3));
    }
    const double hs = VXSize::r(kHandle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFFFFFFFu));
    p.drawRect(QRectF(f.right() - hs / 2, f.bottom() - hs / 2, hs, hs));
}

void VXCropView::mousePressEvent(QMouseEvent* e)
{
    const QRectF f = frameOnScreen();
    const double hs = VXSize::r(kHandle);
    // The grab area is twice as wide and high as the drawn handle and centred on the same corner.
    // It is tested first, so it wins where it overlaps the frame.
    _sizing = QRectF(f.right() - hs, f.bottom() - hs, hs * 2, hs * 2).contains(e->position());
    _dragging = !_sizing && f.contains(e->position());
    _grab = e->position();
    e->accept();
}

void VXCropView::mouseMoveEvent(QMouseEvent* e)
{
    if (!_dragging && !_sizing)
        return;
    const QRectF s = shown();
    if (s.isEmpty())
        return;
    // Picture pixels per widget pixel: at a drawing scale of 0.5, moving the pointer by 10 moves
    // the frame by 20.
    const double k = _picture.width() / s.width();
    const QPointF d = (e->position() - _grab) * k;
    // Each event measures from the previous one. Movement lost at an edge is not saved up, so the
    // frame turns back as soon as the pointer does.
    _grab = e->position();
    if (_dragging)
        _frame.translate(d);
    else
        _frame.setSize(QSizeF(_frame.width() + d.x(), (_frame.width() + d.x()) / kRatio));
    clampFrame();
    update();
}

void VXCropView::mouseReleaseEvent(QMouseEvent*)
{
    _dragging = false;
    _sizing = false;
}

void VXCropView::wheelEvent(QWheelEvent* e)
{
    // Scrolling up shrinks the frame about its centre, which magnifies nothing on screen: 600 x
    // 400 at (300, 200) becomes 540 x 360 at (330, 220).
    const double factor = e->angleDelta().y() > 0 ? 0.9 : 1.1;
    const QPointF c = _frame.center();
    const double w = _frame.width() * factor;
    setFrame(QRectF(c.x() - w / 2, c.y() - w / kRatio / 2, w, w / kRatio));
    e->accept();
}

ImageCropPage::ImageCropPage(QImage picture, std::function<void(const QImage&)> onCropped, QWidget* parent)
    : VXUploadPanel(kWidth, kHeight, parent), _onCropped(std::move(onCropped))
{
    setObjectName(QStringLiteral("imageCropPage"));
    auto* column = new QVBoxLayout(this);
    VXScaled::margins(column, 16, 16, 16, 14);
    VXScaled::spacing(column, 12);
    _view = new VXCropView(std::move(picture));
    column->addWidget(_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(buttons, 24);
    buttons->addStretch(1);
    _cancel = VXUploadUi::accentButton(vxTr(QStringLiteral("Cancel")), 90, 36);
    _sure = VXUploadUi::accentButton(vxTr(QStringLiteral("Sure")), 90, 36);
    _cancel->setObjectName(QStringLiteral("cropCancel"));
    _sure->setObjectName(QStringLiteral("cropSure"));
    buttons->addWidget(_cancel);
    buttons->addWidget(_sure);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(_cancel, &QAbstractButton::clicked, this, &ImageCropPage::closeSelf);
    connect(_sure, &QAbstractButton::clicked, this, [this] {
        const QImage part = _view->framedPart();
        // An empty picture yields no part; the page then stays open and the callback is not run.
        if (part.isNull())
            return;
        // The callback is copied first, since closing may destroy the page that holds it.
        auto done = _onCropped;
        closeSelf();
        if (done)
            done(part);
    });
}

VXOverlayRef ImageCropPage::open(QWidget* context, QImage picture, std::function<void(const QImage&)> onCropped)
{
    // Without an overlay host no page is built, the callback does not run and the caller gets a
    // handle that is already closed.
    if (!VXOverlayHost::forWidget(context))
        return VXOverlayHandle::makeClosed();
    return openOn(context, new ImageCropPage(std::move(picture), std::move(onCropped)), true);
}
