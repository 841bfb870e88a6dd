/*
 * Shows the controller's content as knob widgets and rebuilds as little as it can. Each changed()
 * signal leads to refresh(), where sameShape() chooses between updating the existing widgets and
 * construct(), which throws the whole body away and builds it again. The body is the single owner
 * of the knobs, the scroll area and the button, so the raw pointers to them are valid only until
 * the next construct(). Show and hide events tell the controller when to hold changes back, and
 * the first listener to moreRequested can trigger a rebuild of its own.
 */
#include "Views/Editor/knob_view/vx_knob_view.h"

#include "Widgets/common/vx_app_flags.h"
#include "Widgets/common/vx_scroll_style.h"
#include "Widgets/knob/vx_knob_circle.h"
#include "Widgets/knobFactory/vx_knob_control_widget.h"
#include "model/GlobalSoftwareSettings.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Lines of items, each line centred, wrapping at the width; the spacings are design points.
class CentredFlowLayout : public QLayout {
public:
    CentredFlowLayout(int hSpacing, int vSpacing, QWidget* parent = nullptr)
        : QLayout(parent)
        , _h(hSpacing)
        , _v(vSpacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // QLayout does not delete the items of a subclass. Only the items go here; the widgets in them
    // belong to their parent widget.
    ~CentredFlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < _items.size() ? _items.at(i) : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arrangement, so the height reported and the height used cannot differ.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // The widest and the tallest item, not their sum: the layout can shrink to one item per line,
    // and heightForWidth() supplies the height that then results.
    QSize minimumSize() const override
    {
        QSize s;
        for (auto* item : _items)
            s = s.expandedTo(item->minimumSize());
        return s;
    }
    void setGeometry(const QRect& rect) override
    {
        // The base class stores the rectangle that geometry() returns.
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Breaks the items into lines first, since a line can be centred only when its full width is
    // known, then walks the lines and returns the height used. With `place` false nothing moves.
    // Example at a scale of one, spacing 50, width 400 and four items 100 wide: the line grows
    // 100, 250, 400 and is full, so the fourth item starts a second line at x = (400 - 100) / 2 =
    // 150.
    int arrange(const QRect& rect, bool place) const
    {
        QList<QList<QLayoutItem*>> lines;
        QList<int> widths;
        int lineWidth = 0;
        const int h = VXSize::w(_h), v = VXSize::h(_v);
        for (auto* item : _items) {
            const int w = item->sizeHint().width();
            // The first item opens a line whatever its width; a later one joins while the total,
            // gap included, still fits exactly or with room to spare.
            if (!lines.isEmpty() && lineWidth + h + w <= rect.width()) {
                lines.last().append(item);
                lineWidth += h + w;
                widths.last() = lineWidth;
            } else {
                lines.append({item});
                widths.append(w);
                lineWidth = w;
            }
        }
        int y = rect.y();
        for (qsizetype l = 0; l < lines.size(); ++l) {
            int lineHeight = 0;
            for (auto* item : lines.at(l))
                lineHeight = std::max(lineHeight, item->sizeHint().height());
            // A line wider than the rectangle starts at its left edge instead of at a negative
            // offset.
            int x = rect.x() + std::max(0, (rect.width() - widths.at(l)) / 2);
            for (auto* item : lines.at(l)) {
                const QSize s = item->sizeHint();
                // Items lower than the tallest one of their line are centred vertically in it.
                if (place)
                    item->setGeometry(QRect(QPoint(x, y + (lineHeight - s.height()) / 2), s));
                x += s.width() + h;
            }
            // The gap goes between lines only, so the height has no trailing space and no items
            // give zero.
            y += lineHeight + (l + 1 < lines.size() ? v : 0);
        }
        return y - rect.y();
    }

    QList<QLayoutItem*> _items;
    int _h;
    int _v;
};

} // namespace

VXKnobView::VXKnobView(VXModelPresetControl& patch, GlobalSoftwareSettings& preferences, QWidget* parent)
    : QWidget(parent)
    , _controller(new VXKnobViewController(patch, this))
    , _accent(VXColors::appMain())
{
    connect(&preferences, &GlobalSoftwareSettings::accentColourChanged, this, &VXKnobView::followAccent);
    auto* outer = new QVBoxLayout(this);
    VXScaled::margins(outer, 0, 15, 0, 15);
    connect(_controller, &VXKnobViewController::changed, this, &VXKnobView::refresh);
    // Builds the first panel at once; later ones wait for the controller's signal.
    refresh();
}

bool VXKnobView::moreWanted() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&VXKnobView::moreRequested));
}

void VXKnobView::connectNotify(const QMetaMethod& signal)
{
    // Only a new listener is handled here. When the last one leaves, the button stays until the
    // next refresh, where sameShape() sees the difference. The stored content is still current
    // enough to build from, so the controller is not asked again.
    QWidget::connectNotify(signal);
    // The screen behind the button is there now: an IR or capture model shows the button.
    if (signal == QMetaMethod::fromSignal(&VXKnobView::moreRequested) && (_content.isIR || _content.isCapture)
        && !_moreShown)
        construct();
}

