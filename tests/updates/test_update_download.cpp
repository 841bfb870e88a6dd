// Update downloads into their file against the stand-in server: the progress, and every way a
// download can fail without leaving a partial file or losing the file that was there.
#include "UpdateRig.h"

#include "utils/vx_download.h"

#include <QDir>
#include <QFile>

using namespace vxtest;

namespace {

// What one download told its listeners. The flags start as false, so a download that never ended
// and one that failed both show `ok` as false; only `ended` tells them apart.
struct Outcome {
    bool ended = false;
    bool ok = false;
    QString error;
    QList<QPair<qint64, qint64>> progress;
};

class UpdateDownload : public UpdateRig {
protected:
    QString target() const { return dir.filePath(QStringLiteral("firmware.bin")); }

    // Runs one download in the event loop until finished() or the time limit, and returns what its
    // signals said. `path` is the key given to server.script(): "/f.bin" loses its slash here
    // because base() already ends with one.
    Outcome fetch(const QByteArray& path, VXDownloadLimits limits = {}, int timeoutMs = 8000)
    {
        Outcome out;
        auto* download = new VXFileDownload(root->network(), QUrl(server.base() + QString::fromLatin1(path.mid(1))),
                                            target(), limits, &context);
        QObject::connect(download, &VXFileDownload::progress,
                         [&](qint64 received, qint64 total) { out.progress.append({received, total}); });
        QObject::connect(download, &VXFileDownload::finished, [&](bool ok, const QString& error) {
            EXPECT_FALSE(out.ended) << "finished twice";
            out.ended = true;
            out.ok = ok;
            out.error = error;
        });
        download->start();
        EXPECT_TRUE(spinUntil([&] { return out.ended; }, timeoutMs));
        spinFor(20); // a second finished() would come now
        return out;
    }

    // WriteOnly truncates, so in a loop each case starts again from the same eight bytes, whatever
    // the case before it left.
    void putOldFile() const
    {
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old file");
    }

    QByteArray targetBytes() const
    {
        QFile f(target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Nothing but the target (and the preferences) in the folder: no partial file left behind.
    QStringList strayFiles() const
    {
        // Hidden files are listed too, so a partial file under a dot name is also caught.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("prefs.ini"));
        names.removeAll(QStringLiteral("firmware.bin"));
        return names;
    }
};

// Byte i is the low byte of i * 7: 36 gives 252, 37 gives 259 and so 3. As 7 is odd, the pattern
// repeats only after 256 bytes, so content shifted by a few bytes does not compare equal.
QByteArray body(int n)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 7);
    return b;
}

TEST_F(UpdateDownload, ProgressFollowsTheDeclaredSizeAndTheFileIsWhole)
{
    StandInReply reply;
    reply.body = body(2048);
    // Drips of 512 cut the 2048 bytes into four pieces 30 ms apart, so progress can be seen part
    // way: the pair (512, 2048) looked for below is the first piece on its own.
    reply.mode = StandInReply::Mode::slowDrip;
    reply.dripBytes = 512;
    reply.dripIntervalMs = 30;
    server.script("/f.bin", reply);
    // With an old file in place, success must also mean that it was replaced.
    putOldFile();
    const Outcome out = fetch("/f.bin");
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(targetBytes(), body(2048));
    ASSERT_FALSE(out.progress.isEmpty());
    for (const auto& [received, total] : out.progress)
        EXPECT_EQ(total, 2048);
    EXPECT_TRUE(out.progress.contains(qMakePair(qint64(512), qint64(2048))));
    EXPECT_EQ(out.progress.back().first, 2048);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(',')).toStdString();
}

TEST_F(UpdateDownload, WithoutContentLengthItEndsWhenTheServerCloses)
{
    StandInReply reply;
    reply.body = body(3000);
    // With no declared length the total is unknown, which the reports give as -1, and the closing
    // of the connection is what marks the end of the body.
    reply.contentLength = false;
    server.script("/f.bin", reply);
    const Outcome out = fetch("/f.bin");
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(targetBytes(), body(3000));
    for (const auto& [received, total] : out.progress)
        EXPECT_EQ(total, -1);
}

TEST_F(UpdateDownload, FailuresLeaveTheOldFileAndNoPartialOne)
{
    struct Case {
        const char* name;
        StandInReply reply;
        VXDownloadLimits limits;
    };
    StandInReply shortBody;
    shortBody.body = body(2048);
    shortBody.mode = StandInReply::Mode::shortBody;
    shortBody.partialBytes = 1000;
    StandInReply stall;
    stall.body = body(2048);
    stall.mode = StandInReply::Mode::stallMidBody;
    stall.partialBytes = 512;
    StandInReply large;
    large.body = body(4096);
    StandInReply silent = StandInReply::json("").as(StandInReply::Mode::stallAfterAccept);
    // The two stalling cases set the second limit to 300, so they end long before fetch() stops
    // waiting at 8000 ms. The size case allows 1024 against a body of 4096 bytes.
    const std::vector<Case> cases = {
        {"404", StandInReply::json(R"({"code":404})", 404), {}},
        {"short body", shortBody, {}},
        {"receive stall", stall, {10000, 300, 0}},
        {"no answer", silent, {10000, 300, 0}},
        {"over the size cap", large, {10000, 60000, 1024}},
        {"closed at once", StandInReply::json("").as(StandInReply::Mode::closeWithoutAnswer), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("/f.bin", c.reply);
        putOldFile();
        const Outcome out = fetch("/f.bin", c.limits);
        // Needed beside the check of `ok`, which is also false for a download that just hung until
        // the time limit.
        EXPECT_TRUE(out.ended);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(targetBytes(), QByteArray("old file"));
        EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(UpdateDownload, ARefusedConnectionEndsOnceAndWritesNothing)
{
    // The address is read while the server still listens; after close() it leads to a port that
    // refuses.
    const QString base = server.base();
    server.close();
    Outcome out;
    auto* download = new VXFileDownload(root->network(), QUrl(base + QStringLiteral("f.bin")), target(), {}, &context);
    QObject::connect(download, &VXFileDownload::finished, [&](bool ok, const QString&) {
        EXPECT_FALSE(out.ended);
        out.ended = true;
        out.ok = ok;
    });
    download->start();
    ASSERT_TRUE(spinUntil([&] { return out.ended; }, 5000));
    EXPECT_FALSE(out.ok);
    // No old file was put here, so the target must not exist at all, not even empty.
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(strayFiles().isEmpty());
}

TEST_F(UpdateDownload, AFolderThatCannotBeWrittenFailsWithoutConnecting)
{
    Outcome out;
    // The folders under `missing` are never made, so the file cannot be opened. The count of zero
    // connections below shows that this is found out before the network is touched.
    auto* download = new VXFileDownload(root->network(), QUrl(server.base() + QStringLiteral("f.bin")),
                                        dir.filePath(QStringLiteral("missing/folder/f.bin")), {}, &context);
    QObject::connect(download, &VXFileDownload::finished, [&](bool ok, const QString&) {
        out.ended = true;
        out.ok = ok;
    });
    download->start();
    ASSERT_TRUE(spinUntil([&] { return out.ended; }, 5000));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(server.connectionCount(), 0);
}

} // namespace
