/*
 * Takes a cover from the file picker to the server. picked() reads the file and emits
 * cropRequested(); the work resumes when cropped() is called with the framed part, which is
 * scaled, encoded, saved and handed to upload(). _call marks the newest request, and a reply to
 * any other is ignored. The id, address and local path change together in onReply(), after the
 * whole reply has been checked.
 */
#include "provider/upload/upload_cover.h"

#include "main/platform/network_status.h"
#include "provider/upload/upload_multipart.h"
#include "provider/upload/upload_staging.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {

QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

} // namespace

VXUploadCover::VXUploadCover(HttpRequestUtil& requests, const VXNetworkStatus& connectivity,
                             VXInteractions& interactions, VXUploadStaging& staging, bool keepsUrl, QObject* parent)
    : QObject(parent), _requests(requests), _connectivity(connectivity), _interactions(interactions),
      _staging(staging), _keepsUrl(keepsUrl)
{
}

VXUploadCover::~VXUploadCover() = default;

// Limits are tested from cheap to costly: the file's size on disk, then the dimensions the reader
// reports, then the decoding itself. A null image stands for every failure.
QImage VXUploadCover::readPicture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureBytes)
        return {};
    QImageReader reader(path);
    reader.setAllocationLimit(kDecodeLimitMb);
    // Applies the orientation stored in the picture, so that a photo taken sideways reaches the
    // crop upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // At 4 bytes a pixel, 8000 x 4000 needs 128,000,000 bytes and passes the limit of 134,217,728,
    // while 6000 x 6000 needs 144,000,000 and is turned down. The 64-bit product cannot wrap for
    // large dimensions. When the size is unknown, the reader's allocation limit still applies.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(kDecodeLimitMb) * 1024 * 1024)
        return {};
    return reader.read();
}

QImage VXUploadCover::scaleToCover(const QImage& framed)
{
    if (framed.isNull())
        return {};
    // RGB32 stores each pixel as one 32-bit value, which the casts to QRgb below rely on.
    const QImage src = framed.convertToFormat(QImage::Format_RGB32);
    QImage out(kWidth, kHeight, QImage::Format_RGB32);
    const qint64 w = src.width(), h = src.height();
    for (int y = 0; y < kHeight; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(int(y * h / kHeight)));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        // x is at most 299, so the index stays below w. From a 600 pixel wide source, output 10
        // reads pixel 20; from a 150 pixel wide one, outputs 0 and 1 both read pixel 0. Width and
        // height scale independently, so another aspect ratio is stretched.
        for (int x = 0; x < kWidth; ++x)
            to[x] = from[x * w / kWidth];
    }
    return out;
}

QByteArray VXUploadCover::encodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image))
        return {};
    return bytes;
}

void VXUploadCover::pick()
{
    VXFilePick request;
    request.mode = VXFilePick::Mode::files;
    request.title = trKey("Upload an Image");
    // The picker may answer after this object is gone; the QPointer is then null and the answer is
    // dropped.
    QPointer<VXUploadCover> self(this);
    request.onPicked = [self](const QStringList& paths) {
        if (self && !paths.isEmpty())
            self->picked(paths.first());
    };
    _interactions.pick(std::move(request));
}

void VXUploadCover::picked(const QString& path)
{
    QImage picture = readPicture(path);
    if (picture.isNull()) {
        _interactions.toast(trKey(kUnreadablePicture), VXToastKind::error);
        return;
    }
    // Replaced only by a readable picture, so a failed pick keeps the earlier one.
    _picked = std::move(picture);
    Q_EMIT cropRequested(_picked);
}

void VXUploadCover::cropped(const QImage& framed)
{
    const QByteArray jpeg = encodeJpeg(scaleToCover(framed));
    const QString folder = _staging.coverFolder();
    // A null framed image passes through scaling as null and cannot be encoded, so the empty JPEG
    // check covers it as well.
    if (jpeg.isEmpty() || folder.isEmpty()) {
        _interactions.toast(trKey("Upload failed"), VXToastKind::error);
        return;
    }
    // The time in the name keeps a new crop from overwriting the file of the cover now shown,
    // which stays in use if the new upload fails.
    const QString path =
        folder + QStringLiteral("/cropped_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".jpg");
    // QSaveFile puts the file in place only on commit(), so a failed write leaves no partial JPEG
    // under this path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        _interactions.toast(trKey("Upload failed"), VXToastKind::error);
        return;
    }
    upload(path);
}

void VXUploadCover::upload(const QString& path)
{
    // No upload has begun at this point, so the notice is shown without uploadEnded().
    if (!_connectivity.isOnline()) {
        _interactions.toast(trKey(HttpRequestUtil::kNetworkNotConnected), VXToastKind::error);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail();
        return;
    }
    VXMultipartForm form;
    form.addFile("file", QFileInfo(path).fileName(), file.readAll(), "image/jpeg");
    VXHttpRequest request = _requests.directRequest(VXDirectEndpoint::uploadPresetCover);
    request.method = "POST";
    request.headers.set("Content-Type", form.contentType());
    request.body = form.body();
    // Only the newest pick counts: an older upload still on its way is dropped.
    if (_call)
        _call->cancel();
    VXHttpCall* call = _requests.send(std::move(request), this);
    _call = call;
    connect(call, &VXHttpCall::finished, this, [this, call, path](const VXHttpResult& result) {
        if (call != _call || result.outcome == VXHttpResult::Outcome::cancelled)
            return;
        // Cleared before the reply is handled, so isUploading() is already false for the receivers
        // of uploadEnded().
        _call = nullptr;
        onReply(result, path);
    });
}

void VXUploadCover::onReply(const VXHttpResult& result, const QString& path)
{
    const auto json = HttpRequestUtil::readDirectReply(result);
    if (!json || !json->contains("code") || !(*json)["code"].is_number_integer()) {
        fail();
        return;
    }
    const int code = (*json)["code"].get<int>();
    if (code != 200) {
        // The server's message is shown for these three codes only; with any other code the upload
        // ends without a notice.
        if ((code == 401 || code == 403 || code == 500) && json->contains("msg") && (*json)["msg"].is_string())
            _interactions.toast(QString::fromStdString((*json)["msg"].get<std::string>()), VXToastKind::error);
        Q_EMIT uploadEnded(false);
        return;
    }
    const auto& data = (*json)["data"];
    const bool hasId = data.is_object() && data.contains("fileId") && data["fileId"].is_string();
    const bool hasUrl = data.is_object() && data.contains("url") && data["url"].is_string();
    // The address is required only when _keepsUrl is set. Nothing has been stored yet, so an
    // incomplete reply leaves the earlier cover whole.
    if (!hasId || (_keepsUrl && !hasUrl)) {
        fail();
        return;
    }
    _fileId = QString::fromStdString(data["fileId"].get<std::string>());
    if (_keepsUrl)
        _url = QString::fromStdString(data["url"].get<std::string>());
    _localPath = path;
    // Emitted after all fields are set, so a receiver reads an id, address and path that belong
    // together.
    Q_EMIT coverChanged();
    Q_EMIT uploadEnded(true);
}

// Shared ending for a saved file that cannot be opened and for a reply that lacks what is needed.
void VXUploadCover::fail()
{
    _interactions.toast(trKey(HttpRequestUtil::kTransferTimeout), VXToastKind::error);
    Q_EMIT uploadEnded(false);
}
