// Pictures from addresses a server hands us (avatars, category icons), against the stand-in
// server: what is fetched at all, the size limit declared and undeclared, redirects, pictures
// that inflate to a huge size, SVGs that reach outside themselves, no header of ours, and the
// memory that keeps a list from fetching twice.
#include "support/QtTestHelpers.h"
#include "support/StandInHttpServer.h"
#include "support/TempDir.h"

#include "utils/vx_picture_fetch.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace vxtest;
using Kind = VXPictureFetcher::Kind;

namespace {

// Qt writes through the open buffer straight into the byte array, so no temporary file is needed.
// The format name picks the writer, and only a lossless one such as PNG lets a test compare
// colours exactly afterwards.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture of ours: a red square (left half) and blue (right half).
QImage redBlue(int side = 64)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    // The blue width is what is left after the integer half, so an odd side leaves no uncovered
    // column. With side 64, columns 0 to 31 stay red and 32 to 63 turn blue.
    p.fillRect(side / 2, 0, side - side / 2, side, Qt::blue);
    return image;
}

// PNG takes its checksum over the chunk's type and data together, never over the length field, so
// callers pass those two already joined. The inner crc32 call with a null buffer returns zlib's
// starting value.
quint32 crcOf(const QByteArray& typeAndData)
{
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typeAndData.constData()),
                         uInt(typeAndData.size())));
}

// PNG stores numbers with the high byte first, whatever the order of the machine. The shift goes
// 24, 16, 8, 0, so 4000 is appended as 00 00 0F A0.
void put32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (24 - 8 * i)) & 0xFF));
}

