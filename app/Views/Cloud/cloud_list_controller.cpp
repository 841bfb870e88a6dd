/*
 * Loads one of five cloud lists page by page into _entries, and carries out the card actions on
 * them: open, copy the link, like, download and delete. A change of filter, sort or keyword goes
 * through getData(true), which drops the old entries and starts again at page one; getData(false)
 * asks for the next page. The path is getData(), send(), then onPage(), with a generation number
 * that lets replies to an earlier query be told apart. Since the list can change while a request
 * runs, actions carry an entry's id and kind and look up its row again when the answer arrives.
 */
#include "Views/Cloud/cloud_list_controller.h"

#include "main/vx_desktop.h"
#include "main/vx_interactions.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/upload/upload_multipart.h"
#include "provider/user_menu_controller.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"
#include "utils/vx_json_limits.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

using ojson = nlohmann::ordered_json;

// onPage() keeps only entries with one of these product ids; others are dropped without a message.
const QList<int64_t>& allowedProducts()
{
    static const QList<int64_t> ids{97, 87, 102, 91};
    return ids;
}

QString text(const char* key) { return vxTr(QString::fromUtf8(key)); }

// Only a JSON integer counts: 200 is read, while "200" as a string gives no value, which callers
// comparing with 200 treat as a failure.
std::optional<int64_t> codeOf(const ojson& reply)
{
    const auto it = reply.find("code");
    if (it == reply.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int64_t>();
}

// A missing or non-text message gives an empty string, so the caller needs no check of its own.
QString msgOf(const ojson& reply)
{
    const auto it = reply.find("msg");
    return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

CloudListController::CloudListController(CloudDataListType mode, Services services, QObject* parent)
    : QObject(parent), _mode(mode), _s(services)
{
    _spinnerTimer.setSingleShot(true);
    // The spinner normally goes by this timer and not by the reply; only an empty keyword search
    // ends it early.
    connect(&_spinnerTimer, &QTimer::timeout, this, [this] { setFirstPageLoading(false); });
    // Signing in or out can change showsBody(), so views are told to look again although the
    // entries are the same.
    connect(&_s.user, &UserProvider::changed, this, [this] { Q_EMIT entriesChanged(); });
}

CloudListController::~CloudListController() = default;

// Ready-made sort clauses sent to the server as they stand; the position in the list is the item
// number setSortItem() takes.
QStringList CloudListController::presetSorts()
{
    return {QStringLiteral("id desc"), QStringLiteral("download_num desc, created_at_ymd desc"),
            QStringLiteral("praise_num desc,comments_num desc,created_at_ymd desc")};
}

QStringList CloudListController::toneSorts()
{
    // Differs from the patch sorts only in the first clause, which has the "t." prefix.
    return {QStringLiteral("t.id desc"), QStringLiteral("download_num desc, created_at_ymd desc"),
            QStringLiteral("praise_num desc,comments_num desc,created_at_ymd desc")};
}

// The Find and Tone lists can be seen by anyone; the other three need a signed-in user, and
// getData() sends nothing without one.
bool CloudListController::showsBody() const
{
    return _mode == CloudDataListType::CloudDataType_List_Find || _mode == CloudDataListType::CloudDataType_List_Tone ||
           _s.user.isLogin();
}

void CloudListController::setFirstPageLoading(bool loading)
{
    // Signals only real changes, so the timer and an early stop may both switch loading off
    // without a second signal.
    if (_firstPageLoading == loading)
        return;
    _firstPageLoading = loading;
    Q_EMIT firstPageLoadingChanged(loading);
}

// Starts a load, or does nothing when a page is already on its way or the end is reached. A
// refresh is never held back by a running request: it raises the generation, so the old reply is
// ignored, and resets the outstanding mark.
void CloudListController::getData(bool refresh)
{
    if (refresh) {
        _entries.clear();
        _pageIndex = 1;
        // What is on its way belongs to the old query.
        ++_generation;
        _outstanding = 0;
    } else if (_outstanding != 0) {
        return; // one page at a time: the next page is asked for once this one is in
    }
    const int n = static_cast<int>(_entries.size());
    const int p = _pageIndex;
    // With a page size of 10, one full page leaves n = 10 and page 2, so 10 < 10 fails and page 2
    // is fetched. If it brings 4, n = 14 and the page number stays 2; 10 < 14 < 20 holds and later
    // calls stop here.
    if ((p - 1) * kPageSize < n && n < p * kPageSize)
        return; // the last page came back short: the end is reached
    if (p == 1) {
        setFirstPageLoading(true);
        _entries.clear();
        Q_EMIT entriesChanged();
        // Starting a timer that already runs restarts it, so a quick second reload gets the full
        // spinner time.
        _spinnerTimer.start(kFirstPageSpinnerMs);
    }
    // Checked after the list was cleared, so a signed-out user sees an empty list with the hint
    // and not old entries.
    if (!showsBody()) {
        _s.interactions.toast(text("The current status is not logged in, please log in first"), VXToastKind::hint);
        return;
    }
    send();
}

// Builds the query for the current list and page. Each list reads its own keyword slot, 0 to 4 in
// the order of the cases, while the keyword methods write by the mode's numeric value; the enum's
// values must therefore keep matching these slots.
void CloudListController::send()
{
    const QString page = QString::number(_pageIndex);
    const QString size = QString::number(kPageSize);
    const auto& k = _search.keyWords;
    QString path;
    VXHttpFields params;
    switch (_mode) {
    case CloudDataListType::CloudDataType_List_Find:
        path = QStringLiteral("api/v1/indexPresetList");
        params = {{"product_id", "102,97,87,91"}, {"page", page},         {"pageSize", size},
                  {"version_no", _search.versionNo}, {"musical_instruments_id", _search.instrumentId},
                  {"styles_id", _search.styleId},  {"keyWord", k[0]},      {"audio_demo", _search.audioDemo},
                  {"video_demo", _search.videoDemo}, {"sort", _search.presetSort}};
        break;
    case CloudDataListType::CloudDataType_List_Tone:
        // The capture list takes its category, instrument and style from the page's own _tone
        // fields, not from the shared _search values the Find list uses.
        path = QStringLiteral("api/v1/toneList");
        params = {{"product_id", "102,97"},
                  {"category_id", QString::number(_toneCategoryId)},
                  {"musical_instruments_id", QString::number(_toneInstrumentId)},
                  {"styles_id", QString::number(_toneStyleId)},
                  {"audio_demo", "0"},
                  {"video_demo", "0"},
                  {"keyWord", k[1]},
                  {"tags_id", ""},
                  {"page", page},
                  {"pageSize", size},
                  {"sort", _search.toneSort}};
        break;
    case CloudDataListType::CloudDataType_List_Upload:
        path = QStringLiteral("api/v1/myPresetList");
        // On the wire "id%20desc", like the patch list's default (the request layer encodes).
        params = {{"productId", "102,97,87,91"}, {"page", page}, {"pageSize", size}, {"keyWord", k[2]}, {"sort", "id desc"}};
        break;
    case CloudDataListType::CloudDataType_List_Collction:
        path = QStringLiteral("api/v1/myCollectPresetList");
        params = {{"productId", "0"}, {"page", page},           {"pageSize", size},
                  {"musicals", "0"},  {"search_type", "0"}, {"keyWord", k[3]}};
        break;
    case CloudDataListType::CloudDataType_List_Fucos:
        path = QStringLiteral("api/v1/myFocusPresetList");
        params = {{"productId", "102,97,87,91"}, {"page", page}, {"pageSize", size}, {"keyWord", k[4]}};
        break;
    }
    const int generation = _generation;
    // A value other than zero marks a request as running, and getData(false) returns while it is
    // set.
    _outstanding = generation;
    _s.requests.httpGet(path, params, std::nullopt, this,
                        [this, generation](const HttpRespons& reply) { onPage(reply, generation); });
}

// Appends one page to the entries. The reply is checked step by step (object, code 200, "data"
// object, "list" array), and a reply that fails leaves the entries and the page number as they
// are, so the same page can be asked for again.
void CloudListController::onPage(const HttpRespons& reply, int generation)
{
    if (generation != _generation)
        return; // a reload replaced the query this answers
    // Cleared before any of the early returns below; otherwise a bad reply would block all further
    // pages until a refresh.
    _outstanding = 0;
    const std::optional<ojson> json = VXJsonLimits::parseObject(reply.body.toUtf8());
    if (!json)
        return;
    const std::optional<int64_t> code = codeOf(*json);
    // A reply without a readable code compares unequal to 200 and so ends here as well.
    if (code != 200) {
        _s.interactions.toast(msgOf(*json), VXToastKind::error);
        return;
    }
    const auto data = json->find("data");
    if (data == json->end() || !data->is_object())
        return;
    const auto list = data->find("list");
    if (list == data->end() || !list->is_array())
        return;

    bool complete = true;
    if (_mode == CloudDataListType::CloudDataType_List_Tone) {
        // The capture list is parsed as a whole: if the model cannot be built, nothing from this
        // page is added.
        const std::optional<ToneCloudModel> model = ToneCloudModel::fromMap(*json);
        if (!model)
            return;
        for (const ToneListElement& tone : model->data.list)
            if (tone.product_id && allowedProducts().contains(*tone.product_id))
                _entries.append(tone);
    } else {
        // The other lists may mix captures and patches, so each element is tried as a capture
        // first and as a patch only if that fails.
        for (const ojson& element : *list) {
            if (std::optional<ToneListElement> tone = ToneListElement::fromMap(element)) {
                if (tone->product_id && allowedProducts().contains(*tone->product_id))
                    _entries.append(std::move(*tone));
                continue;
            }
            std::optional<VXModelCloudPreset> patch = VXModelCloudPreset::fromJson(element);
            if (!patch || !patch->product_id) {
                // Holds the page number where it is, through the test at the end.
                complete = false;
                break;
            }
            if (allowedProducts().contains(patch->product_id->product_id))
                _entries.append(std::move(*patch));
        }
    }
    Q_EMIT entriesChanged();
    // The hint appears only when a keyword is set; a list that is empty without one stays quiet.
    if (!_search.keyWords[static_cast<int>(_mode)].isEmpty() && _entries.isEmpty()) {
        _s.interactions.toast(text("No search result,try anohter key word"), VXToastKind::hint);
        _spinnerTimer.stop();
        setFirstPageLoading(false);
    }
    // Counts the raw elements, not the entries kept. A full page from which the product filter
    // removed some still moves on to the next, while a short one means there is no more to fetch.
    if (complete && list->size() >= static_cast<size_t>(kPageSize))
        ++_pageIndex;
}

// An item outside the list is ignored without a reload. Captures and patches remember their sort
// separately, so changing one leaves the other's choice alone.
void CloudListController::setSortItem(int item)
{
    const QStringList sorts = _mode == CloudDataListType::CloudDataType_List_Tone ? toneSorts() : presetSorts();
    if (item < 0 || item >= sorts.size())
        return;
    if (_mode == CloudDataListType::CloudDataType_List_Tone)
        _search.toneSort = sorts.at(item);
    else
        _search.presetSort = sorts.at(item);
    getData(true);
}

void CloudListController::setInstrumentId(int64_t id)
{
    // Kept as text because the query parameters are text.
    _search.instrumentId = QString::number(id);
    getData(true);
}

void CloudListController::setStyleId(int64_t id)
{
    _search.styleId = QString::number(id);
    getData(true);
}

void CloudListController::setToneCategoryId(int id)
{
    _toneCategoryId = id;
    getData(true);
}

void CloudListController::setToneInstrumentId(int id)
{
    _toneInstrumentId = id;
    getData(true);
}

void CloudListController::setToneStyleId(int id)
{
    _toneStyleId = id;
    getData(true);
}

// Stores what is being typed without searching; nothing is loaded until submitKeyword().
void CloudListController::setKeywordHolder(const QString& text) { _holders[static_cast<int>(_mode)] = text; }

void CloudListController::submitKeyword()
{
    // Copies the typed text into the query, so pages loaded later keep using the submitted word
    // even while the user types a new one.
    _search.keyWords[static_cast<int>(_mode)] = _holders[static_cast<int>(_mode)];
    getData(true);
}

void CloudListController::clearKeyword()
{
    // Both copies are emptied; if the typed one stayed, the next submit would bring the old word
    // back.
    _holders[static_cast<int>(_mode)].clear();
    _search.keyWords[static_cast<int>(_mode)].clear();
    getData(true);
}

// Patches and captures are numbered separately, so the kind is part of the key: patch 12 is "p12"
// and capture 12 is "t12".
QString CloudListController::keyOf(int64_t id, bool tone) const
{
    return (tone ? QStringLiteral("t") : QStringLiteral("p")) + QString::number(id);
}

// Finds where an entry stands now, or -1 if it has gone. Replies must use this and not a
// remembered row, which a reload or a removal may have shifted.
int CloudListController::rowOf(int64_t id, bool tone) const
{
    for (int i = 0; i < _entries.size(); ++i)
        if (CloudCardTexts::idOf(_entries.at(i)) == id && CloudCardTexts::isTone(_entries.at(i)) == tone)
            return i;
    return -1;
}

bool CloudListController::isDownloading(int64_t id, bool tone) const { return _downloading.contains(keyOf(id, tone)); }

void CloudListController::open(int row)
{
    if (row < 0 || row >= _entries.size())
        return;
    const VXInteractionRef waiting = _s.interactions.busy();
    const QUrl address(CloudCardTexts::webLink(_s.requests.bases().webBase(), _entries.at(row)));
    // Without a web base the && stops before the desktop is asked, and the user gets the same
    // toast as for a failed open.
    const bool opened = _s.requests.bases().hasWeb() && _s.desktop.openUrl(address);
    // Closed before the toast, so the busy sign does not stay up over the error.
    waiting->close();
    if (!opened)
        _s.interactions.toast(text("Unable to open URL"), VXToastKind::error);
}

void CloudListController::copyLink(int row)
{
    if (row < 0 || row >= _entries.size())
        return;
    _s.desktop.copyText(CloudCardTexts::webLink(_s.requests.bases().webBase(), _entries.at(row)));
    _s.interactions.toast(text("Copy Success"), VXToastKind::ok);
}

// Sends a like or an unlike; the request is the same for both, and onLikeReply() works out which
// it was from the entry's state. The shown count changes only after the server has agreed.
void CloudListController::like(int row)
{
    if (row < 0 || row >= _entries.size())
        return;
    const CloudEntry& entry = _entries.at(row);
    const int64_t id = CloudCardTexts::idOf(entry);
    const bool tone = CloudCardTexts::isTone(entry);
    // A first tap creates an invalid timer, which lets it through. The time is kept per entry, so
    // liking one card does not hold up another.
    QElapsedTimer& last = _lastLike[keyOf(id, tone)];
    if (last.isValid() && last.elapsed() < kLikeThrottleMs)
        return;
    // Started before the sign-in check, so a tap that is turned away there also counts towards the
    // wait.
    last.start();
    if (!_s.signInGate.checkLogin())
        return;
    VXHttpHeaders headers;
    headers.set("Authorization", _s.user.token().toUtf8());
    _s.requests.httpPost(tone ? QStringLiteral("api/v1/praiseTone") : QStringLiteral("api/v1/presetPraise"),
                         {{QStringLiteral("id"), QString::number(id)}}, headers, this,
                         [this, id, tone](const HttpRespons& reply) { onLikeReply(reply, id, tone); });
}

void CloudListController::onLikeReply(const HttpRespons& reply, int64_t id, bool tone)
{
    const std::optional<ojson> json = VXJsonLimits::parseObject(reply.body.toUtf8());
    if (!json)
        return;
    if (codeOf(*json) != 200) {
        _s.interactions.toast(QString::fromLatin1(HttpRequestUtil::kNetworkNotConnected), VXToastKind::hint);
        return;
    }
    // The entry may have left the list since the tap; then only the success toast is shown.
    const int row = rowOf(id, tone);
    if (row >= 0) {
        bool unliked = false;
        std::visit(
            [&](auto& item) {
                using T = std::decay_t<decltype(item)>;
                // A patch's counts are changed directly, while a capture's may be absent and then
                // count as 0. An entry with is_praise 1 and praise_num 5 becomes 0 and 4; liking
                // it again gives 1 and 5.
                if constexpr (std::is_same_v<T, VXModelCloudPreset>) {
                    unliked = item.is_praise == 1;
                    item.is_praise = unliked ? 0 : 1;
                    item.praise_num += unliked ? -1 : 1;
                } else {
                    unliked = item.is_praise.value_or(0) == 1;
                    item.is_praise = unliked ? 0 : 1;
                    item.praise_num = item.praise_num.value_or(0) + (unliked ? -1 : 1);
                }
            },
            _entries[row]);
        // In the collection list an unliked entry no longer belongs, so its row is removed;
        // elsewhere only that one card needs to be redrawn.
        if (unliked && inCollectList()) {
            _entries.removeAt(row);
            Q_EMIT entriesChanged();
        } else {
            Q_EMIT entryChanged(row);
        }
    }
    _s.interactions.toast(text("Success"), VXToastKind::success);
}

// Runs one download per entry at a time. The entry is marked before the download starts and
// unmarked in `done`, and both changes are signalled so that the cards can show or hide their
// spinner.
void CloudListController::download(int row)
{
    if (row < 0 || row >= _entries.size())
        return;
    // A copy and not a reference, so it stays whole if the list is reloaded while this method
    // runs.
    const CloudEntry entry = _entries.at(row);
    const int64_t id = CloudCardTexts::idOf(entry);
    const bool tone = CloudCardTexts::isTone(entry);
    const QString key = keyOf(id, tone);
    if (_downloading.contains(key))
        return;
    if (!_s.signInGate.checkLogin())
        return;
    // Has to come before the download call: if `done` ran at once, a later insert would leave the
    // entry marked for good.
    _downloading.insert(key);
    Q_EMIT downloadingChanged();
    auto done = [this, id, tone, key](CloudCellState state) {
        // Unmarked first, so anyone asking isDownloading() because of the signals below already
        // gets false.
        _downloading.remove(key);
        switch (state) {
        case CloudCellState::CloudCellState_Download_Sucess: {
            _s.interactions.toast(text("Download successful."), VXToastKind::success);
            const int at = rowOf(id, tone);
            // The download counts as a success even if the entry has left the list; only the
            // raised count on the card is skipped.
            if (at >= 0) {
                std::visit(
                    [](auto& item) {
                        using T = std::decay_t<decltype(item)>;
                        // A patch's number is raised in place; a capture without one starts from 0
                        // and so becomes 1.
                        if constexpr (std::is_same_v<T, VXModelCloudPreset>)
                            ++item.download_num;
                        else
                            item.download_num = item.download_num.value_or(0) + 1;
                    },
                    _entries[at]);
                Q_EMIT entryChanged(at);
            }
            break;
        }
        case CloudCellState::CloudCellState_Downloading_Error_Timeout:
            _s.interactions.toast(text("The network is abnormal. Please check the network and try again."),
                                  VXToastKind::error);
            break;
        case CloudCellState::CloudCellState_Connect_Error:
            _s.interactions.toast(QString::fromLatin1(HttpRequestUtil::kNetworkNotConnected), VXToastKind::error);
            break;
        case CloudCellState::CloudCellState_Downloading_Error:
            _s.interactions.toast(text("Download failed, please try again."), VXToastKind::error);
            break;
        }
        Q_EMIT downloadingChanged();
    };
    // The entry holds either a patch or a capture, so when it is not a patch the std::get below
    // cannot fail.
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        _s.downloads.downloadPresetFile(*patch, this, done);
    else
        _s.downloads.downloadToneFile(std::get<ToneListElement>(entry), this, done);
}

// Only asks; the deletion itself starts from the confirmation.
void CloudListController::askDelete(int row)
{
    if (row < 0 || row >= _entries.size())
        return;
    const CloudEntry& entry = _entries.at(row);
    const int64_t id = CloudCardTexts::idOf(entry);
    const bool tone = CloudCardTexts::isTone(entry);
    VXConfirmation ask;
    ask.title = text("Delete");
    ask.text = text("Are you sure to delete") + QLatin1Char(' ') + CloudCardTexts::nameOf(entry) + QLatin1Char(' ') +
               text("?");
    // Captures the id and kind, not the row, because the list may change while the box is open.
    // The guarded pointer covers the box outliving this controller.
    ask.onConfirm = [guard = QPointer<CloudListController>(this), id, tone] {
        if (guard)
            guard->deleteEntry(id, tone);
    };
    _s.interactions.confirm(std::move(ask));
}

bool CloudListController::looksLikeEmail(const QString& token)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+")@(?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,})$)"));
    return form.match(token).hasMatch();
}

