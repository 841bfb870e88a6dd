// The cover picture of an upload form, without widgets: the pick of a picture file, the crop's
// result scaled to 300 x 200, its JPEG in the form's staging folder and its upload to the
// community server, which answers with the cover's id (and address).
//
// A picked file is read only when it is at most 20 MiB, and decoded with a bounded allocation: a
// file that cannot be read so opens no crop and shows an error notice.
//
// The form shows the last cover the server accepted, which is exactly what a submission sends: a
// failed or refused upload leaves both as they were. When covers are picked quickly one after the
// other, only the newest upload counts; an older one still on its way is dropped.
#pragma once

#include "main/vx_interactions.h"
#include "utils/vx_http.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class HttpRequestUtil;
class VXNetworkStatus;
class VXUploadStaging;

class VXUploadCover : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;
    // Megabytes a decoded picture may take (about 33 million pixels).
    static constexpr int kDecodeLimitMb = 128;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;
    static constexpr const char* kUnreadablePicture =
        "This picture cannot be used. Please choose a JPEG or PNG picture of at most 20 MB.";

    // `keepsUrl`: the capture form also keeps the cover's address (and needs it in the reply).
    VXUploadCover(HttpRequestUtil& requests, const VXNetworkStatus& connectivity, VXInteractions& interactions,
                  VXUploadStaging& staging, bool keepsUrl, QObject* parent = nullptr);
    ~VXUploadCover() override;

    // The picture at `path`, or a null image when it is too big or cannot be decoded within the
    // limit.
    static QImage readPicture(const QString& path);
    // The framed part scaled to 300 x 200 by nearest neighbour: output (x, y) is source
    // (floor(x * w / 300), floor(y * h / 200)).
    static QImage scaleToCover(const QImage& framed);
    // A baseline JPEG of quality 100.
    static QByteArray encodeJpeg(const QImage& image);

    // Opens the file picker; a picked picture that can be read is announced by cropRequested().
    void pick();
    // The picture at `path` as picked (the picker's answer).
    void picked(const QString& path);
    // The crop's framed part: scaled, saved as "cropped_<ms>.jpg" and uploaded.
    void cropped(const QImage& framed);

    const QImage& pickedPicture() const { return _picked; }
    // The last cover the server accepted (what a submission sends): "" when none.
    const QString& fileId() const { return _fileId; }
    const QString& localPath() const { return _localPath; }
    const QString& url() const { return _url; }
    bool isShown() const { return !_localPath.isEmpty(); }
    bool isUploading() const { return _call != nullptr; }

Q_SIGNALS:
    // A picture was picked and read: the crop dialog opens on it.
    void cropRequested(const QImage& picture);
    // The shown (and sent) cover changed.
    void coverChanged();
    // An upload ended, accepted or not (tests wait for it).
    void uploadEnded(bool accepted);

private:
    void upload(const QString& path);
    void onReply(const VXHttpResult& result, const QString& path);
    void fail();

    HttpRequestUtil& _requests;
    const VXNetworkStatus& _connectivity;
    VXInteractions& _interactions;
    VXUploadStaging& _staging;
    bool _keepsUrl;
    QImage _picked;
    QString _fileId;
    QString _localPath;
    QString _url;
    QPointer<VXHttpCall> _call;
};
