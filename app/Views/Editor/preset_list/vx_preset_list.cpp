/*
 * Builds the two-page list column and ties it to the shared list state and source. Text typed in
 * the search field goes straight to the source, and its row signals make the row views refill
 * themselves, so nothing here copies rows. A click on a tab label ends in showTab, which updates
 * the state first and then turns the page; the labels repaint from the state's signal. Both row
 * views get the same state, so selection and search are common to the two pages.
 */
#include "Views/Editor/preset_list/vx_preset_list.h"

#include "Views/Editor/preset_list/vx_preset_rows_view.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kGrey(0xFF8E8E8Eu);
const QColor kBorder(0xFF666666u);
const char* const kSearchIcon = "assets/image/prst_list_icon_search.png";

} // namespace

// The two segmented tabs: the chosen label white over an accent line, the other grey.
class VXPresetListTabs : public QWidget {
public:
    // The labels keep no chosen tab of their own: they read it from the state when painting, so a
    // tab change from anywhere shows once tabChanged arrives.
    VXPresetListTabs(VXPresetListState& state, std::function<void(VXPresetListState::Tab)> onTap)
        : _state(state), _onTap(std::move(onTap))
    {
        connect(&_state, &VXPresetListState::tabChanged, this, qOverload<>(&QWidget::update));
        setCursor(Qt::PointingHandCursor);
    }
    // Splits the width for painting and hit-testing alike. The right half takes the remainder, so
    // an odd width leaves no dead column: 257 gives 128 and 129.
    QRect labelRect(VXPresetListState::Tab tab) const
    {
        const int half = width() / 2;
        return tab == VXPresetListState::Tab::all ? QRect(0, 0, half, height()) : QRect(half, 0, width() - half, height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(VXFonts::font(VXSize::sp(VXFonts::font_16)));
        for (auto tab : {VXPresetListState::Tab::all, VXPresetListState::Tab::style}) {
            const QRect r = labelRect(tab);
            const bool chosen = _state.tab() == tab;
            p.setPen(chosen ? QColor(Qt::white) : kGrey);
            p.drawText(r, Qt::AlignCenter,
                       vxTr(tab == VXPresetListState::Tab::all ? QStringLiteral("All Patch") : QStringLiteral("Style")));
            // The accent line covers the middle 60 % of the label. QRect::bottom() is the last
            // pixel row, so at height 36 the line fills rows 33 and 34, just above the separator
            // in row 35.
            if (chosen)
                p.fillRect(QRectF(r.left() + r.width() * 0.2, r.bottom() - 2, r.width() * 0.6, 2), VXColors::appMain());
        }
        p.fillRect(QRectF(0, height() - 1, width(), 1), QColor(0xFF1D1E1Fu));
    }
    // The two halves do not overlap, so one release reports at most one tab, and a release outside
    // the widget reports none.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        for (auto tab : {VXPresetListState::Tab::all, VXPresetListState::Tab::style})
            if (labelRect(tab).contains(at) && _onTap)
                _onTap(tab);
    }

private:
    VXPresetListState& _state;
    std::function<void(VXPresetListState::Tab)> _onTap;
};

// The search field: one line in a 1-point grey frame with the search icon at its right end.
class VXPresetSearchField : public QLineEdit {
public:
    // The native frame and background are switched off so that the frame and icon drawn in
    // paintEvent stay visible beneath the text.
    VXPresetSearchField()
    {
        setFrame(false);
        setPlaceholderText(vxTr(QStringLiteral("Search")));
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #DDDDDD; border: none; }"));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // This painter lives in its own block because QLineEdit::paintEvent opens another on
            // the same widget, and only one may be active at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kBorder, 1));
            p.setBrush(Qt::NoBrush);
            // The half-pixel inset puts the 1-wide pen on pixel centres; without it the line would
            // be cut at the widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            const double s = VXSize::sh(18);
            VXArtwork::paint(p, QRectF(width() - s - VXSize::sw(8), (height() - s) / 2, s, s),
                             QString::fromLatin1(kSearchIcon), kGrey);
        }
        QLineEdit::paintEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        // The right margin holds the icon's inset, its 18 points and a gap of 4, so long text
        // never runs under the icon. It is set again on resize because the scaled sizes change
        // with the window.
        setTextMargins(VXSize::w(8), 0, VXSize::w(8) + VXSize::h(18) + 4, 0);
        QLineEdit::resizeEvent(event);
    }
};

VXPresetList::VXPresetList(VXPresetListState& state, VXPresetListOperations& operations, QWidget* parent)
    : QWidget(parent), _state(state)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(column, 6);
    // The callback uses _pages and the row views, which are created further down; that works
    // because it runs only on a click.
    _tabs = new VXPresetListTabs(state, [this](VXPresetListState::Tab tab) { showTab(tab); });
    VXScaled::fixedHeight(_tabs, kTabHeight);
    column->addWidget(_tabs);

    _pages = new QStackedLayout;
    auto* allPage = new QWidget;
    auto* allColumn = new QVBoxLayout(allPage);
    allColumn->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(allColumn, 6);
    _search = new VXPresetSearchField;
    VXScaled::fixedHeight(_search, kSearchHeight);
    VXScaled::font(_search, VXFonts::font_14);
    // The kept search is restored before textChanged is connected, so it is not sent back to the
    // source as a new search.
    _search->setText(state.source().searchText());
    connect(_search, &QLineEdit::textChanged, &state.source(), &PresetListSourceController::setSearchText);
    allColumn->addWidget(_search);
    _all = new VXPresetRowsView(VXPresetRowsView::Mode::all, state, operations);
    allColumn->addWidget(_all, 1);
    // The pages are added in the order of the Tab values, since int(tab) is used as the page
    // index. Another order would show the wrong list.
    _pages->addWidget(allPage);
    _style = new VXPresetRowsView(VXPresetRowsView::Mode::style, state, operations);
    _pages->addWidget(_style);
    column->addLayout(_pages, 1);

    // Set directly and not through showTab, which would also take the keyboard focus.
    _pages->setCurrentIndex(int(state.tab()));
    // Once laid out, the list shows the selected patch.
    QTimer::singleShot(0, this, [this] {
        // The position is -1 when the search hides the selected patch; the list then stays where
        // it is.
        const int position = _state.source().getFilteredItemsForListModelsIndex(_state.source().selectedIndex());
        if (position >= 0)
            _all->reveal(position);
    });
}

VXPresetList::~VXPresetList() = default;

QWidget* VXPresetList::tabBar() const { return _tabs; }

void VXPresetList::showTab(VXPresetListState::Tab tab)
{
    _state.setTab(tab);
    _pages->setCurrentIndex(int(tab));
    VXPresetRowsView* shown = tab == VXPresetListState::Tab::all ? _all : _style;
    // Focus goes to the rows so that the arrow keys and select-all reach the list just shown.
    shown->setFocus(Qt::OtherFocusReason);
    if (tab == VXPresetListState::Tab::all) {
        const int position = _state.source().getFilteredItemsForListModelsIndex(_state.source().selectedIndex());
        // Revealing waits for the event loop, because it depends on the viewport's height and on
        // the page being visible.
        if (position >= 0)
            QTimer::singleShot(0, _all, [this, position] { _all->reveal(position); });
    }
}
