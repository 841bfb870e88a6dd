#include "Views/Connection/not_connected_view.h"

#include "Views/Connection/connect_page_controller.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QPainter>

namespace {
const QString kBackground = QStringLiteral("assets/image/Connect/connect_bg.png");
const QString kDevice = QStringLiteral("assets/image/Connect/connect_icon_oriska ii.png");
const QColor kGrey(0xFF999999u);
constexpr int kButtonWidth = 140;
} // namespace

NotConnectedView::NotConnectedView(ConnectPageController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller)
{
    _title = new VXText(vxTr(QStringLiteral("No Device Connected")), this);
    _title->setFontSize(VXFonts::font_22);
    _title->setColor(kGrey);
    _title->setAlignment(Qt::AlignCenter);
    _hint = new VXText(
        vxTr(QStringLiteral("If the device is not connected for a long time, please try restarting the device or software.")),
        this);
    _hint->setFontSize(VXFonts::font_20);
    _hint->setColor(kGrey);
    _hint->setAlignment(Qt::AlignCenter);
    // One literal: the translation table's key is the whole sentence.
    _failure = new VXText(
        vxTr(QStringLiteral("Unplug the USB cable and plug it in again, switch the processor off and on, or try another cable. Then click \"Try again\".")),
        this);
    _failure->setFontSize(VXFonts::font_16);
    _failure->setColor(QColor(0xFFCCCCCCu));
    _failure->setAlignment(Qt::AlignCenter);
    _tryAgain = new ConfirmButton(kButtonWidth, vxTr(QStringLiteral("Try again")), [this] { _controller.retryHandshake(); },
                                  QColor(), QColor(0xFF080808u), this);
    connect(&_controller, &ConnectPageController::handshakeFailedChanged, this, &NotConnectedView::showFailure);
    showFailure();
}

void NotConnectedView::showFailure()
{
    // One message either way: a processor that was found but did not answer is not "No Device
    // Connected", and the long-wait hint would say something else than the advice under the title.
    const bool failed = _controller.handshakeFailed();
    _title->setText(failed ? vxTr(QStringLiteral("The processor did not answer")) : vxTr(QStringLiteral("No Device Connected")));
    _hint->setVisible(!failed);
    _failure->setVisible(failed);
    _tryAgain->setVisible(failed);
    relayout();
}

void NotConnectedView::resizeEvent(QResizeEvent*) { relayout(); }

void NotConnectedView::relayout()
{
    // A centred column from the top: gap 250, picture 120, gap 50, title, gap 150, hint, gap 50.
    const double w = width();
    const double picture = VXSize::sr(120); // square
    double y = VXSize::sh(250);
    _deviceRect = QRectF((w - picture) / 2, y, picture, picture);
    y += picture + VXSize::sh(50);
    const int titleH = _title->sizeHint().height();
    _title->setGeometry(0, int(y), int(w), titleH);
    y += titleH;
    // The failure and its button sit in the gap under the title.
    const double gap = VXSize::sh(150);
    const int failH = _failure->sizeHint().height();
    const int button = VXSize::w(kButtonWidth), buttonHeight = VXSize::h(VXDialogButton::kHeight);
    const double block = failH + VXSize::sh(12) + buttonHeight;
    const double top = y + (gap - block) / 2;
    const int side = VXSize::w(40);
    _failure->setGeometry(side, int(top), int(w) - 2 * side, failH);
    _tryAgain->move(int((w - button) / 2), int(top + failH + VXSize::sh(12)));
    y += gap;
    _hint->setGeometry(side, int(y), int(w) - 2 * side, _hint->sizeHint().height());
    update();
}

void NotConnectedView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VXArtwork::paint(p, rect(), kBackground);
    VXArtwork::paint(p, _deviceRect, kDevice);
}
