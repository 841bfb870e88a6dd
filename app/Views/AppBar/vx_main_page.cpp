#include "Views/AppBar/vx_main_page.h"

#include "Views/AppBar/vx_app_bar.h"
#include "Views/User/VXUserInfo.h"
#include "main/main_page_controller.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "model/VXUpdateCheck.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QHash<int, VXMainPage::PageFactory>& factories()
{
    static QHash<int, VXMainPage::PageFactory> table;
    return table;
}

// "OK" on its picture background, the text in the accent colour.
class TipsOkButton : public QAbstractButton {
public:
    explicit TipsOkButton(QWidget* parent) : QAbstractButton(parent)
    {
        VXScaled::fixedSize(this, 80, 40);
        setCursor(Qt::PointingHandCursor);
        setText(vxTr(QStringLiteral("OK")));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VXArtwork::paint(p, QRectF(rect()), QStringLiteral("assets/image/Button/window_bg_ok.png"));
        const VXTextFit fit = vxFitText(text(), VXFonts::font(VXFonts::font_14), width() - VXSize::sw(8), 1, 12);
        vxDrawFittedText(p, QRectF(rect()), fit, Qt::AlignCenter, VXColors::appMain());
    }
};

} // namespace

// ---- VXFirstRunTips ----

VXFirstRunTips::VXFirstRunTips(GlobalSoftwareSettings& preferences, QWidget* parent) : QWidget(parent)
{
    auto* ok = new TipsOkButton(this);
    _ok = ok;
    // The window becomes resizable with the flag (the app shell follows it).
    connect(ok, &QAbstractButton::clicked, &preferences, &GlobalSoftwareSettings::finishFirstInstallation);
}

QString VXFirstRunTips::picturePath()
{
    const bool chinese = VXLocalizations::sharedInstance().locale().startsWith(QLatin1String("zh"));
    return QStringLiteral("assets/image/Connect/img_tips_") + (chinese ? QStringLiteral("cn") : QStringLiteral("en")) +
           QStringLiteral(".png");
}

void VXFirstRunTips::resizeEvent(QResizeEvent*)
{
    // 40 above the bottom edge, its left edge at (width + 40) / 2.
    _ok->move((width() + VXSize::w(40)) / 2, height() - VXSize::h(40) - _ok->height());
}

void VXFirstRunTips::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VXArtwork::paint(p, QRectF(rect()), picturePath());
}

// ---- VXMainPage ----

void VXMainPage::setPageFactory(int tabIndex, PageFactory factory)
{
    if (factory)
        factories().insert(tabIndex, std::move(factory));
    else
        factories().remove(tabIndex);
}

VXMainPage::VXMainPage(MainPageController& tabs, VXAppModel& services, VXInteractions& interactions, QWidget* parent)
    : QWidget(parent), _tabs(tabs), _services(services), _interactions(interactions)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _bar = new VXAppBar(tabs,
                        VXAppBar::Services{_services.globalSettings(), _services.drumMachine(), _services.connectedDevice(),
                                           _services.preferences()},
                        this);
    _column->addWidget(_bar);
    // Once per app bar, so once per connection: the red dots of newer versions.
    _services.updateCheck().checkSilently();
    connect(&_tabs, &MainPageController::tabIndexChanged, this, &VXMainPage::showTab);
    showTab(_tabs.tabIndex());
    GlobalSoftwareSettings& settings = _services.preferences();
    connect(&settings, &GlobalSoftwareSettings::firstInstallationChanged, this, &VXMainPage::showTips);
    showTips(settings.firstInstallation());

    // The signed-in user's button in its place on the bar.
    _userButton = new VXUserInfo(
        VXUserInfo::Services{_services.userProvider(), _services.signInGate(), _services.network(),
                             _services.communityRequests(), _services.eventBus(), _services.browser(), _tabs,
                             _services.communityMenu(), settings, _interactions},
        _bar->userSlot());
    _bar->userSlot()->layout()->addWidget(_userButton);
}

void VXMainPage::showTab(int index)
{
    if (_page) {
        // The old page may be the one whose own control asked for the change: it goes on the
        // next turn of the event loop.
        _column->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    const auto factory = factories().value(index);
    QWidget* page = factory ? factory(_services, _interactions, this) : nullptr;
    if (!page)
        page = new QWidget(this);
    page->setObjectName(QStringLiteral("tab%1").arg(index));
    _page = page;
    _column->addWidget(page, 1);
    page->show();
    if (_tips)
        _tips->raise();
}

void VXMainPage::showTips(bool first)
{
    if (!first) {
        delete _tips;
        return;
    }
    if (_tips)
        return;
    _tips = new VXFirstRunTips(_services.preferences(), this);
    _tips->setGeometry(rect());
    _tips->show();
    _tips->raise();
}

void VXMainPage::resizeEvent(QResizeEvent*)
{
    if (_tips)
        _tips->setGeometry(rect());
}
