/*
 * Builds the capture manager window once, with one row widget for each slot, and afterwards only
 * shows, hides and refills those widgets. Clicks go to the controller, its changed signal comes
 * back to refresh(), and refresh() reads mode, ticks and rows anew, so the widgets hold no state
 * of their own that counts. The slot menu is the exception: it is built on each opening and lives
 * in a separate overlay, which the window closes when select mode starts or the window is
 * destroyed.
 */
#include "Views/Editor/tone_catch_manage/vx_tone_catch_manage.h"

#include "Widgets/list_checkBox.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "dialog/vx_dialog_panel.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kBatch = QStringLiteral("assets/image/Button/btn_batch_file.png");
const QString kExport = QStringLiteral("assets/image/Button/edit_pop_icon_export.png");
const QString kRename = QStringLiteral("assets/image/Button/edit_pop_icon_rename.png");
const QString kUpload = QStringLiteral("assets/image/Community/edit pop_icon_upload.png");
const QString kDelete = QStringLiteral("assets/image/Button/edit_pop_icon_delete.png");
const QString kMore = QStringLiteral("assets/image/Button/btn_more_options.png");
const QColor kGrey = QColor(0xFF666666u);
const QColor kText = QColor(0xFFCCCCCCu);

// A picture then a label on one line, in one colour, the label between 14 and 16 points.
void paintPictureAndLabel(QPainter& p, const QRect& r, const QString& picture, const QString& label, QColor colour,
                          double fontSize, bool centred)
{
    const int icon = VXSize::w(20), gap = VXSize::w(6);
    QFont f = VXFonts::font(fontSize);
    p.setFont(f);
    const int textWidth = QFontMetrics(f).horizontalAdvance(label);
    const int whole = icon + gap + textWidth;
    // At scale 1, a 50 wide label makes the whole 20 + 6 + 50 = 76, so in a 131 wide button it
    // starts at (131 - 76) / 2 = 27. The max with 0 keeps the picture inside the left edge when
    // the label is too long.
    int x = centred ? r.x() + std::max(0, (r.width() - whole) / 2) : r.x() + VXSize::w(12);
    const QRect iconRect(x, r.y() + (r.height() - icon) / 2, icon, icon);
    // The picture is requested in device pixels, so a 20 point icon on a screen with ratio 2 is
    // asked for at 40 pixels and stays sharp.
    p.drawPixmap(iconRect, VXArtwork::pixmap(picture, iconRect.size() * p.device()->devicePixelRatioF(), colour));
    x += icon + gap;
    p.setPen(colour);
    p.drawText(QRect(x, r.y(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

// The outlined import button in the accent colour.
class OutlinedButton : public QAbstractButton {
public:
    explicit OutlinedButton(const QString& label)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        VXScaled::fixedSize(this, 280, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = VXColors::appMain();
        p.setPen(QPen(accent, 1));
        p.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so without the half pixel inset the outer half of
        // the outline would be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VXSize::h(4), VXSize::h(4));
        p.setFont(VXFonts::font(VXFonts::font_14));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// One entry of the slot menu: picture and title, grey and inert for a free slot.
class MenuEntry : public QAbstractButton {
public:
    MenuEntry(const QString& picture, const QString& title, bool active, std::function<void()> action)
        : _picture(picture), _action(std::move(action))
    {
        setText(title);
        // One flag does both jobs: a disabled button emits no clicked signal from the mouse, and
        // paintEvent picks grey from the same state.
        setEnabled(active);
        QFont f = VXFonts::font(VXFonts::font_14);
        // At scale 1 the width is 50 + title + 16. Painting uses 12 + 20 + 6 = 38 before the
        // title, which leaves 28 free to its right.
        setMinimumSize(VXSize::w(20 + 6 + 24) + QFontMetrics(f).horizontalAdvance(title) + VXSize::w(16), VXSize::h(40));
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_action)
                _action();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (underMouse() && isEnabled())
            p.fillRect(rect(), QColor(0xFF2E2F33u));
        paintPictureAndLabel(p, rect(), _picture, text(), isEnabled() ? kText : kGrey, VXFonts::font_14, false);
    }
    // paintEvent reads underMouse(), so entering and leaving must each ask for a repaint or the
    // highlight would not follow the pointer.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString _picture;
    std::function<void()> _action;
};

// The "more options" button: three dots (the drawing, or its placeholder).
class MoreButton : public QAbstractButton {
public:
    MoreButton()
    {
        setCursor(Qt::PointingHandCursor);
        VXScaled::fixedSize(this, 24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, QRectF(rect()), kMore);
    }
};

} // namespace

VXManageToolButton::VXManageToolButton(const QString& picture, const QString& label, QColor activeColour,
                                       QWidget* parent)
    : QAbstractButton(parent), _picture(picture), _active(activeColour)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    VXScaled::fixedSize(this, 131, 36);
}

void VXManageToolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Between 14 and 16 points: the largest that fits the button.
    double size = VXFonts::font_16;
    // The 20 + 6 + 8 stands for the picture, the gap and some spare room, so at scale 1 a label
    // has 131 - 34 = 97 to fit in. The size drops in half points and stops at the lower bound even
    // if the label is still too wide.
    while (size > VXFonts::font_14
           && QFontMetrics(VXFonts::font(size)).horizontalAdvance(text()) + VXSize::w(20 + 6 + 8) > width())
        size -= 0.5;
    paintPictureAndLabel(p, rect(), _picture, text(), colour(), size, true);
}

// One slot's line, holding the widgets of both modes at once: the tick box, which carries the name
// as its own text, and the plain name with its more button. refresh() decides which of them are
// visible.
struct VXToneCatchManage::SlotRow : QWidget {
    int slot;
    List_checkBox* tick;
    VXText* name;
    QAbstractButton* more;

    SlotRow(int s, VXToneCatchManage* owner) : slot(s)
    {
        VXScaled::fixedHeight(this, kRowHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        ToneCatchManageController* c = owner->controller();
        // The box only reports the click; the tick itself is kept by the controller, and refresh()
        // writes it back from there.
        tick = new List_checkBox(false, [c, s](bool v) { c->tick(s, v); }, QString());
        VXScaled::fixedHeight(tick, kRowHeight);
        row->addWidget(tick, 1, Qt::AlignLeft | Qt::AlignVCenter);
        name = new VXText;
        name->setFontSize(VXFonts::font_14);
        name->setColor(kText);
        VXScaled::margins(row, 10, 0, 10, 0);
        row->addWidget(name, 1);
        more = new MoreButton;
        QPointer<VXToneCatchManage> o(owner);
        connect(more, &QAbstractButton::clicked, this, [o, s] {
            if (o)
                o->toggleMenu(s);
        });
        row->addWidget(more, 0, Qt::AlignVCenter);
    }
};

// Turns off the box's own close button and closing by a click outside. That leaves the cross built
// in the constructor and the Escape key enabled in show().
VXAlertStyle VXToneCatchManage::style()
{
    VXAlertStyle s;
    s.background = QColor(0xFF212225u);
    s.isCloseButton = false;
    s.isOverlayTapDismiss = false;
    return s;
}

VXToneCatchManage::VXToneCatchManage(ToneCatchManageController* controller)
    : VXAlertBox(style()), _controller(controller)
{
    // The window becomes the controller's parent and deletes it, so the controller must be
    // allocated with new and given to one window only.
    _controller->setParent(this);
    VXScaled::fixedSize(this, kWidth, kHeight);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto* title = new VXText(vxTr(QStringLiteral("Dodod Evuda Manage")));
    title->setFontSize(VXFonts::font_16, 700);
    title->setColor(Qt::white);
    head->addWidget(title, 1);
    _cross = new VXCloseIcon(24, QColor(0xFF8E8E8Eu), [this] { closeSelf(); });
    head->addWidget(_cross, 0, Qt::AlignVCenter);
    column()->addLayout(head);
    VXScaled::addSpacing(column(), 10);
    auto* divider = new QWidget;
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, QColor(0xFF333333u));
    divider->setPalette(pal);
    VXScaled::fixedHeight(divider, 1);
    column()->addWidget(divider);
    VXScaled::addSpacing(column(), 6);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    _export = new VXManageToolButton(kExport, vxTr(QStringLiteral("Export")), kText);
    _upload = new VXManageToolButton(kUpload, vxTr(QStringLiteral("Upload Cloud")), kText);
    _delete = new VXManageToolButton(kDelete, vxTr(QStringLiteral("Delete")), QColor(0xFFD43333u));
    _select = new VXManageToolButton(kBatch, vxTr(QStringLiteral("Select")), kText);
    _finished = new VXManageToolButton(kBatch, vxTr(QStringLiteral("Finished")), kText);
    bar->addWidget(_export);
    bar->addWidget(_upload);
    bar->addWidget(_delete);
    bar->addStretch(1);
    bar->addWidget(_select);
    bar->addWidget(_finished);
    column()->addLayout(bar);
    connect(_select, &QAbstractButton::clicked, _controller, [this] { _controller->setSelectMode(true); });
    connect(_finished, &QAbstractButton::clicked, _controller, [this] { _controller->setSelectMode(false); });
    // These three take no slots from here: the controller collects the ticked ones at the moment
    // of the click.
    connect(_export, &QAbstractButton::clicked, _controller, &ToneCatchManageController::exportTicked);
    connect(_upload, &QAbstractButton::clicked, _controller, &ToneCatchManageController::uploadTicked);
    connect(_delete, &QAbstractButton::clicked, _controller, &ToneCatchManageController::deleteTicked);
    VXScaled::addSpacing(column(), 6);

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    // The second selector reaches the list widget, which sits inside the scroll area's viewport;
    // without it the list could paint its own background over the window's.
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    vxStylePopupScrollBar(_scroll, 24);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A row's index in _rows is its slot number, and refresh(), tickBox() and toggleMenu() all
    // index by slot, so rows must not be left out or reordered here.
    for (int i = 0; i < ToneCatchManageController::kMaxSlots; ++i) {
        auto* r = new SlotRow(i, this);
        _rows << r;
        rows->addWidget(r);
    }
    // Takes up the spare height, so that a few used slots in select mode stay together at the top
    // instead of spreading out.
    rows->addStretch(1);
    _scroll->setWidget(list);
    column()->addWidget(_scroll, 1);

    // Both import buttons share one container, so hiding it in select mode also removes its top
    // margin and gives the height to the list.
    _importRow = new QWidget;
    auto* imports = new QHBoxLayout(_importRow);
    VXScaled::margins(imports, 0, 12, 0, 0);
    imports->setSpacing(0);
    _importCloud = new OutlinedButton(vxTr(QStringLiteral("Import from cloud")));
    _importLocal = new OutlinedButton(vxTr(QStringLiteral("Import from local")));
    imports->addStretch(1);
    imports->addWidget(_importCloud);
    imports->addStretch(1);
    imports->addWidget(_importLocal);
    imports->addStretch(1);
    column()->addWidget(_importRow);
    connect(_importCloud, &QAbstractButton::clicked, _controller, &ToneCatchManageController::importFromCloud);
    connect(_importLocal, &QAbstractButton::clicked, _controller, &ToneCatchManageController::importFromLocal);

    // The first refresh() is called by hand, as no signal has come yet to set the initial state.
    // It touches the buttons, the rows and the import row, so it has to stay after all of them are
    // built.
    connect(_controller, &ToneCatchManageController::changed, this, &VXToneCatchManage::refresh);
    refresh();
}

// The menu is an overlay of its own, so it is closed here rather than left open for a window that
// no longer exists.
VXToneCatchManage::~VXToneCatchManage()
{
    if (_menu)
        _menu->close();
}

// Brings every widget in line with the controller and can be run at any time, since it sets each
// state outright instead of toggling it.
void VXToneCatchManage::refresh()
{
    const bool select = _controller->selectMode();
    const bool ticked = _controller->anyTicked();
    _select->setVisible(!select);
    _finished->setVisible(select);
    _export->setVisible(select);
    _upload->setVisible(select && _controller->canUpload());
    _delete->setVisible(select);
    // The enabled state also sets the colour, because colour() turns grey for a disabled button.
    _export->setEnabled(ticked);
    _upload->setEnabled(ticked);
    _delete->setEnabled(ticked);
    _importRow->setVisible(!select);
    _importCloud->setVisible(_controller->canImportFromCloud());

    // Starts with all rows hidden and marks those the controller reports. With only slots 2 and 5
    // used, select mode marks these two and the other 28 rows disappear.
    QList<bool> shown(_rows.size(), false);
    for (const ToneCatchManageController::Row& r : _controller->rows()) {
        // A slot number without a row is skipped, since indexing the list with it would be out of
        // range.
        if (r.slot < 0 || r.slot >= _rows.size())
            continue;
        SlotRow* row = _rows[r.slot];
        shown[r.slot] = true;
        row->tick->setVisible(select);
        row->tick->setText(r.name);
        row->tick->setValue(_controller->isTicked(r.slot));
        row->name->setVisible(!select);
        row->name->setText(r.name);
        row->more->setVisible(!select);
    }
    // Hidden rows keep their old texts, which does no harm as they are filled again before being
    // shown. The layout gives them no space, so the visible rows close up.
    for (int i = 0; i < _rows.size(); ++i)
        _rows[i]->setVisible(shown[i]);
    // Select mode hides the more buttons, so a menu hanging from one of them has to go too.
    if (select && _menu)
        _menu->close();
}

QList<int> VXToneCatchManage::shownSlots() const
{
    QList<int> out;
    // Asks isHidden() and not isVisible(), because isVisible() is false for every row as long as
    // the window itself is not on screen.
    for (SlotRow* r : _rows)
        if (!r->isHidden())
            out << r->slot;
    return out;
}

// value() gives null for a slot outside the list, where operator[] would be out of range, so
// callers get a null pointer for -1 or 30.
List_checkBox* VXToneCatchManage::tickBox(int slot) const { return _rows.value(slot) ? _rows[slot]->tick : nullptr; }
QAbstractButton* VXToneCatchManage::moreButton(int slot) const { return _rows.value(slot) ? _rows[slot]->more : nullptr; }
QString VXToneCatchManage::rowName(int slot) const
{
    if (!_rows.value(slot))
        return {};
    return _rows[slot]->name->text();
}

QList<QAbstractButton*> VXToneCatchManage::menuEntries() const
{
    // The stored pointers belong to the last menu built and may be stale once it has closed, so
    // they are handed out only while it is open.
    return menuOpen() ? _menuEntries : QList<QAbstractButton*>();
}

void VXToneCatchManage::toggleMenu(int slot)
{
    // With the menu of slot 4 open, a click on slot 4 only closes it, while a click on slot 9
    // closes it and goes on to open a new one there.
    if (menuOpen()) {
        const bool same = _menuSlot == slot;
        _menu->close();
        _menu.reset();
        if (same)
            return;
    }
    // Read once per opening. The menu of a free slot still opens, with its entries grey and inert.
    const bool active = _controller->menuActive(slot);
    QPointer<VXToneCatchManage> self(this);
    // Makes the click handler of one entry from a controller method and a slot. The menu is closed
    // before the action runs, so that it is not left open over a prompt the action brings up.
    auto run = [self](void (ToneCatchManageController::*action)(int), int s) {
        return [self, action, s] {
            if (!self)
                return;
            if (self->_menu)
                self->_menu->close();
            (self->_controller->*action)(s);
        };
    };
    _menuEntries.clear();
    _menuEntries << new MenuEntry(kExport, vxTr(QStringLiteral("Export")), active,
                                  run(&ToneCatchManageController::menuExport, slot));
    _menuEntries << new MenuEntry(kRename, vxTr(QStringLiteral("Rename")), active,
                                  run(&ToneCatchManageController::menuRename, slot));
    // Without an upload service the entry is left out altogether, so the menu has three entries
    // instead of four.
    if (_controller->canUpload())
        _menuEntries << new MenuEntry(kUpload, vxTr(QStringLiteral("Upload Cloud")), active,
                                      run(&ToneCatchManageController::menuUpload, slot));
    _menuEntries << new MenuEntry(kDelete, vxTr(QStringLiteral("Delete")), active,
                                  run(&ToneCatchManageController::menuDelete, slot));
    QList<QWidget*> entries;
    for (QAbstractButton* e : _menuEntries)
        entries << new CustomPopupMenuItem(e, 40);
    QAbstractButton* more = _rows[slot]->more;
    // The button's rectangle is taken in window coordinates, and moving it down by its own height
    // hangs the menu below: a button at y 200 with height 24 anchors it at 224.
    const QRect at(more->mapTo(window(), QPoint(0, 0)), more->size());
    // Remembered so that the next click can tell whether it came from the same slot.
    _menuSlot = slot;
    _menu = customShowMenu(this, entries, VXRelativeRect::fromRect(QRectF(at).translated(0, at.height()), window()->size()),
                           QColor(0xFF222326u));
}

// The new window takes over the controller, so the caller must not delete it afterwards.
VXOverlayRef VXToneCatchManage::show(QWidget* context, ToneCatchManageController* controller)
{
    return VXAlertWidget::showAlertBox(context, new VXToneCatchManage(controller), style(), /*escapeCloses=*/true);
}
