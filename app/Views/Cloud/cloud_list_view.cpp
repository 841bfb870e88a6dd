/*
 * Shows one community list as a filter bar, a scrolling column of cards and a first-page spinner,
 * while CloudListController holds the entries and the query state. A picked filter or a pull goes
 * to the controller, whose entriesChanged signal comes back to rebuild the cards and reselect the
 * filter boxes. Whether cards, spinner or nothing shows is read from the controller in
 * refreshBody. The flags _refreshing and _loading link a pull to the rebuild that completes its
 * header or footer text, so they are set before the controller is asked for data.
 */
#include "Views/Cloud/cloud_list_view.h"
#include "Views/Cloud/cloud_artwork.h"

#include "Views/Cloud/cloud_card_view.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/searchBar/search_bar.h"
#include "Widgets/vx_spinner.h"
#include "provider/filter_control.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/http_request.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// QColor built from a QRgb ignores the top byte, so these colours are opaque whatever their alpha
// digits say.
const QColor kLabel(0xFFB0B1B5u);
const QColor kRule(0xFF2E2F33u);

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    VXScaled::font(l, 14);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kLabel);
    l->setPalette(pal);
    return l;
}

// Both makeBox and refreshFilters start from this look, because refreshFilters hands each box a
// whole new config and would otherwise pass one without the colours and radii.
DropdownSearchConfig<int64_t> dropdownLook()
{
    DropdownSearchConfig<int64_t> c;
    c.decoration.fill = QColor(0xFF141416u);
    c.decoration.border = QColor(0xFF3B3C3Du);
    c.decoration.focusedBorder = VXColors::appMain();
    c.decoration.borderRadius = 6;
    c.decoration.focusedRadius = 6;
    c.popupColor = QColor(0xFF2A2B30u);
    c.popupRadius = 8;
    c.maxHeight = 180;
    return c;
}

QWidget* rule(QWidget* parent) { return vxCloudRule(parent, kRule); }

} // namespace

CloudListView::CloudListView(CloudDataListType mode, Services services, QWidget* parent)
    : QWidget(parent), _filters(services.filters), _pictures(services.pictures), _controller(new CloudListController(mode, services.list, this))
{
    setObjectName(QStringLiteral("cloudList"));
    _filters.start();
    auto* column = new QVBoxLayout(this);
    VXScaled::margins(column, 16, 14, 16, 0);
    VXScaled::spacing(column, 10);
    buildFilterBar(column);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("cloudListBody"));
    // Resizable, so the holder takes the viewport's width and grows with its layout; the vertical
    // bar's range, on which both pulls depend, follows from that.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget below takes ownership of it.
    _cardsHolder = new QWidget;
    _cardsHolder->setAutoFillBackground(false);
    _cardsColumn = new QVBoxLayout(_cardsHolder);
    _cardsColumn->setContentsMargins(0, 0, 0, 0);
    _cardsColumn->setSpacing(0);
    _header = label(QString(), _cardsHolder);
    _header->setObjectName(QStringLiteral("pullHeader"));
    _header->setAlignment(Qt::AlignCenter);
    _footer = label(QString(), _cardsHolder);
    _footer->setObjectName(QStringLiteral("pushFooter"));
    _footer->setAlignment(Qt::AlignCenter);
    // The header stays at index 0 of this column and the footer after the cards; rebuildCards
    // inserts at 1 + i and relies on that order.
    _cardsColumn->addWidget(_header);
    _cardsColumn->addWidget(_footer);
    _cardsColumn->addStretch(1);
    _scroll->setWidget(_cardsHolder);
    _cardsHolder->setAutoFillBackground(false); // setWidget turns it on: the panel shows through
    // Event filters run last installed first, so this one sees a wheel step before the scroll
    // area's own filter moves the bar, and eventFilter compares the position from before that
    // step.
    _scroll->viewport()->installEventFilter(this);
    // Catches reaching the end by any means, dragging the bar included. The value > 0 test leaves
    // out a list that fits its viewport, where the maximum is 0 and the top is also the end; there
    // only a wheel step pulls.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value == _scroll->verticalScrollBar()->maximum())
            pullUp();
    });
    column->addWidget(_scroll, 1);

    _spinnerBox = new QWidget(this);
    _spinnerBox->setObjectName(QStringLiteral("firstPageSpinnerBox"));
    auto* spinnerRow = new QHBoxLayout(_spinnerBox);
    _spinner = new VXSpinner(VXColors::appMain(), VXSize::r(44), 1200, _spinnerBox);
    _spinner->setObjectName(QStringLiteral("firstPageSpinner"));
    spinnerRow->addWidget(_spinner, 0, Qt::AlignCenter);
    VXScaled::fixedHeight(_spinnerBox, VXSize::designHeight * 0.55);
    column->addWidget(_spinnerBox);
    column->addStretch(0);

    connect(_controller, &CloudListController::entriesChanged, this, [this] {
        rebuildCards();
        refreshFilters();
    });
    // The signal's bool is not used: refreshBody reads the controller's whole state, so the order
    // in which these signals arrive does not matter.
    connect(_controller, &CloudListController::firstPageLoadingChanged, this, [this] { refreshBody(); });
    // Signing in or out changes showsBody for the own modes without any change to the entries.
    connect(&services.list.user, &UserProvider::changed, this, [this] { refreshBody(); });
    connect(&_filters, &FilterControl::filterDataChanged, this, [this] { refreshFilters(); });
    connect(&_filters, &FilterControl::toneFilterDataChanged, this, [this] { refreshFilters(); });

    // With no entries yet this just sets the starting visibility. The first request comes after
    // the connections above, so that none of its signals is missed.
    rebuildCards();
    _controller->getData(true);
}

