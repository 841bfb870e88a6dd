// Current-form patch files: writing, naming and importing, with every unreadable file refused.
#include "OldPatchFile.h"
#include "PatchTestSupport.h"
#include "support/FileCost.h"
#include "support/TempDir.h"

#include "VXLibTools.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "usb_tools/VXDeviceManager.h"
#include "utils/source_dir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace vxtest;

// Puts patch streams through the text form of a patch file and back, and checks what reaches the
// processor link and the patch list on the way. A stream is compressed, written as a JSON list of
// numbers and wrapped in Base64; import undoes these layers and sends the stream behind a
// four-byte patch number. The tests build streams from the shared filled patch, spoil one layer at
// a time, and compare the messages and list rows recorded in PatchLinks before and after. The
// helpers here do plain binary file access, so expected bytes do not pass through the code under
// test. A missing file reads as an empty array, which callers have to check for.
QByteArray readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Binary mode keeps newline bytes as they are on every platform. The folder has to exist already,
// because an output stream does not create one and the failure is not reported here.
void writeFile(const std::string& path, const QByteArray& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
}

// Builds the message body an import should send: the patch number as four little-endian bytes,
// then the unpacked stream. Patch 4 gives 04 00 00 00 in front of the stream.
VXByteList transferBytes(int index, const VXByteList& stream)
{
    VXByteList expected = le32(index);
    append(expected, stream);
    return expected;
}

// Points into the source tree, not the build folder, so the tests read the committed files. An
// empty name gives the folder itself, which the fixture writer uses to create it.
std::string fixture(const char* name)
{
    return std::string(vxSourceDir()) + "/tests/patch/fixtures/" + name;
}

// Takes the text apart with Qt's own Base64 decoder and spells the expected JSON by hand. A round
// trip alone would still pass if encoder and decoder shared the same mistake.
TEST(PatchFileForm, TextIsBase64OfTheJsonListOfCompressedBytes)
{
    const VXByteList stream = filledPreset().getStreamBytes();
    const QByteArray text = VXPresetFile::encodePresetFileText(stream);
    ASSERT_FALSE(text.isEmpty());
    // The text has to be a single line, as the import refuses Base64 that is followed by a line
    // end.
    EXPECT_FALSE(text.contains('\n'));
    const QByteArray json = QByteArray::fromBase64(text);
    const VXByteList compressed = VXDeviceManager::startCompressData(stream);
    QByteArray expected = "[";
    // The comma goes before every number except the first, so the bytes 17, 0, 5 become [17,0,5]
    // without spaces. The comparison below is byte for byte, so added whitespace would fail it.
    for (size_t i = 0; i < compressed.size(); ++i)
        expected += (i ? "," : "") + QByteArray::number(compressed[i]);
    expected += "]";
    EXPECT_EQ(json, expected);
    EXPECT_EQ(VXPresetFile::decodePresetFileText(text), stream);
}

TEST(PatchFileForm, CommittedFixtureReadsAndIsRewrittenByteForByte)
{
    // Written once by this code from the filled test patch; the form must not drift.
    const QByteArray committed = readFile(fixture("filled.prst"));
    // A missing fixture reads as empty, so the test stops here instead of failing later with a
    // confusing mismatch.
    ASSERT_FALSE(committed.isEmpty());
    const VXByteList stream = filledPreset().getStreamBytes();
    EXPECT_EQ(VXPresetFile::decodePresetFileText(committed), stream);
    // This holds the compressor's output steady as well as the text form: other compressed bytes
    // for the same stream would fail here even if they still decoded correctly.
    EXPECT_EQ(VXPresetFile::encodePresetFileText(stream), committed);
}

