/*
 * Lays out and paints the top bar of the main page, with its tab buttons. The logos are not
 * widgets: empty boxes hold their places in the layout, and paintEvent() draws the pictures fitted
 * into those boxes. Tabs keep no selected flag but compare their index with MainPageController, so
 * a click only sets the index there and the look follows from its signal. Update flags, device
 * model and accent colour also arrive by signal and lead to a repaint.
 */
#include "Views/AppBar/vx_app_bar.h"

#include "Views/AppBar/drum_widget.h"
#include "main/main_page_controller.h"
#include "model/GlobalDataStruct.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXConnectedDevice.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

constexpr int kLabelGap = 6;
const QString kMakerLogo = QStringLiteral("assets/image/Nav/nav_logo_velmora.png");

// A picture scaled to fit its box, centred, tinted with the accent colour.
QRectF fitted(const QRectF& box, const QString& path)
{
    // The ending is tested on the resource, not on the path, because the two may differ. Without a
    // usable SVG size the natural size stays that of the box, and the picture gets the whole box.
    const QString resource = VXArtwork::resourceFor(path);
    QSizeF natural = box.size();
    if (resource.endsWith(QLatin1String(".svg"))) {
        const QSvgRenderer svg(resource);
        if (svg.isValid() && !svg.defaultSize().isEmpty())
            natural = svg.defaultSize();
    }
    // The result is flush left and centred in height only. A natural size of 200 x 20 in a box of
    // 220 x 40 becomes 220 x 22, placed 9 below the top.
    const QSizeF s = natural.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.left(), box.top() + (box.height() - s.height()) / 2, s.width(), s.height());
}

} // namespace

// ---- VXTabButton ----

VXTabButton::VXTabButton(MainPageController& tabs, int index, const QString& label, bool updateIcon, QWidget* parent)
    : QWidget(parent), _tabs(tabs), _index(index), _label(label), _updateIcon(updateIcon)
{
    setCursor(Qt::PointingHandCursor);
    // Each tab hears every change, so the one losing the selection repaints as well. The geometry
    // is renewed because the bold font of the selected tab changes its size hint.
    connect(&_tabs, &MainPageController::tabIndexChanged, this, [this] {
        updateGeometry();
        update();
    });
}

bool VXTabButton::isSelected() const { return _tabs.tabIndex() == _index; }

void VXTabButton::setUpdateIcon(bool on)
{
    if (on == _updateIcon)
        return;
    // The dot takes no room in sizeHint(), so a repaint is enough.
    _updateIcon = on;
    update();
}

// Measuring and painting both use this font; otherwise a bold label would not fit the width
// reserved for it.
QFont VXTabButton::labelFont() const { return VXFonts::font(VXFonts::font_18, isSelected() ? 700 : 400); }

// Rounded up so that the conversion to int in sizeHint() does not cut the last part of a letter:
// 91.2 becomes 92.
double VXTabButton::labelWidth() const { return std::ceil(boundingTextSize(_label, labelFont()).width()); }

QSize VXTabButton::sizeHint() const
{
    const QSizeF text = boundingTextSize(_label, labelFont());
    // Unscaled, a label 92 wide and 21.4 high gives 92 + 20 = 112 by 22 + 6 + 2 = 30. paintEvent()
    // and underlineRect() divide the height the same way, so change them together.
    return QSize(int(labelWidth()) + VXSize::w(20),
                 int(std::ceil(text.height())) + VXSize::h(kLabelGap) + VXSize::h(kUnderlineHeight));
}

QRectF VXTabButton::underlineRect() const
{
    // The same width as in sizeHint(), so at that size the line spans the whole tab; in a wider
    // tab it is centred.
    const double w = labelWidth() + VXSize::w(20);
    const double h = VXSize::h(kUnderlineHeight);
    return QRectF((width() - w) / 2, height() - h, w, h);
}

QRectF VXTabButton::dotRect() const
{
    if (!_updateIcon)
        return {};
    // Beside the column, moved 8 left and 11 up.
    const double dot = VXSize::sr(kDot);
    // Touches the right edge, with its centre 11 above the middle. In a tab of 112 x 30 without
    // scaling it lies at 104, 0 and is 8 x 8.
    return QRectF(width() - dot, height() / 2.0 - dot / 2.0 - VXSize::sh(11), dot, dot);
}

void VXTabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    const QRectF textArea(0, 0, width(), height() - VXSize::h(kUnderlineHeight) - VXSize::h(kLabelGap));
    const VXTextFit fit = vxFitText(_label, labelFont(), width(), 1, 12);
    vxDrawFittedText(p, textArea, fit, Qt::AlignHCenter | Qt::AlignVCenter, selected ? VXColors::appMain() : QColor(Qt::white));
    if (selected)
        p.fillRect(underlineRect(), VXColors::appMain());
    // Painted last, so the dot lies over the label where they meet.
    if (_updateIcon) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFFF0000u));
        p.drawEllipse(dotRect());
    }
}

void VXTabButton::mousePressEvent(QMouseEvent* e) { _pressed = e->button() == Qt::LeftButton; }

void VXTabButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool pressed = _pressed;
    _pressed = false;
    // No repaint here: it comes with tabIndexChanged once the controller has the new index.
    if (pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        _tabs.setTabIndex(_index);
}

// ---- VXAppBar ----

VXAppBar::VXAppBar(MainPageController& tabs, const Services& services, QWidget* parent)
    : QWidget(parent), _globals(services.globals), _device(services.device)
{
    VXScaled::fixedHeight(this, kHeight);
    auto* row = new QHBoxLayout(this);
    VXScaled::margins(row, 15, 0, 0, 0);
    row->setSpacing(0);
    // An empty box that only reserves the place; the bar paints the logo there. It lets mouse
    // events through to the bar, as the maker's box does.
    _logoBox = new QWidget(this);
    VXScaled::fixedSize(_logoBox, 220, 40);
    _logoBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_logoBox);
    VXScaled::addSpacing(row, 30);
    // Only the starting state; later changes come through refreshUpdateDot().
    const bool updateAvailable = _globals.hasNewSoftware() || _globals.hasNewFirmware();
    // The order here is the order on screen, while index is the controller's tab number. The
    // labels are keys for the translation.
    const struct {
        int index;
        const char* label;
        bool dot;
    } tabsOfBar[] = {{MainPageController::editor, "Edit", false},
                     {MainPageController::globalSettings, "Global Settings", updateAvailable},
                     {MainPageController::community, "Velmora Community", false}};
    // Only the first tab gets 8, on top of the 30 after the logo; the others follow 10 apart.
    int gap = 8;
    for (const auto& t : tabsOfBar) {
        VXScaled::addSpacing(row, gap);
        gap = 10;
        auto* b = new VXTabButton(tabs, t.index, vxTr(QString::fromLatin1(t.label)), t.dot, this);
        _tabs << b;
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    // Takes all spare width, which keeps the tabs left and the drum panel and what follows it at
    // the right.
    row->addStretch(1);
    _drum = new DrumWidget(services.drum, services.preferences, this);
    row->addWidget(_drum, 0, Qt::AlignVCenter);
    VXScaled::addSpacing(row, 10);
    // Starts empty with a layout ready, so the user's widget can be added through userSlot()
    // without touching the bar's own row.
    _userSlot = new QWidget(this);
    _userSlot->setLayout(new QHBoxLayout);
    _userSlot->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_userSlot, 0, Qt::AlignVCenter);
    VXScaled::addSpacing(row, 10);
    _makerBox = new QWidget(this);
    VXScaled::fixedSize(_makerBox, 78, 20);
    _makerBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_makerBox, 0, Qt::AlignVCenter);
    VXScaled::addSpacing(row, 10);

    connect(&_globals, &GlobalDataStruct::updateFlagsChanged, this, &VXAppBar::refreshUpdateDot);
    // update() is overloaded, so the version without arguments has to be picked by hand. A repaint
    // suffices because the logo path is worked out from the model while painting.
    connect(&_device, &VXConnectedDevice::changed, this, qOverload<>(&QWidget::update));
    connect(&services.preferences, &GlobalSoftwareSettings::accentColourChanged, this, [this] {
        update();
        // Tabs paint the accent colour themselves; the drum panel has its own connection for it.
        for (auto* t : _tabs)
            t->update();
    });
}

QString VXAppBar::getNavLogoPath(VXDeviceModel model)
{
    // Without a default branch, a compiler can warn when a new model has no case; until then it
    // gets the logo returned below.
    switch (model) {
    case VXDeviceModel::qx510: return QStringLiteral("assets/image/Nav/nav_logo_kelvo.png");
    case VXDeviceModel::qx640: return QStringLiteral("assets/image/Nav/nav_logo_640.png");
    case VXDeviceModel::qx720:
    case VXDeviceModel::none: break;
    }
    return QStringLiteral("assets/image/Nav/nav_logo_marun.png");
}

QString VXAppBar::navLogoPath() const { return getNavLogoPath(_device.model()); }

VXTabButton* VXAppBar::tab(int index) const
{
    // Searches by the controller's index, not by position in the bar, and gives null for an index
    // without a tab.
    for (auto* t : _tabs)
        if (t->index() == index)
            return t;
    return nullptr;
}

// The box is a direct child of the bar, so its geometry is already in the coordinates paintEvent()
// draws in.
QRectF VXAppBar::logoRect() const { return fitted(QRectF(_logoBox->geometry()), navLogoPath()); }

QRectF VXAppBar::makerLogoRect() const { return fitted(QRectF(_makerBox->geometry()), kMakerLogo); }

void VXAppBar::refreshUpdateDot()
{
    // One dot stands for both updates and goes only when neither flag is set.
    if (auto* t = tab(MainPageController::globalSettings))
        t->setUpdateIcon(_globals.hasNewSoftware() || _globals.hasNewFirmware());
}

void VXAppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fills the whole bar first; the child widgets are painted after it and stay on top.
    p.fillRect(rect(), QColor(0xFF222326u));
    VXArtwork::paint(p, logoRect(), navLogoPath(), VXColors::appMain());
    VXArtwork::paint(p, makerLogoRect(), kMakerLogo, VXColors::appMain());
}
