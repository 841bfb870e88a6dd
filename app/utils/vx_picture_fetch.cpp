/*
 * Turns a web address into a small square image, answering from memory when it can. A request for
 * a picture looks in the cache, then at the running calls and recent failures, and only then
 * starts an HTTP call. The end of that call leads to the decoders, and the outcome is stored as
 * either a cached image or a failure time before a signal tells the screens. Cache, calls and
 * failures share one key made of kind and address, so the three tables must be changed under the
 * same key.
 */
#include "utils/vx_picture_fetch.h"

#include "utils/vx_http.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The raster formats a picture may come in; the image plugins know more (SVG, ICO, ...), and
// reading those is not wanted from a stranger's file.
bool isRasterFormat(const QByteArray& format)
{
    static const QByteArray formats[] = {"png", "jpeg", "jpg", "gif", "bmp"};
    return std::find(std::begin(formats), std::end(formats), format.toLower()) != std::end(formats);
}

// A reference that stays inside the document: "#id" (blanks and quotes around it allowed).
bool isFragment(QStringView reference)
{
    reference = reference.trimmed();
    // Strips opening quotes and the blanks behind them one at a time. An empty reference does not
    // start with "#", so it counts as leaving the document.
    while (!reference.isEmpty() && (reference.front() == u'"' || reference.front() == u'\''))
        reference = reference.mid(1).trimmed();
    return reference.startsWith(u'#');
}

// Every url(...) in a text (an attribute, a style sheet) must name a fragment.
bool urlsAreFragments(QStringView text)
{
    qsizetype at = 0;
    while ((at = text.indexOf(QLatin1String("url("), at, Qt::CaseInsensitive)) >= 0) {
        // Steps past the four characters of "url(", so the check sees the reference itself and the
        // next search cannot find the same place again.
        at += 4;
        if (!isFragment(text.mid(at)))
            return false;
    }
    return true;
}

