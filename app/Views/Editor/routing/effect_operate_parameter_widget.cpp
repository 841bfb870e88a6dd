/*
 * Shows the settings of the routing node marked in the effect chain: framed boxes for its kind and
 * title on the left, a scrolling column of setting rows on the right. The controller supplies
 * header and rows, and refresh() reads them again whenever it or the chain reports a change. Rows
 * of the same kinds and keys are updated in place, others are built anew. _rows and _rowWidgets
 * run in parallel, so entry i of one describes entry i of the other and both must change together.
 */
#include "Views/Editor/routing/effect_operate_parameter_widget.h"

#include "Views/Editor/border/vx_border.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Widgets/settings_rows/vx_downbox_map_row.h"
#include "Widgets/settings_rows/vx_downbox_row.h"
#include "Widgets/settings_rows/vx_parame_slider_row.h"
#include "Widgets/common/vx_app_flags.h"
#include "Widgets/common/vx_scroll_style.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QColor kText(0xCC, 0xCC, 0xCC);
// QColor ignores the alpha byte of a plain QRgb value, so this colour and the next are opaque
// whatever their first byte says.
const QColor kDivider(0xFF1D1E1Fu);
const QColor kNodeRing(0xFF997D51u);
// These sizes are unscaled design points; paintEvent scales them on each paint.
constexpr int kIconWidth = 30;
constexpr int kDot = 16;
constexpr int kRing = 3;
constexpr int kIconGap = 8;

// One framed header box: an optional picture (the input/output picture or the node dot) and a
// centred text inside the four corner brackets.
class HeaderBox : public QWidget {
public:
    enum class Picture { none, io, nodeDot };