// Exports once and imports the same file twice, first to a numbered patch and then to the edit
// buffer, which is chosen by index -1.
TEST(PatchFileExport, WrittenFileImportsAsTheSameStream)
{
    PatchLinks links;
    TempDir dir;
    const VXByteList stream = filledPreset().getStreamBytes();
    const QString path = QString::fromStdString(dir.file("A01-1-Crunch.prst"));
    ASSERT_TRUE(VXPresetFile::exportPresetToFilePath(path, stream));

    ASSERT_TRUE(VXPresetFile::importPreset(path, 4, links).ok());
    // The count is asserted before the first message is indexed; with nothing sent, the access
    // below would run past the end of the list.
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x1000001u);
    EXPECT_EQ(links.sent[0].bytes, transferBytes(4, stream));
    EXPECT_EQ(links.rows[4], (ListRow { "Crunch Lead", "Blues", "Mara", "Edge of breakup, bright" }));

    // Into the edit buffer: the same stream, no row changes.
    const auto rows = links.rows;
    ASSERT_TRUE(VXPresetFile::importPreset(path, -1, links).ok());
    // The first import's message is still in the list, so the last one is compared. Index -1 goes
    // out as FF FF FF FF.
    EXPECT_EQ(links.sent.back().bytes, transferBytes(-1, stream));
    EXPECT_EQ(links.rows, rows);
}

// Tries one export that succeeds over an existing file and three that must fail, then looks at
// what is left in the folder.
TEST(PatchFileExport, ReplacesAFileOnlyWhenCompleteAndLeavesNothingBehind)
{
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("Syslog.log"));
    writeFile(path.toStdString(), "old contents");
    // The path is used as given, so the .log name stays without a .prst ending although the
    // content is in the patch form.
    ASSERT_TRUE(VXPresetFile::exportPresetToFilePath(path, { 1, 2, 250 }));
    EXPECT_EQ(VXPresetFile::decodePresetFileText(readFile(path.toStdString())), (VXByteList { 1, 2, 250 }));

    // Data that cannot be compressed into the tools' buffer: failure, and the old file stays.
    VXByteList noise(49990);
    // A fixed start value gives the same noise on every run. The unsigned multiplication wraps,
    // and the top byte is taken because the low bits of such a generator repeat quickly; the first
    // byte from 7 is 204.
    uint32_t x = 7;
    for (auto& b : noise)
        b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    // At this point the file holds the encoded bytes 1, 2, 250, not the old contents, so this is
    // the text that has to survive the failed export.
    const QByteArray before = readFile(path.toStdString());
    EXPECT_FALSE(VXPresetFile::exportPresetToFilePath(path, noise));
    EXPECT_EQ(readFile(path.toStdString()), before);

    // A folder that does not exist.
    EXPECT_FALSE(VXPresetFile::exportPresetToFilePath(QString::fromStdString(dir.file("missing/x.prst")), { 1 }));

    // A target that is a folder cannot be replaced.
    QDir(QString::fromStdString(dir.path().string())).mkdir("taken.prst");
    EXPECT_FALSE(VXPresetFile::exportPresetToFilePath(QString::fromStdString(dir.file("taken.prst")), { 1 }));

    // Hidden files are listed too, so that a leftover temporary file with a dot name would show
    // up. The folder taken.prst does not appear, because the filter asks for files only.
    const QStringList left = QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList { "Syslog.log" }));
}

// Asking for a name does not reserve it: the test has to create each file itself before the same
// call moves on to the next counter. The plain name is tried first, then the counter starts at 1
// after a space.
TEST(PatchFileNames, FirstFreeNameWithACounter)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    EXPECT_EQ(VXPresetFile::getSaveFileWithSavePath(folder, "A01-1-Clean"), folder + "/A01-1-Clean.prst");
    writeFile(dir.file("A01-1-Clean.prst"), "x");
    EXPECT_EQ(VXPresetFile::getSaveFileWithSavePath(folder, "A01-1-Clean"), folder + "/A01-1-Clean 1.prst");
    writeFile(dir.file("A01-1-Clean 1.prst"), "x");
    EXPECT_EQ(VXPresetFile::getSaveFileWithSavePath(folder, "A01-1-Clean"), folder + "/A01-1-Clean 2.prst");
    // The ending is passed without its dot, and a name that is still free gets no counter.
    EXPECT_EQ(VXPresetFile::getSaveFileWithSavePathWithExtern(folder, "Syslog", "log"), folder + "/Syslog.log");
}