CloudListView::~CloudListView() = default;

QWidget* CloudListView::body() const { return _scroll; }

// The pointers are good only until the next entriesChanged, when rebuildCards schedules these
// cards for deletion.
QList<CloudCardView*> CloudListView::cards() const
{
    QList<CloudCardView*> out;
    for (const auto& c : _cards)
        if (c)
            out << c;
    return out;
}

// The own modes get a search field alone and leave early, so _sort stays unset, which is how
// refreshFilters knows there is nothing to fill. The browse modes get the sort box and their
// filter boxes, then fill them at once through refreshFilters.
void CloudListView::buildFilterBar(QVBoxLayout* column)
{
    const CloudDataListType mode = _controller->mode();
    auto makeSearch = [this] {
        auto* bar = new SearchBarWidget([this](const QString& text) { _controller->setKeywordHolder(text); },
                                        [this] { _controller->submitKeyword(); }, [this] { _controller->clearKeyword(); },
                                        this);
        bar->setObjectName(QStringLiteral("cloudSearch"));
        VXScaled::fixedHeight(bar, 44);
        return bar;
    };
    auto makeBox = [this](double width, std::function<void(int64_t)> changed) {
        DropdownSearchConfig<int64_t> c = dropdownLook();
        // An empty pick is dropped, so the filter in force stays as it is and no reload starts.
        c.onChanged = [changed = std::move(changed)](const std::optional<int64_t>& picked) {
            if (picked)
                changed(*picked);
        };
        auto* box = new DropdownSearch<int64_t>(std::move(c), this);
        VXScaled::fixedSize(box, width, 44);
        return box;
    };

    if (mode != CloudDataListType::CloudDataType_List_Find && mode != CloudDataListType::CloudDataType_List_Tone) {
        _search = makeSearch();
        column->addWidget(_search);
        return;
    }
    auto* row = new QHBoxLayout;
    VXScaled::spacing(row, 10);
    _sort = makeBox(200, [this](int64_t item) { _controller->setSortItem(int(item)); });
    _sort->setObjectName(QStringLiteral("sortBox"));
    row->addWidget(_sort);
    if (mode == CloudDataListType::CloudDataType_List_Find) {
        row->addWidget(label(vxTr(QStringLiteral("Instrument")), this));
        _instrument = makeBox(141, [this](int64_t id) { _controller->setInstrumentId(id); });
        row->addWidget(_instrument);
        row->addWidget(label(vxTr(QStringLiteral("Style")), this));
        _style = makeBox(100, [this](int64_t id) { _controller->setStyleId(id); });
        row->addWidget(_style);
        _search = makeSearch();
        row->addWidget(_search, 1);
        column->addLayout(row);
    } else {
        row->addWidget(label(vxTr(QStringLiteral("Category")), this));
        _category = makeBox(98, [this](int64_t id) { _controller->setToneCategoryId(int(id)); });
        row->addWidget(_category);
        row->addWidget(label(vxTr(QStringLiteral("Instrument")), this));
        _instrument = makeBox(141, [this](int64_t id) { _controller->setToneInstrumentId(int(id)); });
        row->addWidget(_instrument);
        row->addWidget(label(vxTr(QStringLiteral("Style")), this));
        _style = makeBox(100, [this](int64_t id) { _controller->setToneStyleId(int(id)); });
        row->addWidget(_style);
        row->addStretch(1);
        column->addLayout(row);
        _search = makeSearch();
        column->addWidget(_search);
    }
    // The sort box keeps its own name and the others become "filterBox". _category exists only in
    // the capture list, hence the null test.
    for (auto* box : {_sort, _instrument, _style, _category})
        if (box)
            box->setObjectName(box->objectName().isEmpty() ? QStringLiteral("filterBox") : box->objectName());
    column->addWidget(rule(this));
    refreshFilters();
}