    HeaderBox()
    {
        VXScaled::fixedHeight(this, EffectOperateParameterWidget::kHeaderHeight);
        VXScaled::minimumWidth(this, 60);
    }
    void set(Picture picture, const QString& text)
    {
        // The panel sets both boxes on every refresh, so unchanged content returns before it costs
        // a repaint.
        if (picture == _picture && text == _text)
            return;
        _picture = picture;
        _text = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double one = VXSize::sr(1);
        // Drawn one scaled point inside the widget, which keeps the brackets' strokes from being
        // cut at its edge.
        VxBorder().paint(p, QRectF(rect()).adjusted(one, one, -one, -one));
        const QFont font = VXFonts::font(VXFonts::font_14);
        const QFontMetricsF metrics(font);
        // The pictures are round or square: one factor for both sides.
        const double icon = VXSize::sr(kIconWidth), dot = VXSize::sr(kDot), ring = VXSize::sr(kRing);
        const double pictureWidth = _picture == Picture::io ? icon : _picture == Picture::nodeDot ? dot : 0;
        const double gap = pictureWidth > 0 ? VXSize::sw(kIconGap) : 0;
        // The text gets what the margin, picture and gap leave. At scale 1 a box 200 wide with the
        // node dot has 200 - 12 - 16 - 8 = 164. A box too narrow for its picture gets 0 instead of
        // a negative width.
        const double room = std::max(0.0, width() - VXSize::sw(12) - pictureWidth - gap);
        const QString text = metrics.elidedText(_text, Qt::ElideRight, room);
        const double textWidth = std::min(room, metrics.horizontalAdvance(text));
        // Picture, gap and text are centred as one block: in that box a text 60 wide makes a block
        // of 84, which starts at x = 58, with the text at 82.
        double x = (width() - (pictureWidth + gap + textWidth)) / 2;
        const double cy = height() / 2.0;
        if (_picture == Picture::io) {
            VXArtwork::paint(p, QRectF(x, cy - icon / 2.0, icon, icon), QStringLiteral("assets/image/Edit/icon_chain_io.png"));
        } else if (_picture == Picture::nodeDot) {
            p.setPen(QPen(kNodeRing, ring));
            p.setBrush(Qt::black);
            // A pen straddles the outline it draws, so the ellipse is inset by half the ring. With
            // a dot of 16 and a ring of 3, an ellipse 13 wide starts 1.5 in, and its outer edge
            // fills exactly 16.
            const double inset = ring / 2.0;
            p.drawEllipse(QRectF(x + inset, cy - dot / 2.0 + inset, dot - ring, dot - ring));
        }
        x += pictureWidth + gap;
        p.setFont(font);
        p.setPen(kText);
        // The extra width keeps rounding from clipping the last letter.
        p.drawText(QRectF(x, 0, textWidth + VXSize::sw(1), height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

private:
    Picture _picture = Picture::none;
    QString _text;
};

class Divider : public QWidget {
public:
    Divider() { VXScaled::fixedWidth(this, 2); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kDivider); }
};

// Design points: the rows scale their own sizes.
double fieldWidth() { return EffectOperateParameterWidget::kFieldWidth; }

// Built from the row on every refresh, so the widget receives the row's current callback along
// with its texts.
VXDownboxConfig downboxConfig(const RoutingRow& row)
{
    VXDownboxConfig c;
    c.title = row.title;
    c.fieldWidth = fieldWidth();
    c.texts = row.entries;
    c.selectedIndex = row.selected;
    c.onChanged = row.onChoice;
    c.leftGap = EffectOperateParameterWidget::kLeftGap;
    return c;
}

// The row's slider in the look's accent colour.
VXParameSliderConfig sliderConfig(const RoutingRow& row)
{
    VXParameSliderConfig c = row.sliderConfig();
    c.accent = VXColors::appMain();
    return c;
}

VXDownboxMapConfig downboxMapConfig(const RoutingRow& row)
{
    VXDownboxMapConfig c;
    c.title = row.title;
    c.fieldWidth = fieldWidth();
    c.texts = row.outputs.offeredTexts();
    c.map = row.outputs.map();
    // The current output is passed as text, where a plain choice passes a position in its entries.
    c.currentText = row.shown;
    c.onChanged = row.onChoice;
    c.leftGap = EffectOperateParameterWidget::kLeftGap;
    return c;
}

} // namespace

EffectOperateParameterWidget::EffectOperateParameterWidget(VXModelPresetControl& patch, EffectChainProvider& chain,
                                                           const VXConnectedDevice& device, QWidget* parent)
    : QWidget(parent)
    , _chain(chain)
    , _controller(new RoutingPanelController(patch, chain, device, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget;
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(0);
    auto* kindColumn = new QVBoxLayout;
    VXScaled::margins(kindColumn, 12);
    _kindBox = new HeaderBox;
    kindColumn->addWidget(_kindBox);
    // The stretch takes the spare height, which holds the box at the top.
    kindColumn->addStretch(1);
    leftRow->addLayout(kindColumn, 1);
    // Kept in a member because it is hidden together with the title; the divider before the rows
    // is not.
    _titleDivider = new Divider;
    leftRow->addWidget(_titleDivider);
    auto* titleColumn = new QVBoxLayout;
    VXScaled::margins(titleColumn, 12);
    _titleBox = new HeaderBox;
    titleColumn->addWidget(_titleBox);
    titleColumn->addStretch(1);
    leftRow->addLayout(titleColumn, 1);
    leftRow->addWidget(new Divider);
    // The stretches 12 and 20 share the width: of 640 pixels the header side gets 240 and the rows
    // 400, as long as minimum sizes allow it.
    row->addWidget(left, 12);

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so the rows fit without the horizontal scroll
    // bar.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vxStyleScrollArea(_scroll, 6);
    _scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    _scroll->viewport()->installEventFilter(this);
    auto* inner = new QWidget;
    inner->setStyleSheet(QStringLiteral("background: transparent;"));
    _column = new QVBoxLayout(inner);
    VXScaled::margins(_column, 0, 12, 0, 12);
    VXScaled::spacing(_column, kRowGap);
    // This stretch must stay the last item: it pushes the rows to the top, and refresh inserts
    // each row just before it.
    _column->addStretch(1);
    _scroll->setWidget(inner);
    row->addWidget(_scroll, 20);

    connect(_controller, &RoutingPanelController::changed, this, &EffectOperateParameterWidget::refresh);
    connect(&chain, &EffectChainProvider::changed, this, &EffectOperateParameterWidget::refresh);
    // The signals report later changes only, so the first content is fetched here. No row widgets
    // exist yet, so this call builds rows even when no node is marked.
    refresh();
}

// Showing and hiding only inform the controller. refresh() does not check visibility and also runs
// while the panel is hidden.
void EffectOperateParameterWidget::showEvent(QShowEvent* event)
{
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void EffectOperateParameterWidget::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

// Returning true ends the wheel event here, before the scroll area can act on it; other events go
// to the base class.
bool EffectOperateParameterWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Over a slider the wheel moves the slider, not the column.
    if (watched == _scroll->viewport() && event->type() == QEvent::Wheel && sliderMouseOnScroll().value())
        return true;
    return QWidget::eventFilter(watched, event);
}

// Gives null for an unknown key. The widget found lasts only until refresh builds other rows, so
// callers should not keep it.
QWidget* EffectOperateParameterWidget::rowWidget(const QString& key) const
{
    for (int i = 0; i < _rows.size() && i < _rowWidgets.size(); ++i)
        if (_rows[i].key == key)
            return _rowWidgets[i];
    return nullptr;
}

// Order counts: keys a, b against b, a are different shapes. Comparing the kinds is what makes the
// casts in refreshRow valid.
bool EffectOperateParameterWidget::sameShape(const QList<RoutingRow>& rows) const
{
    if (rows.size() != _rows.size())
        return false;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].kind != _rows[i].kind || rows[i].key != _rows[i].key)
            return false;
    return true;
}

