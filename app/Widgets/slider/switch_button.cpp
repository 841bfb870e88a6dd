#include "Widgets/slider/switch_button.h"

#include "Widgets/common/vx_control_artwork.h"

#include "res/VXArtwork.h"
#include "res/font.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kNameHeight = 20;
constexpr double kGap = 20;
} // namespace

SwitchButton::SwitchButton(SwitchButtonConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config)) {}

void SwitchButton::refresh(const SwitchButtonConfig& config)
{
    _config = config;
    update();
}

QSize SwitchButton::sizeHint() const { return {110, int(std::ceil(kNameHeight + kGap + kImageHeight))}; }

QRectF SwitchButton::imageRect() const
{
    return QRectF((width() - kImageWidth) / 2, kNameHeight + kGap, kImageWidth, kImageHeight);
}

QString SwitchButton::shownImage() const
{
    if (_pressed)
        return _config.pressedImage;
    return _config.value ? _config.onImage : _config.offImage;
}

const QPixmap& SwitchButton::picture(const QString& path)
{
    auto it = _pictures.find(path);
    if (it == _pictures.end()) {
        if (_pictures.size() > 8)
            _pictures.clear(); // a refresh with other pictures
        vxEnsureControlArtwork(path);
        it = _pictures.insert(path, VXArtwork::pixmap(path, QSize(int(std::ceil(kImageWidth)), int(kImageHeight)),
                                                      std::nullopt, devicePixelRatioF()));
    }
    return *it;
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QFont font = VXFonts::font(VXFonts::font_14);
    p.setFont(font);
    p.setPen(_config.color);
    const QString name = QFontMetrics(font).elidedText(_config.name, Qt::ElideRight, width());
    p.drawText(QRectF(0, 0, width(), kNameHeight), Qt::AlignCenter, name);
    const QPixmap& pic = picture(shownImage());
    p.drawPixmap(imageRect(), pic, pic.rect());
}

void SwitchButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !imageRect().contains(event->position())) {
        event->ignore();
        return;
    }
    _pressed = true;
    _pressAt = event->position();
    update();
}

void SwitchButton::mouseMoveEvent(QMouseEvent* event)
{
    if (_pressed && (event->position() - _pressAt).manhattanLength() > kCancelDistance) {
        _pressed = false; // dragged away: the tap is cancelled
        update();
    }
}

void SwitchButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    _pressed = false;
    if (!imageRect().contains(event->position())) {
        update();
        return;
    }
    _config.value = !_config.value;
    update();
    if (_config.onChanged)
        _config.onChanged(_config.value);
}