TEST(PatchFileImport, UnreadableFilesAreRefusedAndChangeNothing)
{
    const VXByteList good = filledPreset().getStreamBytes();
    // Wraps a spoiled stream in intact outer layers, so that compression, JSON and Base64 are all
    // valid and the refusal has to come from the stream itself.
    auto encoded = [](const VXByteList& stream) { return VXPresetFile::encodePresetFileText(stream); };
    const QByteArray goodText = encoded(good);
    // The cases work inwards through the layers: Base64, JSON, byte range, compression, then the
    // stream's sections. The cut inside a section header takes 3 from a payload offset, which
    // leaves 5 of the 8 header bytes.
    struct Case {
        const char* what;
        QByteArray file;
    } cases[] = {
        { "empty file", "" },
        { "not Base64", "this is not base64!" },
        { "Base64 with a line end", goodText + "\n" },
        { "cut Base64 text", goodText.left(goodText.size() - 5) },
        { "Base64 of []", QByteArray("[]").toBase64() },
        { "Base64 of an object", QByteArray("{\"a\":1}").toBase64() },
        { "a byte above 255", QByteArray("[1,2,300]").toBase64() },
        { "a negative byte", QByteArray("[17,-1,0]").toBase64() },
        { "a fraction", QByteArray("[17,1.5,0]").toBase64() },
        { "not LZO data", QByteArray("[1,2,3,4,5]").toBase64() },
        { "not UTF-8", QByteArray("\xC3\x28\xA0\xA1", 4) },
        { "a stream with an invalid first section", encoded(section(10, VXByteList(20, 0))) },
        { "a stream that ends inside a section header", encoded(VXByteList(good.begin(), good.begin() + sectionsOf(good)[5].offset - 3)) },
        { "a stream with a short Info section", encoded(section(1, VXByteList(50, 0x41))) },
        { "a stream of a partial header", encoded({ 0, 0, 0, 0, 8 }) },
    };
    for (const Case& c : cases) {
        // Each case gets its own links, so a message or a changed row can be traced to the case
        // that caused it.
        PatchLinks links;
        const auto rows = links.rows;
        TempDir dir;
        const std::string path = dir.file("x.prst");
        writeFile(path, c.file);
        // A list slot and the edit buffer are both tried, since neither target may let a bad file
        // through.
        for (int index : { 7, -1 }) {
            EXPECT_FALSE(VXPresetFile::importPreset(QString::fromStdString(path), index, links).ok()) << c.what;
            EXPECT_TRUE(links.sent.empty()) << c.what;
            EXPECT_EQ(links.rows, rows) << c.what;
        }
    }
    PatchLinks links;
    EXPECT_FALSE(VXPresetFile::importPreset("/nonexistent/folder/x.prst", 0, links).ok());
    EXPECT_TRUE(links.sent.empty());
}