// Sends the delete request and takes the row out only once the server answers 200, so a failed
// attempt leaves the list as it was.
void CloudListController::deleteEntry(int64_t id, bool tone)
{
    Q_UNUSED(tone);
    const QString token = _s.user.token();
    // An empty token, or one that has the form of an e-mail address, is treated as a broken
    // sign-in, and nothing is sent.
    if (token.isEmpty() || looksLikeEmail(token)) {
        _s.interactions.toast(text("Abnormal login status, please log out your account and log in again"),
                              VXToastKind::hint);
        return;
    }
    VXHttpRequest request = _s.requests.directRequest(VXDirectEndpoint::delPreset);
    VXMultipartForm form;
    form.addField("id", QString::number(id));
    request.method = "POST";
    // The form supplies both the header and the body, because the boundary named in the header
    // must be the one used in the body.
    request.headers.set("Content-Type", form.contentType());
    request.body = form.body();
    VXHttpCall* call = _s.requests.send(std::move(request), this);
    connect(call, &VXHttpCall::finished, this, [this, id, tone](const VXHttpResult& result) {
        // A cancelled request ends without a message.
        if (result.outcome == VXHttpResult::Outcome::cancelled)
            return;
        const std::optional<ojson> json = HttpRequestUtil::readDirectReply(result);
        const std::optional<int64_t> code = json ? codeOf(*json) : std::nullopt;
        // An unreadable reply and one without an integer code are both reported as a connection
        // problem.
        if (!code) {
            _s.interactions.toast(QString::fromLatin1(HttpRequestUtil::kNetworkNotConnected), VXToastKind::error);
            return;
        }
        if (*code == 200) {
            _s.interactions.toast(text("Delete Success"), VXToastKind::success);
            // Looked up now, since rows may have moved while the request was running; if the entry
            // is already gone, there is nothing to remove.
            const int row = rowOf(id, tone);
            if (row >= 0) {
                _entries.removeAt(row);
                Q_EMIT entriesChanged();
            }
        } else if (*code == 500) {
            _s.interactions.toast(text("Delete Failed"), VXToastKind::error);
        }
    });
}
