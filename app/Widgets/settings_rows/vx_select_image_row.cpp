/*
 * Shows a picture over a radio button with a caption, and reports a choice without making it. A
 * click passes ownValue to onChanged and leaves the dot as it was; the dot follows when the owner
 * calls refresh() with a new groupValue. The constructor ends in refresh(), so the first state is
 * set the same way.
 */
#include "Widgets/settings_rows/vx_select_image_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Paints a ring and, when on, a dot in the same colour. The state is the _on flag set through
// setOn(), not the button's own checked state, so a click alone doesn't change it.
class Radio : public QAbstractButton {
public:
    Radio()
    {
        VXScaled::fixedSize(this, 22, 22); // a compact tap target
        setCursor(Qt::PointingHandCursor);
    }
    void setOn(bool on)
    {
        _on = on;
        update();
    }
    bool isOn() const { return _on; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = _on ? VXColors::appMain() : QColor(0x66, 0x66, 0x66);
        // QRect::center() works in whole pixels: for a width of 22 it gives 10, while QRectF gives
        // the true middle, 11.
        const QPointF centre = QRectF(rect()).center();
        // The stroke of 2 is centred on the radius of 8, so before scaling the ring reaches 9,
        // within the half width of 11.
        p.setPen(QPen(c, VXSize::sr(2)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, VXSize::sr(8), VXSize::sr(8));
        if (_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(centre, VXSize::sr(4.5), VXSize::sr(4.5));
        }
    }

private:
    bool _on = false;
};

} // namespace

VXSelectImageRow::VXSelectImageRow(VXSelectImageConfig config, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(column, 6);
    _picture = new vxrows::Picture(config.picture, QSize(163, 100));
    column->addWidget(_picture);
    auto* row = new QHBoxLayout;
    VXScaled::spacing(row, 4);
    auto* radio = new Radio;
    _radio = radio;
    row->addWidget(radio);
    _caption = new VXText;
    row->addWidget(_caption, 1);
    column->addLayout(row);
    connect(radio, &QAbstractButton::clicked, this, [this] {
        if (_config.onChanged)
            _config.onChanged(_config.ownValue);
    });
    refresh(std::move(config));
}

QString VXSelectImageRow::picturePath() const { return static_cast<vxrows::Picture*>(_picture)->path(); }

bool VXSelectImageRow::isOn() const { return static_cast<Radio*>(_radio)->isOn(); }

void VXSelectImageRow::refresh(const VXSelectImageConfig& config)
{
    _config = config;
    static_cast<vxrows::Picture*>(_picture)->setPath(_config.picture);
    // With an ownValue of 2, a groupValue of 2 lights the dot and 3 clears it.
    static_cast<Radio*>(_radio)->setOn(_config.groupValue == _config.ownValue);
    _caption->setText(_config.caption);
    _caption->setFontSize(VXFonts::font_13);
    _caption->setColor(vxrows::kLight);
}