// Hostile patch files generated here: each is refused as no patch file, or imported, within the
// bounds of a file read; a file larger than any patch file is refused without being read. The
// import tests the old form too, and the file classification tests every file with the old-form
// test first, so both are measured.
TEST(PatchFileImport, AnyFileIsRefusedOrImportedWithinBounds)
{
    using Code = VXPresetImportResult::Code;
    // The limit comes from the class itself, so the table below follows when the limit changes.
    constexpr qint64 kCap = VXPresetFile::kMaxPatchFileBytes;
    // A current-form file whose JSON text is `json`.
    auto form = [](const QByteArray& json) { return json.toBase64(); };
    // The largest JSON text whose Base64 text fits the cap.
    constexpr qint64 kJsonAtCap = kCap / 4 * 3;
    // Repeats an item, comma included, for as long as the closing bracket still fits in the given
    // number of bytes. With "0," and 6 bytes it grows to [0,0, and stops, because another item
    // would need 8; the result is [0,0].
    auto listOf = [](const QByteArray& item, qint64 bytes) {
        QByteArray s = "[";
        while (s.size() + item.size() + 1 <= bytes)
            s += item;
        // JSON allows no comma before the closing bracket, so the last one is dropped to keep the
        // list well formed.
        if (s.endsWith(','))
            s.chop(1);
        return s + "]";
    };
    // A depth of 2 gives [[1]], with as many closing as opening brackets, so that depth is the one
    // unusual thing about the text.
    auto nested = [](int depth) { return QByteArray(depth, '[') + "1" + QByteArray(depth, ']'); };
    OldPatchFile oldAtCap;
    // The record has to be in place before the trailer is sized, because the zero filling is
    // worked out from the file's length so far, to end one byte past the cap.
    oldAtCap.record(0x2000400, text("  Big"));
    oldAtCap.trailer = VXByteList(static_cast<size_t>(kCap) + 1 - oldAtCap.bytes().size(), 0);
    const VXByteList good = filledPreset().getStreamBytes();
    // The file is a function and not the bytes, so a large one is built when its row runs and is
    // released before the next.
    struct Row
    {
        const char* what;
        std::function<QByteArray()> file;
        Code code;
        bool tooLarge; // refused as larger than any patch file
    };
    const Row rows[] = {
        { "the good file", [&] { return VXPresetFile::encodePresetFileText(good); }, Code::sent, false },
        { "a payload nested to 64 levels", [&] { return form(nested(64)); }, Code::notOldFile, false },
        { "a payload nested to 65 levels", [&] { return form(nested(65)); }, Code::notOldFile, false },
        { "a payload of brackets to the cap", [&] { return form(QByteArray(kJsonAtCap, '[')); }, Code::notOldFile, false },
        { "a payload of zeros to the cap", [&] { return form(listOf("0,", kJsonAtCap)); }, Code::notOldFile, false },
        { "a payload of empty objects to the cap", [&] { return form(listOf("{},", kJsonAtCap)); }, Code::notOldFile, false },
        { "a payload of one long text", [&] { return form("[\"" + QByteArray(kJsonAtCap - 4, 'x') + "\"]"); }, Code::notOldFile, false },
        { "a payload file one byte past the cap", [&] { return form(listOf("0,", kJsonAtCap)) + QByteArray(kCap - form(listOf("0,", kJsonAtCap)).size() + 1, '='); },
            Code::notOldFile, true },
        { "48 MiB holding 36 MiB of brackets", [&] { return form(QByteArray(36 << 20, '[')); }, Code::notOldFile, true },
        { "an old-form file one byte past the cap", [&] {
              // The list is kept in a named variable because the pointer and the length have to
              // come from the same living object; the byte array then copies from it.
              const VXByteList b = oldAtCap.bytes();
              return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
          }, Code::notOldFile, true },
    };
    for (const Row& row : rows) {
        PatchLinks links;
        TempDir dir;
        const std::string path = dir.file("x.prst");
        // Built before the measurement starts, so the cost of making the file is not charged to
        // reading it.
        const QByteArray file = row.file();
        // Guards the table itself: if the limit changed, a row could slip to the other side of it
        // and no longer test what its text says.
        ASSERT_EQ(file.size() > kCap, row.tooLarge) << row.what << ": " << file.size() << " bytes";
        writeFile(path, file);
        VXPresetImportResult result;
        // Starts at a value other than the expected -1, so the check below depends on the call
        // having set it.
        int old = 0;
        const auto cost = vxtest::measureFileCost([&] {
            old = VXModelPreset::checkFilePathisOldPresetVersion(QString::fromStdString(path));
            result = VXPresetFile::importPreset(QString::fromStdString(path), 7, links);
        });
        EXPECT_FILE_COST_BOUNDED(cost) << row.what;
        EXPECT_EQ(old, -1) << row.what;
        EXPECT_EQ(result.code, row.code) << row.what << ": " << result.detail.toStdString();
        // An oversized file and an unreadable one end in the same code, so the detail text is what
        // shows that the size check made the decision.
        EXPECT_EQ(result.detail.contains("larger than any patch file"), row.tooLarge) << row.what << ": " << result.detail.toStdString();
        EXPECT_EQ(links.sent.size(), row.code == Code::sent ? 1u : 0u) << row.what;
        if (row.code != Code::sent)
            EXPECT_FALSE(result.userMessage().isEmpty()) << row.what << ": the user is told it is no patch file";
    }
}

