// Pictures from web addresses that a server hands us (a user's avatar, a capture category's
// icon), fetched and decoded so that a hostile address or file can cost little:
//  - only http and https addresses with a host are fetched; a redirect is followed only to the
//    same scheme, host and port (the request layer's rule); no header of ours goes with it, so
//    no sign-in token ever reaches a picture host;
//  - at most maxBytes arrive: a larger declared length ends the request before the body, an
//    undeclared one ends it when the count passes the limit;
//  - a raster picture is decoded only when its stored size is within maxSide and its pixels
//    within maxDecodedBytes, so a small file that inflates to a huge picture is refused before a
//    pixel is made; only the common raster formats are read (never an SVG through the image
//    plugins, which would follow its references);
//  - an SVG (where the caller allows one) is read first as plain XML: no DTD or entity, no
//    element that loads something (image, feImage, script, foreignObject), no reference other
//    than to a fragment of the same document, bounded element count and depth; then it is drawn
//    into a picture of a fixed size.
// Whatever fails leaves no picture: the screen keeps what it shows without one.
//
// Pictures are kept in memory by address (up to a total size), so screens made again, or a list
// scrolled back, do not fetch again. An address that failed is not tried again for a while.
#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class VXHttpCall;
struct VXHttpResult;

struct VXPictureLimits {
    int connectMs = 10000;
    int idleMs = 10000;
    int wholeMs = 30000;
    qint64 maxBytes = 2 * 1024 * 1024;
    int maxSide = 8192;                         // pixels of a raster picture as stored
    qint64 maxDecodedBytes = 32LL * 1024 * 1024; // width x height x 4 of a raster picture
    int maxSvgElements = 10000;
    int maxSvgDepth = 64;
    int keptSide = 160;              // pictures are kept as squares of this many pixels
    qint64 cacheBytes = 24LL * 1024 * 1024;
    int retryAfterMs = 60000;        // a failed address is tried again after this long
};

class VXPictureFetcher : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        raster, // PNG, JPEG, GIF, WebP, BMP
        vector, // an SVG, or any of the raster formats
    };

    explicit VXPictureFetcher(QNetworkAccessManager& network, VXPictureLimits limits = VXPictureLimits(),
                              QObject* parent = nullptr);
    ~VXPictureFetcher() override;

    const VXPictureLimits& limits() const { return _limits; }

    // The picture at `address` (a square of keptSide, its middle part for a raster picture that
    // is not square) once it has arrived; null until then and when it cannot be had. The first
    // call for an address starts its fetch; so does a call after a failure has aged.
    QImage picture(const QString& address, Kind kind);
    // A picture already kept, without starting anything.
    QImage kept(const QString& address, Kind kind) const;
    bool isLoading(const QString& address, Kind kind) const;
    bool hasFailed(const QString& address, Kind kind) const;

    // An address a picture may be fetched from: http or https with a host.
    static bool isFetchableAddress(const QString& address);
    // The decoders, apart from the network (null when refused).
    static QImage decodeRaster(const QByteArray& bytes, const VXPictureLimits& limits);
    static QImage decodeSvg(const QByteArray& bytes, const VXPictureLimits& limits);
    // True when the SVG draws from nothing outside itself (the rules above).
    static bool isSelfContainedSvg(const QByteArray& bytes, const VXPictureLimits& limits);

Q_SIGNALS:
    // A fetch ended: the picture is kept now (arrived) or there is none (failed).
    void arrived(const QString& address);
    void failed(const QString& address);

private:
    static QString keyOf(const QString& address, Kind kind);
    void start(const QString& address, Kind kind);
    void onFinished(const QString& address, Kind kind, const VXHttpResult& result);

    QNetworkAccessManager& _network;
    VXPictureLimits _limits;
    QCache<QString, QImage> _cache;
    QHash<QString, QPointer<VXHttpCall>> _calls;
    QHash<QString, qint64> _failedAt; // key -> _clock time of the failure
    QElapsedTimer _clock;
};
