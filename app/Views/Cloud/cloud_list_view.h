// The view of one browse list: the filter bar (shared patches: sort, instrument, style, search;
// shared captures: sort, category, instrument, style, then search) or the search field of an own
// list, and the body: one card per entry, a painted spinner while the first page loads, pull down
// at the top to reload, scroll to the end to load the next page. It binds to the list controller's
// signals and the filter catalogues' announcements.
#pragma once

#include "Views/Cloud/cloud_list_controller.h"
#include "Widgets/searchBar/search_bar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class CloudCardView;
class DropdownSearchBase;
class FilterControl;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class VXPictureFetcher;
class VXSpinner;
template <typename T>
class DropdownSearch;

class CloudListView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CloudListController::Services list;
        FilterControl& filters;
        // The cards' avatars and category icons; kept across lists.
        VXPictureFetcher& pictures;
    };

    // Makes the list's controller and loads its first page.
    CloudListView(CloudDataListType mode, Services services, QWidget* parent = nullptr);
    ~CloudListView() override;

    CloudListController& controller() const { return *_controller; }
    QList<CloudCardView*> cards() const;
    VXSpinner* spinner() const { return _spinner; }
    SearchBarWidget* searchBar() const { return _search; }
    QWidget* body() const;
    QLabel* headerLine() const { return _header; }
    QLabel* footerLine() const { return _footer; }
    DropdownSearch<int64_t>* sortBox() const { return _sort; }
    DropdownSearch<int64_t>* instrumentBox() const { return _instrument; }
    DropdownSearch<int64_t>* styleBox() const { return _style; }
    DropdownSearch<int64_t>* categoryBox() const { return _category; }

    // The gestures: a pull-down at the top reloads, a push at the end loads the next page.
    void pullDown();
    void pullUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFilterBar(QVBoxLayout* column);
    void refreshFilters();
    void rebuildCards();
    void refreshBody();
    QString updatedAt() const;

    FilterControl& _filters;
    VXPictureFetcher& _pictures;
    CloudListController* _controller;
    QPointer<SearchBarWidget> _search;
    DropdownSearch<int64_t>* _sort = nullptr;
    DropdownSearch<int64_t>* _instrument = nullptr;
    DropdownSearch<int64_t>* _style = nullptr;
    DropdownSearch<int64_t>* _category = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _cardsHolder = nullptr;
    QVBoxLayout* _cardsColumn = nullptr;
    QLabel* _header = nullptr;
    QLabel* _footer = nullptr;
    QWidget* _spinnerBox = nullptr;
    VXSpinner* _spinner = nullptr;
    QList<QPointer<CloudCardView>> _cards;
    bool _refreshing = false;
    bool _loading = false;
};
