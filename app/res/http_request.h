// The community request layer: every request to the community server goes through here.
//
// Two roads:
//  - the utility (httpGet, httpPost) for plain GET and form POST requests. It never fails towards
//    its caller: no network, a time-out or any other failure becomes a synthetic reply in the
//    server's own format, {"code":500,"state":"error","msg":<translated text>}, so a caller
//    handles one kind of result;
//  - the direct road (directRequest, send) for what the utility cannot express (multipart, a
//    JSON body, downloads, the sound-clone catalogue): the caller gets the raw outcome and treats
//    any failure itself; a status outside 200-299 is a failure.
//
// Headers: the utility's GET sends "Accept-language" (the editor's language flag) and
// "Authorization" (the sign-in token verbatim, empty when signed out), replacing the caller's;
// its POST sends "Accept-language" and whatever the caller gives. Direct requests send
// "Accept-language" and "Authorization", except the sound-clone catalogue ("Authorization" and
// "lang") and the download (neither).
//
// Query keys and values (and form fields) are percent-encoded as UTF-8, keeping letters, digits,
// "-._~" and ",": callers pass raw values ("id desc", a search text with "&").
//
// Replies over 8 MiB, or nested deeper than 64, are failures on both roads.
#pragma once

#include "res/community_bases.h"
#include "utils/vx_http.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class UserProvider;
class VXNetworkStatus;

// The utility's result: the reply text as received (whatever the status), or a synthetic reply.
struct HttpRespons {
    QString body;
};

// Query parameters or form fields in the order they are sent; values in their text form.
using VXHttpFields = QList<QPair<QString, QString>>;

// The requests that take the direct road. The file upload appears twice (a patch file, a clone
// file), each with its own limits.
enum class VXDirectEndpoint {
    delPreset,
    presetDownload,
    uploadPatchFile,
    uploadCloneFile,
    uploadPresetCover,
    presetSubmit,
    toneSubmit,
    toneFilter,
};

// Every limit of the request layer; tests scale them down. Every upload and submission has a limit:
// the upload forms block their window while one runs, so one that never ends would hold it.
struct HttpRequestTiming {
    int getWholeMs = 10000;          // every GET of the utility
    int postWholeMs = 10000;         // a POST of the utility with headers (the likes)
    int signInWholeMs = 30000;       // the POST without headers (the sign-in)
    VXHttpLimits delPreset{10000, 60000};
    VXHttpLimits presetDownload{60000, 60000};
    VXHttpLimits uploadPatchFile{30000, 60000};
    VXHttpLimits uploadCloneFile{30000, 60000};
    VXHttpLimits uploadPresetCover{30000, 60000};
    VXHttpLimits presetSubmit{30000, 60000};
    VXHttpLimits toneSubmit{30000, 60000};
    VXHttpLimits toneFilter{30000, 60000};
};

class HttpRequestUtil : public QObject {
    Q_OBJECT
public:
    using Timing = HttpRequestTiming;

    static constexpr const char* kNetworkNotConnected = " Network Not Connected";
    static constexpr const char* kTransferTimeout = "Data transfer timeout. Please try again.";

    HttpRequestUtil(QNetworkAccessManager& network, const VXNetworkStatus& connectivity, const UserProvider& user,
                    VXCommunityBases bases, Timing timing = {}, QObject* parent = nullptr);
    ~HttpRequestUtil() override;

    using Done = std::function<void(const HttpRespons&)>;

    // GET of the API base + path with the query built from params. `done` runs exactly once on
    // the event loop, unless `context` is destroyed first (the request is then abandoned).
    void httpGet(const QString& path, const VXHttpFields& params, const std::optional<VXHttpHeaders>& headers,
                 QObject* context, Done done);
    // POST of the API base + path with the fields as a form. Without headers (the sign-in): only
    // "Accept-language" is added; with headers: the caller's plus "Accept-language".
    void httpPost(const QString& path, const VXHttpFields& fields, const std::optional<VXHttpHeaders>& headers,
                  QObject* context, Done done);

    // A direct request with its address, headers and limits; the caller sets the method and body.
    // `lang` is the sound-clone catalogue's "lang" value ("zh" or "en"); other endpoints ignore it.
    VXHttpRequest directRequest(VXDirectEndpoint endpoint, const QString& lang = QString()) const;
    // Starts a direct request. The call belongs to `context`, ends with finished() and deletes
    // itself afterwards. Nothing is checked before sending (callers that must check the network
    // do it themselves).
    VXHttpCall* send(VXHttpRequest request, QObject* context);
    // The JSON object of a direct reply: a 2xx response within the limits whose body is an object.
    static std::optional<nlohmann::ordered_json> readDirectReply(const VXHttpResult& result);

    static QString pathOf(VXDirectEndpoint endpoint);
    // "zh" when the preference "software_language" is exactly "zh", else "en".
    static QString languageFlag();
    // The synthetic reply for one of the two keys above, in the editor's language.
    static QString syntheticReply(const char* key);
    // "k=v&k2=v2", percent-encoded as described above.
    static QByteArray encodeFields(const VXHttpFields& fields);

    const VXCommunityBases& bases() const { return _bases; }
    const Timing& timing() const { return _timing; }

private:
    void runUtility(VXHttpRequest request, QObject* context, Done done);
    QUrl address(const QString& path, const VXHttpFields& params = {}) const;

    QNetworkAccessManager& _network;
    const VXNetworkStatus& _connectivity;
    const UserProvider& _user;
    VXCommunityBases _bases;
    Timing _timing;
};
