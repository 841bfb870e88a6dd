/*
 * Uploads one file as a multipart POST and reduces every reply to a VXFileUploadResult; it also
 * maps a device model to its product entry. VXFileUploader::send holds the whole file in memory
 * while it builds the request, then reads the answer through VXUploadReply::read, which checks the
 * envelope's types before using its values. The uploader is the context of the callbacks, so
 * destroying it drops a pending one.
 */
#include "provider/upload/upload_requests.h"

#include "provider/upload/upload_multipart.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

VXUploadProduct vxUploadProduct(VXDeviceModel model)
{
    switch (model) {
    case VXDeviceModel::qx510: return {QStringLiteral("Oriska II Kelvo"), QStringLiteral("87")};
    case VXDeviceModel::qx640: return {QStringLiteral("Oriska II"), QStringLiteral("102")};
    // Any model without a case of its own gets this product, so a newly added model lands here
    // too.
    default: return {QStringLiteral("Oriska II Marun"), QStringLiteral("97")};
    }
}

std::optional<VXUploadReply> VXUploadReply::read(const VXHttpResult& result)
{
    const auto json = HttpRequestUtil::readDirectReply(result);
    // The type is checked first because get<int>() throws on a wrong one. A code sent as the
    // string "200" therefore counts as no reply.
    if (!json || !json->contains("code") || !(*json)["code"].is_number_integer())
        return std::nullopt;
    VXUploadReply reply;
    reply.code = (*json)["code"].get<int>();
    if (json->contains("msg") && (*json)["msg"].is_string())
        reply.msg = QString::fromStdString((*json)["msg"].get<std::string>());
    if (json->contains("data"))
        reply.data = (*json)["data"];
    return reply;
}

VXFileUploader::VXFileUploader(HttpRequestUtil& requests, QObject* parent) : QObject(parent), _requests(requests) {}

void VXFileUploader::send(const QString& path, VXDirectEndpoint endpoint,
                          std::function<void(const VXFileUploadResult&)> done)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Deferred so that `done` does not run inside send(): the caller sees the same order of
        // events as with a real upload.
        QTimer::singleShot(0, this, [done] { done(VXFileUploadResult{VXFileUploadResult::Kind::unreadable, {}, {}}); });
        return;
    }
    VXMultipartForm form;
    form.addFile("file", QFileInfo(path).fileName(), file.readAll());
    VXHttpRequest request = _requests.directRequest(endpoint);
    request.method = "POST";
    request.headers.set("Content-Type", form.contentType());
    request.body = form.body();
    VXHttpCall* call = _requests.send(std::move(request), this);
    connect(call, &VXHttpCall::finished, this, [done](const VXHttpResult& result) {
        if (result.outcome == VXHttpResult::Outcome::cancelled)
            return;
        const auto reply = VXUploadReply::read(result);
        VXFileUploadResult out;
        if (!reply) {
            out.kind = VXFileUploadResult::Kind::failed;
        } else if (reply->code != 200) {
            out.kind = VXFileUploadResult::Kind::refused;
            out.message = reply->msg;
        } else if (reply->data.is_array() && !reply->data.empty() && reply->data[0].is_string()) {
            out.kind = VXFileUploadResult::Kind::stored;
            out.address = QString::fromStdString(reply->data[0].get<std::string>());
        } else {
            // Code 200 alone is not enough: with "data" missing, empty or not starting with a
            // string there is no address to use, so the upload counts as failed.
            out.kind = VXFileUploadResult::Kind::failed;
        }
        done(out);
    });
}
