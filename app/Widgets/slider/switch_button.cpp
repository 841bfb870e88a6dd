/*
 * Draws a named on/off picture and turns a press and release on it into a toggle. The press sets
 * _pressed and remembers its position, a move past the cancel distance clears it, and a release on
 * the picture flips _config.value and reports it. shownImage() picks the path from those two
 * flags, and picture() supplies the scaled pixmap from a cache filled while painting.
 */
#include "Widgets/slider/switch_button.h"

#include "Widgets/common/vx_control_artwork.h"

#include "res/VXArtwork.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"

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
    // _pressed is left alone, so a tap in progress goes on and flips the value just passed in.
    _config = config;
    update();
}

QSize SwitchButton::sizeHint() const { return {VXSize::w(110), int(std::ceil(VXSize::sh(kNameHeight + kGap + kImageHeight)))}; }

QRectF SwitchButton::imageRect() const
{
    const double w = VXSize::sw(kImageWidth);
    // Used for both drawing and hit tests, so the clickable area matches the picture.
    return QRectF((width() - w) / 2, VXSize::sh(kNameHeight + kGap), w, VXSize::sh(kImageHeight));
}

QString SwitchButton::shownImage() const
{
    if (_pressed)
        return _config.pressedImage;
    return _config.value ? _config.onImage : _config.offImage;
}

// The reference points into _pictures and holds until the next insert or clear, so it has to be
// used before another picture is asked for.
const QPixmap& SwitchButton::picture(const QString& path)
{
    // Kept per picture and size: a new scale asks for new sizes.
    const QSize size(int(std::ceil(VXSize::sw(kImageWidth))), int(VXSize::sh(kImageHeight)));
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
    auto it = _pictures.find(key);
    if (it == _pictures.end()) {
        // The cache holds up to nine entries; the next new one empties it first.
        if (_pictures.size() > 8)
            _pictures.clear(); // a refresh with other pictures
        vxEnsureControlArtwork(path);
        it = _pictures.insert(key, VXArtwork::pixmap(path, size, std::nullopt, devicePixelRatioF()));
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
    p.drawText(QRectF(0, 0, width(), VXSize::sh(kNameHeight)), Qt::AlignCenter, name);
    const QPixmap& pic = picture(shownImage());
    p.drawPixmap(imageRect(), pic, pic.rect());
}

void SwitchButton::mousePressEvent(QMouseEvent* event)
{
    // An ignored press goes on to the parent widget, so clicks on the name or beside the picture
    // aren't swallowed.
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
    // Both axes are added up: 10 across and 9 down make 19 and cancel. Moving back doesn't restore
    // the press.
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
    // Flipped before the callback, so value() already gives the new state inside it.
    _config.value = !_config.value;
    update();
    if (_config.onChanged)
        _config.onChanged(_config.value);
}
