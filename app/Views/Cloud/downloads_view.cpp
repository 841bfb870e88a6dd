/*
 * Draws the downloads tree as a column of custom-painted rows and turns taps on them into
 * controller calls. DownloadsView owns the controller and, on entriesChanged or shownChanged,
 * drops its rows and builds new ones from topLevel() and children(), so a row's expanded flag and
 * index stay fixed for its life. A row works out its control areas from its width and hover state,
 * and the same functions serve painting and hit testing. The audition button is a child widget
 * that follows the controller itself and tells its row when its picture changes.
 */
#include "Views/Cloud/downloads_view.h"

#include "Views/Cloud/cloud_artwork.h"
#include "Widgets/contextmenu/context_menu.h"
#include "Widgets/popupMenu/popup_menu_text_entry.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kText(0xFFE6E6E6u);
const QColor kGrey(0xFF8C8D91u);
const QColor kRule(0xFF2E2F33u);
const QColor kHover(0xFF242528u);
const QColor kWarning(0xFFD43333u);
constexpr double kRowHeight = 48;

} // namespace

PreListenerBtn::PreListenerBtn(DownloadsController& controller, QString path, QWidget* parent)
    : QWidget(parent), _controller(controller), _path(std::move(path))
{
    setObjectName(QStringLiteral("preListenerBtn"));
    setCursor(Qt::PointingHandCursor);
    VXScaled::fixedSize(this, kSide, kSide);
    connect(&_controller, &DownloadsController::auditionChanged, this, &PreListenerBtn::refresh);
    // Taken directly, without the signal: a button built while its file is already heard starts
    // with the stop picture.
    _stop = _controller.isAuditioning(_path);
}

void PreListenerBtn::refresh()
{
    const bool stop = _controller.isAuditioning(_path);
    // auditionChanged reaches the buttons of every row, so those whose own file did not change
    // state stop here and spare their row a new layout and repaint.
    if (stop == _stop)
        return;
    _stop = stop;
    update();
    Q_EMIT stopShownChanged(_stop);
}

void PreListenerBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VXArtwork::paint(p, QRectF(rect()), _stop ? VXCloudArtwork::kStopListen : VXCloudArtwork::kListen,
                     _stop ? VXColors::appMain() : kText);
}

void PreListenerBtn::mouseReleaseEvent(QMouseEvent* e)
{
    // A release outside the button cancels the tap. The picture is not switched here; it changes
    // when the controller reports auditionChanged.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        _controller.toggleAudition(_path);
    // An ignored mouse event goes on to the parent widget, and the row would then run its own tap
    // handling for the same release.
    e->accept();
}

DownloadsRow::DownloadsRow(DownloadsController& controller, DownloadsController::Entry entry, bool header,
                           bool expanded, int index, QWidget* parent)
    : QWidget(parent), _controller(controller), _entry(std::move(entry)), _header(header), _expanded(expanded), _index(index)
{
    setObjectName(_header ? QStringLiteral("downloadsFolderRow") : QStringLiteral("downloadsFileRow"));
    VXScaled::fixedHeight(this, kRowHeight);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    if (!_entry.folder && _controller.canAudition(_entry.path)) {
        _listen = new PreListenerBtn(_controller, _entry.path, this);
        // The button can appear or vanish without the pointer moving, and the room left for the
        // file name depends on it, so the row is painted again too.
        connect(_listen, &PreListenerBtn::stopShownChanged, this, [this] {
            placeListenButton();
            update();
        });
        placeListenButton();
    }
}

void DownloadsRow::placeListenButton()
{
    if (!_listen)
        return;
    // While its file is heard the button stays in sight, so the audition can be ended from here.
    const bool shown = _hover || _listen->showsStop();
    const double side = VXSize::sr(24);
    // Left edge of the middle of three icon slots, counted from the right: margin 16, delete 24,
    // gap 14, then this slot's 24. In an unscaled row 600 wide that is 600 - 16 - 48 - 14 = 522.
    // The button is 26 wide, so centring it on the slot puts its left edge at 521.
    const double x = width() - VXSize::sw(16) - side * 2 - VXSize::sw(14);
    _listen->setGeometry(int(x + side / 2 - _listen->width() / 2.0), int((height() - _listen->height()) / 2.0),
                         _listen->width(), _listen->height());
    _listen->setVisible(shown);
}

void DownloadsRow::resizeEvent(QResizeEvent*) { placeListenButton(); }

QRectF DownloadsRow::listenRect() const
{
    // isVisible() is also false while a parent is hidden, so the result stays empty until the row
    // itself is on screen.
    if (!_listen || !_listen->isVisible())
        return {};
    return QRectF(_listen->geometry());
}

QString DownloadsRow::displayName() const
{
    return _entry.folder ? DownloadsController::folderDisplayName(_entry.path)
                         : DownloadsController::fileDisplayName(_entry.path);
}

QRectF DownloadsRow::moreRect() const
{
    if (!_entry.folder)
        return {};
    const double side = VXSize::sr(28);
    return QRectF(width() - VXSize::sw(16) - side, (height() - side) / 2, side, side);
}

