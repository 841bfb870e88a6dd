// The downloads store: the zip fetched from the stand-in server, its unpacking, the store names
// and the folder choice, and archives built to lie (support/ZipBuilder.h).
#include "CommunityRig.h"

#include "support/TempDir.h"
#include "support/ZipBuilder.h"

#include "model/cloud/VXModelCloudPreset.h"
#include "model/cloud/tone_cloud_model.h"
#include "model/cloud/vx_file_manager.h"
#include "model/cloud/vx_zip_unpack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

#include <sys/time.h>

using vxtest::StandInReply;
using vxtest::ZipBuilder;

namespace {

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Every entry below `root`, relative to it, links included; sorted.
QStringList walk(const QString& root)
{
    // No FollowSymlinks flag is given, so a link to a folder is listed but not entered, and a loop
    // of links cannot trap the walk. Hidden and System also bring in dot names and links whose
    // target is missing, which a default listing would drop.
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The plus binds before the shift, so the marker joins the path into one string. A link
        // "evil" is listed as "evil ->link" and cannot compare equal to an expected plain file
        // "evil".
        found << QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isSymLink() ? QStringLiteral(" ->link") : QString());
    }
    // The file system gives entries in no fixed order, so the lists tests compare against must be
    // written in this sorted order, where "Bank A" comes before "Bank A%2FLead.prst".
    found.sort();
    return found;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that is missing or unreadable gives the same empty array as an empty file, so callers
    // compare against contents that are not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tag ends up in the text of Lead.prst, so a test can tell which of several downloads a file
// came from. Equal tags must give equal bytes, since tests build the archive a second time to
// compare it with the zip on disk.
QByteArray sampleZip(const QByteArray& tag = "one")
{
    ZipBuilder zip;
    zip.folder("Bank A/");
    zip.file("Bank A/Lead.prst", "lead patch " + tag);
    zip.file("Clean.prst", "clean patch").stored();
    return zip.bytes();
}

// The content type stays application/zip even when a caller passes JSON or HTML as the body, so
// those cases differ only in status and body.
StandInReply zipReply(const QByteArray& body, int status = 200)
{
    StandInReply r;
    r.status = status;
    r.body = body;
    r.headers = {{"Content-Type", "application/zip"}};
    return r;
}

