// WAV files to the user IR sample block (4 bytes a sample, at most 2048) and the 8230-byte write
// message that carries it, pinned byte for byte.
#include "WavBuilder.h"
#include "model/VXUserIRFile.h"
#include "model/VXUserIRList.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using vxtest::WavBuilder;
using Bytes = std::vector<uint8_t>;

// A normaliser that records what it was handed and answers with a file of its own.
struct FakeNormaliser {
    // Goes into the result's name at the end of `fn()`, so a second call on the same object writes
    // a second file.
    int calls = 0;
    QString seenPath;
    // Taken while the call runs. The tests check after `getWavData` returns that the copy is gone,
    // so this flag is what shows that it was there in the meantime.
    bool seenExisted = false;
    Bytes seenBytes;
    Bytes answer;         // written to the result file; empty: the library failed
    QString resultPath;   // where the result was written

    // The returned function holds `this`, not a copy, so the object must outlive each use of it
    // and stay where it is. In return, a test can change `answer` between two calls and read what
    // was recorded afterwards.
    VXUserIRFile::Normaliser fn()
    {
        return [this](const QString& path) -> QString {
            ++calls;
            seenPath = path;
            // The copy is opened and read here, inside the call, because the tests expect it to be
            // deleted by the time `getWavData` returns.
            QFile in(path);
            seenExisted = in.open(QIODevice::ReadOnly);
            const QByteArray all = in.readAll();
            seenBytes.assign(all.begin(), all.end());
            // The path and the bytes are already recorded at this point, so a test of a failed
            // normalisation can still check `calls` and `seenPath`.
            if (answer.empty())
                return {};
            // The result goes one folder above the copy, not beside it, and this path is kept so
            // that the test can look for the file later.
            resultPath = QFileInfo(path).absolutePath() + QStringLiteral("/../normalised-%1.wav").arg(calls);
            QFile out(resultPath);
            // EXPECT and not ASSERT: ASSERT leaves by a plain `return;`, which does not compile in
            // a lambda that returns a QString. `out` is closed as the lambda returns, so the bytes
            // are written before the caller opens the path.
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(reinterpret_cast<const char*>(answer.data()), qint64(answer.size()));
            return resultPath;
        };
    }
};

// Packed 3-byte samples with a fixed pattern: byte k of sample i is (7i + 31k + seed) mod 256.
// With seed 0, sample 0 is 0, 31, 62 and sample 1 is 7, 38, 69. The top byte first passes 0x7F at
// sample 10 (62 + 70 = 132), so a run of 11 or more holds negative samples too. Another seed gives
// data that can be told from the first.
Bytes samples24(size_t count, int seed = 0)
{
    Bytes b;
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            b.push_back(uint8_t((i * 7 + size_t(k) * 31 + size_t(seed)) & 0xFF));
    return b;
}

// The one kind of file that `getWavData` is expected to read without the normaliser, as long as
// the rate stays 44100. Its first sample is at 44: 12 bytes of RIFF header, 8 + 16 of format chunk
// and 8 of data chunk header.
Bytes mono24(const Bytes& data, uint32_t rate = 44100)
{
    return WavBuilder().fmt(1, 1, rate, 24).chunk("data", data).bytes();
}

// The 4-byte form of 3-byte samples: sign-extended 24-bit values.
Bytes widened(const Bytes& data)
{
    Bytes out;
    // The bound drops an incomplete sample at the end: 5 bytes give one sample, as the block is
    // expected to do.
    for (size_t k = 0; k + 3 <= data.size(); k += 3) {
        // The fourth byte repeats the sign bit of the third, the highest in little-endian order:
        // 00 00 80 becomes 00 00 80 FF, and FF FF 7F becomes FF FF 7F 00.
        out.insert(out.end(), {data[k], data[k + 1], data[k + 2], uint8_t(data[k + 2] >= 0x80 ? 0xFF : 0)});
    }
    return out;
}

TEST(UserIrWav, Mono24At44100IsReadAsStoredWithoutTheNormalisation)
{
    // `answer` stays empty, so a call to the normaliser would show twice: in `calls` and as an
    // empty block.
    FakeNormaliser n;
    const Bytes data = samples24(1000);
    const Bytes block = VXUserIRFile::getWavData(mono24(data), n.fn());
    EXPECT_EQ(n.calls, 0);
    ASSERT_EQ(block.size(), 4000u);
    EXPECT_EQ(block, widened(data));
}