// Refills the boxes from the controller's query state and the filter catalogue. Each box receives
// a complete config, callbacks included, so a handler changed in buildFilterBar has to be changed
// here as well.
void CloudListView::refreshFilters()
{
    if (!_sort)
        return;
    const CloudDataListType mode = _controller->mode();
    const SearchModel& search = _controller->searchModel();
    const bool tone = mode == CloudDataListType::CloudDataType_List_Tone;
    const QStringList sorts = tone ? CloudListController::toneSorts() : CloudListController::presetSorts();
    const QStringList sortTexts{vxTr(QStringLiteral("Sort By latest Upload")), vxTr(QStringLiteral("Sort By Downloads")),
                                vxTr(QStringLiteral("Sort By Popularity"))};
    auto refresh = [](DropdownSearch<int64_t>* box, QList<int64_t> items, int64_t selected,
                          std::function<QString(const int64_t&)> text, std::function<void(int64_t)> changed, double maxHeight) {
        DropdownSearchConfig<int64_t> c = dropdownLook();
        c.maxHeight = maxHeight;
        // A selection that is not among the items is left unset, for example while the catalogue
        // has not arrived or when indexOf gives -1 for an unlisted sort value.
        if (items.contains(selected))
            c.selectedItem = selected;
        c.items = std::move(items);
        c.itemAsString = std::move(text);
        c.onChanged = [changed = std::move(changed)](const std::optional<int64_t>& picked) {
            if (picked)
                changed(*picked);
        };
        box->refresh(std::move(c));
    };
    // The item ids 0, 1 and 2 are positions: the same number indexes sortTexts, the controller's
    // sort values and setSortItem, so the three must keep one order.
    refresh(_sort, {0, 1, 2}, sorts.indexOf(tone ? search.toneSort : search.presetSort),
            [sortTexts](const int64_t& i) { return sortTexts.value(int(i)); },
            [this](int64_t item) { _controller->setSortItem(int(item)); }, 200);
    if (!tone) {
        // The ids are kept as text in the search model; the default "0" becomes 0 and selects the
        // item with id 0 if the list has one.
        refresh(_instrument, _filters.getMusicalIdsWithAll(), search.instrumentId.toLongLong(),
                [this](const int64_t& id) { return _filters.getMusicalsNameWithId(id); },
                [this](int64_t id) { _controller->setInstrumentId(id); }, 180);
        refresh(_style, _filters.getStyleIds(), search.styleId.toLongLong(),
                [this](const int64_t& id) { return _filters.getStyleNameWithId(id); },
                [this](int64_t id) { _controller->setStyleId(id); }, 180);
        return;
    }
    const bool zh = HttpRequestUtil::languageFlag() == QLatin1String("zh");
    // The catalogue's own "All" entries carry the English word in both names.
    auto shown = [](const QString& name) { return name == QLatin1String("All") ? vxTr(name) : name; };
    QList<int64_t> categories, instruments, styles;
    QHash<int64_t, QString> categoryNames, instrumentNames, styleNames;
    // Without a catalogue the three lists stay empty and the boxes are refreshed with no items;
    // toneFilterDataChanged brings the call that fills them.
    if (const auto& catalogue = _filters.toneFilterData()) {
        for (const auto& c : catalogue->data.categories) {
            categories << c.id;
            categoryNames[c.id] = shown(zh ? c.zh_name : c.en_name);
        }
        for (const auto& m : catalogue->data.musicalInstruments) {
            instruments << m.id;
            // Instruments carry their Chinese name in name, unlike categories and styles, which
            // use zh_name.
            instrumentNames[m.id] = shown(zh ? m.name : m.en_name);
        }
        for (const auto& s : catalogue->data.styles) {
            styles << s.id;
            styleNames[s.id] = shown(zh ? s.zh_name : s.en_name);
        }
    }
    // The name tables are captured by value because the box may ask for a text long after this
    // function has returned.
    refresh(_category, categories, _controller->toneCategoryId(),
            [categoryNames](const int64_t& id) { return categoryNames.value(id); },
            [this](int64_t id) { _controller->setToneCategoryId(int(id)); }, 180);
    refresh(_instrument, instruments, _controller->toneInstrumentId(),
            [instrumentNames](const int64_t& id) { return instrumentNames.value(id); },
            [this](int64_t id) { _controller->setToneInstrumentId(int(id)); }, 180);
    refresh(_style, styles, _controller->toneStyleId(), [styleNames](const int64_t& id) { return styleNames.value(id); },
            [this](int64_t id) { _controller->setToneStyleId(int(id)); }, 180);
}