// Appends one chunk in the fixed order of length, type, data and checksum. The length counts the
// data alone while the checksum also covers the type, which is why the two are taken from
// different arrays. Empty data is valid and gives the closing IEND chunk.
void chunk(QByteArray& png, const char* type, const QByteArray& data)
{
    put32(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png += typed;
    put32(png, crcOf(typed));
}

// A true decompression bomb: a whole, valid PNG of width x height grey pixels whose rows are all
// zeros, deflated to a small fraction of what it inflates to. 4000 x 4000 passes the image
// library's own default bound and only ours stops it.
QByteArray makeBombPng(quint32 width, quint32 height)
{
    QByteArray ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit grey, deflate, no filter, no interlace
    // Zeroing the stream leaves its allocator fields null, which tells zlib to use its own. They
    // have to be set before deflateInit reads them.
    z_stream z{};
    deflateInit(&z, 9);
    // One row is a filter byte followed by one byte per pixel, and zero as the filter byte means
    // no filter. At 4000 x 4000 that makes 4001 bytes a row and 16,004,000 bytes going into the
    // compressor.
    const QByteArray row(int(width) + 1, '\0');
    QByteArray out(1 << 16, Qt::Uninitialized);
    QByteArray idat;
    // The same row is fed once per line, so the whole picture is never held in memory. The height
    // must be at least 1, because the stream is only finished together with the last row.
    for (quint32 y = 0; y < height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = uInt(row.size());
        // A completely filled output buffer means zlib may hold more, so it is called again until
        // some room is left over. Stopping earlier could lose the tail of the stream on the last
        // row.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            // Only the last row asks zlib to finish. Finishing earlier would end the stream before
            // all rows were in, and never finishing would leave data inside the compressor and the
            // stream without its end.
            deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
            // Only the part just written is taken: the buffer size less the room zlib reports as
            // unused. The rest of the buffer is uninitialised.
            idat.append(out.constData(), out.size() - int(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", {});
    return png;
}

// Remembers the last bomb made, since deflating sixteen million bytes for each call would slow the
// tests. Only one size is held: asking for 200 x 120 and then 4000 x 4000 builds both, while
// repeated calls for one size build it once.
QByteArray bombPng(quint32 width, quint32 height)
{
    static QByteArray made;
    static QPair<quint32, quint32> of;
    if (made.isEmpty() || of != qMakePair(width, height)) {
        made = makeBombPng(width, height);
        of = qMakePair(width, height);
    }
    return made;
}

// A small PNG whose header claims another size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = encode(QImage(4, 4, QImage::Format_RGB32), "PNG");
    // The 8-byte signature and the 4-byte chunk length come first, so the type starts at offset
    // 12. Its 4 bytes and the 13 of data make 17, which puts the checksum at 12 + 17 = 29.
    QByteArray ihdr = bytes.mid(12, 17); // "IHDR" and its 13 bytes
    QByteArray size;
    put32(size, width);
    put32(size, height);
    // Width and height are the first 8 bytes after the 4-byte type. The replacement has the same
    // length, so no later offset moves.
    ihdr.replace(4, 8, size);
    bytes.replace(12, 17, ihdr);
    QByteArray crc;
    // The checksum is made anew for the changed header. With the old one a decoder could refuse
    // the file as damaged, and the test would say nothing about the size limits.
    put32(crc, crcOf(ihdr));
    bytes.replace(29, 4, crc);
    return bytes;
}

StandInReply picture(const QByteArray& bytes, const char* type = "image/png")
{
    StandInReply r;
    r.headers = {{"Content-Type", type}};
    r.body = bytes;
    return r;
}

// The xlink prefix is declared here so that the cases using xlink:href are well-formed XML and are
// judged by what they refer to. The 24 x 24 view box lets a 24 x 24 rectangle cover the whole
// picture.
const char* kSvgHead = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24" width="24" height="24">)";

QByteArray svg(const QByteArray& body) { return QByteArray(kSvgHead) + body + "</svg>"; }

QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// GoogleTest builds a new fixture for each test, so scripted replies and the request log start
// empty every time.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override { network.setProxy(QNetworkProxy::NoProxy); }

    // Fetches until the address has settled; the picture, null when there is none.
    QImage fetch(VXPictureFetcher& f, const QString& address, Kind kind)
    {
        // This is the helper's only call to picture, the one that may start a request, so the
        // tests can count requests exactly. A picture already in memory comes back at once without
        // waiting.
        QImage image = f.picture(address, kind);
        if (!image.isNull())
            return image;
        // An address refused outright is not loading, so the wait ends immediately. After 5000 ms
        // the helper gives up, and the caller then sees a null image just as for a failure.
        spinUntil([&] { return !f.isLoading(address, kind); }, 5000);
        return f.kept(address, kind);
    }

    // The test bodies hand this to their fetchers. Being a fixture member, it outlives those
    // fetchers, which are locals of the test.
    QNetworkAccessManager network;
    StandInHttpServer server;
};

} // namespace

// Each case runs the full path from address to kept picture and checks four things: whether a
// picture shows, how many requests the server saw, and how often each of the two signals fired.
TEST_F(Pictures, WhatArrivesIsShownAndWhatBreaksARuleIsNot)
{
    const QByteArray png = encode(redBlue(), "PNG");
    const qint64 limit = VXPictureLimits().maxBytes;
    // The padded replies below are sized from this default of 2,097,152 bytes. Pinning it makes a
    // changed default fail here, where the cause is plain.
    ASSERT_EQ(limit, 2 * 1024 * 1024);
    // A whole PNG padded to the limit exactly (a reader stops at its end chunk).
    QByteArray atLimit = png;
    atLimit.append(QByteArray(int(limit - png.size()), '\0'));
    // The body is over the limit by the length of the PNG itself. With no Content-Length sent, the
    // excess can only be noticed while the bytes arrive.
    StandInReply undeclared = picture(png + QByteArray(int(limit), '\0'));
    undeclared.contentLength = false;
    server.script("/a.png", picture(png));
    server.script("/a.jpg", picture(encode(redBlue(), "JPEG"), "image/jpeg"));
    server.script("/at-limit.png", picture(atLimit));
    server.script("/declared-over.png", picture(png + QByteArray(int(limit), '\0')));
    server.script("/undeclared-over.png", undeclared);
    server.script("/bomb.png", picture(bombPng(4000, 4000)));
    server.script("/claims-huge.png", picture(pngClaiming(100000, 100000)));
    server.script("/not-a-picture.png", picture("hello"));
    server.script("/icon.svg", picture(svg(R"s(<rect width="24" height="24" fill="#ff0000"/>)s"), "image/svg+xml"));
    // No script is set for gone.png, which serves as the missing picture. Of the redirects, only
    // this one stays on http and the same server.
    server.script("/moved-here", StandInReply::redirect("/a.png"));
    server.script("/moved-to-file", StandInReply::redirect("file:///etc/hostname"));
    // Host and port stay the same and only the scheme changes, so a refusal here is due to the
    // scheme.
    server.script("/moved-to-https", StandInReply::redirect(server.base().replace("http:", "https:").toUtf8() + "a.png"));
    server.script("/moved-to-ftp", StandInReply::redirect("ftp://127.0.0.1/a.png"));
    // An empty array would pass the size check that follows, so the bomb is first shown to have
    // been built.
    ASSERT_GT(bombPng(4000, 4000).size(), 0);
    EXPECT_LT(bombPng(4000, 4000).size(), limit) << "the bomb passes the byte limit: only the pixel limit stops it";

    const QString base = server.base();
    // The request count tells where a refusal happened. Zero means the address was turned down
    // before any network use, one means the reply or its redirect target was refused, and two
    // means the redirect was followed. The same icon.svg appears with both kinds, so only the kind
    // decides whether it shows.
    const struct {
        const char* name;
        QString address;
        Kind kind;
        bool shown;
        int requests; // requests the server sees
    } cases[] = {
        {"a PNG", base + "a.png", Kind::raster, true, 1},
        {"a JPEG", base + "a.jpg", Kind::raster, true, 1},
        {"a PNG as a category icon", base + "a.png", Kind::vector, true, 1},
        {"exactly the limit", base + "at-limit.png", Kind::raster, true, 1},
        {"over the limit, declared", base + "declared-over.png", Kind::raster, false, 1},
        {"over the limit, undeclared", base + "undeclared-over.png", Kind::raster, false, 1},
        {"a decompression bomb", base + "bomb.png", Kind::raster, false, 1},
        {"a header claiming a huge picture", base + "claims-huge.png", Kind::raster, false, 1},
        {"not a picture", base + "not-a-picture.png", Kind::raster, false, 1},
        {"missing", base + "gone.png", Kind::raster, false, 1},
        {"an SVG as an avatar", base + "icon.svg", Kind::raster, false, 1},
        {"an SVG as a category icon", base + "icon.svg", Kind::vector, true, 1},
        {"a redirect on the same server", base + "moved-here", Kind::raster, true, 2},
        {"a redirect to a file", base + "moved-to-file", Kind::raster, false, 1},
        {"a redirect to another scheme", base + "moved-to-https", Kind::raster, false, 1},
        {"a redirect to ftp", base + "moved-to-ftp", Kind::raster, false, 1},
        {"a file address", "file:///etc/hostname", Kind::raster, false, 0},
        {"an ftp address", "ftp://127.0.0.1/a.png", Kind::raster, false, 0},
        {"a data address", "data:image/png;base64," + QString::fromLatin1(png.toBase64()), Kind::raster, false, 0},
        {"no host", "http:///a.png", Kind::raster, false, 0},
        {"a relative address", "a.png", Kind::raster, false, 0},
        {"empty", "", Kind::raster, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VXPictureFetcher fetcher(network); // a fresh memory for each case
        QSignalSpy arrived(&fetcher, &VXPictureFetcher::arrived);
        QSignalSpy failed(&fetcher, &VXPictureFetcher::failed);
        // The server's log keeps growing through all cases, so each one is measured as a
        // difference from this point.
        const int before = int(server.requests().size());
        const QImage image = fetch(fetcher, c.address, c.kind);
        EXPECT_EQ(!image.isNull(), c.shown);
        EXPECT_EQ(int(server.requests().size()) - before, c.requests);
        EXPECT_EQ(arrived.count(), c.shown ? 1 : 0);
        // The failed signal belongs to requests that went out. An address refused without a
        // request, such as the file address, gives neither signal.
        EXPECT_EQ(failed.count(), !c.shown && c.requests > 0 ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(image.size(), QSize(160, 160)) << "kept as a square of the kept side";
            // The point lies in the left half, which is red in the source. JPEG is lossy, so the
            // check is for "not blue" and not for exact red.
            EXPECT_NE(image.pixelColor(20, 80), QColor(Qt::blue));
        }
    }
    // No header of ours reaches a picture host: no sign-in token, no cookie.
    for (const RawHttpRequest& r : server.requests()) {
        EXPECT_FALSE(r.hasHeader("Authorization")) << r.target.constData();
        EXPECT_FALSE(r.hasHeader("Cookie")) << r.target.constData();
    }
}

// Shows both sides of the memory: a good picture is served from it, and a failure is remembered
// for a limited time only.
TEST_F(Pictures, APictureIsFetchedOnceAndAFailureIsNotRetriedAtOnce)
{
    server.script("/a.png", picture(encode(redBlue(), "PNG")));
    VXPictureLimits limits;
    // A short wait keeps the test quick, yet 300 ms is long enough for the 30 ms check below to
    // fall well inside it.
    limits.retryAfterMs = 300;
    VXPictureFetcher fetcher(network, limits);
    const QString good = server.base() + "a.png";
    const QString bad = server.base() + "gone.png";

    // Many cards asking for the same avatar while it is on its way: one request.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(fetcher.picture(good, Kind::raster).isNull());
    // The event loop has not run since the first call, so no reply can have been handled and the
    // address must still be loading.
    EXPECT_TRUE(fetcher.isLoading(good, Kind::raster));
    ASSERT_TRUE(spinUntil([&] { return !fetcher.kept(good, Kind::raster).isNull(); }, 5000));
    EXPECT_FALSE(fetcher.picture(good, Kind::raster).isNull());
    EXPECT_EQ(server.requestsTo("/a.png").size(), 1) << "kept: a list made again fetches nothing";

    EXPECT_TRUE(fetch(fetcher, bad, Kind::raster).isNull());
    EXPECT_TRUE(fetcher.hasFailed(bad, Kind::raster));
    EXPECT_TRUE(fetcher.picture(bad, Kind::raster).isNull());
    // Gives a wrongly started request time to reach the server before the count is taken.
    spinFor(30);
    EXPECT_EQ(server.requestsTo("/gone.png").size(), 1) << "scrolling past a broken avatar does not hammer the host";
    // At least 350 ms have now passed since the failure, beyond the 300 ms limit, so it no longer
    // holds the address back.
    spinFor(limits.retryAfterMs + 50);
    EXPECT_FALSE(fetcher.hasFailed(bad, Kind::raster));
    EXPECT_TRUE(fetch(fetcher, bad, Kind::raster).isNull());
    EXPECT_EQ(server.requestsTo("/gone.png").size(), 2) << "tried again once the failure has aged";
}

TEST_F(Pictures, AFullMemoryLetsTheOldestPicturesGo)
{
    server.script("/a.png", picture(encode(redBlue(), "PNG")));
    server.script("/b.png", picture(encode(redBlue(), "PNG")));
    VXPictureLimits limits;
    // A kept picture is 160 x 160 pixels of 4 bytes, or 102,400 bytes. The limit of 103,424 holds
    // one, while two would need 204,800, so storing b.png must push out a.png.
    limits.cacheBytes = 160 * 160 * 4 + 1024; // room for one kept picture
    VXPictureFetcher fetcher(network, limits);
    ASSERT_FALSE(fetch(fetcher, server.base() + "a.png", Kind::raster).isNull());
    ASSERT_FALSE(fetch(fetcher, server.base() + "b.png", Kind::raster).isNull());
    EXPECT_TRUE(fetcher.kept(server.base() + "a.png", Kind::raster).isNull());
    EXPECT_FALSE(fetcher.kept(server.base() + "b.png", Kind::raster).isNull());
}

// Calls the decoder directly on the bytes, with no fetcher or server involved, so each refusal
// comes from the content of the SVG alone.
TEST_F(Pictures, AnSvgIsDrawnOnlyWhenItDrawsFromNothingOutsideItself)
{
    // A picture on this machine that an SVG could pull in if references were followed.
    vxtest::TempDir dir;
    const QString local = QString::fromStdString(dir.file("red.png"));
    QImage red(24, 24, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The file must really exist. Otherwise an image that failed to load would look the same as a
    // reference that was refused.
    ASSERT_TRUE(red.save(local));
    const QByteArray localRef = "file://" + local.toUtf8();
    const QByteArray inline64 = "data:image/png;base64," + encode(red, "PNG").toBase64();
    QByteArray many;
    // With the root element this makes 10,002 elements, all of them harmless, so only their number
    // can cause the refusal.
    for (int i = 0; i < 10001; ++i)
        many += "<rect width=\"1\" height=\"1\"/>";
    QByteArray deep;
    // Sixty-five open groups plus the root nest 66 levels deep. The closing tags follow, so the
    // XML is well-formed and depth is its only offence.
    for (int i = 0; i < 65; ++i)
        deep += "<g>";
    for (int i = 0; i < 65; ++i)
        deep += "</g>";
    QByteArray gz;
    {
        const QByteArray plain = svg(R"s(<rect width="24" height="24" fill="#ff0000"/>)s");
        gz = QByteArray("\x1f\x8b", 2) + plain; // the compressed form's mark is enough to be refused
    }

    // References by fragment, such as url(#g), are drawn. An inline data image is refused although
    // it carries its own bytes, and a style sheet import is refused even when it names a fragment.
    const struct {
        const char* name;
        QByteArray bytes;
        bool drawn;
    } cases[] = {
        {"shapes", svg(R"s(<rect width="24" height="24" fill="#ff0000"/>)s"), true},
        {"a gradient by fragment",
         svg(R"s(<defs><linearGradient id="g"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#f00"/></linearGradient></defs><rect width="24" height="24" fill="url(#g)"/>)s"),
         true},
        {"a use of its own fragment", svg(R"s(<defs><rect id="r" width="24" height="24" fill="#f00"/></defs><use xlink:href="#r"/>)s"), true},
        {"an image of a local file", svg("<image width=\"24\" height=\"24\" xlink:href=\"" + localRef + "\"/>"), false},
        {"an image of a local path", svg("<image width=\"24\" height=\"24\" href=\"" + local.toUtf8() + "\"/>"), false},
        {"an inline image", svg("<image width=\"24\" height=\"24\" xlink:href=\"" + inline64 + "\"/>"), false},
        {"a use of another document", svg(R"s(<use xlink:href="http://127.0.0.1:9/other.svg#r"/>)s"), false},
        {"a fill from another document", svg(R"s(<rect width="24" height="24" style="fill:url(http://127.0.0.1:9/p.svg#g)"/>)s"), false},
        {"a style sheet import", svg(R"s(<style>@import url(#x);</style><rect width="24" height="24"/>)s"), false},
        {"a style sheet url", svg(R"s(<style>rect { fill: url('http://127.0.0.1:9/g.svg#g') }</style><rect width="24" height="24"/>)s"), false},
        {"a feImage", svg("<filter id=\"f\"><feImage xlink:href=\"" + localRef + "\"/></filter><rect width=\"24\" height=\"24\" filter=\"url(#f)\"/>"), false},
        {"a script", svg(R"s(<script>alert(1)</script><rect width="24" height="24"/>)s"), false},
        {"a foreign object", svg(R"s(<foreignObject width="24" height="24"><p xmlns="http://www.w3.org/1999/xhtml">x</p></foreignObject>)s"), false},
        {"entities",
         QByteArray(R"s(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;">]>)s") +
             svg(R"s(<text>&b;</text>)s"),
         false},
        {"an external entity",
         QByteArray(R"s(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/hostname">]>)s") + svg("<text>&x;</text>"),
         false},
        {"compressed", gz, false},
        {"not an SVG root", "<html><body/></html>", false},
        {"broken XML", QByteArray(kSvgHead) + "<rect", false},
        {"an undeclared prefix", R"(<svg xmlns="http://www.w3.org/2000/svg"><use xl:href="#a"/></svg>)", false},
        {"too many elements", svg(many), false},
        {"too deep", svg(deep), false},
        {"empty", "", false},
    };
    const VXPictureLimits limits;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = VXPictureFetcher::decodeSvg(c.bytes, limits);
        EXPECT_EQ(!image.isNull(), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(image.size(), QSize(limits.keptSide, limits.keptSide));
            // Every drawn case paints the full view box red, the gradient through two red stops. A
            // fragment that was not resolved would leave the centre another colour.
            EXPECT_EQ(centre(image), QColor(Qt::red));
        }
    }
}

TEST_F(Pictures, AnSvgWithAnExternalReferenceSendsNothingThere)
{
    // The icon names a picture on the same server: neither the icon nor the picture shows, and
    // only the icon itself is requested.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture is valid and available, so a request for it would succeed and appear in the log.
    server.script("/leak.png", picture(encode(red, "PNG")));
    const QByteArray icon = svg("<image width=\"24\" height=\"24\" xlink:href=\"" + server.base().toUtf8() + "leak.png\"/>");
    server.script("/icon.svg", picture(icon, "image/svg+xml"));
    VXPictureFetcher fetcher(network);
    EXPECT_TRUE(fetch(fetcher, server.base() + "icon.svg", Kind::vector).isNull());
    // Leaves time for a late request to arrive, because an empty log straight after the refusal
    // would prove little.
    spinFor(100);
    EXPECT_EQ(server.requestsTo("/icon.svg").size(), 1);
    EXPECT_TRUE(server.requestsTo("/leak.png").isEmpty());
}

TEST_F(Pictures, TheRasterDecoderReadsOnlyCommonFormatsWithinThePixelLimit)
{
    VXPictureLimits limits;
    // The small bomb decodes, which shows that its maker builds valid files and that the large one
    // falls by size. A picture of 8193 x 10 has only 81,930 pixels, so its side must be what
    // refuses it. Forty bytes hold the signature, the 25-byte header chunk and 7 bytes more: a
    // readable size but no pixels.
    const struct {
        const char* name;
        QByteArray bytes;
        bool decoded;
    } cases[] = {
        {"PNG", encode(redBlue(), "PNG"), true},
        {"BMP", encode(redBlue(), "BMP"), true},
        {"a wide PNG (its middle square)", encode(QImage(300, 100, QImage::Format_RGB32), "PNG"), true},
        {"an SVG", svg(R"s(<rect width="24" height="24" fill="#ff0000"/>)s"), false},
        {"an icon file", encode(redBlue(32), "ICO"), false},
        {"made the bomb's way, small", bombPng(200, 120), true},
        {"a bomb", bombPng(4000, 4000), false},
        {"just over the pixel limit", pngClaiming(2897, 2897), false},
        {"over the side limit", pngClaiming(8193, 10), false},
        {"a zero size", pngClaiming(0, 10), false},
        {"cut short", encode(redBlue(), "PNG").left(40), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = VXPictureFetcher::decodeRaster(c.bytes, limits);
        EXPECT_EQ(!image.isNull(), c.decoded);
        if (c.decoded)
            EXPECT_EQ(image.size(), QSize(limits.keptSide, limits.keptSide));
    }
    // The middle square of a red-blue picture shows both halves.
    const QImage square = VXPictureFetcher::decodeRaster(encode(redBlue(), "PNG"), limits);
    // The halves meet at column 80 of 160. Columns 10 and 150 lie far from that seam, so blending
    // during scaling cannot reach them, and PNG keeps the colours exact.
    EXPECT_EQ(square.pixelColor(10, 80), QColor(Qt::red));
    EXPECT_EQ(square.pixelColor(150, 80), QColor(Qt::blue));
}