void VXKnobView::showEvent(QShowEvent* event)
{
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void VXKnobView::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

bool VXKnobView::eventFilter(QObject* watched, QEvent* event)
{
    // While the pointer is over a knob the wheel turns the knob; the panel does not scroll.
    if (watched == _viewport && event->type() == QEvent::Wheel && knobHover().value())
        return true;
    return QWidget::eventFilter(watched, event);
}

// True when the existing widgets can take the new content. It must be asked before `_content` is
// overwritten, because it compares the two.
bool VXKnobView::sameShape(const VXKnobViewController::Content& next) const
{
    if (!_body || next.slot != _content.slot || next.layout != _content.layout)
        return false;
    // The button's presence depends on the listeners and not on the model, so it is checked
    // separately.
    if ((next.isIR || next.isCapture) && moreWanted() != _moreShown)
        return false;
    // With a null on either side, the shapes match only if both are null.
    if (!next.model || !_content.model)
        return next.model == _content.model;
    // The same model in the same slot: every control refreshes in place (a control whose kind
    // changed, through a sync switch, replaces only its inner widget).
    return next.model->code == _content.model->code && next.controls.size() == _controls.size();
}

// Preferences may announce an accent that is already in use; comparing with the stored colour
// avoids restyling every control for nothing.
void VXKnobView::followAccent()
{
    const QColor accent = VXColors::appMain();
    if (accent == _accent)
        return;
    _accent = accent;
    for (const auto& w : std::as_const(_controls))
        if (w)
            w->setAccent(_accent);
    styleMore();
}

// Called for a new accent and through the scale binding, because the border width and radius are
// fixed pixel numbers inside the style text. The colour's marker stands twice and the first arg()
// fills both places.
void VXKnobView::styleMore()
{
    if (!_more)
        return;
    _more->setStyleSheet(QStringLiteral("QPushButton { background: black; color: %1; border: %2px solid %1; "
                                        "border-radius: %3px; }")
                             .arg(_accent.name())
                             .arg(VXSize::r(1))
                             .arg(VXSize::r(4)));
}

void VXKnobView::refresh()
{
    ++_builds;
    auto next = _controller->build();
    if (sameShape(next)) {
        // Stored for an in-place update too, since connectNotify() and the next comparison read
        // it.
        _content = std::move(next);
        refreshInPlace();
        return;
    }
    _content = std::move(next);
    // Another slot or model: a fresh panel, scrolled to the top (a new scroll area is).
    construct();
}

void VXKnobView::refreshInPlace()
{
    // The two lists run in parallel: sameShape() has checked that they are equally long, so at(i)
    // stays in range.
    for (qsizetype i = 0; i < _content.controls.size(); ++i)
        if (auto* w = _controls.at(i).data())
            w->refresh(_content.controls.at(i));
}

void VXKnobView::construct()
{
    ++_constructions;
    // Forgotten before the body is deleted, so that events reported during destruction no longer
    // match the filter.
    _viewport = nullptr;
    // Takes the knobs, the scroll area and the button with it; the members that point to them are
    // reset right after.
    delete _body;
    _body = nullptr;
    _scroll = nullptr;
    _more = nullptr;
    _moreShown = false;
    _controls.clear();
    auto* outer = static_cast<QVBoxLayout*>(layout());
    _body = new QWidget;
    outer->addWidget(_body);
    auto* bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The empty body stays in place, so another refresh of the same slot without a model matches
    // it and builds nothing.
    if (_content.layout == VXKnobViewController::Layout::empty)
        return;

    // The widgets have no parent yet. Each layout below adds all of them, which gives them one.
    QList<QWidget*> made;
    for (const auto& c : _content.controls) {
        auto* widget = new VXKnobControlWidget(c, _accent);
        _controls.append(widget);
        made.append(widget);
    }

    if (_content.layout == VXKnobViewController::Layout::band) {
        auto* row = new QHBoxLayout;
        VXScaled::margins(row, 0, 6, 0, 6);
        row->addWidget(new VXRuler);
        // A stretch before, between and after the controls spreads them evenly over the width the
        // scale leaves.
        row->addStretch(1);
        for (auto* w : made) {
            row->addWidget(w);
            row->addStretch(1);
        }
        bodyLayout->addLayout(row);
        return;
    }

    auto* lines = new QWidget;
    auto* flow = new CentredFlowLayout(50, 25, lines);
    for (auto* w : made)
        flow->addWidget(w);
    if (_content.layout == VXKnobViewController::Layout::centred) {
        // Equal stretches above and below keep the lines in the vertical middle.
        bodyLayout->addStretch(1);
        bodyLayout->addWidget(lines);
        bodyLayout->addStretch(1);
        return;
    }

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vxStyleScrollArea(_scroll, 6);
    // Lets eventFilter() swallow wheel events before the scroll area acts on them.
    _scroll->viewport()->installEventFilter(this);
    _viewport = _scroll->viewport();
    auto* inner = new QWidget;
    inner->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(inner);
    VXScaled::margins(column, 0, 0, 0, 10);
    column->setSpacing(0);
    if ((_content.isIR || _content.isCapture) && moreWanted()) {
        // The IR import / capture manager button: shown once its screen listens; until then the
        // controls take its place rather than sit under an empty gap.
        auto* more = new QPushButton(vxTr(_content.isIR ? QStringLiteral("Import IR") : QStringLiteral("Dodod Evuda Manage")));
        VXScaled::fixedSize(more, 160, 32);
        // Set before the binding, as styleMore() does nothing while the member is null.
        _more = more;
        VXScaled::bind(more, more, [this] { styleMore(); });
        // Copied, so a click reports the kind this button was made for.
        const bool isIR = _content.isIR;
        connect(more, &QPushButton::clicked, this, [this, isIR] { Q_EMIT moreRequested(isIR); });
        _moreShown = true;
        column->addWidget(more, 0, Qt::AlignHCenter);
        VXScaled::addSpacing(column, 20);
    }
    column->addWidget(lines);
    // Takes up the spare height, so a few controls stay at the top.
    column->addStretch(1);
    _scroll->setWidget(inner);
    // Has to follow setWidget(), which turns the automatic background fill on.
    inner->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    bodyLayout->addWidget(_scroll);
}
