#include "Views/Connection/update_mode_view.h"

#include "Views/Connection/connect_page_controller.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QPainter>

#include <cmath>

UpdateModeView::UpdateModeView(ConnectPageController& controller, QWidget* parent) : QWidget(parent)
{
    _title = new VXText(vxTr(QStringLiteral("Device Connected")), this);
    _title->setFontSize(VXFonts::font_22);
    _title->setColor(QColor(0xFFCCCCCCu));
    _title->setAlignment(Qt::AlignCenter);
    _progress = new VXText(QString(), this);
    _progress->setFontSize(VXFonts::font_20);
    _progress->setColor(VXColors::appMain());
    _progress->setAlignment(Qt::AlignCenter);
    connect(&controller, &ConnectPageController::progressChanged, this, &UpdateModeView::showProgress);
    showProgress(controller.progress());
}

void UpdateModeView::showProgress(double percent)
{
    _progress->setText(percent > 0 ? QStringLiteral("%1%").arg(int(std::floor(percent))) : QString());
}

void UpdateModeView::resizeEvent(QResizeEvent*)
{
    const int w = width();
    const int y = int(VXSize::sh(250)) + VXSize::r(120) + int(VXSize::sh(50));
    const int h = _title->sizeHint().height();
    _title->setGeometry(0, y, w, h);
    _progress->setGeometry(0, y + h + VXSize::h(20), w, h + VXSize::h(8));
}

void UpdateModeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VXArtwork::paint(p, rect(), QStringLiteral("assets/image/Connect/connect_bg.png"));
    const double picture = VXSize::r(120);
    VXArtwork::paint(p, QRectF((width() - picture) / 2.0, VXSize::sh(250), picture, picture),
                     QStringLiteral("assets/image/Connect/connect_icon_oriska ii.png"));
}
