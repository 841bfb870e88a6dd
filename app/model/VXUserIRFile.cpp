/*
 * Turns the bytes of a WAV file into the sample block and the message of a user IR write.
 * getWavData is the way in: it tests the RIFF and WAVE tags, has walkChunks find the format and
 * the samples, then cuts the block from the bytes as they are or sends them through
 * normalisedBytes and walks the result. sampleBlockAsStored widens the samples in both cases, and
 * writePayload packs the block with name, slot and checksum. No state is kept between calls; a
 * failure comes back as an empty list or nullopt.
 */
#include "model/VXUserIRFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace VXUserIRFile {

namespace {

// Does no bounds check: the caller makes sure that at + n lies within the bytes. The bytes 44 AC
// 00 00 give 0xAC44, which is 44100.
uint32_t le(const VXByteList& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

QByteArray tag(const VXByteList& b, size_t at) { return QByteArray(reinterpret_cast<const char*>(b.data() + at), 4); }

bool validUtf8(const QByteArray& id)
{
    // Stateless makes a sequence cut off at the end of the four bytes an error instead of a wait
    // for more input. The conversion to QString is what runs the decoder, so it has to come before
    // hasError.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decode(id));
    return !decode.hasError();
}

bool readFile(const QString& path, VXByteList& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    out.assign(all.begin(), all.end());
    return true;
}

} // namespace

std::optional<Wav_hdr> getFileWavHdr(const VXByteList& bytes)
{
    // The last field read ends at byte 36, so this one test covers all the fixed offsets below.
    if (bytes.size() < size_t(kMinHeaderBytes))
        return std::nullopt;
    // When another chunk comes first, the fields from byte 12 on hold that chunk's bytes. The
    // callers in this file therefore use just riffId and waveId and take the format from
    // walkChunks.
    Wav_hdr h;
    h.riffId = tag(bytes, 0);
    h.waveId = tag(bytes, 8);
    h.fmtId = tag(bytes, 12);
    h.fmtSize = le(bytes, 16, 4);
    h.formatTag = uint16_t(le(bytes, 20, 2));
    h.channels = uint16_t(le(bytes, 22, 2));
    h.sampleRate = le(bytes, 24, 4);
    h.bitsPerSample = uint16_t(le(bytes, 34, 2));
    return h;
}

bool readAsStored(const Wav_hdr& h)
{
    return h.bitsPerSample == 24 && h.sampleRate == 44100 && h.channels == 1
        && (h.formatTag == 1 || h.formatTag == 0xFFFE);
}

std::optional<WavLayout> walkChunks(const VXByteList& bytes)
{
    const auto h = getFileWavHdr(bytes);
    if (!h || h->riffId != "RIFF" || h->waveId != "WAVE")
        return std::nullopt;
    WavLayout out;
    bool haveFormat = false;
    const size_t size = bytes.size();
    size_t at = 12;
    // A chunk at 12 that declares 28 bytes has its body at 20 and the next chunk at 48; one of 27
    // bytes also leads to 48, through its pad byte.
    while (true) {
        if (at + 8 > size)
            return std::nullopt; // the walk ran past the end without a data chunk
        const QByteArray id = tag(bytes, at);
        if (!validUtf8(id))
            return std::nullopt;
        const uint64_t chunk = le(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt " && !haveFormat) {
            // Just the 16 bytes read here must be present. A declared size that reaches past the
            // end is caught by the next round's test.
            if (chunk < 16 || body + 16 > size)
                return std::nullopt;
            out.format.riffId = h->riffId;
            out.format.waveId = h->waveId;
            out.format.fmtId = id;
            out.format.fmtSize = uint32_t(chunk);
            out.format.formatTag = uint16_t(le(bytes, body, 2));
            out.format.channels = uint16_t(le(bytes, body + 2, 2));
            out.format.sampleRate = le(bytes, body + 4, 4);
            out.format.bitsPerSample = uint16_t(le(bytes, body + 14, 2));
            haveFormat = true;
        } else if (id == "data" && chunk != 0) {
            // Without a format the samples cannot be interpreted, so a filled data chunk ahead of
            // it ends the walk. Empty data chunks and further format chunks are skipped like
            // unknown ones.
            if (!haveFormat)
                return std::nullopt;
            // The declared size is passed on untested; sampleBlockAsStored compares it with the
            // file.
            out.dataAt = body;
            out.dataBytes = chunk;
            return out;
        }
        // RIFF keeps every chunk at an even offset: an odd size is followed by a pad byte.
        at = size_t(uint64_t(body) + chunk + (chunk & 1));
    }
}

VXByteList sampleBlockAsStored(const VXByteList& bytes)
{
    const auto layout = walkChunks(bytes);
    if (!layout)
        return {};
    // The cap is 6144 bytes, 2048 samples of 3 bytes. A chunk of 100 bytes gives n = 99, which is
    // 33 samples and a block of 132 bytes.
    size_t n = size_t(std::min<uint64_t>(layout->dataBytes, uint64_t(kMaxSamples) * 3));
    n -= n % 3; // an incomplete last sample is no sample
    // Tests the bytes used, not the declared size: a file cut short after its first 2048 samples
    // still gives a block.
    if (layout->dataAt + n > bytes.size())
        return {};
    VXByteList block;
    block.reserve(n / 3 * 4);
    for (size_t k = 0; k < n; k += 3) {
        const size_t at = layout->dataAt + k;
        // The top byte carries the sign, which the fourth byte repeats: 00 00 80 becomes 00 00 80
        // FF, still -8388608 as a 32-bit value.
        const uint8_t hi = bytes[at + 2];
        block.push_back(bytes[at]);
        block.push_back(bytes[at + 1]);
        block.push_back(hi);
        block.push_back(hi >= 0x80 ? 0xFF : 0x00);
    }
    return block;
}

VXByteList normalisedBytes(const VXByteList& bytes, const Normaliser& normalise)
{
    if (!normalise)
        return {};
    // The library refuses files it could not change, and the user's file is never handed to it:
    // it works on a copy that only this user can read.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString copy = dir.filePath(QStringLiteral("source.wav"));
    {
        // The inner scope closes the file, which flushes it, before `normalise` opens it by its
        // path.
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        if (f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
            return {};
    }
    // The result need not lie in the folder that `dir` deletes on return, so it is removed by its
    // own path, even when it could not be read.
    const QString result = normalise(copy);
    VXByteList out;
    if (!result.isEmpty()) {
        if (!readFile(result, out))
            out.clear();
        QFile::remove(result);
    }
    return out;
}

VXByteList getWavData(const VXByteList& bytes, const Normaliser& normalise, VXByteList* normalisedOut)
{
    if (normalisedOut)
        normalisedOut->clear();
    const auto h = getFileWavHdr(bytes);
    if (!h || h->riffId != "RIFF" || h->waveId != "WAVE")
        return {};
    // A RIFF WAVE file whose chunks cannot be walked is not refused here; it goes to the
    // normalisation like one of another format.
    const auto layout = walkChunks(bytes);
    if (layout && readAsStored(layout->format))
        return sampleBlockAsStored(bytes);
    VXByteList normal = normalisedBytes(bytes, normalise);
    // A failed normalisation gives no bytes, which walkChunks turns into nullopt, so the block
    // ends up empty too.
    const auto normalLayout = walkChunks(normal);
    // The normalisation's own output is mono 24-bit 44100 Hz; anything else is not read again.
    VXByteList block = normalLayout && readAsStored(normalLayout->format) ? sampleBlockAsStored(normal) : VXByteList();
    if (normalisedOut)
        *normalisedOut = std::move(normal);
    return block;
}

QString userIrName(const QString& fileName)
{
    // The ending goes before the cut, or it would use up characters: "ABCDEFGHIJKLMN.wav" keeps
    // its 14 letters, while cutting first would leave "ABCDEFGHIJKLMN.w".
    QString name = fileName;
    name.remove(QStringLiteral(".wav"));
    return name.left(kNameCharacters);
}

uint16_t checksum(int slot, const QString& name, const VXByteList& block)
{
    // Zero filling adds nothing to the sum, so a short block needs no padding here. Slot 0, the
    // name "A" and the sample 00 00 80 FF give 30 + 65 + 383 = 478.
    uint32_t sum = 0;
    const size_t samples = std::min(block.size(), size_t(kBlockBytes));
    for (size_t i = 0; i < samples; ++i)
        sum += block[i];
    // Sixteen characters can take more than 32 bytes in UTF-8, so the cut is made on the bytes.
    const QByteArray utf8 = name.toUtf8().left(kNameBytes);
    for (char c : utf8)
        sum += uint8_t(c);
    const uint32_t id = uint32_t(slot + 30);
    for (int i = 0; i < 4; ++i)
        sum += (id >> (8 * i)) & 0xFF;
    return uint16_t(sum & 0xFFFF);
}

VXPayloadMap writePayload(int slot, const QString& name, const VXByteList& block)
{
    // Cut at the same length as in checksum, so that the sum matches the samples sent.
    std::vector<int64_t> samples(block.begin(), block.begin() + std::min(block.size(), size_t(kBlockBytes)));
    return {{QStringLiteral("idnum"), VXMapDataEle(4, QStringLiteral("int"), int64_t(slot + 30))},
            {QStringLiteral("IRName"), VXMapDataEle(kNameBytes, QStringLiteral("string"), name)},
            {QStringLiteral("IRdata"), VXMapDataEle(kBlockBytes, QStringLiteral("charArray"), std::move(samples))},
            {QStringLiteral("CheckSum"), VXMapDataEle(2, QStringLiteral("int"), int64_t(checksum(slot, name, block)))}};
}

} // namespace VXUserIRFile
