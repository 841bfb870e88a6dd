/*
 * Paints the model browser by hand and turns mouse releases into controller calls, keeping no
 * selection of its own. The category column, model area and mode button read the controller while
 * painting; a tap goes to tapCategory(), tapModel() or toggleGrid(). The answer comes back as
 * changed, which runs refresh(), and as scrollToSelection, which runs scrollTo(). ModelArea holds
 * the model list taken by its last reload(), so painting, hit tests and taps agree on positions in
 * between. Show and hide events tell the controller whether to follow the patch.
 */
#include "Views/Editor/model_select/vx_model_select.h"

#include "Widgets/common/vx_scroll_style.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/popupMenu/popup_menu_text_entry.h"
#include "Views/Editor/border/vx_border.h"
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
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using Controller = VXModelSelectController;

const QColor kAvailable(0xCC, 0xCC, 0xCC);
// fromRgba keeps the alpha byte (0xB7, about 72 % opaque); the plain QColor constructor from an
// RGB value would ignore it and paint opaque grey.
const QColor kDimmed = QColor::fromRgba(0xB7999999u);

// Selection outranks availability: a chosen entry that no longer fits keeps the main colour, and
// the missing frame around it is what shows that it is unavailable.
QColor nameColour(bool selected, bool available)
{
    if (selected)
        return VXColors::appMain();
    return available ? kAvailable : kDimmed;
}

void styleScroll(QScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    // The content widget is stretched to the viewport's width, so the entries can be laid out from
    // width() and no horizontal bar is needed.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vxStyleScrollArea(area, 4);
    area->viewport()->setAutoFillBackground(false);
}