VXModelCloudPreset patchItem(int64_t id, const QString& name)
{
    VXModelCloudPreset item;
    item.id = id;
    item.name = name;
    return item;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Unpacking, without the network.

struct UnpackCase {
    const char* what;
    ZipBuilder zip;
    bool ok;
    QStringList tree;    // what the target holds afterwards (ok cases)
    QStringList skipped; // entry names left out
};

class ZipUnpackTest : public ::testing::Test {
protected:
    vxtest::TempDir root;
    // The target is created here because the tests hand unpack a folder that already exists. It is
    // made anew for each test, as the fixture and its temporary folder are.
    QString target() const
    {
        const QString t = qpath(root.path() / "Presets" / "item");
        QDir().mkpath(t);
        return t;
    }
};

TEST_F(ZipUnpackTest, FolderEntriesStayFoldersAndFileEntriesLieFlatInTheTarget)
{
    const QString t = target();
    const VXZipUnpack::Result r = VXZipUnpack::unpack(sampleZip(), t);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The folder entry "Bank A/" becomes a real folder, yet the file "Bank A/Lead.prst" is not put
    // inside it: its slash is written as %2F and it lies beside the folder as a single name.
    EXPECT_EQ(walk(t), (QStringList{"Bank A", "Bank A%2FLead.prst", "Clean.prst"}));
    EXPECT_EQ(readAll(t + "/Bank A%2FLead.prst"), QByteArray("lead patch one"));
    EXPECT_EQ(readAll(t + "/Clean.prst"), QByteArray("clean patch"));
    EXPECT_TRUE(QFileInfo(t + "/Bank A").isDir());
}

TEST_F(ZipUnpackTest, HostileNamesAndLinksNeverLeaveTheTarget)
{
    // 300 bytes is more than the 255 that common file systems allow for one name.
    const QByteArray longName(300, 'n');
    struct Case {
        const char* what;
        QByteArray name;
        bool folder;
        QString expected; // the entry in the target, or "" when it is left out
    };
    // File and folder entries follow different rules. In a file name both kinds of slash become
    // %2F, so "../x" turns into the single name "..%2Fx" and is kept. A folder entry keeps its
    // nesting, so one that is absolute or has a ".." part is left out whole, while "one/two/" is
    // created as two levels.
    const Case cases[] = {
        {"parent escape file", "../x", false, "..%2Fx"},
        {"deep parent escape file", "../../../../tmp/evil", false, "..%2F..%2F..%2F..%2Ftmp%2Fevil"},
        {"absolute file", "/abs", false, "%2Fabs"},
        {"backslash path", "a\\b", false, "a%2Fb"},
        {"dot-dot file", "..", false, ""},
        {"dot file", ".", false, ""},
        {"control character", "a\nb.prst", false, ""},
        {"name too long", longName, false, ""},
        {"hidden file is kept", ".hidden", false, ".hidden"},
        {"parent escape folder", "../evil/", true, ""},
        {"absolute folder", "/abs/", true, ""},
        {"dot-dot inside folder", "ok/../../x/", true, ""},
        {"backslash dot-dot folder", "a\\..\\..\\b\\", true, ""},
        {"plain nested folder", "one/two/", true, "one/two"},
    };
    for (const Case& c : cases) {
        // Each row gets its own folder, with the target two levels down. Walking from the top then
        // shows anything written one or two levels too high, and an entry that went further away
        // shows up as missing from the target.
        vxtest::TempDir scratch;
        const QString t = qpath(scratch.path() / "Presets" / "item");
        QDir().mkpath(t);
        ZipBuilder zip;
        if (c.folder)
            zip.folder(c.name);
        else
            zip.file(c.name, "data");
        const VXZipUnpack::Result r = VXZipUnpack::unpack(zip.bytes(), t);
        // Leaving an entry out is not a failure: the unpacking still succeeds and reports the name
        // in skipped.
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        const QStringList everything = walk(qpath(scratch.path()));
        QStringList expectedTree{"Presets", "Presets/item"};
        // Parent folders are listed as well as the last one, so "one/two" adds "Presets/item/one"
        // and "Presets/item/one/two". An encoded name such as "a%2Fb" holds no slash and adds one
        // path.
        if (!QString(c.expected).isEmpty()) {
            QString path = "Presets/item";
            for (const QString& part : QString(c.expected).split('/')) {
                path += '/' + part;
                expectedTree << path;
            }
        }
        expectedTree.sort();
        EXPECT_EQ(everything, expectedTree) << c.what;
        // Each archive has one entry, so skipped must be empty exactly when an entry is expected
        // on disk.
        EXPECT_EQ(r.skipped.isEmpty(), !QString(c.expected).isEmpty()) << c.what;
    }
}

TEST_F(ZipUnpackTest, LinksAreLeftOutAndNothingFollowsThem)
{
    const QString t = target();
    ZipBuilder zip;
    // The link has to come before the file of the same name. If the link were created, writing the
    // later "evil" entry would go through it to the link's target.
    zip.link("evil", "/etc/passwd");
    // The trailing slash makes this name look like a folder, which checks that the link type
    // decides and not the spelling.
    zip.link("up/", "..");
    zip.file("evil", "written over a link?");
    zip.file("kept.prst", "ok");
    const VXZipUnpack::Result r = VXZipUnpack::unpack(zip.bytes(), t);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(walk(t), (QStringList{"evil", "kept.prst"}));
    EXPECT_FALSE(QFileInfo(t + "/evil").isSymLink());
    EXPECT_EQ(readAll(t + "/evil"), QByteArray("written over a link?"));
    // "evil" is listed once, for the link; the file entry with the same name was written and so is
    // not reported.
    EXPECT_EQ(r.skipped, (QStringList{"evil", "up/"}));
}

TEST_F(ZipUnpackTest, ArchivesOverTheLimitsFailWhateverTheyDeclare)
{
    const QByteArray zeros2M(2 * 1024 * 1024, '\0');
    const QByteArray oneMiB(1024 * 1024, 'a');
    QByteArray noise(600 * 1024, '\0');
    uint32_t x = 12345;
    // A generator with a fixed seed gives the same bytes on every run, and they hardly compress,
    // so the ratio limit is not what stops these entries. The top byte is taken because the low
    // bits of such a generator repeat after short periods.
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }

    struct Case {
        const char* what;
        std::function<void(ZipBuilder&)> build;
        VXZipUnpack::Limits limits;
        bool ok;
    };
    // Tighter limits let the 600 KiB noise entry break the 512 KiB entry cap although its header
    // declares 100 bytes. Rows that give {} run with the unpacker's default limits.
    VXZipUnpack::Limits small;
    small.maxEntryBytes = 512 * 1024;
    small.maxTotalBytes = 1024 * 1024;
    // Several rows sit on either side of a limit: 1000 entries pass and 1001 fail, 4 MiB passes
    // and one byte more fails. The 1,000,000 zeros compress about as well as the 2 MiB of zeros,
    // but stay under 1 MiB (1,048,576 bytes), where the ratio is not held against them. The large
    // entries are stored so that the ratio plays no part.
    const Case cases[] = {
        {"1000 entries pass", [](ZipBuilder& z) { for (int i = 0; i < 1000; ++i) z.file("f" + QByteArray::number(i), "x"); }, {}, true},
        {"1001 entries", [](ZipBuilder& z) { for (int i = 0; i < 1001; ++i) z.file("f" + QByteArray::number(i), "x"); }, {}, false},
        {"one entry over 4 MiB", [](ZipBuilder& z) { z.file("big", QByteArray(4 * 1024 * 1024 + 1, 'b')).stored(); }, {}, false},
        {"one entry of 4 MiB, stored", [](ZipBuilder& z) { z.file("big", QByteArray(4 * 1024 * 1024, 'b')).stored(); }, {}, true},
        {"ratio over 100 above 1 MiB", [&](ZipBuilder& z) { z.file("bomb", zeros2M); }, {}, false},
        {"ratio under the floor", [](ZipBuilder& z) { z.file("zeros", QByteArray(1000 * 1000, '\0')); }, {}, true},
        {"total over the limit", [&](ZipBuilder& z) { z.file("a", noise).stored(); z.file("b", noise).stored(); }, small, false},
        {"lying size: declares 100 bytes, inflates 600 KiB", [&](ZipBuilder& z) { z.file("liar", noise).declareSize(100); }, small, false},
        {"lying size: declares 0, stored 1 MiB", [&](ZipBuilder& z) { z.file("liar", oneMiB).stored().declareSize(0); }, small, false},
        {"lying compressed size: declares 4 GiB", [&](ZipBuilder& z) { z.file("liar", zeros2M).declareCompressed(0xFFFFFFF0u); }, {}, false},
        {"bad crc", [](ZipBuilder& z) { z.file("crc", "hello").crc = 1; }, {}, false},
    };
    for (const Case& c : cases) {
        vxtest::TempDir scratch;
        const QString t = qpath(scratch.path() / "t");
        QDir().mkpath(t);
        ZipBuilder zip;
        c.build(zip);
        const VXZipUnpack::Result r = VXZipUnpack::unpack(zip.bytes(), t, c.limits);
        EXPECT_EQ(r.ok, c.ok) << c.what << ": " << r.error.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(r.error.isEmpty()) << c.what;
            // A refused archive must also stop early, not inflate everything and check afterwards.
            // With the small limits the bound is 1 MiB plus 64 KiB of slack, or 1,114,112 bytes,
            // whatever size the entry declares.
            EXPECT_LE(r.inflatedBytes, std::max(c.limits.maxTotalBytes, c.limits.maxEntryBytes) + 64 * 1024) << c.what;
        }
    }
}

