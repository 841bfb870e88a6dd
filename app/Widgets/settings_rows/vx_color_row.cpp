/*
 * Offers a fixed palette as a line of clickable swatches and marks the one that matches the
 * current colour. The swatches are made once in the constructor, and refresh only moves the mark.
 * A click reports the colour but leaves the mark alone, so the owner has to store the choice and
 * call refresh.
 */
#include "Widgets/settings_rows/vx_color_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "res/font.h"
#include "res/vx_functions.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// Has no Q_OBJECT, so qobject_cast can't find it; the row uses static_cast instead, which holds
// because _swatches receives nothing but Swatch objects.
class Swatch : public QAbstractButton {
public:
    explicit Swatch(uint32_t argb) : _argb(argb)
    {
        VXScaled::fixedSize(this, 30, 30);
        setCursor(Qt::PointingHandCursor);
    }
    uint32_t argb() const { return _argb; }
    void setMarked(bool marked)
    {
        _marked = marked;
        update();
    }
    bool marked() const { return _marked; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
        p.setBrush(QColor::fromRgba(_argb));
        p.drawRoundedRect(QRectF(rect()), VXSize::sr(4), VXSize::sr(4));
        if (_marked) {
            QPainterPath tick;
            tick.moveTo(VXSize::sw(8), VXSize::sh(15.5));
            tick.lineTo(VXSize::sw(13), VXSize::sh(20.5));
            tick.lineTo(VXSize::sw(22), VXSize::sh(10));
            p.setPen(QPen(QColor(0x08, 0x08, 0x08), VXSize::sr(2.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }

private:
    uint32_t _argb;
    bool _marked = false;
};

} // namespace

VXColorRow::VXColorRow(VXColorRowConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(vxrows::gap(20));
    _title = new VXText;
    VXScaled::fixedWidth(_title, 150);
    row->addWidget(_title);
    bool first = true;
    for (uint32_t argb : vx_bgColors()) {
        if (!first)
            row->addWidget(vxrows::gap(20));
        first = false;
        auto* s = new Swatch(argb);
        // The callback is looked up in _config at click time, so refresh can replace it without a
        // new connection.
        connect(s, &QAbstractButton::clicked, this, [this, argb] {
            if (_config.onPick)
                _config.onPick(int64_t(argb));
        });
        _swatches << s;
        row->addWidget(s);
    }
    row->addStretch(1);
    refresh(std::move(config));
}

void VXColorRow::refresh(const VXColorRowConfig& config)
{
    _config = config;
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_15);
    _title->setColor(vxrows::kLight);
    for (QAbstractButton* b : _swatches) {
        auto* s = static_cast<Swatch*>(b);
        // The mask keeps the low 32 bits, so a colour stored as a negative number still matches:
        // -65536 becomes 0xFFFF0000, opaque red. If the palette held a colour twice, both would be
        // marked and markedSwatch would return the first.
        s->setMarked(int64_t(s->argb()) == (_config.currentColor & 0xFFFFFFFFll));
    }
}

int VXColorRow::markedSwatch() const
{
    for (int i = 0; i < _swatches.size(); ++i)
        if (static_cast<Swatch*>(_swatches[i])->marked())
            return i;
    return -1;
}
