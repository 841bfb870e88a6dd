/*
 * Flattens the list state into numbered lines and draws them without a widget per row. Painting,
 * hit-testing and scrolling all derive from the same three things: the line number, the row height
 * and the scroll bar's value. Input goes the other way: a press is remembered, the release turns
 * it into a call on the state, and the state's or the source's signals then rebuild the lines or
 * repaint. The lines hold only indices, so rebuild must run after every change of rows or groups,
 * before the next paint.
 */
#include "Views/Editor/preset_list/vx_preset_rows_view.h"

#include "Views/Editor/preset_list/editable_text_widget.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace {

const QColor kHighlight(0xFF2B2C2Eu);
const QColor kRowBackground(0xFF080808u);
const QColor kNumber(0xFFCCCCCCu);
const QColor kCountBox(0xFF1D1E1Fu);
const QColor kDropLine(0xFF8A8B90u);
const char* const kHandle = "assets/image/Connect/prst list_btn_order.png";
const char* const kGroupIcon = "assets/image/Edit-ParaEdit/edit_para_icon_category.png";

} // namespace

VXPresetRowsView::VXPresetRowsView(Mode mode, VXPresetListState& state, VXPresetListOperations& operations,
                                   QWidget* parent)
    : QAbstractScrollArea(parent), _mode(mode), _state(state), _operations(operations),
      _cell(new EditableTextWidget(operations, this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The popup lists' thin, rounded thumb (6 thick), here always shown; the rows' scroll range
    // follows the window's scale.
    vxStylePopupScrollBar(this, 24);
    // A bar that is always there keeps the viewport's width the same whether or not the rows fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll range is in pixels and comes from the scaled row height, so a new scale needs a
    // new range and not just a repaint.
    VXScaled::bind(this, this, [this] {
        updateScrollRange();
        viewport()->update();
    });

    auto& source = _state.source();
    connect(&source, &PresetListSourceController::rowsChanged, this, &VXPresetRowsView::rebuild);
    connect(&_state, &VXPresetListState::groupsChanged, this, &VXPresetRowsView::rebuild);
    // A selection change alters colours but no line, so a repaint is enough.
    connect(&_state, &VXPresetListState::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    // Reveal positions count the filtered rows of the All Patch list and mean nothing among the
    // style groups.
    if (_mode == Mode::all)
        connect(&source, &PresetListSourceController::revealRequested, this, &VXPresetRowsView::reveal);
    rebuild();
}

VXPresetRowsView::~VXPresetRowsView() = default;

// The lower bound of 1 protects the divisions by this height in lineAt, slotAt and paintEvent
// while the window's scale is close to zero.
double VXPresetRowsView::rowHeight() const { return std::max(1.0, VXSize::sh(kRowHeight)); }

QPointer<QObject> VXPresetRowsView::openMenuOwner() const { return _cell; }

// Refills the lines from the state. The old ones stay in place until the new list is complete.
void VXPresetRowsView::rebuild()
{
    QList<Line> lines;
    if (_mode == Mode::all) {
        const QList<int> shown = _state.source().filteredIndices();
        // index is the row in the whole patch list and displayIndex its place among the shown
        // rows: when the search leaves patches 4 and 9, the lines hold 4 at 0 and 9 at 1.
        for (int p = 0; p < shown.size(); ++p)
            lines.append(Line{false, -1, shown.at(p), p});
    } else {
        const auto& groups = _state.cataList();
        for (int g = 0; g < groups.size(); ++g) {
            // Each group gets a header, even an empty or closed one. An open group of three
            // patches followed by a closed one gives five lines.
            lines.append(Line{true, g, -1, -1});
            if (!_state.isExpanded(g))
                continue;
            const QList<int>& cells = groups.at(g).cells;
            for (int c = 0; c < cells.size(); ++c)
                lines.append(Line{false, g, cells.at(c), c});
        }
    }
    _lines = std::move(lines);
    // A drag in progress keeps its row: the slot is recomputed at the next move.
    if (_dragFrom >= _lines.size())
        _dragFrom = -1;
    updateScrollRange();
    viewport()->update();
}

// Keeps the range in step with the lines, the scale and the viewport. With 34 rows of 30 in a
// viewport 600 high, the bar runs from 0 to 420; when all rows fit it runs from 0 to 0. The bar
// itself pulls its value back when the range shrinks.
void VXPresetRowsView::updateScrollRange()
{
    const int total = qRound(_lines.size() * rowHeight());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(qRound(rowHeight()));
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void VXPresetRowsView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

QRect VXPresetRowsView::lineRect(int n) const
{
    const double h = rowHeight();
    const int top = qRound(n * h) - verticalScrollBar()->value();
    return QRect(0, top, viewport()->width(), qRound((n + 1) * h) - qRound(n * h));
}

// Gives -1 also for an existing patch that has no line now, because the search hides it or its
// group is closed.
int VXPresetRowsView::lineOfPatch(int index) const
{
    for (int n = 0; n < _lines.size(); ++n)
        if (!_lines.at(n).header && _lines.at(n).index == index)
            return n;
    return -1;
}

// The clickable name cell. Its numbers must match those in paintRow: a style row is indented by 10
// and its name is 5 narrower, so it starts at 60 and is 155 wide, before scaling.
QRect VXPresetRowsView::nameRect(int n) const
{
    const QRect r = lineRect(n);
    const double left = _mode == Mode::all ? VXSize::sw(kNumberWidth) : VXSize::sw(kNumberWidth + 10);
    const double width = VXSize::sw(_mode == Mode::all ? kNameWidth : kNameWidth - 5);
    return QRect(r.left() + qRound(left), r.top(), qRound(width), r.height());
}

QRect VXPresetRowsView::handleRect(int n) const
{
    const QRect name = nameRect(n);
    const int w = qRound(VXSize::sw(kHandleWidth));
    // QRect::right() is the last column inside the name, hence the + 1. The grab area is as high
    // as the line, while the icon painted in it is a square.
    return QRect(name.right() + 1, name.top(), w, name.height());
}

int VXPresetRowsView::lineAt(QPoint position) const
{
    const int n = int((position.y() + verticalScrollBar()->value()) / rowHeight());
    return n >= 0 && n < _lines.size() ? n : -1;
}

// Slots are the gaps between rows, one more than there are rows, so this rounds where lineAt cuts
// off. With rows of 30, y = 44 gives slot 1 and y = 46 slot 2; the clamp turns a pointer above or
// below the list into the first or last slot.
int VXPresetRowsView::slotAt(int y) const
{
    const double at = (y + verticalScrollBar()->value()) / rowHeight();
    return std::clamp(int(std::lround(at)), 0, int(_lines.size()));
}

// ---- painting ----------------------------------------------------------------------------------------

void VXPresetRowsView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const double h = rowHeight();
    const int first = std::max(0, int(verticalScrollBar()->value() / h));
    // Partly visible rows at both edges are included. For an empty list this is -1 and the loop
    // does not run.
    const int last = std::min(int(_lines.size()) - 1, int((verticalScrollBar()->value() + viewport()->height()) / h));
    for (int n = first; n <= last; ++n) {
        const QRectF r = lineRect(n);
        const Line& line = _lines.at(n);
        if (line.header)
            paintHeader(p, r, line);
        else
            paintRow(p, r, line);
    }
    // Drawn after the rows so that the line and the half-transparent row lie on top. The dragged
    // line is a valid index here because rebuild ends a drag that points past the end.
    if (_dragFrom >= 0 && _dropSlot >= 0) {
        // Where the row would land.
        const double y = _dropSlot * h - verticalScrollBar()->value();
        p.setPen(QPen(VXColors::appMain(), 2));
        p.drawLine(QPointF(2, y), QPointF(viewport()->width() - 2, y));
        const QRectF ghost(0, _dragY - h / 2, viewport()->width(), h);
        p.setOpacity(0.6);
        paintRow(p, ghost, _lines.at(_dragFrom));
        p.setOpacity(1.0);
    }
}

// Draws one patch row into any rectangle, which lets the dragged row be painted at the pointer as
// well. Everything but the position comes from the state at this moment.
void VXPresetRowsView::paintRow(QPainter& p, const QRectF& r, const Line& line)
{
    const int index = line.index;
    const bool styleRow = _mode == Mode::style;
    const double indent = styleRow ? VXSize::sw(10) : 0;
    // One pixel is left free above and below the face, so neighbouring rows stay apart by two.
    const QRectF face(r.left() + indent, r.top() + 1,
                      styleRow ? std::min(VXSize::sw(kGroupRowWidth), r.width() - indent) : r.width(), r.height() - 2);
    p.setPen(Qt::NoPen);
    // Highlight and selection are separate: the highlight sets the background, the selection the
    // colour of number and name, and a row can have both.
    p.setBrush(_state.isHighlighted(index) ? kHighlight : kRowBackground);
    p.drawRoundedRect(face, 2, 2);

    const QColor colour = _state.isSelected(index) ? VXColors::appMain() : kNumber;
    const double px = VXSize::sp(VXFonts::font_14);
    p.setPen(colour);
    p.setFont(VXFonts::font(px));
    const QRectF number(face.left(), face.top(), VXSize::sw(kNumberWidth), face.height());
    p.drawText(number, Qt::AlignCenter, _state.numberText(index));
    const QRectF name(face.left() + VXSize::sw(kNumberWidth), face.top(),
                      VXSize::sw(styleRow ? kNameWidth - 5 : kNameWidth), face.height());
    EditableTextWidget::paintName(p, name, _state.shownName(index), colour, px);
    if (!styleRow) {
        const double s = VXSize::sw(kHandleWidth);
        const QRectF handle(name.right(), face.center().y() - s / 2, s, s);
        VXArtwork::paint(p, handle, QString::fromLatin1(kHandle));
    }
}

// The group is looked up by its number in the live state, so the lines must have been rebuilt
// since the groups last changed.
void VXPresetRowsView::paintHeader(QPainter& p, const QRectF& r, const Line& line)
{
    const auto& group = _state.cataList().at(line.group);
    const double box = VXSize::sh(kRowHeight);
    const QRectF count(r.left(), r.top(), box, box);
    p.setPen(Qt::NoPen);
    p.setBrush(kCountBox);
    p.drawRoundedRect(count.adjusted(2, 2, -2, -2), 3, 3);
    p.setPen(kNumber);
    p.setFont(VXFonts::font(VXSize::sp(VXFonts::font_14)));
    p.drawText(count, Qt::AlignCenter, QString::number(group.cells.size()));
    p.setPen(QColor(0xFFFFFFFFu));
    // The title ends 30 points before the right edge. The chevron, 16 wide around a centre 18 from
    // that edge, begins at 26, which leaves 4 between them.
    const QRectF title(count.right() + VXSize::sw(10), r.top(), r.width() - box - VXSize::sw(40), r.height());
    p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, group.title);
    // The chevron turns half a turn while the group is open.
    const double s = VXSize::sw(16);
    const QPointF centre(r.right() - VXSize::sw(18), r.center().y());
    p.save();
    // Moving the origin to the chevron's centre makes the rotation turn it in place.
    p.translate(centre);
    if (_state.isExpanded(line.group))
        p.rotate(180);
    VXArtwork::paint(p, QRectF(-s / 2, -s / 2, s, s), QString::fromLatin1(kGroupIcon), kNumber);
    p.restore();
}

// ---- input -------------------------------------------------------------------------------------------

void VXPresetRowsView::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus here brings the arrow keys to the list after a click.
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const int n = lineAt(at);
    _pressedLine = n;
    if (n < 0)
        return;
    const Line& line = _lines.at(n);
    // The menu opens on the press, and only over the name of a patch row. Clearing the pressed
    // line keeps the release from counting as a click.
    if (event->button() == Qt::RightButton) {
        if (!line.header && nameRect(n).contains(at))
            openMenu(line, at);
        _pressedLine = -1;
        return;
    }
    if (event->button() == Qt::LeftButton && _mode == Mode::all && !line.header && handleRect(n).contains(at)) {
        _dragFrom = n;
        // The drag starts with the row's own slot, so the drop line is right before the first
        // move.
        _dropSlot = n;
        _dragY = at.y();
        viewport()->update();
    }
}