class Rule : public QWidget {
public:
    Rule() { VXScaled::fixedWidth(this, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The line is 2 units wide and starts 2 in, which centres it in the 6 unit widget.
        p.fillRect(QRectF(VXSize::sw(2), 0, VXSize::sw(2), height()), QColor(0xFF1D1E1Fu));
    }
};

// The category column: rows of 40, icon and name.
class CategoryColumn : public QWidget {
public:
    explicit CategoryColumn(Controller& c) : _c(c) {}
    // The scaled height is rounded to whole pixels before it is multiplied. scrollTo() computes
    // its rows the same way, so the two do not drift apart further down the column.
    static int rowHeight() { return VXSize::h(Controller::kCategoryRowHeight); }
    QRect rowRect(int r) const { return {0, r * rowHeight(), width(), rowHeight()}; }
    QSize sizeHint() const override { return {VXSize::w(160), int(_c.categories().size()) * rowHeight()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto cats = _c.categories();
        for (qsizetype r = 0; r < cats.size(); ++r) {
            // Row 0 is "NONE" (-1) and row r is category r - 1, so row 8 is category 7. This holds
            // as long as the catalogue lists its categories in index order starting at 0; the tap
            // handler relies on it too.
            const int k = int(r) - 1;
            const QRect row = rowRect(int(r)).adjusted(VXSize::w(8), 0, -VXSize::w(10), 0);
            const bool available = _c.canCategory(k);
            const bool selected = k == _c.selectCategoryIndex();
            const double icon = VXSize::sr(34);
            p.save();
            // The opacity dims the icon alone. It is restored before the name is drawn, because
            // the name's dimmed colour already carries its own alpha.
            p.setOpacity(available ? 1.0 : 0.7);
            VXArtwork::paint(p, QRectF(row.left() + VXSize::sw(3), row.top() + VXSize::sh(3), icon, icon),
                             Controller::categoryIconPath(cats.at(r)->name));
            p.restore();
            // At scale 1 the text starts at 3 + 34 + 11 = 48 from the row's left edge; the same
            // amount is taken off its width so that the fitted text ends at the row's right edge.
            const double textLeft = VXSize::sw(3) + icon + VXSize::sw(3 + 8);
            const QRectF text(row.left() + textLeft, row.top(), row.width() - textLeft, row.height());
            const auto fit = vxFitText(vxTr(cats.at(r)->name), VXFonts::font(VXFonts::font_14), text.width(), 1, 12);
            vxDrawFittedText(p, text, fit, Qt::AlignLeft | Qt::AlignVCenter, nameColour(selected, available));
            if (selected && available)
                VxBorder{}.paint(p, QRectF(row).adjusted(VXSize::sr(1), VXSize::sr(1), -VXSize::sr(1), -VXSize::sr(1)));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // With rows 40 high, y = 85 falls in row 2, which is category 1. The upper bound matters
        // because the column is stretched to fill a taller viewport, leaving empty space below its
        // last row.
        const int r = int(e->position().y()) / rowHeight();
        if (r >= 0 && r < _c.categories().size())
            _c.tapCategory(r - 1);
    }

private:
    Controller& _c;
};

// The model area: a list of names or a grid of icon tiles.
class ModelArea : public QWidget {
public:
    ModelArea(Controller& c, VXModelSelect& owner) : _c(c), _owner(owner) {}
    QRect entryRect(int i) const
    {
        if (!_c.showGrid())
            return {VXSize::w(8), i * listRow(), std::max(0, width() - VXSize::w(20)), listRow()};
        const int cols = columns();
        const int usable = std::max(0, width() - VXSize::w(18));
        const int spare = std::max(0, usable - cols * tileWidth());
        const int gap = spare / (cols + 1);
        const int col = i % cols;
        const int line = i / cols;
        return {VXSize::w(6) + gap + col * (tileWidth() + gap), line * tileHeight(), tileWidth(), tileHeight()};
    }
    int columns() const
    {
        // Tiles need at least 10 between them but none after the last, hence the 10 added to the
        // width: (282 + 10) / 92 = 3. The minimum of 1 keeps a very narrow area from dividing by
        // zero in entryRect() and contentHeight().
        return std::max(1, (std::max(0, width() - VXSize::w(18)) + VXSize::w(10)) / (tileWidth() + VXSize::w(10)));
    }
    static int listRow() { return VXSize::h(Controller::kListRowHeight); }
    static int tileWidth() { return VXSize::w(Controller::kTileWidth); }
    static int tileHeight() { return VXSize::h(Controller::kTileHeight); }
    QSize sizeHint() const override { return {VXSize::w(200), contentHeight()}; }
    QSize minimumSizeHint() const override { return {VXSize::w(100), contentHeight()}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return contentHeight(); }
    int contentHeight() const
    {
        const int n = int(_models.size());
        if (!_c.showGrid())
            return n * listRow();
        // Rounds up to whole lines: 7 entries in 3 columns give (7 + 2) / 3 = 3 lines, 300 high at
        // scale 1.
        return (n + columns() - 1) / columns() * tileHeight();
    }
    // Takes a new list from the controller and then sets the minimum height, which is what gives
    // the surrounding scroll area its range. It must run after a change of filter, category, mode
    // or names, or the area goes on painting the old entries.
    void reload()
    {
        _models = _c.models();
        setMinimumHeight(contentHeight());
        updateGeometry();
        update();
    }
    const QList<std::shared_ptr<VXModel>>& models() const { return _models; }

protected:
    // In the grid the number of columns depends on the width, so a resize can change the number of
    // lines and with it the height.
    void resizeEvent(QResizeEvent*) override { setMinimumHeight(contentHeight()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QFont font = VXFonts::font(VXFonts::font_14);
        for (qsizetype i = 0; i < _models.size(); ++i) {
            const auto& m = _models.at(i);
            const QRect r = entryRect(int(i));
            const bool available = _c.canTimeSelect(m);
            const bool selected = m->code == _c.selectModelCode();
            const QColor colour = nameColour(selected, available);
            if (!_c.showGrid()) {
                const QRectF text = QRectF(r).adjusted(VXSize::sw(6), 0, -VXSize::sw(6), 0);
                vxDrawFittedText(p, text, vxFitText(m->name, font, text.width(), 1, 12), Qt::AlignLeft | Qt::AlignVCenter,
                                 colour);
            } else {
                // The saved painter state confines the opacity to the icon; the name below is
                // dimmed through its colour instead.
                p.save();
                p.setOpacity(available ? 1.0 : 0.7);
                // At scale 1 the icon fills the tile's width as 7 + 68 + 7 = 82. It ends at 71,
                // and the name takes 74 to 98 of the tile's 100.
                const double icon = VXSize::sr(68);
                VXArtwork::paint(p, QRectF(r.left() + VXSize::sw(7), r.top() + VXSize::sh(3), icon, icon),
                                 Controller::modelIconPath(*m));
                p.restore();
                const QRectF text(r.left(), r.top() + VXSize::sh(74), r.width(), VXSize::sh(24));
                vxDrawFittedText(p, text, vxFitText(m->name, font, text.width(), 1, 12), Qt::AlignCenter, colour);
            }
            if (selected && available)
                VxBorder{}.paint(p, QRectF(r).adjusted(VXSize::sr(1), VXSize::sr(1), -VXSize::sr(1), -VXSize::sr(1)));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const int i = entryAt(e->position().toPoint());
        if (i < 0)
            return;
        // The right button is handled before any time check, so a user IR that does not fit the
        // slot can still be renamed or deleted.
        if (e->button() == Qt::RightButton) {
            _owner.openUserIrMenu(i, e->globalPosition().toPoint());
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        const auto model = _models.at(i);
        // A dimmed tile of the grid does nothing; a dimmed row of the list explains why.
        if (_c.showGrid() && !_c.canTimeSelect(model))
            return;
        _c.tapModel(model);
    }

private:
    // Tests the real rectangles instead of dividing the coordinates, so a click in a gap between
    // tiles or in a side margin hits nothing and gives -1.
    int entryAt(const QPoint& at) const
    {
        for (qsizetype i = 0; i < _models.size(); ++i)
            if (entryRect(int(i)).contains(at))
                return int(i);
        return -1;
    }

    Controller& _c;
    VXModelSelect& _owner;
    QList<std::shared_ptr<VXModel>> _models;
};

class ModeButton : public QWidget {
public:
    explicit ModeButton(Controller& c) : _c(c)
    {
        VXScaled::fixedSize(this, 30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, rect(),
                         _c.showGrid() ? QStringLiteral("assets/image/Button/edit_para_btn_cate_1.png")
                                       : QStringLiteral("assets/image/Button/edit_para_btn_cate_2.png"));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing outside the button cancels the press, as the widget that took the press also
        // receives the release.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            _c.toggleGrid();
    }

private:
    Controller& _c;
};

} // namespace

VXModelSelect::VXModelSelect(VXModelPresetControl& patch, VXModelManagerCenter& catalogue, VXUserIRList& userIRs,
                             VXCaptureList& captures, GlobalSoftwareSettings& preferences, VXInteractions& interactions,
                             QWidget* parent)
    : QWidget(parent)
    , _controller(new VXModelSelectController(patch, catalogue, userIRs, captures, preferences, interactions, this))
{
    auto* row = new QHBoxLayout(this);
    VXScaled::margins(row, 0, 8, 0, 8);
    row->setSpacing(0);

    _categories = new CategoryColumn(*_controller);
    _categoryScroll = new QScrollArea;
    styleScroll(_categoryScroll);
    _categoryScroll->setWidget(_categories);
    // QScrollArea::setWidget() switches the widget's background filling on, so it has to be
    // switched off after that call, not before.
    _categories->setAutoFillBackground(false); // the page's background shows through
    VXScaled::fixedWidth(_categoryScroll, 160);
    row->addWidget(_categoryScroll);
    row->addWidget(new Rule);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(main, 4);
    auto* filterRow = new QHBoxLayout;
    VXScaled::margins(filterRow, 6, 0, 4, 0);
    // A fixed-height holder for the dropdown: rebuildFilter() can delete and replace the dropdown
    // without the row changing its height or order.
    _filterSeat = new QWidget;
    VXScaled::fixedHeight(_filterSeat, 30);
    auto* seatLayout = new QHBoxLayout(_filterSeat);
    seatLayout->setContentsMargins(0, 0, 0, 0);
    filterRow->addWidget(_filterSeat, 1);
    _mode = new ModeButton(*_controller);
    filterRow->addWidget(_mode);
    main->addLayout(filterRow);
    _models = new ModelArea(*_controller, *this);
    _modelScroll = new QScrollArea;
    styleScroll(_modelScroll);
    _modelScroll->setWidget(_models);
    _models->setAutoFillBackground(false);
    main->addWidget(_modelScroll, 1);
    row->addLayout(main, 1);
    row->addWidget(new Rule);

    // Connected after the child widgets exist, since refresh() and scrollTo() use them, and before
    // getModelSource(), whose signals fill the view for the first time.
    connect(_controller, &Controller::changed, this, &VXModelSelect::refresh);
    connect(_controller, &Controller::scrollToSelection, this, &VXModelSelect::scrollTo);
    rebuildFilter();
    _controller->getModelSource();
}

void VXModelSelect::showEvent(QShowEvent* event)
{
    // The controller catches up before the base class handles the event, so the entries are
    // already current when painting starts.
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void VXModelSelect::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

void VXModelSelect::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can change the grid's column count, so height and layout are worked out again.
    // The cast holds because the constructor puts a ModelArea there.
    static_cast<ModelArea*>(_models)->reload();
}

QRect VXModelSelect::categoryRowRect(int row) const { return static_cast<CategoryColumn*>(_categories)->rowRect(row); }

// The rectangle is in the model area's own coordinates, not the viewport's, so it does not move
// with scrolling.
QRect VXModelSelect::modelRect(int position) const { return static_cast<ModelArea*>(_models)->entryRect(position); }

QStringList VXModelSelect::shownModelNames() const
{
    QStringList names;
    // Reads the list the area is painting, not a fresh one from the controller, so the names match
    // what is on display.
    for (const auto& m : static_cast<ModelArea*>(_models)->models())
        names.append(m->name);
    return names;
}

namespace {
DropdownSearchConfig<QString> filterConfig(Controller* c, const QStringList& items)
{
    DropdownSearchConfig<QString> config;
    config.items = items;
    config.selectedItem = c->classifyFilter();
    config.maxHeight = 150;
    config.popupColor = QColor(0xFF181819u);
    config.decoration.border = QColor(0xFF262626u);
    config.decoration.focusedBorder = VXColors::appMain();
    config.decoration.borderRadius = 5;
    config.decoration.focusedRadius = 5;
    config.dfTextStyle = VXTextStyle{VXFonts::font_15, QColor(0xCC, 0xCC, 0xCC)};
    config.menuTextStyle = VXTextStyle{VXFonts::font_14, QColor(0xCE, 0xCE, 0xCE)};
    // Translation is for display alone. The items stay untranslated keys, which the controller
    // compares with "All" and "User IR".
    config.itemAsString = [](const QString& s) { return vxTr(s); };
    QPointer<Controller> controller = c;
    config.onChanged = [controller](const std::optional<QString>& item) {
        // Picking the filter already in force is ignored, which spares a needless scroll and
        // repaint. The guarded pointer covers a dropdown that outlives the controller.
        if (controller && item && *item != controller->classifyFilter())
            controller->setClassifyFilter(*item);
    };
    return config;
}
} // namespace

void VXModelSelect::rebuildFilter()
{
    const QStringList items = _controller->classifyNames();
    // Choosing a filter gets here from inside the dropdown's own callback, through
    // setClassifyFilter() and changed. The class names are the same then, so the dropdown is
    // updated in place; deleting it would destroy the object whose callback is still running.
    if (_filter && items == _filterItems) {
        static_cast<DropdownSearch<QString>*>(_filter)->refresh(filterConfig(_controller, items));
        return;
    }
    _filterItems = items;
    // On the first call there is nothing to delete. Later on, deleting the old dropdown also takes
    // it out of the seat's layout, leaving room for the new one.
    delete _filter;
    auto* dropdown = new DropdownSearch<QString>(filterConfig(_controller, items));
    _filter = dropdown;
    _filterSeat->layout()->addWidget(dropdown);
}

void VXModelSelect::refresh()
{
    // The number of categories can change when the catalogue loads, and the column's size hint
    // depends on it.
    _categories->updateGeometry();
    _categories->update();
    static_cast<ModelArea*>(_models)->reload();
    _mode->update();
    rebuildFilter();
}

void VXModelSelect::scrollTo(int categoryPosition, int modelPosition)
{
    // -2 skips the column and -1 is row 0, "NONE". With rows of 40, a viewport of 400 and the bar
    // at 0, position 5 (240 to 280) is visible and stays put, while position 9 (400 to 440)
    // scrolls.
    if (categoryPosition >= -1) {
        auto* bar = _categoryScroll->verticalScrollBar();
        const int row = VXSize::h(Controller::kCategoryRowHeight);
        const int t = (categoryPosition + 1) * row;
        // The whole row must show: one whose top just reaches the bottom edge is scrolled to too.
        if (t < bar->value() || t + row > bar->value() + _categoryScroll->viewport()->height())
            bar->setValue(std::min(t, bar->maximum()));
    }
    auto* bar = _modelScroll->verticalScrollBar();
    if (modelPosition < 0) {
        bar->setValue(0);
        return;
    }
    int e = modelPosition * VXSize::h(Controller::kListRowHeight);
    int h = VXSize::h(Controller::kListRowHeight);
    if (_controller->showGrid()) {
        h = VXSize::h(Controller::kTileHeight);
        const int k = _controller->firstLayout() ? 2 : static_cast<ModelArea*>(_models)->columns();
        e = modelPosition / k * h;
    }
    // Moves the bar just when the entry is not wholly visible, so choosing something already in
    // view does not shift the list.
    if (e < bar->value() || e > bar->value() + _modelScroll->viewport()->height() - h)
        bar->setValue(e);
}

void VXModelSelect::openUserIrMenu(int position, const QPoint& globalPosition)
{
    // Factory IRs and the models of other categories have no number, so a right click on them
    // opens no menu.
    const auto number = _controller->userIrNumberAt(position);
    if (!number)
        return;
    const int n = *number;
    QPointer<VXModelSelect> self = this;
    // _menu is read when an entry is clicked, not when this lambda is made, because it is assigned
    // at the very end, after the entries that use it.
    auto closeMenu = [self] {
        if (self && self->_menu)
            self->_menu->close();
    };
    QList<QWidget*> entries;
    // The menu is closed before the prompt is opened, so the two are not on screen together. The
    // view is checked again afterwards, in case it has gone by then.
    entries.append(new CustomPopupMenuItem(new VXPopupMenuTextEntry(vxTr(QStringLiteral("Rename")), kAvailable, [self, n, closeMenu] {
        closeMenu();
        if (self)
            self->_controller->askRenameUserIr(n);
    })));
    entries.append(new CustomPopupMenuItem(new VXPopupMenuTextEntry(vxTr(QStringLiteral("Import IR")), kAvailable, [self, closeMenu] {
        closeMenu();
        if (self)
            Q_EMIT self->userIrImportRequested();
    })));
    entries.append(new CustomPopupMenuItem(new VXPopupMenuTextEntry(vxTr(QStringLiteral("Delete")), QColor(0xF4, 0x43, 0x36), [self, n, closeMenu] {
        closeMenu();
        if (self)
            self->_controller->askDeleteUserIr(n);
    })));
    // The click is converted to window coordinates because the relative rectangle is measured
    // against the window's size; the view's own coordinates would misplace the menu.
    const QPoint at = window()->mapFromGlobal(globalPosition);
    const QRectF anchor(at.x(), at.y(), VXSize::sw(40), VXSize::sh(40));
    _menu = customShowMenu(this, entries, VXRelativeRect::fromRect(anchor, window()->size()), QColor(0xFF222326u));
}
