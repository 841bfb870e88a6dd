// The cover picture of the upload forms: the multipart body it travels in, the bounded read of a
// picked picture, the nearest-neighbour scaling to 300 x 200 and its JPEG, the upload's replies
// against the stand-in server, and what the form shows and sends after a failure or two quick
// picks. Also where the form's files are staged.
#include "UploadRig.h"

#include "provider/upload/upload_cover.h"
#include "provider/upload/upload_multipart.h"
#include "provider/upload/upload_staging.h"
#include "utils/vx_private_temp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

using vxtest::MultipartPart;
using vxtest::StandInReply;

// ---------------------------------------------------------------- multipart

TEST(Multipart, TheBodyByteForByte)
{
    // A fixed boundary makes the whole body predictable. The field's ü has to travel as the UTF-8
    // bytes C3 BC.
    VXMultipartForm form(QByteArrayLiteral("b0"));
    form.addField("name", QStringLiteral("Lead ü"));
    form.addFile("file", QStringLiteral("A01-1-Lead.prst"), QByteArrayLiteral("DATA"));
    EXPECT_EQ(form.contentType(), QByteArrayLiteral("multipart/form-data; boundary=b0"));
    EXPECT_EQ(form.body(), QByteArrayLiteral("--b0\r\n"
                                             "Content-Disposition: form-data; name=\"name\"\r\n\r\n"
                                             "Lead \xC3\xBC\r\n"
                                             "--b0\r\n"
                                             "Content-Disposition: form-data; name=\"file\"; filename=\"A01-1-Lead.prst\"\r\n"
                                             "Content-Type: application/octet-stream\r\n\r\n"
                                             "DATA\r\n"
                                             "--b0--\r\n"));
    // A fresh form has a boundary of its own.
    EXPECT_NE(VXMultipartForm().boundary(), VXMultipartForm().boundary());
}