// The new row has no parent until refresh inserts it into the column, whose widget then owns it.
QWidget* EffectOperateParameterWidget::makeRow(const RoutingRow& row) const
{
    // The settings rows, built from the same configurations their refreshes take.
    switch (row.kind) {
    case RoutingRow::Kind::choice: return new VXDownboxRow(downboxConfig(row));
    case RoutingRow::Kind::output: return new VXDownboxMapRow(downboxMapConfig(row));
    case RoutingRow::Kind::slider: return new VXParameSliderRow(sliderConfig(row));
    }
    return nullptr;
}

// The casts are unchecked: the widget must have been made by makeRow for a row of the same kind,
// which refresh ensures through sameShape.
void EffectOperateParameterWidget::refreshRow(QWidget* widget, const RoutingRow& row) const
{
    switch (row.kind) {
    case RoutingRow::Kind::choice:
        static_cast<VXDownboxRow*>(widget)->refresh(downboxConfig(row));
        break;
    case RoutingRow::Kind::output:
        static_cast<VXDownboxMapRow*>(widget)->refresh(downboxMapConfig(row));
        break;
    case RoutingRow::Kind::slider:
        static_cast<VXParameSliderRow*>(widget)->refresh(sliderConfig(row));
        break;
    }
}

void EffectOperateParameterWidget::refresh()
{
    // Counts every call, including those that return early or only update the rows in place.
    ++_builds;
    _header = _controller->header();
    // A header without the node dot gets the input/output picture, so this box is never without
    // one.
    static_cast<HeaderBox*>(_kindBox)->set(_header.nodeDot ? HeaderBox::Picture::nodeDot : HeaderBox::Picture::io,
                                           _header.kind);
    static_cast<HeaderBox*>(_titleBox)->set(HeaderBox::Picture::none, _header.title.value_or(QString()));
    // The end-of-row split node has no title: its box and divider are left out.
    _titleBox->setVisible(_header.title.has_value());
    _titleDivider->setVisible(_header.title.has_value());

    // While no node is marked the rows built last stay as they are.
    if (RoutingPanelController::selectedNode(_chain) == RoutingNode::none
        && !_rowWidgets.isEmpty())
        return;
    QList<RoutingRow> rows = _controller->content();
    // Updating in place keeps the widgets alive, so a row whose own change led to this refresh is
    // not replaced under the user's hand.
    if (sameShape(rows)) {
        for (int i = 0; i < rows.size(); ++i)
            refreshRow(_rowWidgets[i], rows[i]);
        _rows = std::move(rows);
        return;
    }
    // Other rows: the old ones go on the next turn (one of them may be reporting right now).
    for (QWidget* w : std::as_const(_rowWidgets)) {
        // Deletion waits for the event loop, so the row is hidden now and taken out of the layout,
        // or it would still show and count among the column's items.
        w->hide();
        _column->removeWidget(w);
        w->deleteLater();
    }
    _rowWidgets.clear();
    _rows = std::move(rows);
    for (const auto& r : std::as_const(_rows)) {
        QWidget* w = makeRow(r);
        // The index just before the stretch keeps the order: the first row sees a count of 1 and
        // goes to 0, the third sees 3 and goes to 2.
        _column->insertWidget(_column->count() - 1, w);
        _rowWidgets.append(w);
    }
}