QRectF DownloadsRow::importRect() const
{
    // Without hover the area is empty and contains no point, so an icon that is not drawn cannot
    // be hit either. deleteRect() keeps the same rule.
    if (_entry.folder || !_hover)
        return {};
    const double side = VXSize::sr(24);
    // With an audition button the import icon moves one slot further left: in an unscaled row 600
    // wide its left edge is 600 - 16 - 72 - 28 = 484, without the button 600 - 16 - 48 - 14 = 522.
    const int before = _listen ? 3 : 2; // the audition button sits between import and delete
    return QRectF(width() - VXSize::sw(16) - side * before - VXSize::sw(14) * (before - 1), (height() - side) / 2, side,
                  side);
}

QRectF DownloadsRow::deleteRect() const
{
    if (_entry.folder || !_hover)
        return {};
    const double side = VXSize::sr(24);
    return QRectF(width() - VXSize::sw(16) - side, (height() - side) / 2, side, side);
}

void DownloadsRow::enterEvent(QEnterEvent*)
{
    _hover = true;
    placeListenButton();
    update();
}

void DownloadsRow::leaveEvent(QEvent*)
{
    _hover = false;
    placeListenButton();
    update();
}

void DownloadsRow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    const QPointF at = e->position();
    if (_entry.folder) {
        // The hit area reaches 6 pixels past the drawn icon on each side, so a near miss opens the
        // menu instead of folding the header.
        if (moreRect().adjusted(-6, -6, 6, 6).contains(at)) {
            openMenu();
            return;
        }
        // A folder inside another folder is no header and carries index -1, which must not reach
        // setExpanded(); a tap on it away from the menu icon does nothing.
        if (_header)
            _controller.setExpanded(_index, !_expanded);
        return;
    }
    _hover = true; // a tap is as good as hovering for the icons
    placeListenButton();
    // Both areas depend on _hover, so this test has to come after the flag is set above.
    if (importRect().contains(at))
        _controller.importFile(_entry.path);
    else if (deleteRect().contains(at))
        _controller.askDeleteFile(_entry.path);
    else
        update();
}

void DownloadsRow::openMenu()
{
    QPointer<DownloadsRow> self(this);
    // The menu entries hold the path and the controller, not the row, because a rebuild may
    // replace the row while the menu is open.
    const QString path = _entry.path;
    DownloadsController* controller = &_controller;
    const QPoint at = mapTo(window(), moreRect().bottomLeft().toPoint());
    showContextMenu(at, this, [controller, path](ContextMenu& menu) {
        QList<QWidget*> entries;
        for (DownloadsController::MenuItem item : DownloadsController::menuItems(path)) {
            const bool remove = item == DownloadsController::MenuItem::remove;
            auto* entry = new VXPopupMenuTextEntry(DownloadsController::menuText(item), remove ? kWarning : kText,
                                                   [controller, path, item, &menu] {
                                                       // The menu is closed before the choice is carried
                                                       // out, so that a dialog raised by it does not
                                                       // compete with an open menu.
                                                       menu.close();
                                                       controller->chooseMenu(path, item);
                                                   });
            entry->setObjectName(remove ? QStringLiteral("menuDelete")
                                        : item == DownloadsController::MenuItem::importPatch ? QStringLiteral("menuImportPatch")
                                                                                             : QStringLiteral("menuImportFile"));
            entries << entry;
        }
        return entries;
    });
}

void DownloadsRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = VXColors::appMain();
    if (_hover && !_header)
        p.fillRect(rect(), kHover);
    // A header starts at 12 and adds an arrow of 16 and a gap of 8, so its folder icon lies at 36
    // unscaled; the other rows, loose files included, have no arrow and put their icon at 40.
    double x = VXSize::sw(_header ? 12 : (_entry.folder ? 40 : 40));
    if (!_header && _entry.folder)
        x = VXSize::sw(40);
    const double icon = VXSize::sr(22);
    if (_header) {
        const double arrow = VXSize::sr(16);
        const QRectF r(x, (height() - arrow) / 2, arrow, arrow);
        p.save();
        // Rotation turns about the origin, so the origin is moved to the arrow's centre and back;
        // restore() then keeps the turn from affecting the rest of the row.
        p.translate(r.center());
        p.rotate(_expanded ? 90 : 0); // the arrow points right while closed, down while open
        p.translate(-r.center());
        VXArtwork::paint(p, r, VXCloudArtwork::kEnter, kGrey);
        p.restore();
        x += arrow + VXSize::sw(8);
    }
    QString iconName = VXCloudArtwork::kFolder;
    if (!_entry.folder)
        iconName = DownloadsController::fileKind(_entry.path) == 0 ? VXCloudArtwork::kPresetFile : VXCloudArtwork::kCloneFile;
    VXArtwork::paint(p, QRectF(x, (height() - icon) / 2, icon, icon), iconName, accent);
    x += icon + VXSize::sw(10);

    // The right limit for the text. Whatever is drawn at the right end moves it further left, and
    // the name gets what remains.
    double right = width() - VXSize::sw(16);
    if (_entry.folder) {
        const QRectF more = moreRect();
        VXArtwork::paint(p, more, VXCloudArtwork::kMore, kGrey);
        right = more.left() - VXSize::sw(12);
    } else if (_hover) {
        // With hover the import icon is the leftmost control, with or without an audition button,
        // so it sets the limit for the name.
        VXArtwork::paint(p, importRect(), VXCloudArtwork::kImport, kText);
        VXArtwork::paint(p, deleteRect(), VXCloudArtwork::kDelete, kWarning);
        right = importRect().left() - VXSize::sw(12);
    } else if (_listen && _listen->isVisible()) {
        right = _listen->geometry().left() - VXSize::sw(12);
    }
    QString count;
    if (_entry.folder) {
        // The count is asked for at each paint and not kept in the row, so entryCount() has to
        // stay cheap.
        count = QString::number(DownloadsController::entryCount(_entry.path)) + QLatin1Char(' ') +
                vxTr(QStringLiteral("file(s)"));
        p.setFont(VXFonts::font(13));
        // drawText() clips to its rectangle; the 2 extra pixels keep a rounded width from cutting
        // the text.
        const double countWidth = QFontMetricsF(p.font()).horizontalAdvance(count) + 2;
        p.setPen(kGrey);
        p.drawText(QRectF(right - countWidth, 0, countWidth, height()), Qt::AlignVCenter | Qt::AlignRight, count);
        right -= countWidth + VXSize::sw(12);
    }
    p.setFont(VXFonts::font(15, _entry.folder ? 700 : 400));
    p.setPen(kText);
    // In a narrow row the limit can fall left of the text start. An unscaled header 100 wide
    // starts its name at 68 while the menu icon alone puts the limit at 44, so the width is held
    // at 0.
    const QRectF nameRect(x, 0, std::max(0.0, right - x), height());
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(p.font()).elidedText(displayName(), Qt::ElideRight, nameRect.width()));
}

DownloadsView::DownloadsView(DownloadsServices services, QWidget* parent)
    : QWidget(parent), _controller(new DownloadsController(std::move(services), this))
{
    vxEnsureCloudArtwork();
    setObjectName(QStringLiteral("downloadsPage"));
    auto* outer = new QVBoxLayout(this);
    VXScaled::margins(outer, 8, 10, 8, 10);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _holder = new QWidget;
    _holder->setAutoFillBackground(false);
    _column = new QVBoxLayout(_holder);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // The stretch stays the last item and takes the spare height, which keeps a short list at the
    // top.
    _column->addStretch(1);
    _scroll->setWidget(_holder);
    _holder->setAutoFillBackground(false); // setWidget turns it on: the panel shows through
    outer->addWidget(_scroll);
    connect(_controller, &DownloadsController::entriesChanged, this, &DownloadsView::rebuild);
    connect(_controller, &DownloadsController::shownChanged, this, &DownloadsView::rebuild);
    // The signals report later changes; the state the controller has now must be fetched once.
    rebuild();
}

DownloadsView::~DownloadsView() = default;

QWidget* DownloadsView::rowFor(const QString& path) const
{
    // _rows also holds the separator lines, which the cast passes over.
    for (QWidget* w : _rows)
        if (auto* row = qobject_cast<DownloadsRow*>(w); row && row->entry().path == path)
            return row;
    return nullptr;
}

void DownloadsView::rebuild()
{
    for (QWidget* w : _rows) {
        w->hide();
        // A rebuild can be set off from a row's own mouse handler, so deleting the row at once
        // would pull it from under running code. Until the event loop deletes it, it is hidden and
        // takes no room in the layout.
        w->deleteLater();
    }
    _rows.clear();
    _scroll->setVisible(_controller->isShown());
    if (!_controller->isShown())
        return;
    auto add = [this](QWidget* w) {
        // Inserts before the closing stretch: with the stretch alone count() is 1 and the row goes
        // to index 0.
        _column->insertWidget(_column->count() - 1, w);
        _rows << w;
    };
    auto rule = [this] { return vxCloudRule(_holder, kRule); };
    const auto& entries = _controller->topLevel();
    QStringList seen;
    for (int i = 0; i < entries.size(); ++i) {
        const auto& e = entries.at(i);
        // A path listed twice gets one row. The index i still counts the skipped entry, because
        // isExpanded() and setExpanded() use positions in topLevel().
        if (seen.contains(e.path))
            continue;
        seen << e.path;
        if (!e.folder) {
            add(new DownloadsRow(*_controller, e, false, false, i, _holder));
            continue;
        }
        const bool open = _controller->isExpanded(i);
        add(new DownloadsRow(*_controller, e, true, open, i, _holder));
        // Children are one level deep: a nested folder gets a plain row with a menu but cannot be
        // opened here.
        if (open)
            for (const auto& child : DownloadsController::children(e.path))
                add(new DownloadsRow(*_controller, child, false, false, -1, _holder));
        add(rule());
    }
}
