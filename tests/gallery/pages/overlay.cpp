// The overlay host itself: two stacked modal layers with their barriers.
#include "gallery.h"

#include "res/font.h"

#include <QPainter>

namespace {
// Stacks two modal layers over a page to show how their barriers add up. One painted panel type
// serves as the page content and as both layers. The layers are opened only after the stage is
// shown, the lower one first, because the order of the open() calls decides which lies on top.
class DemoPanel : public QWidget {
public:
    DemoPanel(QString text, QSize size) : _text(std::move(text)) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x18, 0x18, 0x19));
        p.setPen(QColor(0x38, 0x38, 0x38));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setPen(QColor(0xCC, 0xCC, 0xCC));
        p.setFont(VXFonts::font(16));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, _text);
    }

private:
    QString _text;
};
} // namespace

VX_GALLERY_PAGE(d_overlay_host, "Overlay host: two layers, each with its barrier")
{
    stage.add(QStringLiteral("page content under the layers"), new DemoPanel(QStringLiteral("Page"), QSize(280, 120)));
    stage.afterShow([&stage] {
        VXLayerOptions lower;
        // An alpha of 51 out of 255 is 20 %; the upper layer's 128 is about 50 %.
        lower.barrierColor = QColor(0, 0, 0, 51);
        lower.alignment = QPointF(-0.5, 0);
        stage.host()->open(new DemoPanel(QStringLiteral("Lower layer\n(black 20 %)"), QSize(360, 200)), lower);
        VXLayerOptions upper;
        upper.barrierColor = QColor(0, 0, 0, 128);
        // The opposite sign to the lower layer sets the two panels apart sideways.
        upper.alignment = QPointF(0.5, 0);
        stage.host()->open(new DemoPanel(QStringLiteral("Upper layer\n(black 50 %)"), QSize(360, 200)), upper);
    });
}
