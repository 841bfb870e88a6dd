// One browse list of the community page: the shared patches, the shared captures, the user's own
// uploads, favourites and subscriptions. It sends the list's queries page by page, keeps the
// entries received, and carries out the cards' actions (open, copy link, like, download, delete).
//
// One page request is out at a time: a pull-up while a page is on its way sends nothing, and a
// reload (a filter, sort or keyword change, a pull-down) drops the reply of the request it
// replaces, so two result sets never mix.
#pragma once

#include "Views/Cloud/cloud_card_texts.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>

class HttpRequestUtil;
class UserInfoSharedInstance;
class UserProvider;
class VXDesktop;
class VXFileManager;
class VXInteractions;
struct HttpRespons;
struct VXHttpResult;

enum class CloudDataListType {
    CloudDataType_List_Find = 0,
    CloudDataType_List_Tone = 1,
    CloudDataType_List_Upload = 2,
    CloudDataType_List_Collction = 3,
    CloudDataType_List_Fucos = 4,
};

// The query state of one list.
struct SearchModel {
    QString instrumentId = QStringLiteral("0");
    QString styleId = QStringLiteral("0");
    QString versionNo = QStringLiteral("0");
    std::array<QString, 5> keyWords;
    QString audioDemo = QStringLiteral("0");
    QString videoDemo = QStringLiteral("0");
    QString presetSort = QStringLiteral("id desc");
    QString toneSort = QStringLiteral("t.id desc");
};

class CloudListController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kFirstPageSpinnerMs = 3000;
    static constexpr int kLikeThrottleMs = 500;

    // The services a list needs; all outlive it.
    struct Services {
        HttpRequestUtil& requests;
        const UserProvider& user;
        UserInfoSharedInstance& signInGate;
        VXFileManager& downloads;
        VXInteractions& interactions;
        VXDesktop& desktop;
    };

    CloudListController(CloudDataListType mode, Services services, QObject* parent = nullptr);
    ~CloudListController() override;

    CloudDataListType mode() const { return _mode; }
    const QList<CloudEntry>& entries() const { return _entries; }
    int pageIndex() const { return _pageIndex; }
    bool firstPageLoading() const { return _firstPageLoading; }
    bool isRequestOut() const { return _outstanding != 0; }
    const SearchModel& searchModel() const { return _search; }
    int toneCategoryId() const { return _toneCategoryId; }
    int toneInstrumentId() const { return _toneInstrumentId; }
    int toneStyleId() const { return _toneStyleId; }
    // The body shows in the browse modes, and in the own modes while signed in.
    bool showsBody() const;
    bool inCollectList() const { return _mode == CloudDataListType::CloudDataType_List_Collction; }
    bool isDownloading(int64_t id, bool tone) const;

    // The sort values of the patch list and of the capture list, in the drop-down's order.
    static QStringList presetSorts();
    static QStringList toneSorts();

    // Loads the first page (refresh) or the next one.
    void getData(bool refresh);

    // The filter bars and the search field; each change reloads.
    void setSortItem(int item);
    void setInstrumentId(int64_t id);
    void setStyleId(int64_t id);
    void setToneCategoryId(int id);
    void setToneInstrumentId(int id);
    void setToneStyleId(int id);
    // Typing keeps the text; Enter searches with it; the clear button searches with "".
    void setKeywordHolder(const QString& text);
    QString keywordHolder() const { return _holders[static_cast<int>(_mode)]; }
    void submitKeyword();
    void clearKeyword();

    // Card actions, by row.
    void open(int row);
    void copyLink(int row);
    void like(int row);
    void download(int row);
    // Asks, then deletes the own upload.
    void askDelete(int row);
    // The delete itself (after the confirmation); the row's entry is removed on "code" 200.
    void deleteEntry(int64_t id, bool tone);

    // True when the whole token has the form of an e-mail address.
    static bool looksLikeEmail(const QString& token);

Q_SIGNALS:
    void entriesChanged();
    void firstPageLoadingChanged(bool loading);
    // One entry changed in place (a like, a download count).
    void entryChanged(int row);
    void downloadingChanged();

private:
    void send();
    void onPage(const HttpRespons& reply, int generation);
    void setFirstPageLoading(bool loading);
    int rowOf(int64_t id, bool tone) const;
    QString keyOf(int64_t id, bool tone) const;
    void onLikeReply(const HttpRespons& reply, int64_t id, bool tone);

    CloudDataListType _mode;
    Services _s;
    QList<CloudEntry> _entries;
    int _pageIndex = 1;
    bool _firstPageLoading = false;
    int _toneCategoryId = 0;
    int _toneInstrumentId = 0;
    int _toneStyleId = 0;
    SearchModel _search;
    std::array<QString, 5> _holders;
    QTimer _spinnerTimer;
    // Bumped by every reload: a reply of an older generation is dropped.
    int _generation = 0;
    int _outstanding = 0; // the generation of the page request on its way, 0 for none
    QSet<QString> _downloading;
    QHash<QString, QElapsedTimer> _lastLike;
    QObject _pageContext; // owns the page requests, so a superseded one can be abandoned
};
