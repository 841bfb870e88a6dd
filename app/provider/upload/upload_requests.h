// What both upload forms send besides their fields: one file to "api/v1/uploadfile" (its bytes as
// the part "file" under the file's own name) and the reading of each reply, and the community's
// product of the connected processor.
#pragma once

#include "model/VXDeviceModel.h"
#include "res/http_request.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

struct VXUploadProduct {
    QString name; // "Oriska II Marun", "Oriska II" or "Oriska II Kelvo"
    QString id;   // "97", "102" or "87"
};
VXUploadProduct vxUploadProduct(VXDeviceModel model);

// One file upload's outcome.
struct VXFileUploadResult {
    enum class Kind {
        stored,     // "code" 200: `address` is the first item of "data"
        refused,    // another "code": `message` is the reply's "msg"
        failed,     // no usable reply (time-out, transport, status, not the envelope)
        unreadable, // the file could not be read: nothing was sent
    };
    Kind kind = Kind::failed;
    QString address;
    QString message;
};

// Reads a reply envelope: the "code" (nothing when the reply is not an envelope with an integer
// code), and its "msg".
struct VXUploadReply {
    int code = 0;
    QString msg;
    nlohmann::ordered_json data;
    static std::optional<VXUploadReply> read(const VXHttpResult& result);
};

class VXFileUploader : public QObject {
    Q_OBJECT
public:
    VXFileUploader(HttpRequestUtil& requests, QObject* parent = nullptr);

    // Uploads the file at `path` (endpoint uploadPatchFile or uploadCloneFile); `done` runs once
    // on the event loop unless this uploader is destroyed first.
    void send(const QString& path, VXDirectEndpoint endpoint, std::function<void(const VXFileUploadResult&)> done);

private:
    HttpRequestUtil& _requests;
};