bool loadsSomething(QStringView element)
{
    for (const char* name : {"image", "feimage", "script", "foreignobject", "iframe", "video", "audio"})
        if (element.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QImage squareOf(QImage image, int side)
{
    const int s = std::min(image.width(), image.height());
    // Cuts the middle square, then scales it: a 300 x 200 picture gives s = 200 taken from x = 50,
    // y = 0.
    image = image.copy((image.width() - s) / 2, (image.height() - s) / 2, s, s)
                .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

VXPictureFetcher::VXPictureFetcher(QNetworkAccessManager& network, VXPictureLimits limits, QObject* parent)
    : QObject(parent), _network(network), _limits(limits)
{
    // Costs in KiB, so the total fits the cache's int.
    _cache.setMaxCost(int(std::max<qint64>(1, _limits.cacheBytes / 1024)));
    // Failure times are readings of this clock, so it must run before the first fetch can fail.
    _clock.start();
}

VXPictureFetcher::~VXPictureFetcher() = default;

QString VXPictureFetcher::keyOf(const QString& address, Kind kind)
{
    // The kind is part of the key because an address refused as a raster may still be good as a
    // vector; a failure of one must not block the other.
    return (kind == Kind::raster ? QStringLiteral("r:") : QStringLiteral("v:")) + address;
}

bool VXPictureFetcher::isFetchableAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QImage VXPictureFetcher::kept(const QString& address, Kind kind) const
{
    if (const QImage* image = _cache.object(keyOf(address, kind)))
        return *image;
    return {};
}

bool VXPictureFetcher::isLoading(const QString& address, Kind kind) const
{
    // A key without an entry and a call that has been destroyed both give a null pointer, so both
    // read as not loading.
    return !_calls.value(keyOf(address, kind)).isNull();
}

bool VXPictureFetcher::hasFailed(const QString& address, Kind kind) const
{
    // With the default 60000 ms, a failure noted at 5000 blocks the address until the clock reads
    // 65000. The old entry stays in the table until start() removes it.
    const auto at = _failedAt.constFind(keyOf(address, kind));
    return at != _failedAt.cend() && _clock.elapsed() - *at < _limits.retryAfterMs;
}

QImage VXPictureFetcher::picture(const QString& address, Kind kind)
{
    const QString key = keyOf(address, kind);
    if (const QImage* image = _cache.object(key))
        return *image;
    if (!isFetchableAddress(address) || isLoading(address, kind) || hasFailed(address, kind))
        return {};
    start(address, kind);
    // Null even for a fetch just started, since a call never finishes inside its own start(); the
    // caller asks again on arrived().
    return {};
}

void VXPictureFetcher::start(const QString& address, Kind kind)
{
    const QString key = keyOf(address, kind);
    _failedAt.remove(key);
    VXHttpRequest request;
    request.url = QUrl(address, QUrl::StrictMode);
    request.limits.connectMs = _limits.connectMs;
    request.limits.idleMs = _limits.idleMs;
    request.limits.wholeMs = _limits.wholeMs;
    request.limits.maxBodyBytes = _limits.maxBytes;
    auto* call = new VXHttpCall(_network, std::move(request), this);
    // Entered before the call starts, so a second request for the same key finds it loading and
    // does not fetch twice.
    _calls.insert(key, call);
    connect(call, &VXHttpCall::finished, this, [this, call, address, kind, key](const VXHttpResult& result) {
        // The call is still emitting its signal here, so it may only be deleted later, from the
        // event loop.
        call->deleteLater();
        if (_calls.value(key) != call)
            return;
        // Removed before the signals go out, so a slot that asks about this address no longer sees
        // it as loading.
        _calls.remove(key);
        onFinished(address, kind, result);
    });
    call->start();
}

void VXPictureFetcher::onFinished(const QString& address, Kind kind, const VXHttpResult& result)
{
    const QString key = keyOf(address, kind);
    QImage image;
    if (result.isSuccess()) {
        // Raster decoding comes first for both kinds, as a vector address may also deliver a
        // raster file. An HTTP error status skips decoding and ends as a failure, like a file that
        // cannot be decoded.
        image = decodeRaster(result.body, _limits);
        if (image.isNull() && kind == Kind::vector)
            image = decodeSvg(result.body, _limits);
    }
    if (image.isNull()) {
        // The table of failures stays small; forgetting them only means trying again.
        if (_failedAt.size() > 1024)
            _failedAt.clear();
        _failedAt.insert(key, _clock.elapsed());
        Q_EMIT failed(address);
        return;
    }
    // In KiB like the cache's total: a 160 x 160 picture takes 102400 bytes, cost 100, so the
    // default 24576 holds 245 of them. The minimum of 1 keeps tiny pictures from counting as free.
    const qint64 cost = std::max<qint64>(1, image.sizeInBytes() / 1024);
    // The cache owns the image from here and may delete it to make room, which is why readers get
    // a QImage by value and not the pointer.
    _cache.insert(key, new QImage(std::move(image)), int(cost));
    Q_EMIT arrived(address);
}

QImage VXPictureFetcher::decodeRaster(const QByteArray& bytes, const VXPictureLimits& limits)
{
    if (bytes.isEmpty() || bytes.size() > limits.maxBytes)
        return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is judged by the bytes, and checked before the size is asked for or any pixel is
    // read.
    reader.setDecideFormatFromContent(true);
    if (!isRasterFormat(reader.format()))
        return {};
    reader.setAutoTransform(true);
    // The stored size is checked before any pixel is made: a small file may claim a huge picture.
    const QSize size = reader.size();
    // The product is taken in 64 bits so that it cannot overflow. By default 3000 x 2000 needs
    // 24000000 bytes and passes, while 4000 x 3000 needs 48000000 and is refused although both
    // sides are allowed.
    if (!size.isValid() || size.isEmpty() || size.width() > limits.maxSide || size.height() > limits.maxSide
        || qint64(size.width()) * size.height() * 4 > limits.maxDecodedBytes)
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return squareOf(image, limits.keptSide);
}

bool VXPictureFetcher::isSelfContainedSvg(const QByteArray& bytes, const VXPictureLimits& limits)
{
    // A compressed SVG would be inflated by the renderer without a bound; only plain text passes.
    if (bytes.isEmpty() || bytes.size() > limits.maxBytes || bytes.startsWith("\x1f\x8b"))
        return false;
    QXmlStreamReader xml(bytes);
    int elements = 0;
    int depth = 0;
    bool sawRoot = false;
    bool inStyle = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement: {
            if (!sawRoot && xml.name() != QLatin1String("svg"))
                return false;
            sawRoot = true;
            // Elements add up over the whole document, while depth falls again at each end tag: an
            // svg holding two empty g elements counts 3 elements but depth 2.
            if (++elements > limits.maxSvgElements || ++depth > limits.maxSvgDepth)
                return false;
            if (loadsSomething(xml.name()))
                return false;
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // name() leaves out the namespace prefix, so "xlink:href" is caught as well as
                // "href".
                if (attribute.name().compare(QLatin1String("href"), Qt::CaseInsensitive) == 0
                    && !isFragment(attribute.value()))
                    return false;
                if (!urlsAreFragments(attribute.value()))
                    return false;
                if (attribute.value().contains(QLatin1String("@import"), Qt::CaseInsensitive))
                    return false;
            }
            inStyle = xml.name().compare(QLatin1String("style"), Qt::CaseInsensitive) == 0;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            inStyle = false;
            break;
        case QXmlStreamReader::Characters:
            if (inStyle && (!urlsAreFragments(xml.text()) || xml.text().contains(QLatin1String("@import"), Qt::CaseInsensitive)))
                return false;
            break;
        default: break;
        }
    }
    // The loop also stops at a parse error, so a document cut short is refused here, as is one
    // without a root element.
    return sawRoot && !xml.hasError();
}

QImage VXPictureFetcher::decodeSvg(const QByteArray& bytes, const VXPictureLimits& limits)
{
    if (!isSelfContainedSvg(bytes, limits))
        return {};
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return {};
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    // Drawn at the kept size whatever the document claims: its own size costs nothing here.
    QImage image(limits.keptSide, limits.keptSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; what the drawing does not cover must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, limits.keptSide, limits.keptSide));
    p.end();
    return image;
}