TEST_F(ZipUnpackTest, WhatIsNotAZipFails)
{
    const QString t = target();
    // The bodies are nothing at all, plain text, a bare local header signature, and a real archive
    // cut off long before the central directory at its end. They share one target, so the walk
    // after the loop catches a leftover from any of them.
    for (const QByteArray& body : {QByteArray(), QByteArray("not a zip"), QByteArray("PK\x03\x04", 4), sampleZip().left(40)}) {
        const VXZipUnpack::Result r = VXZipUnpack::unpack(body, t);
        EXPECT_FALSE(r.ok) << body.toHex().toStdString();
    }
    EXPECT_TRUE(walk(t).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Store names and folders.

TEST(DownloadsStoreNames, NamesBecomeStoreNames)
{
    const QString name40 = QString(40, 'x');
    const QString slash25 = QStringLiteral("Blues/Rock Jam Session"); // 22 units with "/"
    const QString over240(241, 'y');
    // A slash in the name is what triggers the cut to 20 UTF-16 units and the percent encoding: 40
    // units without a slash stay whole and "Lead (clean)" keeps its spaces. Apart from that, a
    // leading dot becomes %2E, so ".." gives "%2E.", a control character is encoded alone, an
    // empty name falls back to the id, and 241 units are cut to 20 even without a slash.
    const struct {
        QString name;
        int64_t id;
        QString expected;
    } cases[] = {
        {"Blues/Rock", 1, "Blues%2FRock"},
        {slash25 + "xyz", 1, "Blues%2FRock%20Jam%20Sessi"}, // cut to 20 units, then encoded
        {"Blues/Rock Jam Sessx", 1, "Blues%2FRock%20Jam%20Sessx"}, // exactly 20: whole
        {name40, 1, name40},                                     // no "/": unchanged
        {"Lead (clean) ~ 'x'!*", 1, "Lead (clean) ~ 'x'!*"},
        {"a/b(c)~*!'", 1, "a%2Fb(c)~*!'"},
        {"Grüße/Ton", 1, "Gr%C3%BC%C3%9Fe%2FTon"},
        {"", 57, "57"},
        {"..", 1, "%2E."},
        {".", 1, "%2E"},
        {".hidden", 1, "%2Ehidden"},
        {"./x", 1, "%2E%2Fx"},
        {"tab\there", 1, "tab%09here"},
        {over240, 1, QString(20, 'y')},
        {"雨/夜", 1, "%E9%9B%A8%2F%E5%A4%9C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VXFileManager::storeName(c.name, c.id), c.expected) << c.name.toStdString();
    // A cut through a surrogate pair leaves the half out.
    const QString emoji = QString(19, 'a') + QString::fromUtf8("\xF0\x9F\x8E\xB8") + "/x";
    EXPECT_EQ(VXFileManager::storeName(emoji, 1), QString(19, 'a'));
}

TEST(DownloadsStoreNames, TheFirstFreeFolderIsTaken)
{
    vxtest::TempDir root;
    const QString presets = qpath(root.path());
    // The call only picks a name and creates nothing, which is why "Lead_1" is offered twice below
    // until the test makes that folder. The lowest free number wins, not the highest plus one:
    // with Lead and Lead_2 present the answer is Lead_1, and once that exists it is Lead_3.
    EXPECT_EQ(VXFileManager::freeFolderName(presets, "Lead"), "Lead");
    QDir(presets).mkdir("Lead");
    EXPECT_EQ(VXFileManager::freeFolderName(presets, "Lead"), "Lead_1");
    QDir(presets).mkdir("Lead_2");
    EXPECT_EQ(VXFileManager::freeFolderName(presets, "Lead"), "Lead_1");
    QDir(presets).mkdir("Lead_1");
    EXPECT_EQ(VXFileManager::freeFolderName(presets, "Lead"), "Lead_3");
}

TEST(DownloadsStoreNames, StateTexts)
{
    // The text is the type name, a dot and the enumerator exactly as it is spelt in the code, so
    // renaming an enumerator changes the text too.
    EXPECT_EQ(cloudCellStateText(CloudCellState::CloudCellState_Download_Sucess),
              "CloudCellState.CloudCellState_Download_Sucess");
    EXPECT_EQ(cloudCellStateText(CloudCellState::CloudCellState_Connect_Error), "CloudCellState.CloudCellState_Connect_Error");
}

// ---------------------------------------------------------------------------------------------
// Downloads against the stand-in server.

class DownloadsStoreTest : public vxtest::CommunityRig {
protected:
    void SetUp() override
    {
        // The rig comes first because user and server are its members. The user data is set and
        // its posted events are drained before the store is built, so they do not arrive in the
        // middle of a test. The id "1234" is what later appears as uid in the request.
        CommunityRig::SetUp();
        user->setUserData(QString(), QStringLiteral("a@b.cd"), QStringLiteral("Nick"), QStringLiteral("tok"),
                          QStringLiteral("1234"));
        vxtest::drainPosted();
        rebuild(HttpRequestTiming());
    }
    void TearDown() override
    {
        // The store was built on the rig's requests and user, so it must go before the rig takes
        // those down.
        store.reset();
        CommunityRig::TearDown();
    }

    void rebuild(const HttpRequestTiming& timing)
    {
        // The old store is dropped before makeLayer sets up the request layer it was built on.
        // Building the new store also runs the sweep of stale staging folders, which one test
        // below relies on.
        store.reset();
        makeLayer(timing);
        store = std::make_unique<VXFileManager>(qpath(root.path()), *requests, *user);
    }

    // Starts a download and runs the event loop until the callback has stored a state or the time
    // is up. On a timeout the result is empty, which compares unequal to every state, so a
    // callback that does not come fails the check.
    std::optional<CloudCellState> download(const VXModelCloudPreset& item, int timeoutMs = 8000)
    {
        std::optional<CloudCellState> got;
        store->downloadPresetFile(item, &context, [&](CloudCellState s) { got = s; });
        vxtest::spinUntil([&] { return got.has_value(); }, timeoutMs);
        return got;
    }

    QString presets() const { return qpath(root.path() / "Presets"); }

    // The store keeps fetched zips in DownloadPresets or DownloadTones below this folder and
    // unpacks both kinds into Presets.
    vxtest::TempDir root;
    std::unique_ptr<VXFileManager> store;
};

TEST_F(DownloadsStoreTest, TheRequestIsAPlainGetWithIdAndUserId)
{
    server.script("/api/v1/presetdownload", zipReply(sampleZip()));
    ASSERT_EQ(download(patchItem(57, "Lead")), CloudCellState::CloudCellState_Download_Sucess);
    ASSERT_EQ(server.requests().size(), 1);
    const vxtest::RawHttpRequest& r = server.requests().at(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/api/v1/presetdownload?id=57&uid=1234");
    // The user does have a token, "tok", set in SetUp; this request must go out without it.
    EXPECT_FALSE(r.hasHeader("Authorization"));
    // Not ours: the network stack may name its locale, never the editor's language flag.
    EXPECT_NE(r.header("Accept-language"), "en");
    EXPECT_NE(r.header("Accept-language"), "zh");
    const HttpRequestTiming timing;
    EXPECT_EQ(timing.presetDownload.connectMs, 60000);
    EXPECT_EQ(timing.presetDownload.idleMs, 60000);
}

TEST_F(DownloadsStoreTest, AUserIdCannotAddQueryFields)
{
    // Left as it is, the "&" would start a second id field and the "#" would end the query.
    // Encoded, the whole string stays the value of uid.
    user->setUserData(QString(), "a@b.cd", "Nick", "tok", "12&id=1#x");
    vxtest::drainPosted();
    server.script("/api/v1/presetdownload", zipReply(sampleZip()));
    ASSERT_EQ(download(patchItem(57, "Lead")), CloudCellState::CloudCellState_Download_Sucess);
    EXPECT_EQ(server.requests().at(0).target, "/api/v1/presetdownload?id=57&uid=12%26id%3D1%23x");
}

TEST_F(DownloadsStoreTest, ResultsAndWhatStaysOnDisk)
{
    HttpRequestTiming timing;
    // Short limits let the stalled reply time out well within the 8 seconds download() waits. The
    // timing is handed over when the layer is made, so the fixture has to be rebuilt for it to
    // count.
    timing.presetDownload = VXHttpLimits{400, 400};
    rebuild(timing);

    StandInReply stall = zipReply(sampleZip()).as(StandInReply::Mode::stallAfterAccept);
    StandInReply cut = zipReply(sampleZip()).as(StandInReply::Mode::shortBody);
    cut.partialBytes = 20;
    StandInReply notFound = zipReply("{\"code\":404}", 404);
    StandInReply notZip = zipReply("<html>hello</html>");
    StandInReply server500 = zipReply(sampleZip(), 500);

    struct Case {
        const char* what;
        std::optional<StandInReply> reply; // none: the port is closed
        CloudCellState state;
        // The zip is kept whenever a whole body came with status 200, even if it then fails to
        // unpack, as the HTML row shows. An error status or a cut body leaves none.
        bool zipKept;
    };
    // The refused port has to stay last: it closes the server, and nothing in the loop opens it
    // again.
    const Case cases[] = {
        {"zip", zipReply(sampleZip()), CloudCellState::CloudCellState_Download_Sucess, true},
        {"404", notFound, CloudCellState::CloudCellState_Downloading_Error, false},
        {"500 with a zip body", server500, CloudCellState::CloudCellState_Downloading_Error, false},
        {"stall", stall, CloudCellState::CloudCellState_Downloading_Error_Timeout, false},
        {"cut body", cut, CloudCellState::CloudCellState_Downloading_Error, false},
        {"200 not a zip", notZip, CloudCellState::CloudCellState_Downloading_Error, true},
        {"refused port", std::nullopt, CloudCellState::CloudCellState_Connect_Error, false},
    };
    for (const Case& c : cases) {
        // The same store serves all rows, so it has to make its folders again after this. Without
        // the removal, the zip and the Lead folder of the first row would show up in later ones.
        QDir(qpath(root.path())).removeRecursively();
        if (c.reply)
            server.script("/api/v1/presetdownload", *c.reply);
        else
            server.close();
        const std::optional<CloudCellState> got = download(patchItem(57, "Lead"));
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_EQ(*got, c.state) << c.what << " got " << cloudCellStateText(*got).toStdString();
        const QStringList tree = walk(qpath(root.path()));
        QStringList expected{"DownloadPresets", "Presets"};
        if (c.state == CloudCellState::CloudCellState_Download_Sucess)
            expected << "Presets/Lead" << "Presets/Lead/Bank A" << "Presets/Lead/Bank A%2FLead.prst"
                     << "Presets/Lead/Clean.prst";
        if (c.zipKept)
            expected << "DownloadPresets/Lead.zip";
        expected.sort();
        // A failure before the reply makes no folder at all.
        QStringList tolerant = tree;
        // Either both folders exist or neither does. Only a completely empty tree is filled in, so
        // a single folder or a stray file still fails, and so does a success that wrote nothing.
        if (tree.isEmpty()) {
            tolerant << "DownloadPresets" << "Presets";
            tolerant.sort();
        }
        EXPECT_EQ(tolerant, expected) << c.what;
    }
}

TEST_F(DownloadsStoreTest, ABodyOverTheLimitIsRefusedWithoutAZip)
{
    // One byte over the limit is enough to be refused. The wait is longer than usual because the
    // body is large.
    server.script("/api/v1/presetdownload", zipReply(QByteArray(VXFileManager::kMaxZipBytes + 1, 'z')));
    EXPECT_EQ(download(patchItem(57, "Big"), 20000), CloudCellState::CloudCellState_Downloading_Error);
    EXPECT_FALSE(QFile::exists(qpath(root.path() / "DownloadPresets" / "Big.zip")));
    EXPECT_TRUE(QDir(presets()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(DownloadsStoreTest, AFailedReDownloadKeepsTheEarlierZip)
{
    server.script("/api/v1/presetdownload", zipReply(sampleZip("first")));
    ASSERT_EQ(download(patchItem(57, "Lead")), CloudCellState::CloudCellState_Download_Sucess);
    StandInReply cut = zipReply(sampleZip("second")).as(StandInReply::Mode::shortBody);
    cut.partialBytes = 30;
    server.script("/api/v1/presetdownload", cut);
    EXPECT_EQ(download(patchItem(57, "Lead")), CloudCellState::CloudCellState_Downloading_Error);
    // The second body breaks off partway, so it must not have touched the stored zip. The tags
    // differ, so the bytes show which download the file holds.
    EXPECT_EQ(readAll(qpath(root.path() / "DownloadPresets" / "Lead.zip")), sampleZip("first"));
    // Hidden entries are listed too, so a staging folder left by the failed attempt would show up
    // beside "Lead".
    EXPECT_EQ(QDir(presets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Lead"});
}

TEST_F(DownloadsStoreTest, RepeatedDownloadsTakeNumberedFoldersAndReuseAGap)
{
    int served = 0;
    // The counter goes into each archive as its tag, so the contents of a folder tell which
    // request filled it.
    server.script("/api/v1/presetdownload", [&](const vxtest::RawHttpRequest&) {
        return zipReply(sampleZip(QByteArray::number(++served)));
    });
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(download(patchItem(57, "Blues/Rock")), CloudCellState::CloudCellState_Download_Sucess);
    EXPECT_EQ(QDir(presets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Blues%2FRock", "Blues%2FRock_1", "Blues%2FRock_2"}));
    // There is one zip per store name and each download replaces it, so the third is what remains,
    // while the unpacked folders pile up side by side.
    EXPECT_EQ(readAll(qpath(root.path() / "DownloadPresets" / "Blues%2FRock.zip")), sampleZip("3"));
    EXPECT_EQ(readAll(presets() + "/Blues%2FRock_1/Bank A%2FLead.prst"), QByteArray("lead patch 2"));

    // With _1 removed, the fourth download fills the gap although _2 is still there.
    ASSERT_TRUE(QDir(presets() + "/Blues%2FRock_1").removeRecursively());
    ASSERT_EQ(download(patchItem(57, "Blues/Rock")), CloudCellState::CloudCellState_Download_Sucess);
    EXPECT_EQ(readAll(presets() + "/Blues%2FRock_1/Bank A%2FLead.prst"), QByteArray("lead patch 4"));
}

TEST_F(DownloadsStoreTest, DownloadsSharingAStoreNameRunOneAfterTheOther)
{
    int served = 0;
    // Goes up when the server receives a request and down when a "Same" download reports its
    // result. The "Other" callback does not lower it, so that request counts for the rest of the
    // test. Run in order, the peak is one "Same" plus "Other", or 2; all four at once would give
    // 4.
    int openAtOnce = 0;
    int maxOpen = 0;
    server.script("/api/v1/presetdownload", [&](const vxtest::RawHttpRequest&) {
        ++openAtOnce;
        maxOpen = std::max(maxOpen, openAtOnce);
        // The delay keeps each request open long enough for an overlapping one to be counted.
        return zipReply(sampleZip(QByteArray::number(++served))).after(150);
    });
    QList<CloudCellState> results;
    for (int i = 0; i < 3; ++i)
        store->downloadPresetFile(patchItem(57, "Same"), &context, [&](CloudCellState s) {
            results << s;
            --openAtOnce;
        });
    // Another name is not held up.
    std::optional<CloudCellState> other;
    store->downloadPresetFile(patchItem(58, "Other"), &context, [&](CloudCellState s) { other = s; });
    ASSERT_TRUE(vxtest::spinUntil([&] { return results.size() == 3 && other; }, 10000));
    EXPECT_EQ(results, QList<CloudCellState>(3, CloudCellState::CloudCellState_Download_Sucess));
    EXPECT_EQ(server.requestsTo("/api/v1/presetdownload").size(), 4);
    EXPECT_EQ(QDir(presets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Other", "Same", "Same_1", "Same_2"}));
    // At most the "Same" one and the "Other" one were open together.
    EXPECT_LE(maxOpen, 2);
}

TEST_F(DownloadsStoreTest, CapturesKeepTheirZipApartAndUnpackIntoPresets)
{
    server.script("/api/v1/presetdownload", zipReply(sampleZip()));
    ToneListElement tone;
    tone.id = 9;
    tone.name = QStringLiteral("Amp");
    std::optional<CloudCellState> got;
    // Captures use the same address and query as patches; what differs on disk is the folder that
    // holds the zip.
    store->downloadToneFile(tone, &context, [&](CloudCellState s) { got = s; });
    ASSERT_TRUE(vxtest::spinUntil([&] { return got.has_value(); }, 8000));
    EXPECT_EQ(*got, CloudCellState::CloudCellState_Download_Sucess);
    EXPECT_EQ(server.requests().at(0).target, "/api/v1/presetdownload?id=9&uid=1234");
    EXPECT_TRUE(QFile::exists(qpath(root.path() / "DownloadTones" / "Amp.zip")));
    EXPECT_TRUE(QFile::exists(presets() + "/Amp/Clean.prst"));
}

// Sets a path's times (the link itself for a link) so far in the past.
static void agePath(const QString& path, int secondsAgo)
{
    struct timeval t[2];
    t[0].tv_sec = t[1].tv_sec = time(nullptr) - secondsAgo;
    t[0].tv_usec = t[1].tv_usec = 0;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with the path's times unchanged.
    ASSERT_EQ(lutimes(path.toLocal8Bit().constData(), t), 0) << qPrintable(path);
}

TEST_F(DownloadsStoreTest, StagingFoldersACrashLeftAreSweptWhenTheStoreOpens)
{
    const QString p = presets();
    vxtest::TempDir elsewhere;
    const QString outside = qpath(elsewhere.path());
    auto plant = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    };
    plant(outside + "/keep.prst");
    // Only this folder meets all the conditions for removal: the ".unpack-" prefix, a real folder
    // and an old enough time. The others planted in Presets each miss one: Fresh1 is too new,
    // Link99 is a link, ".unpack-file" is a plain file, and Lead and .hidden lack the prefix.
    plant(p + "/.unpack-Ab12Cd/half.prst");             // a crash mid-unpack, an hour ago
    plant(p + "/.unpack-Ab12Cd/deeper/more.clo");
    ASSERT_TRUE(QFile::link(outside, p + "/.unpack-Ab12Cd/out")); // a link inside: removed, not followed
    plant(p + "/.unpack-Fresh1/now.prst");              // another editor unpacking right now
    ASSERT_TRUE(QFile::link(outside, p + "/.unpack-Link99")); // not a folder the store made
    plant(p + "/.unpack-file");
    plant(p + "/Lead/Lead.prst");                       // a finished download
    plant(p + "/.hidden/x.prst");
    const int hour = 3600;
    // Ageing has to come after all the planting, because adding an entry to a folder sets that
    // folder's modification time to now.
    agePath(p + "/.unpack-Ab12Cd/deeper", hour);
    agePath(p + "/.unpack-Ab12Cd", hour);
    agePath(p + "/.unpack-Link99", hour);
    agePath(p + "/.unpack-file", hour);
    agePath(p + "/Lead", hour);
    agePath(p + "/.hidden", hour);

    rebuild(HttpRequestTiming()); // the store opens again, as at the next start
    EXPECT_EQ(walk(p), (QStringList{".hidden", ".hidden/x.prst", ".unpack-Fresh1", ".unpack-Fresh1/now.prst",
                                    ".unpack-Link99 ->link", ".unpack-file", "Lead", "Lead/Lead.prst"}));
    EXPECT_EQ(walk(outside), QStringList{"keep.prst"}) << "nothing a link points at is touched";
    EXPECT_EQ(VXFileManager::sweepStaleStaging(p), 0) << "nothing stale is left";

    // Once it is stale too, the next opening sweeps the other one; a store with no Presets folder
    // yet is left as it is.
    agePath(p + "/.unpack-Fresh1", VXFileManager::kStaleStagingSeconds + 60);
    // The result counts the staging folders removed, not the files in them. The extra 60 seconds
    // put the folder clearly past the limit.
    EXPECT_EQ(VXFileManager::sweepStaleStaging(p), 1);
    EXPECT_FALSE(QFileInfo::exists(p + "/.unpack-Fresh1"));
    vxtest::TempDir empty;
    EXPECT_EQ(VXFileManager::sweepStaleStaging(qpath(empty.path() / "Presets")), 0);
    EXPECT_FALSE(QFileInfo::exists(qpath(empty.path() / "Presets")));
}

TEST_F(DownloadsStoreTest, HostileArchivesLeaveNothingOutsideTheirFolderAndNoPartialFolder)
{
    // 5 MiB of bytes that hardly compress, so an entry made from them fails on its size and not on
    // its ratio.
    QByteArray noise(5 * 1024 * 1024, '\0');
    uint32_t x = 7;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    struct Case {
        const char* what;
        std::function<void(ZipBuilder&)> build;
        // False means that the whole archive is refused. In the first row the bad entries are
        // merely left out, so the download still succeeds with the rest.
        bool unpacks;
    };
    const Case cases[] = {
        {"escapes", [](ZipBuilder& z) {
             z.file("../x", "1");
             z.file("/abs", "2");
             z.file("..", "3");
             z.file("a\\b", "4");
             z.folder("../../up/");
             z.folder("/abs/");
             z.link("lnk", "/etc");
             z.file("ok.prst", "5");
         }, true},
        {"too many entries", [](ZipBuilder& z) { for (int i = 0; i < 1001; ++i) z.file("f" + QByteArray::number(i), "x"); }, false},
        {"entry too big after good ones", [&](ZipBuilder& z) {
             z.file("good.prst", "good");
             // This comes after good.prst, so unpacking has already begun when it fails; the
             // checks below expect no Item folder to remain from it.
             z.file("big", noise);
         }, false},
        {"bomb", [](ZipBuilder& z) { z.file("bomb", QByteArray(3 * 1024 * 1024, '\0')); }, false},
        {"lying size", [&](ZipBuilder& z) { z.file("liar", noise.left(4 * 1024 * 1024 + 10)).declareSize(10); }, false},
    };
    for (const Case& c : cases) {
        QDir(qpath(root.path())).removeRecursively();
        ZipBuilder zip;
        c.build(zip);
        server.script("/api/v1/presetdownload", zipReply(zip.bytes()));
        const std::optional<CloudCellState> got = download(patchItem(57, "Item"));
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_EQ(*got, c.unpacks ? CloudCellState::CloudCellState_Download_Sucess
                                  : CloudCellState::CloudCellState_Downloading_Error)
            << c.what;
        for (const QString& entry : walk(qpath(root.path()))) {
            // The slash at the end of "Presets/Item/" matters: without it a second folder such as
            // "Presets/Item_1" would pass as inside.
            const bool inside = entry == "Presets" || entry == "DownloadPresets" || entry == "DownloadPresets/Item.zip" ||
                                entry == "Presets/Item" || entry.startsWith("Presets/Item/");
            EXPECT_TRUE(inside) << c.what << ": " << entry.toStdString();
            EXPECT_FALSE(entry.endsWith("->link")) << c.what;
        }
        // With Hidden set, a staging folder that stayed behind would be listed here as well, so a
        // refused archive must leave Presets with no entries at all.
        const QStringList folders = QDir(presets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(folders, c.unpacks ? QStringList{"Item"} : QStringList{}) << c.what;
    }
    // The first case's survivors, as the escaping rules name them.
    server.script("/api/v1/presetdownload", zipReply([] {
        ZipBuilder z;
        z.file("../x", "1");
        z.file("a\\b", "4");
        z.link("lnk", "/etc");
        return z.bytes();
    }()));
    QDir(qpath(root.path())).removeRecursively();
    ASSERT_EQ(download(patchItem(57, "Item")), CloudCellState::CloudCellState_Download_Sucess);
    // The Hidden flag is needed for the result itself: "..%2Fx" starts with a dot and would be
    // missing from a plain listing. The link "lnk" has no entry of any kind.
    EXPECT_EQ(QDir(presets() + "/Item").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"..%2Fx", "a%2Fb"}));
}
