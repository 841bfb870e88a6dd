// A WAV file turned into what a user IR slot of the processor takes: at most 2048 samples at
// 44100 Hz, each a 24-bit value sign-extended into 4 little-endian bytes, and the write message
// that carries them (0x4000000). A mono 24-bit 44100 Hz file is read as stored; any other file is
// first brought to that form by the library's normalisation, which works on a private copy.
#pragma once

#include "model/VXByteList.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The header fields read from their fixed offsets (as if the format chunk came first).
struct Wav_hdr {
    QByteArray riffId;          // 0, 4 bytes
    QByteArray waveId;          // 8, 4 bytes
    QByteArray fmtId;           // 12, 4 bytes (kept, not tested)
    uint32_t fmtSize = 0;       // 16
    uint16_t formatTag = 0;     // 20: 1 integer PCM, 0xFFFE extensible
    uint16_t channels = 0;      // 22
    uint32_t sampleRate = 0;    // 24
    uint16_t bitsPerSample = 0; // 34
};

namespace VXUserIRFile {

inline constexpr int kMaxSamples = 2048;
inline constexpr int kBlockBytes = kMaxSamples * 4; // 8192
inline constexpr int kNameBytes = 32;
inline constexpr int kNameCharacters = 16;
inline constexpr int kWriteBytes = 4 + kNameBytes + kBlockBytes + 2; // 8230
inline constexpr int kMinHeaderBytes = 37;

// The library's normalisation: the path of a WAV file in, the path of its mono 24-bit 44100 Hz
// form out ("" when it failed). The app's is DeviceManager::getNormalWav.
using Normaliser = std::function<QString(const QString& path)>;

// nullopt below 37 bytes; nothing else is validated.
std::optional<Wav_hdr> getFileWavHdr(const VXByteList& bytes);

// Only mono integer PCM of 24 bits at 44100 Hz is read as stored: interleaved channels read as
// consecutive samples would make a different IR.
bool readAsStored(const Wav_hdr& format);

// Where a RIFF WAVE file's format and samples are: the chunk walk from byte 12, every chunk
// skipped by its size and the pad byte of an odd one, the first format chunk (16 bytes at least)
// and the first data chunk that is not empty after it. The format is found wherever it is (the
// library's normalised files begin with a "JUNK" chunk). nullopt when the file is not RIFF WAVE,
// a chunk id is not UTF-8 text or the walk runs past the end first.
struct WavLayout {
    Wav_hdr format; // the fields of the format chunk found
    size_t dataAt = 0;
    uint64_t dataBytes = 0; // as declared
};
std::optional<WavLayout> walkChunks(const VXByteList& bytes);

// The sample block of a file that is read as stored (the format is not asked again): at most
// 2048 samples of the data chunk, an incomplete last sample dropped. Empty without a layout, or
// when the samples run past the end of the file.
VXByteList sampleBlockAsStored(const VXByteList& bytes);

// The bytes of `bytes` in the normalised form: written to a private folder of their own, handed
// to `normalise`, read back; every file involved is removed before this returns. Empty when any
// step failed.
VXByteList normalisedBytes(const VXByteList& bytes, const Normaliser& normalise);

// The sample block of a WAV file of any rate and depth: as stored, or after the normalisation.
// `normalisedOut`, when given, receives the normalised file's bytes (empty when none was made).
VXByteList getWavData(const VXByteList& bytes, const Normaliser& normalise, VXByteList* normalisedOut = nullptr);

// The slot's name for a picked file: every ".wav" removed (lower case only), then the first 16
// characters.
QString userIrName(const QString& fileName);

// The low 16 bits of the byte sum of the samples, the name as sent (UTF-8, at most 32 bytes) and
// the four bytes of slot + 30.
uint16_t checksum(int slot, const QString& name, const VXByteList& block);

// 0x4000000: "idnum" int4 = slot + 30, "IRName" 32, "IRdata" 8192 (zero filled), "CheckSum" 2.
VXPayloadMap writePayload(int slot, const QString& name, const VXByteList& block);

} // namespace VXUserIRFile