// Checks the quoting twice: the quoted text itself, then a whole form parsed back, which would
// show an extra header or shifted data if a name broke out of its quotes.
TEST(Multipart, AFileNameCannotEndItsHeaderLine)
{
    struct Case {
        const char* name;
        const char* quoted;
    };
    // Quotes and backslashes get a backslash before them, while carriage returns and line feeds
    // are dropped. In the fifth name the text after the breaks therefore stays inside the quotes
    // as harmless characters. A trailing backslash is doubled, or it would escape the closing
    // quote.
    const Case cases[] = {
        {"plain.clo", "plain.clo"},
        {"Lead( A01-1 ).clo", "Lead( A01-1 ).clo"},
        {"say \"hi\".clo", "say \\\"hi\\\".clo"},
        {"back\\slash.clo", "back\\\\slash.clo"},
        {"x\r\nContent-Type: text/html\r\n\r\nevil.clo", "xContent-Type: text/htmlevil.clo"},
        {"end\\", "end\\\\"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(VXMultipartForm::quotedFileName(name), QByteArray(c.quoted)) << c.name;
        VXMultipartForm form(QByteArrayLiteral("bb"));
        form.addFile("file", name, QByteArrayLiteral("D"));
        const auto parts = vxtest::readMultipart(form.contentType(), form.body());
        // The checks after this one dereference the parse result, so a body that cannot be parsed
        // ends the test here.
        ASSERT_TRUE(parts) << c.name;
        ASSERT_EQ(parts->size(), 1) << c.name;
        // Two headers exactly: the disposition and the content type.
        EXPECT_EQ(parts->at(0).headers.size(), 2) << c.name;
        EXPECT_EQ(parts->at(0).contentType, QByteArrayLiteral("application/octet-stream")) << c.name;
        EXPECT_EQ(parts->at(0).data, QByteArrayLiteral("D")) << c.name;
    }
}

// ---------------------------------------------------------------- scaling and encoding

// Each pixel names its own position, so a scaled pixel tells where it was taken from.
QImage positions(int w, int h)
{
    // Red and green hold the low bytes of x and y; blue holds x / 256 in its upper four bits and y
    // / 256 in its lower four. At x = 999, y = 200 that gives red 231, green 200, blue 48.
    // Positions stay distinct up to 4096 pixels each way.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

TEST(CoverScaling, EveryOutputPixelIsTheNearestSourcePixel)
{
    // Covers the unchanged size, whole and fractional reductions, sizes one pixel off, and sources
    // smaller than the cover, where one source pixel is repeated.
    const QSize sizes[] = {{300, 200}, {600, 400}, {450, 300}, {301, 199}, {1000, 201}, {150, 100}, {7, 3}, {299, 1}};
    for (const QSize size : sizes) {
        const QImage src = positions(size.width(), size.height());
        const QImage out = VXUploadCover::scaleToCover(src);
        ASSERT_EQ(out.size(), QSize(300, 200));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // The source index is rounded down, not to the closest centre: at width 450, x =
                // 299 gives 448.5 and so 448. As x stays below 300 the index stays below the
                // width, for example 6 at width 7. The product is taken in 64 bits before the
                // division.
                const int sx = int(qint64(x) * size.width() / 300), sy = int(qint64(y) * size.height() / 200);
                // ASSERT, because a wrong formula would otherwise report up to 60000 pixels for a
                // single size.
                ASSERT_EQ(out.pixel(x, y), src.pixel(sx, sy))
                    << size.width() << "x" << size.height() << " at " << x << "," << y;
            }
    }
    // A null picture passes through as null and is not turned into a blank cover.
    EXPECT_TRUE(VXUploadCover::scaleToCover(QImage()).isNull());
}

TEST(CoverScaling, TheJpegIsABaselinePictureOf300By200)
{
    // Very wide and very tall sources still come out at 300 x 200: the picture is stretched to the
    // frame and its proportions are not kept here.
    for (const QSize size : {QSize(1200, 90), QSize(40, 900), QSize(300, 200)}) {
        const QByteArray jpeg = VXUploadCover::encodeJpeg(VXUploadCover::scaleToCover(positions(size.width(), size.height())));
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << size.width();
        // Searching for the marker pair works because in JPEG scan data an FF byte is followed by
        // 00 or a restart marker, so picture content cannot look like a frame header.
        EXPECT_TRUE(jpeg.contains("\xFF\xC0")) << "baseline frame";
        EXPECT_FALSE(jpeg.contains("\xFF\xC2")) << "no progressive frame";
        QImage back;
        ASSERT_TRUE(back.loadFromData(jpeg, "JPEG"));
        EXPECT_EQ(back.size(), QSize(300, 200));
    }
    // Quality 100 keeps a flat colour within a step or two.
    QImage flat(300, 200, QImage::Format_RGB32);
    flat.fill(qRgb(200, 40, 90));
    QImage back;
    // The flat picture already has the cover's size, so it goes straight to the encoder and only
    // the encoding can shift its colour.
    ASSERT_TRUE(back.loadFromData(VXUploadCover::encodeJpeg(flat), "JPEG"));
    const QRgb c = back.pixel(150, 100);
    EXPECT_NEAR(qRed(c), 200, 3);
    EXPECT_NEAR(qGreen(c), 40, 3);
    EXPECT_NEAR(qBlue(c), 90, 3);
}

// ---------------------------------------------------------------- the picked picture

quint32 crc32(const QByteArray& bytes)
{
    // The CRC-32 that PNG uses, bit by bit: start with all ones, shift right, and invert at the
    // end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended into the upper bits.
        // Below, 0u - (crc & 1u) is all ones or zero, which applies the polynomial only when the
        // lowest bit was set.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds one PNG chunk: big-endian length, type, data, then the CRC.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    const auto be32 = [&out](quint32 v) {
        for (int s = 24; s >= 0; s -= 8)
            out += char((v >> s) & 0xFF);
    };
    // The length counts the data alone, so the empty IEND chunk writes 0, while the CRC below
    // covers the type as well as the data.
    be32(quint32(data.size()));
    out += type + data;
    const QByteArray crcOf = type + data;
    be32(crc32(crcOf));
    return out;
}

// A PNG whose header claims width x height (its pixels are never there).
QByteArray claimingPng(quint32 width, quint32 height)
{
    // Width and height take four bytes each, high byte first, and five more follow, giving the 13
    // bytes an IHDR chunk must have.
    QByteArray ihdr;
    for (quint32 v : {width, height})
        for (int s = 24; s >= 0; s -= 8)
            ihdr += char((v >> s) & 0xFF);
    // The length is passed explicitly because the literal contains zero bytes, at which the plain
    // constructor would stop. The literals below need it for the same reason.
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           chunk("IEND", {});
}

// Keeps the test pictures in a temporary folder that QTemporaryDir removes together with the
// fixture.
class CoverPicture : public ::testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed by its destructor on return, so the caller can read it
        // through the path at once.
        f.write(bytes);
        return path;
    }
    QByteArray png(int w, int h)
    {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        // Encodes in memory, so a test can lengthen or shorten the bytes before they become a
        // file.
        positions(w, h).save(&b, "PNG");
        return bytes;
    }
    QTemporaryDir dir;
};

