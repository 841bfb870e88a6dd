/*
 * Builds the side menu once and swaps the content beside it whenever the row changes. A click goes
 * to the page controller's tap, which may move the shared menu index; the change signal then leads
 * to showContent, which marks the row, retires the old content and makes the new. The index behind
 * the controller decides what is selected, and the rows' checked states are only rewritten from
 * it. Icons, titles and list modes are tables read by the same row number, so a change of row
 * order must touch them all.
 */
#include "Views/Cloud/community_page.h"

#include "Views/Cloud/cloud_artwork.h"
#include "Views/Cloud/community_page_controller.h"
#include "Views/User/user_artwork.h"
#include "provider/velmora_community_controller.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kPanel(0xFF1A1B1Eu);
const QColor kBorder(0xFF2E2F33u);
const QColor kText(0xFFE6E6E6u);
const QColor kGrey(0xFF8C8D91u);

// Indexed by row number, in the same order as the keys in CommunityPageController::titleKey.
const QString kIcons[CommunityPageController::kRows] = {
    VXCloudArtwork::kPresets,      VXCloudArtwork::kTones,         VXUserArtwork::kDownloads,
    VXUserArtwork::kMyUploads,     VXUserArtwork::kMyFavorites,    VXUserArtwork::kMySubscription,
};

// One row of the side menu: its icon and title; the selected one on an accent-tinted ground.
class MenuRow : public QAbstractButton {
public:
    MenuRow(const QString& title, QString icon, QWidget* parent) : QAbstractButton(parent), _icon(std::move(icon))
    {
        setText(title);
        // A checkable button flips its own mark on a click, before clicked is emitted; the page's
        // click handler has to set the marks right again.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves; without it the hover ground
        // in paintEvent could appear late or linger.
        setAttribute(Qt::WA_Hover);
        VXScaled::fixedSize(this, 210, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = VXColors::appMain();
        if (isChecked()) {
            // The accent at 40 of 255, about 16 percent, so the icon and title in the full accent
            // stay readable on it.
            QColor ground = accent;
            ground.setAlpha(40);
            p.setPen(Qt::NoPen);
            p.setBrush(ground);
            p.drawRoundedRect(QRectF(rect()), VXSize::sr(6), VXSize::sr(6));
        } else if (underMouse()) {
            p.fillRect(rect(), QColor(0xFF242528u));
        }
        const double side = VXSize::sr(22);
        const double x = VXSize::sw(16);
        VXArtwork::paint(p, QRectF(x, (height() - side) / 2, side, side), _icon,
                         isChecked() ? accent : QColor(0xFFB0B1B5u));
        p.setFont(VXFonts::font(15, isChecked() ? 600 : 400));
        p.setPen(isChecked() ? accent : kText);
        // At scale 1 in a row 210 wide the text starts at 16 + 22 + 12 = 50 and is 210 - 16 - 22 -
        // 16 = 156 wide, so it ends at 206, just inside the row. A longer title is cut with an
        // ellipsis at that width.
        const QRectF textRect(x + side + VXSize::sw(12), 0, width() - x - side - VXSize::sw(16), height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    QString _icon;
};

// "Learn More" with the arrow turned to point up-right.
class LinkButton : public QAbstractButton {
public:
    explicit LinkButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(vxTr(QStringLiteral("Learn More")));
        setCursor(Qt::PointingHandCursor);
        VXScaled::fixedSize(this, 200, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(VXFonts::font(15));
        p.setPen(kGrey);
        // Text and arrow are placed as one group around the middle: at scale 1 a text 80 wide
        // starts at (200 - 80 - 16) / 2 = 52, and the arrow follows at 52 + 80 + 4 = 136.
        const double textWidth = QFontMetricsF(p.font()).horizontalAdvance(text());
        const double x = (width() - textWidth - VXSize::sr(16)) / 2;
        p.drawText(QRectF(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        const double side = VXSize::sr(14);
        const QRectF arrow(x + textWidth + VXSize::sw(4), (height() - side) / 2, side, side);
        // Turns the arrow about its own centre; without the two moves it would swing around the
        // widget's top left corner. The transform is not undone, so anything drawn after the arrow
        // would be turned too.
        p.translate(arrow.center());
        p.rotate(270);
        p.translate(-arrow.center());
        VXArtwork::paint(p, arrow, VXCloudArtwork::kEnter, kGrey);
    }
};

// The rounded, bordered ground behind both the menu and the content area.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so the rectangle is drawn in by half the pen to keep
        // the whole border inside the widget: a pen of 2 moves each side in by 1. The pen never
        // gets thinner than one pixel, however small the scale.
        const double pen = std::max(1.0, VXSize::sr(2));
        p.setPen(QPen(kBorder, pen));
        p.setBrush(kPanel);
        p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), VXSize::sr(8), VXSize::sr(8));
    }
};

} // namespace

