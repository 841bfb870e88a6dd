/*
 * Shows the import page as a fixed-size card centred on a widget that fills the overlay, and turns
 * clicks into controller calls. A click on a row changes the controller, whose signals come back
 * here: changed entries rebuild the rows, changed ticks only repaint them. Rows hold no state of
 * their own about being open or ticked; they ask the controller each time they paint. Closing goes
 * through the overlay handle that open() stores, whether it comes from the cross, a tap outside
 * the card or the controller's close request.
 */
#include "Views/Cloud/cloud_import_view.h"

#include "Views/Cloud/cloud_artwork.h"
#include "Views/User/user_artwork.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kCard(0xFF1E1F22u);
const QColor kText(0xFFE6E6E6u);
const QColor kGrey(0xFF8C8D91u);
const QColor kRule(0xFF34353Au);
constexpr double kRowHeight = 44;

// A painted button: "Next" in the accent colour, or the close cross.
class PaintedButton : public QAbstractButton {
public:
    // The label goes into the base class's text, where paintEvent() reads it back; the cross is
    // made with an empty one.
    PaintedButton(const QString& text, bool cross, QWidget* parent) : QAbstractButton(parent), _cross(cross)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_cross) {
            // The cross is the whole picture, so the accent background and label below are left
            // out.
            VXArtwork::paint(p, QRectF(rect()), VXUserArtwork::kClose);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(VXColors::appMain());
        p.drawRoundedRect(QRectF(rect()), VXSize::sr(6), VXSize::sr(6));
        p.setPen(QColor(0xFF1A1A1Au));
        p.setFont(VXFonts::font(15, 600));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool _cross;
};

// One row: a folder header (arrow, folder icon, name, count) or a file (check box, name).
class ImportRow : public QWidget {
public:
    // `index` is the entry's place in the controller's top level and matters only for folders;
    // rows inside a folder get -1.
    ImportRow(CloudImportController& controller, CloudImportController::Entry entry, int index, bool child, QWidget* parent)
        : QWidget(parent), _controller(controller), _entry(std::move(entry)), _index(index), _child(child)
    {
        // Reads the member, because the parameter `entry` has already been moved from.
        setObjectName(_entry.folder ? QStringLiteral("importFolderRow") : QStringLiteral("importFileRow"));
        VXScaled::fixedHeight(this, kRowHeight);
        setCursor(Qt::PointingHandCursor);
    }
    const CloudImportController::Entry& entry() const { return _entry; }

protected:
    // Acts on release, and only if the pointer is still inside the row, so dragging off the row
    // before letting go cancels the click. For a folder, setExpanded() leads to rebuild(), which
    // discards this very row while the handler is still running.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
            return;
        if (_entry.folder)
            _controller.setExpanded(_index, !_controller.isExpanded(_index));
        else
            _controller.toggle(_entry.path);
    }
    // Lays the row out from both ends: `x` moves right past the icons, `right` moves left past the
    // count, and the name gets what is between. Without scaling, a file inside a folder in a row
    // 400 wide has its name from 40 + 18 + 10 = 68 to 400 - 12 = 388.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = VXColors::appMain();
        double x = VXSize::sw(_child ? 40 : 12);
        const double side = VXSize::sr(18);
        const QRectF box(x, (height() - side) / 2, side, side);
        if (_entry.folder) {
            p.save();
            // Moves the origin to the arrow's centre and back, so that an open folder's quarter
            // turn spins the arrow in place instead of swinging it around the row's corner.
            p.translate(box.center());
            p.rotate(_controller.isExpanded(_index) ? 90 : 0);
            p.translate(-box.center());
            VXArtwork::paint(p, box, VXCloudArtwork::kEnter, kGrey);
            p.restore();
            // Steps past the arrow only; the step past the folder icon is the one shared with
            // files, after the branches.
            x += side + VXSize::sw(8);
            VXArtwork::paint(p, QRectF(x, (height() - side) / 2, side, side), VXCloudArtwork::kFolder, accent);
        } else {
            const bool checked = _controller.isChecked(_entry.path);
            // The lower bound keeps the outline at least one pixel wide when the page is scaled
            // down.
            p.setPen(QPen(checked ? accent : kGrey, std::max(1.0, VXSize::sr(1.5))));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, VXSize::sr(3), VXSize::sr(3));
            if (checked) {
                p.setPen(QPen(accent, std::max(1.5, VXSize::sr(2)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                // The three points are fractions of the box, so the tick scales with it. In a box
                // of 18 they lie at about (4, 9), (7.7, 13.5) and (14.4, 4.5).
                p.drawPolyline(QPolygonF({QPointF(box.left() + box.width() * 0.22, box.center().y()),
                                          QPointF(box.left() + box.width() * 0.43, box.bottom() - box.height() * 0.25),
                                          QPointF(box.right() - box.width() * 0.2, box.top() + box.height() * 0.25)}));
            }
        }
        x += side + VXSize::sw(10);
        double right = width() - VXSize::sw(12);
        if (_entry.folder) {
            // The folder is read from disk on each paint, so the number follows the files without
            // a rebuild.
            const QString count = QString::number(CloudImportController::countFiles(_entry.path, _controller.kind())) +
                                  QLatin1Char(' ') + vxTr(QStringLiteral("file(s)"));
            p.setFont(VXFonts::font(13));
            const double w = QFontMetricsF(p.font()).horizontalAdvance(count) + 2;
            p.setPen(kGrey);
            p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, count);
            // Ends the name's space before the count, so a long folder name is cut short rather
            // than drawn over it.
            right -= w + VXSize::sw(10);
        }
        const QString name = _entry.folder ? DownloadsController::folderDisplayName(_entry.path)
                                           : DownloadsController::fileDisplayName(_entry.path);
        p.setFont(VXFonts::font(14, _entry.folder ? 700 : 400));
        p.setPen(kText);
        // The width is held at zero or more, since a narrow row could otherwise make it negative.
        const QRectF r(x, 0, std::max(0.0, right - x), height());
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(p.font()).elidedText(name, Qt::ElideRight, r.width()));
    }