void VXPresetRowsView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves also arrive without a button held, as mouse tracking is on; they matter only during a
    // drag.
    if (_dragFrom < 0)
        return;
    _dragY = event->position().toPoint().y();
    _dropSlot = slotAt(_dragY);
    viewport()->update();
}

void VXPresetRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (_dragFrom >= 0) {
        const int from = _dragFrom;
        const int slot = slotAt(at.y());
        // The drag is cleared before the state is told, because the move can change the rows and
        // bring this view back into rebuild.
        _dragFrom = -1;
        _dropSlot = -1;
        viewport()->update();
        // Both numbers count shown rows, the slot being a gap. A row at 2 released over itself
        // gives slot 2 or 3, depending on which half the pointer is in.
        _state.dragMoved(_lines.at(from).displayIndex, slot);
        return;
    }
    // A click counts only if the left button comes up on the line where it went down; sliding off
    // the row cancels it.
    const int n = lineAt(at);
    if (event->button() != Qt::LeftButton || n < 0 || n != _pressedLine)
        return;
    _pressedLine = -1;
    const Line& line = _lines.at(n);
    if (line.header) {
        _state.setExpanded(line.group, !_state.isExpanded(line.group));
        return;
    }
    // Command on macOS and Ctrl elsewhere arrive as the control modifier.
    const Qt::KeyboardModifiers mods = event->modifiers();
    _state.tapRow(line.index, line.displayIndex, mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier));
}

void VXPresetRowsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_A && event->modifiers().testFlag(Qt::ControlModifier)) {
        _state.selectAll();
        return;
    }
    // Swallowed also because the base class would scroll the list by a row.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        return; // a step happens on release; holding the key does not repeat it
    QAbstractScrollArea::keyPressEvent(event);
}

void VXPresetRowsView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can produce releases marked as auto-repeat; only the real one steps, so one press
    // is one step.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !event->isAutoRepeat()) {
        _state.arrowReleased(event->key() == Qt::Key_Down);
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

void VXPresetRowsView::focusOutEvent(QFocusEvent* event)
{
    // A drag cut short by a dialog or another window is dropped where it started.
    if (_dragFrom >= 0) {
        _dragFrom = -1;
        _dropSlot = -1;
        viewport()->update();
    }
    QAbstractScrollArea::focusOutEvent(event);
}

// Opens the name cell's menu for a patch row. Without an overlay host there is no window to place
// it in, so nothing happens. The point is converted from the viewport to that window.
void VXPresetRowsView::openMenu(const Line& line, QPoint viewportPosition)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(this);
    if (!host || !host->window())
        return;
    const QPoint windowPosition = viewport()->mapTo(host->window(), viewportPosition);
    _cell->openMenu(this, windowPosition, line.index, _mode == Mode::style);
}