// The time goes in after translation, so each language can place %T where it needs it; five past
// nine gives "9:05". The text is fixed at the moment of the call.
QString CloudListView::updatedAt() const
{
    return vxTr(QStringLiteral("Update at %T")).replace(QStringLiteral("%T"), QTime::currentTime().toString(QStringLiteral("H:mm")));
}

// Replaces all cards instead of patching the column, since each card is bound to a row number and
// a removed entry shifts the rows after it.
void CloudListView::rebuildCards()
{
    for (const auto& card : _cards)
        if (card) {
            // deleteLater waits for the event loop, so a card whose own handler led here is not
            // destroyed under it. Hiding takes it out of sight and out of the layout's reckoning
            // until then.
            card->hide();
            card->deleteLater();
        }
    _cards.clear();
    const int count = static_cast<int>(_controller->entries().size());
    for (int i = 0; i < count; ++i) {
        auto* card = new CloudCardView(*_controller, _filters, _pictures, i, _cardsHolder);
        // Old cards may still be in the layout here and are pushed behind the new ones: with two
        // old and three new, the new take 1 to 3, the hidden old 4 and 5, and the footer follows.
        _cardsColumn->insertWidget(1 + i, card);
        _cards << card;
    }
    // Only a reload begun by pullDown changes the header; the first load leaves its text empty for
    // refreshBody to fill.
    if (_refreshing) {
        _refreshing = false;
        _header->setText(vxTr(QStringLiteral("Refresh completed")) + QLatin1Char('\n') + updatedAt());
    }
    if (_loading) {
        _loading = false;
        _footer->setText(vxTr(QStringLiteral("Load completed")));
    }
    refreshBody();
}

// Picks one of three states: cards when there are entries, the spinner when there are none and the
// first page is loading, otherwise neither, as for an empty result or an own list while signed
// out. A reload that still has entries keeps showing them without a spinner.
void CloudListView::refreshBody()
{
    const bool shown = _controller->showsBody();
    const bool empty = _controller->entries().isEmpty();
    _scroll->setVisible(shown && !empty);
    _spinnerBox->setVisible(shown && empty && _controller->firstPageLoading());
    // Only an empty text gets the starting hint, so a "Refresh completed" just set by rebuildCards
    // is not overwritten.
    if (!empty && _header->text().isEmpty())
        _header->setText(vxTr(QStringLiteral("Pull to refresh")) + QLatin1Char('\n') + updatedAt());
    if (!empty && _footer->text().isEmpty())
        _footer->setText(vxTr(QStringLiteral("Push to load")));
}

// Needs no isRequestOut test, unlike pullUp, because a reload replaces the page request on its
// way. If that was a pull-up, _loading is still set and the next rebuild completes both texts.
void CloudListView::pullDown()
{
    _refreshing = true;
    _header->setText(vxTr(QStringLiteral("Refreshing...")) + QLatin1Char('\n') + updatedAt());
    _controller->getData(true);
}

void CloudListView::pullUp()
{
    // A wheel step and the bar's valueChanged can both report the end; while a page is out, the
    // second call stops here and leaves the footer alone.
    if (_controller->isRequestOut())
        return;
    _loading = true;
    _footer->setText(vxTr(QStringLiteral("Loading...")));
    _controller->getData(false);
    // With no request out after the call, no later reply will clear the flag, so the footer is
    // completed here instead of staying at "Loading...".
    if (!_controller->isRequestOut()) {
        _loading = false;
        _footer->setText(vxTr(QStringLiteral("Load completed")));
    }
}

bool CloudListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = _scroll->verticalScrollBar();
        // A positive y delta scrolls up: +120 with the bar at its minimum reloads, -120 at its
        // maximum asks for the next page. In a list too short to scroll both ends coincide, so
        // either direction pulls; a purely horizontal step has y 0 and does neither.
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum())
            pullDown();
        else if (wheel->angleDelta().y() < 0 && bar->value() == bar->maximum())
            pullUp();
    }
    // The wheel event is not consumed, so the scroll area still handles it as usual.
    return QWidget::eventFilter(watched, event);
}