private:
    CloudImportController& _controller;
    CloudImportController::Entry _entry;
    int _index;
    bool _child;
};

QWidget* rule(QWidget* parent) { return vxCloudRule(parent, kRule); }

} // namespace

// The controller is created first, with the view as its parent: the title below needs it, and it
// has already read the store when the body starts.
CloudImportView::CloudImportView(int kind, QList<int> selectedSlots, int index, DownloadsServices services, QWidget* parent)
    : QWidget(parent), _controller(new CloudImportController(kind, std::move(selectedSlots), index, std::move(services), this))
{
    vxEnsureCloudArtwork();
    vxEnsureUserArtwork();
    setObjectName(QStringLiteral("cloudImport"));
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("cloudImportCard"));
    // The card only holds the layout. Its background is painted by the view's own paintEvent(), so
    // the widgets on it must stay transparent to let that colour show.
    VXScaled::fixedSize(_card, kWidth, kHeight);
    auto* column = new QVBoxLayout(_card);
    VXScaled::margins(column, 20, 14, 20, 18);
    VXScaled::spacing(column, 8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(_controller->title(), _card);
    VXScaled::font(title, 17, 700);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, kText);
    title->setPalette(tp);
    header->addWidget(title, 1);
    _close = new PaintedButton(QString(), true, _card);
    _close->setObjectName(QStringLiteral("cloudImportClose"));
    VXScaled::fixedSize(_close, 24, 24);
    connect(_close, &QAbstractButton::clicked, this, [this] { closeSelf(); });
    header->addWidget(_close);
    column->addLayout(header);
    column->addWidget(rule(_card));
    _scroll = new QScrollArea(_card);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _holder = new QWidget;
    _column = new QVBoxLayout(_holder);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // The stretch stays the last item and pushes the rows to the top; rebuild() inserts in front
    // of it.
    _column->addStretch(1);
    _scroll->setWidget(_holder);
    // Has to come after setWidget(), which switches background filling on for the widget it is
    // given.
    _holder->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);
    _next = new PaintedButton(vxTr(QStringLiteral("Next")), false, _card);
    _next->setObjectName(QStringLiteral("cloudImportNext"));
    VXScaled::fixedHeight(_next, 36);
    connect(_next, &QAbstractButton::clicked, _controller, &CloudImportController::next);
    column->addWidget(_next);

    connect(_controller, &CloudImportController::entriesChanged, this, &CloudImportView::rebuild);
    // Ticks do not alter which rows exist, so a repaint is enough and the scroll position is
    // undisturbed.
    connect(_controller, &CloudImportController::checksChanged, this, [this] {
        for (QWidget* r : _rows)
            r->update();
    });
    connect(_controller, &CloudImportController::closeRequested, this, [this] { closeSelf(); });
    // The controller read its entries before the connections above existed, so the first rows have
    // to be built by hand.
    rebuild();
}

