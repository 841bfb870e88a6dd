/*
 * Shows the update-mode page as a column of child widgets under two painted pictures. Signals from
 * the controller lead to refresh(), which reads the progress and the pick state anew, sets what is
 * visible, lays the column out and repaints. The view keeps no copy of the model or the progress.
 * pictureRect() is shared by painting and layout, so the title always starts below the pictures,
 * and a click on the button goes straight to the controller.
 */
#include "Views/Connection/update_mode_view.h"

#include "Views/Connection/connect_page_controller.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/settings_rows/global_widges.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QPainter>

#include <cmath>

namespace {

// The "Firmware Update" button: accent face, dark text.
class UpdateButton : public QAbstractButton {
public:
    explicit UpdateButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(vxTr(QStringLiteral("Firmware Update")));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor face = VXColors::appMain();
        // The factor 120 divides the colour's brightness by 1.2 while the button is held down.
        if (isDown())
            face = face.darker(120);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        // A radius of half the height gives fully round ends: 20 for a button 40 high.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(QColor(0x1A, 0x1A, 0x1A));
        p.setFont(VXFonts::font(16, 600));
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

// The 300 and 50 are the same numbers layOut() scales for the bar's geometry; change them
// together.
EQSliderWidgetConfig barConfig(double value) { return GlobalWidgets::progressBarConfig(value, 300, 50, VXFonts::font_14); }

// Gives the first picture for 1 and the second for any other number. The file names follow no
// common pattern, so each is written out.
QString picture(VXDeviceModel model, int which)
{
    switch (model) {
    case VXDeviceModel::qx640:
        return which == 1 ? QStringLiteral("assets/image/Connect/connect_img_oriska ii.png")
                          : QStringLiteral("assets/image/Connect/connect_device_oriska ii.png");
    case VXDeviceModel::qx510:
        return which == 1 ? QStringLiteral("assets/image/Connect/connect_img_kelvo 1.png")
                          : QStringLiteral("assets/image/Connect/connect_img_kelvo 2.png");
    // Any model without its own case gets this pair, so a newly added model shows these pictures
    // until it has a case.
    default:
        return which == 1 ? QStringLiteral("assets/image/Connect/connect_img_marun 1.png")
                          : QStringLiteral("assets/image/Connect/connect_img_marun 2.png");
    }
}

} // namespace

UpdateModeView::UpdateModeView(ConnectPageController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller)
{
    // Not translated, as the processor's own screens say it.
    _title = new VXText(QStringLiteral("Device Connected"), this);
    _title->setFontSize(VXFonts::font_22);
    _title->setColor(QColor(0xFFCCCCCCu));
    _title->setAlignment(Qt::AlignCenter);
    _updating = new VXText(vxTr(QStringLiteral("Updating, please keep the device connected and do not shut down")), this);
    _updating->setFontSize(VXFonts::font_16);
    _updating->setColor(VXColors::appMain());
    _updating->setAlignment(Qt::AlignCenter);
    _button = new UpdateButton(this);
    _button->setObjectName(QStringLiteral("firmwareUpdateButton"));
    connect(_button, &QAbstractButton::clicked, &controller, &ConnectPageController::pickFirmware);
    _bar = new EQSliderWidget(barConfig(0), this);
    _bar->setObjectName(QStringLiteral("firmwareProgressBar"));
    // The bar is a slider widget used only as a display; without this the user could grab it with
    // the mouse.
    _bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    _hint = new VXText(
        QStringLiteral("If the device is not connected for a long time, please try restarting the device or software."), this);
    _hint->setFontSize(VXFonts::font_14);
    _hint->setColor(QColor(0x88, 0x88, 0x88));
    _hint->setAlignment(Qt::AlignCenter);
    // One progress change reaches refresh() twice, since the controller also sends
    // firmwarePickChanged for it. That is harmless because refresh() only derives everything again
    // from the current state.
    connect(&controller, &ConnectPageController::progressChanged, this, &UpdateModeView::refresh);
    connect(&controller, &ConnectPageController::firmwarePickChanged, this, &UpdateModeView::refresh);
    connect(&controller, &ConnectPageController::statusChanged, this, &UpdateModeView::refresh);
    refresh();
}

QString UpdateModeView::firstPicture() const { return picture(_controller.deviceModel(), 1); }
QString UpdateModeView::secondPicture() const { return picture(_controller.deviceModel(), 2); }

void UpdateModeView::refresh()
{
    const double progress = _controller.progress();
    // At progress 0 with a file pending or the picker open, neither this text and the bar nor the
    // button shows.
    _updating->setVisible(progress != 0);
    _bar->setVisible(progress != 0);
    // Rounded down, so 99.9 reads as 99 and 100 appears only at the real end; a value below 0 is
    // drawn as 0.
    _bar->refresh(barConfig(std::floor(std::max(0.0, progress))));
    _button->setVisible(_controller.canPickFirmware());
    // Must follow the visibility changes, because layOut() leaves no room for widgets that are not
    // visible.
    layOut();
    update();
}

// Centres two boxes with a gap between them. At scale 1 in a view of 1000 by 500, left is (1000 -
// 400 - 20) / 2 = 290, so the pictures start at 290 and 510, both at 160 from the top and 120
// high.
QRectF UpdateModeView::pictureRect(int which) const
{
    const double box = VXSize::w(200);
    const double gap = VXSize::w(20);
    const double top = height() * 0.32;
    const double left = (width() - 2 * box - gap) / 2.0;
    return QRectF(left + (which == 1 ? 0 : box + gap), top, box, box * 0.6);
}

void UpdateModeView::layOut()
{
    const int w = width();
    // Continuing the 1000 by 500 example, the pictures end at 280 and the title starts at 304.
    int y = int(pictureRect(1).bottom() + VXSize::h(24));
    const int titleH = _title->sizeHint().height();
    _title->setGeometry(0, y, w, titleH);
    y += titleH + int(VXSize::h(12));
    if (_updating->isVisible()) {
        const int h = _updating->sizeHint().height();
        _updating->setGeometry(0, y, w, h);
        y += h + int(VXSize::h(12));
    }
    if (_button->isVisible()) {
        const int bw = int(VXSize::w(200)), bh = int(VXSize::h(40));
        _button->setGeometry((w - bw) / 2, y, bw, bh);
        y += bh + int(VXSize::h(12));
    }
    if (_bar->isVisible()) {
        const int bw = int(VXSize::w(300)), bh = int(VXSize::h(50));
        _bar->setGeometry((w - bw) / 2, y, bw, bh);
        y += bh + int(VXSize::h(12));
    }
    const int hintH = _hint->sizeHint().height();
    // The hint keeps to the foot of the view but never rises into the column: with a height of 500
    // and a hint 20 high it sits at 440, or at y when the column already reaches further down.
    _hint->setGeometry(0, std::max(y, height() - hintH - int(VXSize::h(40))), w, hintH);
}

void UpdateModeView::resizeEvent(QResizeEvent*) { layOut(); }

void UpdateModeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The background goes first, since the pictures are painted over it.
    VXArtwork::paint(p, rect(), QStringLiteral("assets/image/Connect/connect_bg.png"));
    VXArtwork::paint(p, pictureRect(1), firstPicture());
    VXArtwork::paint(p, pictureRect(2), secondPicture());
}