TEST_F(CoverPicture, OnlyAPictureWithinTheBoundsIsRead)
{
    EXPECT_EQ(VXUploadCover::readPicture(write("ok.png", png(64, 48))).size(), QSize(64, 48));
    // Over 20 MiB: not read at all, whatever it holds.
    QByteArray big = png(8, 8);
    // Pads a valid picture with zeros to one byte over the limit. They come after the picture's
    // end, so the decoder would still accept it, and size alone decides.
    big.append(QByteArray(VXUploadCover::kMaxPictureBytes + 1 - big.size(), '\0'));
    EXPECT_TRUE(VXUploadCover::readPicture(write("big.png", big)).isNull());
    // The limit is inclusive: dropping one byte makes the same content readable.
    big.chop(1); // exactly the limit: read
    EXPECT_FALSE(VXUploadCover::readPicture(write("limit.png", big)).isNull());
    // A small file that claims a picture too big to decode.
    EXPECT_TRUE(VXUploadCover::readPicture(write("claims.png", claimingPng(30000, 30000))).isNull());
    // The content decides and not the name; a text file called .png gives a null picture, as does
    // a missing file.
    EXPECT_TRUE(VXUploadCover::readPicture(write("text.png", "not a picture")).isNull());
    EXPECT_TRUE(VXUploadCover::readPicture(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

// ---------------------------------------------------------------- the upload

class CoverUpload : public vxtest::UploadRig {
protected:
    void SetUp() override
    {
        UploadRig::SetUp();
        signIn(QStringLiteral("tok-1"));
        remake(false);
    }
    // The cover refers to the staging and to the base fixture's layer, so it is destroyed first
    // and the base is torn down last.
    void TearDown() override
    {
        cover.reset();
        staging.reset();
        UploadRig::TearDown();
    }
    // Replaces the cover and its staging. The old cover goes before the staging it refers to is
    // replaced. A test that calls makeLayer() has to call this afterwards, so that the cover gets
    // the new request layer.
    void remake(bool keepsUrl)
    {
        cover.reset();
        staging = std::make_unique<VXUploadStaging>();
        cover = std::make_unique<VXUploadCover>(*requests, connectivity, interactions, *staging, keepsUrl);
    }
    // Crops a picture and waits for its upload's end; true when it was accepted.
    bool crop(const QImage& framed = positions(90, 60))
    {
        QSignalSpy ended(cover.get(), &VXUploadCover::uploadEnded);
        cover->cropped(framed);
        // An upload can end inside cropped() itself, and wait() would not see that signal, so the
        // count is looked at first.
        EXPECT_TRUE(ended.count() > 0 || ended.wait(5000));
        // False stands for both a refused upload and one that never ended; the latter has already
        // failed the expectation above.
        return !ended.isEmpty() && ended.last().at(0).toBool();
    }
    static QByteArray accepted(const char* id, const char* url = "https://cdn.test/c.jpg")
    {
        return QByteArray(R"({"code":200,"state":"ok","msg":"","data":{"fileId":")") + id + R"(","url":")" + url + R"("}})";
    }
    std::unique_ptr<VXUploadStaging> staging;
    std::unique_ptr<VXUploadCover> cover;
};

TEST_F(CoverUpload, TheRequestCarriesTheCroppedJpegUnderItsOwnName)
{
    setLanguage("zh");
    server.script("/api/v1/uploadPresetCover", StandInReply::json(accepted("F1")));
    // The source is 900 x 600, so the 300 x 200 found in the request below shows that the scaled
    // picture was sent and not the original.
    ASSERT_TRUE(crop(positions(900, 600)));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& r = server.requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Authorization"), "tok-1");
    EXPECT_EQ(r.header("Accept-language"), "zh");
    const auto parts = vxtest::readMultipart(r.header("Content-Type"), r.body);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 1);
    EXPECT_EQ(parts->at(0).name, "file");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^cropped_[0-9]{13}\\.jpg$")).match(QString::fromLatin1(parts->at(0).fileName)).hasMatch())
        << parts->at(0).fileName.constData();
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(parts->at(0).data, "JPEG"));
    EXPECT_EQ(sent.size(), QSize(300, 200));
    EXPECT_EQ(cover->fileId(), QStringLiteral("F1"));
    EXPECT_TRUE(cover->isShown());
    // The staged file and the uploaded part share one name, which ties what is shown to what was
    // sent.
    EXPECT_EQ(QFileInfo(cover->localPath()).fileName().toLatin1(), parts->at(0).fileName);
    EXPECT_TRUE(interactions.toasts().empty());
}

TEST_F(CoverUpload, RepliesAndWhatTheyShow)
{
    struct Case {
        const char* name;
        StandInReply reply;
        QStringList toasts;
    };
    const QString timeout = QStringLiteral("Data transfer timeout. Please try again.");
    // The server's own msg is shown for codes 401, 403 and 500, while 402 and 404 fail without a
    // toast. Replies of the wrong shape show the timeout text: fileId must be a string and code a
    // number. With HTTP status 502 even a well-formed acceptance is refused.
    const Case cases[] = {
        {"401", StandInReply::json(R"({"code":401,"msg":"A"})"), {"A"}},
        {"403", StandInReply::json(R"({"code":403,"msg":"B"})"), {"B"}},
        {"500", StandInReply::json(R"({"code":500,"msg":"C"})"), {"C"}},
        {"402", StandInReply::json(R"({"code":402,"msg":"D"})"), {}},
        {"404", StandInReply::json(R"({"code":404,"msg":"E"})"), {}},
        {"a numeric fileId", StandInReply::json(R"({"code":200,"data":{"fileId":17}})"), {timeout}},
        {"a text code", StandInReply::json(R"({"code":"200","data":{"fileId":"x"}})"), {timeout}},
        {"not JSON", StandInReply::json("<html>"), {timeout}},
        {"an error status", StandInReply::json(accepted("Z"), 502), {timeout}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The toasts add up across the cases, so they are cleared to let each case see only its
        // own.
        interactions.shown.clear();
        server.script("/api/v1/uploadPresetCover", c.reply);
        EXPECT_FALSE(crop());
        EXPECT_EQ(toastTexts(), c.toasts);
        EXPECT_EQ(cover->fileId(), QString());
        EXPECT_FALSE(cover->isShown());
    }
}

TEST_F(CoverUpload, AStalledUploadEndsAtItsLimit)
{
    HttpRequestTiming t;
    t.uploadPresetCover = VXHttpLimits{300, 300};
    makeLayer(t);
    // The cover from SetUp() was built on the layer just replaced, so it is made again to work
    // under the limit of 300.
    remake(false);
    server.script("/api/v1/uploadPresetCover", StandInReply::json(accepted("F")).as(StandInReply::Mode::stallAfterAccept));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(crop());
    // Below the 5000 ms that crop() would wait, so a pass means the upload's own limit ended it.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Data transfer timeout. Please try again.")});
}

TEST_F(CoverUpload, AFailureAfterASuccessKeepsTheShownCoverAndItsIdInStep)
{
    server.script("/api/v1/uploadPresetCover", StandInReply::json(accepted("F1")));
    ASSERT_TRUE(crop());
    const QString first = cover->localPath();
    // Connected after the first success, so it counts only changes caused by the failures, and
    // there must be none.
    QSignalSpy changed(cover.get(), &VXUploadCover::coverChanged);
    // One reply is a refusal by the server and the other cannot be decoded; both must leave the
    // cover as it was.
    for (const QByteArray& reply : {QByteArray(R"({"code":500,"msg":"no"})"), QByteArray("garbage")}) {
        server.script("/api/v1/uploadPresetCover", StandInReply::json(reply));
        EXPECT_FALSE(crop());
        // Shown is what is sent: the first cover, with its id.
        EXPECT_TRUE(cover->isShown());
        EXPECT_EQ(cover->localPath(), first);
        EXPECT_EQ(cover->fileId(), QStringLiteral("F1"));
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CoverUpload, OnlyTheNewestOfTwoQuickPicksCounts)
{
    int n = 0;
    server.script("/api/v1/uploadPresetCover", [&n](const vxtest::RawHttpRequest&) {
        // The first answer comes late, the second at once.
        return ++n == 1 ? StandInReply::json(accepted("OLD")).after(400) : StandInReply::json(accepted("NEW"));
    });
    QSignalSpy ended(cover.get(), &VXUploadCover::uploadEnded);
    cover->cropped(positions(30, 20));
    // The first request must have reached the server before the second pick. Otherwise the handler
    // could count the second pick as n = 1 and give it the late answer.
    ASSERT_TRUE(server.waitForRequests(1));
    cover->cropped(positions(60, 40));
    ASSERT_TRUE(ended.wait(5000));
    // 700 ms is longer than the 400 ms delay of the first answer, so by now it could have replaced
    // the id or ended a second time.
    vxtest::spinFor(700); // the late answer has had its time
    // The overtaken upload ends without a signal of its own, so whoever listens hears only about
    // the newest pick.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(cover->fileId(), QStringLiteral("NEW"));
    QImage shown(cover->localPath());
    EXPECT_EQ(shown.size(), QSize(300, 200));
}

TEST_F(CoverUpload, TheCaptureFormNeedsAndKeepsTheAddress)
{
    // With keepsUrl set, a reply with a fileId but no url is refused and leaves the address empty;
    // only the second reply, which has both, is accepted.
    remake(true);
    server.script("/api/v1/uploadPresetCover", StandInReply::json(R"({"code":200,"data":{"fileId":"F"}})"));
    EXPECT_FALSE(crop());
    EXPECT_EQ(cover->url(), QString());
    server.script("/api/v1/uploadPresetCover", StandInReply::json(accepted("F2", "https://cdn.test/2.jpg")));
    EXPECT_TRUE(crop());
    EXPECT_EQ(cover->url(), QStringLiteral("https://cdn.test/2.jpg"));
    EXPECT_EQ(cover->fileId(), QStringLiteral("F2"));
}

TEST_F(CoverUpload, WithoutNetworkNothingIsSent)
{
    connectivity.value = VXNetworkStatus::Reachability::Disconnected;
    cover->cropped(positions(30, 20));
    // Runs what was posted, so a request waiting in the event queue would have started before the
    // connections are counted.
    vxtest::drainPosted();
    // The leading space belongs to the message.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral(" Network Not Connected")});
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_FALSE(cover->isShown());
}

TEST_F(CoverUpload, AnUnreadablePickOpensNoCrop)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("claims.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(claimingPng(40000, 40000));
    // Closed before the pick so that the bytes are on disk when the cover reads the path.
    f.close();
    QSignalSpy crop(cover.get(), &VXUploadCover::cropRequested);
    cover->pick();
    ASSERT_NE(interactions.open(vxtest::RecordingInteractions::Kind::pick), nullptr);
    // Calling onPicked by hand takes the place of the user's choice in the file dialog.
    interactions.open(vxtest::RecordingInteractions::Kind::pick)->onPicked({path});
    EXPECT_EQ(crop.count(), 0);
    EXPECT_EQ(toastTexts(), QStringList{QString::fromLatin1(VXUploadCover::kUnreadablePicture)});
    // A good picture opens the crop on it.
    positions(120, 80).save(path, "PNG");
    // The recorded pick is answered a second time without another pick(), and the path now holds a
    // real picture. The signal carries it at its full 120 x 80; scaling comes after the crop.
    interactions.open(vxtest::RecordingInteractions::Kind::pick)->onPicked({path});
    ASSERT_EQ(crop.count(), 1);
    EXPECT_EQ(crop.at(0).at(0).value<QImage>().size(), QSize(120, 80));
}

// ---------------------------------------------------------------- staging

TEST_F(CoverUpload, CoversAreStagedPrivatelyAndGoWithTheForm)
{
    server.script("/api/v1/uploadPresetCover", StandInReply::json(accepted("F1")));
    ASSERT_TRUE(crop());
    // Kept in a local because it is needed after the staging is gone.
    const QString folder = staging->path();
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // The slash is part of the comparison, so a sibling folder whose name merely begins the same
    // does not match.
    EXPECT_TRUE(folder.startsWith(vxPrivateTempFolder() + QLatin1Char('/'))) << folder.toStdString();
    EXPECT_TRUE(cover->localPath().startsWith(folder));
    struct stat st {};
    // lstat() does not follow a symbolic link, so the mode is that of the entry itself.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask drops the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(QDir(shared).exists(QStringLiteral("ResizedImages")));
    const QString attempt = staging->newAttempt();
    EXPECT_TRUE(QDir(attempt).exists());
    const QString second = staging->newAttempt();
    EXPECT_FALSE(QDir(attempt).exists()) << "an attempt removes the one before";
    EXPECT_TRUE(QDir(second).exists());
    // The folder goes with the staging, which must outlive the cover that refers to it.
    cover.reset();
    staging.reset();
    EXPECT_FALSE(QDir(folder).exists());
}

} // namespace