TEST(UserIrWav, SamplesAreSignExtended)
{
    // Three samples at the edges: 0x800000 is the lowest 24-bit value and gets FF, 0x030201 is a
    // small positive one, and 0x7FFFFF is the highest and gets 00.
    const Bytes block = VXUserIRFile::sampleBlockAsStored(mono24({0x00, 0x00, 0x80, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(block, (Bytes{0x00, 0x00, 0x80, 0xFF, 0x01, 0x02, 0x03, 0x00, 0xFF, 0xFF, 0x7F, 0x00}));
}

struct BlockCase {
    const char* what;
    Bytes file;
    // Counts samples, not bytes; the test multiplies by 4 for the size of the block.
    size_t samples; // 0: an empty block
    // The default lets the rows that expect an empty block leave this out, as it is read only when
    // `samples` is above 0.
    size_t firstSampleAt = 0; // where in `file` the first sample's bytes are
};

class UserIrBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(UserIrBlocks, ChunkWalk)
{
    const auto& c = GetParam();
    const Bytes block = VXUserIRFile::sampleBlockAsStored(c.file);
    // An ASSERT, since the lines below index into the block and must not run when it is shorter
    // than expected.
    ASSERT_EQ(block.size(), c.samples * 4) << c.what;
    if (c.samples > 0) {
        // Comparing the first three bytes with the file at the given offset shows that the walk
        // stopped at the right chunk. A start that is off by a header or a pad byte would give
        // other values.
        EXPECT_EQ(block[0], c.file[c.firstSampleAt]) << c.what;
        EXPECT_EQ(block[1], c.file[c.firstSampleAt + 1]) << c.what;
        EXPECT_EQ(block[2], c.file[c.firstSampleAt + 2]) << c.what;
    }
}

// A format chunk of 18 bytes: the usual 16 and a 2-byte extension size of 0. The byte rate is
// 44100 * 3 = 132300 and a frame is 3 bytes. The next chunk then starts at 12 + 8 + 18 = 38 and
// its content at 46.
Bytes fmt18Ext0()
{
    Bytes fmt;
    WavBuilder::put(fmt, 1, 2);
    WavBuilder::put(fmt, 1, 2);
    WavBuilder::put(fmt, 44100, 4);
    WavBuilder::put(fmt, 44100 * 3, 4);
    WavBuilder::put(fmt, 3, 2);
    WavBuilder::put(fmt, 24, 2);
    WavBuilder::put(fmt, 0, 2);
    return fmt;
}

// The offsets add the 8-byte header and the content of each chunk passed over. LIST of 10 adds 18
// to 44, LIST of 7 adds 8 + 7 + 1 pad = 16, an empty data chunk adds 8, and JUNK of 52 adds 60,
// giving 104. In the row past the end of the file the chunk declares 300 bytes but holds 30. Byte
// 16 in the last row is the low byte of the format chunk's size.
INSTANTIATE_TEST_SUITE_P(
    UserIrWav, UserIrBlocks,
    ::testing::Values(
        BlockCase{"3000 data bytes", mono24(samples24(1000)), 1000, 44},
        BlockCase{"a data chunk of 9000 bytes gives 2048 samples", mono24(samples24(3000)), 2048, 44},
        BlockCase{"LIST before data is skipped",
                  WavBuilder().fmt(1, 1, 44100, 24).chunk("LIST", Bytes(10, 'x')).chunk("data", samples24(5)).bytes(), 5,
                  44 + 18},
        BlockCase{"an empty data chunk is skipped and the walk goes on",
                  WavBuilder().fmt(1, 1, 44100, 24).chunk("data", Bytes{}).chunk("data", samples24(4)).bytes(), 4, 52},
        BlockCase{"an odd chunk is followed by its pad byte",
                  WavBuilder().fmt(1, 1, 44100, 24).chunk("LIST", Bytes(7, 'x')).chunk("data", samples24(2)).bytes(), 2,
                  44 + 16},
        BlockCase{"fmt 18 with extension 0: the first chunk at 38",
                  WavBuilder().chunk("fmt ", fmt18Ext0()).chunk("data", samples24(3)).bytes(), 3, 46},
        BlockCase{"fmt 40 with extension 22: the first chunk at 60",
                  WavBuilder().fmtExtensible(1, 44100, 24, 4).chunk("data", samples24(3)).bytes(), 3, 68},
        // The library's normalised files open with a JUNK chunk: the format is not at 12.
        BlockCase{"a JUNK chunk before the format chunk",
                  WavBuilder().chunk("JUNK", Bytes(52, 0)).fmt(1, 1, 44100, 24).chunk("data", samples24(3)).bytes(), 3, 104},
        BlockCase{"an incomplete last sample is dropped",
                  WavBuilder().fmt(1, 1, 44100, 24).chunk("data", Bytes{1, 2, 3, 4, 5}).bytes(), 1, 44},
        BlockCase{"RIFX", WavBuilder("RIFX").fmt(1, 1, 44100, 24).chunk("data", samples24(3)).bytes(), 0},
        BlockCase{"RIFF letters in another order", WavBuilder("FIRR").fmt(1, 1, 44100, 24).chunk("data", samples24(3)).bytes(), 0},
        BlockCase{"fewer than 37 bytes", Bytes(36, 0), 0},
        BlockCase{"no data chunk", WavBuilder().fmt(1, 1, 44100, 24).chunk("LIST", Bytes(4, 'x')).bytes(), 0},
        BlockCase{"a chunk whose id is not UTF-8",
                  WavBuilder().fmt(1, 1, 44100, 24).raw({0xFF, 0xFE, 0x80, 0x80, 0, 0, 0, 0}).chunk("data", samples24(2)).bytes(), 0},
        BlockCase{"samples past the end of the file",
                  WavBuilder().fmt(1, 1, 44100, 24).chunk("data", 300, samples24(10)).bytes(), 0},
        BlockCase{"a format chunk below 16 bytes",
                  [] { Bytes f = mono24(samples24(3)); f[16] = 12; return f; }(), 0}));

struct NormaliseCase {
    const char* what;
    Bytes file;
};

class UserIrNormalised : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(UserIrNormalised, OtherFilesAreNormalisedFromAPrivateCopyThatIsGoneAfter)
{
    const auto& c = GetParam();
    FakeNormaliser n;
    // Seed 5 makes these samples differ from those of each input file, so a match below can come
    // only from the normaliser's answer.
    const Bytes converted = samples24(7, 5);
    n.answer = mono24(converted);
    Bytes normalised;
    // The third argument receives the whole file that the normaliser produced, header included,
    // while the return value holds only the widened samples.
    const Bytes block = VXUserIRFile::getWavData(c.file, n.fn(), &normalised);
    EXPECT_EQ(n.calls, 1) << c.what;
    EXPECT_TRUE(n.seenExisted) << c.what;
    EXPECT_EQ(n.seenBytes, c.file) << c.what;
    EXPECT_EQ(block, widened(converted)) << c.what;
    EXPECT_EQ(normalised, n.answer) << c.what;
    // Neither the copy nor the library's result stays behind.
    EXPECT_FALSE(QFile::exists(n.seenPath)) << c.what;
    EXPECT_FALSE(QFile::exists(n.resultPath)) << c.what;
    // The copy could be read by this user only.
}

// Each file departs from mono 24-bit PCM at 44100 Hz in at least one property: sample width, rate,
// channel count or format tag. That alone must send it to the normaliser.
INSTANTIATE_TEST_SUITE_P(
    UserIrWav, UserIrNormalised,
    ::testing::Values(NormaliseCase{"16-bit", WavBuilder().fmt(1, 1, 44100, 16).data16(100).bytes()},
                      NormaliseCase{"24-bit 48000 Hz", mono24(samples24(100), 48000)},
                      // Read as stored, its interleaved channels would be one IR of both.
                      NormaliseCase{"stereo 24-bit 44100 Hz",
                                    WavBuilder().fmt(1, 2, 44100, 24).chunk("data", samples24(100)).bytes()},
                      NormaliseCase{"32-bit floats", WavBuilder().fmt(3, 1, 44100, 32).dataFloat({0.5f, -0.5f}).bytes()}));

// The result of the normaliser goes through a chunk walk as well. Here its format chunk starts at
// 12 + 8 + 52 = 72, so code that reads the format at a fixed 12 would reject it.
TEST(UserIrWav, ANormalisedFileThatOpensWithAJunkChunkIsRead)
{
    FakeNormaliser n;
    const Bytes converted = samples24(9, 3);
    n.answer = WavBuilder().chunk("JUNK", Bytes(52, 0)).fmt(1, 1, 44100, 24).chunk("data", converted).bytes();
    EXPECT_EQ(VXUserIRFile::getWavData(WavBuilder().fmt(1, 1, 48000, 16).data16(10).bytes(), n.fn()), widened(converted));
}

TEST(UserIrWav, AFailedNormalisationGivesAnEmptyBlock)
{
    FakeNormaliser n; // answers ""
    EXPECT_TRUE(VXUserIRFile::getWavData(WavBuilder().fmt(1, 1, 44100, 16).data16(10).bytes(), n.fn()).empty());
    EXPECT_EQ(n.calls, 1);
    // The private copy must go on the failing path as well as on the good one.
    EXPECT_FALSE(QFile::exists(n.seenPath));
    // A normalisation whose output is not mono 24-bit 44100 Hz is not read.
    n.answer = WavBuilder().fmt(1, 1, 44100, 16).data16(10).bytes();
    EXPECT_TRUE(VXUserIRFile::getWavData(WavBuilder().fmt(1, 1, 44100, 16).data16(10).bytes(), n.fn()).empty());
}

// The match on `.wav` is case-sensitive and takes out each occurrence, not just the last. The
// third name has 20 letters before its ending, and A to P are the 16 that stay.
TEST(UserIrWav, NamesLoseEveryLowerCaseWavAndKeep16Characters)
{
    EXPECT_EQ(VXUserIRFile::userIrName(QStringLiteral("Cab.wav.wav")), QStringLiteral("Cab"));
    EXPECT_EQ(VXUserIRFile::userIrName(QStringLiteral("Cab.WAV")), QStringLiteral("Cab.WAV"));
    EXPECT_EQ(VXUserIRFile::userIrName(QStringLiteral("ABCDEFGHIJKLMNOPQRST.wav")), QStringLiteral("ABCDEFGHIJKLMNOP"));
}

// The expected message is 4 bytes of id, 30 + slot = 33 = 0x21, then 32 bytes of zero-padded name,
// 8192 bytes of samples and 2 bytes of checksum: 8230 in all. The checksum is 33 + 286 for the
// letters of Amp + 1 + 4 * 255 = 1340 = 0x053C, stored low byte first.
TEST(UserIrWritePayload, Slot3NamedAmpWithTwoSamples)
{
    const Bytes block = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto bytes = VXMessageManager::instance().makeDataList(VXUserIRFile::writePayload(3, QStringLiteral("Amp"), block));
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 8230u);
    Bytes expected = {0x21, 0, 0, 0, 'A', 'm', 'p'};
    expected.resize(36, 0);
    expected.insert(expected.end(), block.begin(), block.end());
    expected.resize(36 + 8192, 0);
    expected.insert(expected.end(), {0x3C, 0x05});
    EXPECT_EQ(*bytes, expected);
}

TEST(UserIrWritePayload, TheChecksumAddsSamplesNameAndIdnumOnly)
{
    // 1000 samples to slot 0 named "Hello": the sum of the 4000 sample bytes, the five letters
    // and 30, modulo 65536; the 4192 zero bytes after the samples add nothing.
    const Bytes block = widened(samples24(1000));
    // The id of slot 0 is 30, the start value here. The samples push the sum well past 65536: over
    // 256 samples each of the three byte columns takes every value once, which already adds 3 *
    // 32640 = 97920. So the wrap to 16 bits is tested too.
    uint32_t sum = 30;
    for (uint8_t b : block)
        sum += b;
    for (char c : std::string("Hello"))
        sum += uint8_t(c);
    const auto bytes = VXMessageManager::instance().makeDataList(VXUserIRFile::writePayload(0, QStringLiteral("Hello"), block));
    ASSERT_TRUE(bytes);
    // The shift binds tighter than the `|`, so this is the low byte at 8228 joined with the high
    // byte at 8229.
    EXPECT_EQ((*bytes)[8228] | (*bytes)[8229] << 8, int(sum % 65536));
    EXPECT_EQ(Bytes(bytes->begin() + 36, bytes->begin() + 4036), block);
    EXPECT_EQ(Bytes(bytes->begin() + 4036, bytes->begin() + 8228), Bytes(4192, 0));
}

struct AckCase {
    const char* what;
    Bytes ack;
    int slot;
    bool confirms;
};

class UserIrAcks : public ::testing::TestWithParam<AckCase> {};

// A write counts as confirmed only when operation, result and, where the answer carries it, slot
// id all agree with the write that is waiting.
TEST_P(UserIrAcks, OnlyTheSlotsOwnSuccessConfirmsAWrite)
{
    const auto& c = GetParam();
    EXPECT_EQ(VXUserIRList::acknowledgesWrite(c.ack, c.slot), c.confirms) << c.what;
}

// Byte 0 is 0 for the write operation, byte 4 is 1 for done, and bytes 8 to 11 hold slot + 30, so
// slot 4 answers with 34. Byte 3 is 4 in each row, even in the one that carries 33, so it does not
// tell slots apart. The 8-byte form has no slot id and is judged by its result alone. Five bytes
// are too few, even with a 1 in byte 4.
INSTANTIATE_TEST_SUITE_P(
    UserIrWav, UserIrAcks,
    ::testing::Values(AckCase{"done, slot 4 (34)", {0, 0, 0, 4, 1, 0, 0, 0, 34, 0, 0, 0}, 4, true},
                      AckCase{"refused", {0, 0, 0, 4, 0, 0, 0, 0, 34, 0, 0, 0}, 4, false},
                      AckCase{"another slot's (an answer to an earlier resend)", {0, 0, 0, 4, 1, 0, 0, 0, 33, 0, 0, 0}, 4, false},
                      AckCase{"another operation", {1, 0, 0, 4, 1, 0, 0, 0, 34, 0, 0, 0}, 4, false},
                      AckCase{"8 bytes, done", {0, 0, 0, 4, 1, 0, 0, 0}, 4, true},
                      AckCase{"8 bytes, refused", {0, 0, 0, 4, 0, 0, 0, 0}, 4, false},
                      AckCase{"cut short", {0, 0, 0, 4, 1}, 4, false}));

} // namespace