CloudImportView::~CloudImportView() = default;

// Without an overlay host no page is created, and the caller gets a handle that is already closed,
// so it need not test for null.
VXOverlayRef CloudImportView::open(QWidget* anchor, int kind, QList<int> selectedSlots, int index, DownloadsServices services)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(anchor);
    if (!host)
        return VXOverlayHandle::makeClosed();
    auto* page = new CloudImportView(kind, std::move(selectedSlots), index, std::move(services));
    VXLayerOptions options;
    options.fill = true;
    // A black layer at 40 percent: 255 * 0.4 gives an alpha of 102.
    options.barrierColor = QColor(0, 0, 0, qRound(255 * 0.4));
    options.barrierDismissible = false; // the page takes the taps outside its card itself
    VXOverlayRef handle = host->open(page, options);
    // Kept as a weak pointer, so the page does not hold its own overlay handle alive.
    page->_handle = handle;
    return handle;
}

// Without a live handle, as when the view was built directly and not by open(), it can only hide
// itself.
void CloudImportView::closeSelf()
{
    if (auto h = _handle.lock())
        h->close(VXCloseReason::Code);
    else
        hide();
}

QWidget* CloudImportView::rowFor(const QString& path) const
{
    // The list also holds the rules between folders; the cast gives null for those and skips them.
    for (QWidget* w : _rows)
        if (auto* row = dynamic_cast<ImportRow*>(w); row && row->entry().path == path)
            return row;
    return nullptr;
}

// Builds the rows anew from the controller's present state. This can run inside a row's own mouse
// handler, so old rows are hidden at once but deleted later; deleting one directly would destroy
// the object whose method is still on the stack.
void CloudImportView::rebuild()
{
    for (QWidget* w : _rows) {
        w->hide();
        w->deleteLater();
    }
    _rows.clear();
    auto add = [this](QWidget* w) {
        // count() - 1 is the place of the stretch, so each new row lands after the earlier rows
        // and before it.
        _column->insertWidget(_column->count() - 1, w);
        _rows << w;
    };
    const auto& entries = _controller->topLevel();
    for (int i = 0; i < entries.size(); ++i) {
        const auto& e = entries.at(i);
        add(new ImportRow(*_controller, e, i, false, _holder));
        if (!e.folder)
            continue;
        if (_controller->isExpanded(i))
            for (const auto& child : CloudImportController::children(e.path, _controller->kind()))
                add(new ImportRow(*_controller, child, -1, true, _holder));
        // Closes off a folder together with its open files; loose files get no rule.
        add(rule(_holder));
    }
}

// Centres the card in whole pixels: a card 529 wide in a page 1000 wide starts at 235.
void CloudImportView::resizeEvent(QResizeEvent*)
{
    _card->move((width() - _card->width()) / 2, (height() - _card->height()) / 2);
}

// Fills only the card's rectangle, leaving the rest of the page clear for the barrier behind it.
void CloudImportView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kCard);
    p.drawRoundedRect(QRectF(_card->geometry()), VXSize::sr(10), VXSize::sr(10));
}

// Remembers where the press began; accepting the event keeps it from going on to a parent.
void CloudImportView::mousePressEvent(QMouseEvent* e)
{
    _pressedOutside = !_card->geometry().contains(e->position().toPoint());
    e->accept();
}

void CloudImportView::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // Press and release must both lie outside the card, so a drag that starts on the card and ends
    // beside it leaves the page open.
    const bool tap = _pressedOutside && !_card->geometry().contains(e->position().toPoint());
    _pressedOutside = false;
    if (tap)
        closeSelf();
}