// ---- scrolling ---------------------------------------------------------------------------------------

void VXPresetRowsView::reveal(int position)
{
    if (_mode != Mode::all)
        return;
    QScrollBar* bar = verticalScrollBar();
    // The source decides whether to stay, jump or animate. It gets the numbers from here and knows
    // nothing of the widget.
    const VXListScroll to = PresetListSourceController::scrollFor(position, bar->value(), viewport()->height(),
                                                                  rowHeight(), _state.source().movedDown(),
                                                                  int(_lines.size()) - 1);
    if (to.kind == VXListScroll::Kind::none)
        return;
    const int target = std::clamp(to.toEnd ? bar->maximum() : int(std::lround(to.offset)), 0, bar->maximum());
    // A running animation is stopped first, or two would pull the bar in different directions
    // during quick steps.
    if (_scroll)
        _scroll->stop();
    // A hidden list goes to its place at once, so it is already there when it is shown.
    if (to.kind == VXListScroll::Kind::jump || !VXOverlayHost::animationsEnabled() || !isVisible()) {
        bar->setValue(target);
        return;
    }
    _scroll = new QVariantAnimation(this);
    _scroll->setStartValue(bar->value());
    _scroll->setEndValue(target);
    _scroll->setDuration(kScrollMs);
    _scroll->setEasingCurve(QEasingCurve::InOutQuad);
    connect(_scroll, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    // The animation deletes itself when it ends. _scroll is a QPointer and turns null then, so the
    // next call never stops a dead one.
    _scroll->start(QAbstractAnimation::DeleteWhenStopped);
}