// The order matters: showContent needs the finished rows and the content column, so it is
// connected and called last. The services hold references, which must outlive the page.
CommunityPage::CommunityPage(Services services, DownloadsFactory downloads, QWidget* parent)
    : QWidget(parent),
      _s(services),
      _downloads(std::move(downloads)),
      _controller(new CommunityPageController(services.menu, services.lists.list.signInGate, services.lists.list.requests,
                                              services.lists.list.desktop, services.lists.list.interactions, this))
{
    vxEnsureCloudArtwork();
    vxEnsureUserArtwork();
    setObjectName(QStringLiteral("communityPage"));
    auto* columns = new QHBoxLayout(this);
    VXScaled::margins(columns, 14, 10, 14, 10);
    VXScaled::spacing(columns, 12);

    auto* menu = new Panel(this);
    menu->setObjectName(QStringLiteral("communityMenu"));
    VXScaled::fixedWidth(menu, 230);
    auto* menuColumn = new QVBoxLayout(menu);
    VXScaled::margins(menuColumn, 10, 14, 10, 14);
    VXScaled::spacing(menuColumn, 4);
    for (int i = 0; i < CommunityPageController::kRows; ++i) {
        // Splits the two public rows from rows 2 to 5, the same ones that
        // CommunityPageController::needsSignIn covers.
        if (i == 2) {
            auto* divider = new QWidget(menu);
            VXScaled::fixedSize(divider, 208, 1);
            // A plain QWidget does not fill itself with its palette colour unless told to; the
            // line would be invisible.
            divider->setAutoFillBackground(true);
            QPalette pal = divider->palette();
            pal.setColor(QPalette::Window, kBorder);
            divider->setPalette(pal);
            VXScaled::addSpacing(menuColumn, 8);
            menuColumn->addWidget(divider);
            auto* heading = new QLabel(vxTr(QStringLiteral("My")), menu);
            VXScaled::font(heading, 13);
            QPalette hp = heading->palette();
            hp.setColor(QPalette::WindowText, kGrey);
            heading->setPalette(hp);
            VXScaled::fixedHeight(heading, 30);
            menuColumn->addWidget(heading);
        }
        auto* row = new MenuRow(vxTr(QString::fromLatin1(CommunityPageController::titleKey(i))), kIcons[i], menu);
        row->setObjectName(QStringLiteral("communityRow%1").arg(i));
        // Example: signed out on row 0, a click on row 3 makes button 3 check itself, tap returns
        // early and no change signal comes; the loop clears 3 and marks 0. A click on the row
        // already selected unchecks it, and the loop marks it again.
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            _controller->tap(i);
            // A tap that did not change the row (signed out) leaves the marks as they were.
            for (int r = 0; r < _rows.size(); ++r)
                _rows[r]->setChecked(r == _controller->menuIndex());
        });
        menuColumn->addWidget(row);
        // A row's position in this list is its row number; the marking loops rely on that.
        _rows << row;
    }
    menuColumn->addStretch(1);
    _learnMore = new LinkButton(menu);
    _learnMore->setObjectName(QStringLiteral("learnMore"));
    connect(_learnMore, &QAbstractButton::clicked, _controller, &CommunityPageController::learnMore);
    menuColumn->addWidget(_learnMore, 0, Qt::AlignHCenter);
    columns->addWidget(menu);

    auto* area = new Panel(this);
    area->setObjectName(QStringLiteral("communityContent"));
    _contentColumn = new QVBoxLayout(area);
    _contentColumn->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(area, 1);

    connect(_controller, &CommunityPageController::menuIndexChanged, this, [this] { showContent(); });
    // The signal tells only of later changes, while the shared index may already stand on any row.
    showContent();
}

CommunityPage::~CommunityPage() = default;

void CommunityPage::showContent()
{
    const int index = _controller->menuIndex();
    for (int r = 0; r < _rows.size(); ++r)
        _rows[r]->setChecked(r == index);
    // Hidden at once, so that it takes no room in the layout beside its successor, but deleted
    // only from the event loop, as the change may have been set off by code still running in the
    // old widget.
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    QWidget* area = _contentColumn->parentWidget();
    // Read by row number. Entry 2 is a filler that is not used, but it keeps the later ones in
    // place: row 3 must find the uploads.
    static const CloudDataListType modes[] = {
        CloudDataListType::CloudDataType_List_Find,       CloudDataListType::CloudDataType_List_Tone,
        CloudDataListType::CloudDataType_List_Find, // the Downloads row has no list
        CloudDataListType::CloudDataType_List_Upload,     CloudDataListType::CloudDataType_List_Collction,
        CloudDataListType::CloudDataType_List_Fucos,
    };
    // Row 2 is taken out before the table is read, and an index outside the rows gets an empty
    // area, so modes is not read past its ends.
    if (index == 2)
        _content = _downloads ? _downloads(area) : new QWidget(area);
    else if (index >= 0 && index < CommunityPageController::kRows)
        _content = new CloudListView(modes[index], _s.lists, area);
    else
        _content = new QWidget(area);
    _contentColumn->addWidget(_content);
    _content->show();
}