TEST(PatchFileImport, NeedsAProcessorAndAPatchNumber)
{
    PatchLinks links;
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("p.prst"));
    ASSERT_TRUE(VXPresetFile::exportPresetToFilePath(path, filledPreset().getStreamBytes()));
    const auto rows = links.rows;

    links.connected = false;
    EXPECT_FALSE(VXPresetFile::importPreset(path, 3, links).ok());
    EXPECT_EQ(links.rows, rows);
    // Connected again, so that the refusals below are due to the patch number and not to the
    // missing processor.
    links.connected = true;

    // -1 is left out because it means the edit buffer; -2 shows that a negative number does not
    // select the buffer just by being negative.
    for (int index : { 300, -2, 1000 }) {
        EXPECT_FALSE(VXPresetFile::importPreset(path, index, links).ok()) << index;
    }
    // Without rows even patch 0 has no place in the list, while the edit buffer needs no row and
    // still accepts the file at the end.
    links.rows.clear(); // no patch list yet
    EXPECT_FALSE(VXPresetFile::importPreset(path, 0, links).ok());
    // Covers all the refusals above at once, so it has to stand before the final import, which is
    // meant to succeed.
    EXPECT_TRUE(links.sent.empty());
    EXPECT_TRUE(VXPresetFile::importPreset(path, -1, links).ok());
}

TEST(PatchFileImport, CompressionGoesThroughTheLibraryExports)
{
    // The app binds the exports by name; the test calls them directly too, which also keeps them
    // linked into this process.
    const VXByteList data(300, 9);
    // The export receives no output size, so the caller has to supply enough room; the list is cut
    // to the returned length afterwards.
    VXByteList direct(50000);
    const int n = toolStartCompress(data.data(), static_cast<int32_t>(data.size()), direct.data());
    // A negative result turned into an unsigned size would ask the resize below for an enormous
    // list.
    ASSERT_GT(n, 0);
    direct.resize(static_cast<size_t>(n));
    EXPECT_EQ(VXDeviceManager::startCompressData(data), direct);
    VXByteList back(50000);
    EXPECT_EQ(toolStartDecompress(direct.data(), n, back.data()), 300);


    // Undecodable and empty input both come back as an empty list, so callers can tell failure by
    // emptiness.
    EXPECT_TRUE(VXDeviceManager::startDecompressData({ 1, 2, 3 }).empty());
    EXPECT_TRUE(VXDeviceManager::startDecompressData({}).empty());
    const VXByteList packed = VXDeviceManager::startCompressData({ 5, 5, 5, 5, 5, 5, 5, 5 });
    ASSERT_FALSE(packed.empty());
    // The parentheses make eight bytes of value 5; braces would make the two bytes 8 and 5.
    EXPECT_EQ(VXDeviceManager::startDecompressData(packed), VXByteList(8, 5));
}

// Rewrites the committed fixtures; run with --gtest_also_run_disabled_tests when the form changes.
TEST(PatchFileFixtures, DISABLED_WriteFixtures)
{
    // The folders are made first because the write helper cannot create them and would fail
    // without a word.
    QDir().mkpath(QString::fromStdString(fixture("")));
    const QByteArray filled = VXPresetFile::encodePresetFileText(filledPreset().getStreamBytes());
    writeFile(fixture("filled.prst"), filled);

    // Seeds of the fuzz targets.
    const std::string corpus = std::string(vxSourceDir()) + "/tests/fuzz/corpus/";
    VXModelPreset defaults;
    defaults.initSubData();
    QDir().mkpath(QString::fromStdString(corpus + "fuzz_patch_stream"));
    QDir().mkpath(QString::fromStdString(corpus + "fuzz_prst_reader"));
    // This fuzz seed is the raw stream, while the reader's seeds below are encoded text. Pointer
    // and length come from two separate calls; both temporaries live until the whole statement
    // ends, and the unchanged record gives the same length twice.
    writeFile(corpus + "fuzz_patch_stream/default_stream", QByteArray::fromStdString(std::string(
        reinterpret_cast<const char*>(defaults.getStreamBytes().data()), defaults.getStreamBytes().size())));
    const VXByteList small = section(1, VXByteList(101, 0x41));
    // 109 is the 8-byte section header plus the 101 bytes of Info.
    writeFile(corpus + "fuzz_patch_stream/info_only", QByteArray(reinterpret_cast<const char*>(small.data()), 109));
    writeFile(corpus + "fuzz_prst_reader/filled.prst", filled);
    writeFile(corpus + "fuzz_prst_reader/info_only.prst", VXPresetFile::encodePresetFileText(small));
}

} // namespace
