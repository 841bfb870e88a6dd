// Packs the fitted model into the processor's 8840-byte capture record.
#include "capture/VXKPA.h"

#include "capture/CaptureRecord.h"

#include <bit>
#include <cmath>
#include <cstring>

using namespace vxcapture;

namespace {

// Lowest byte first, whatever the byte order of the machine: 0x1234 over 4 bytes is stored as 34
// 12 00 00. The caller has to keep off + n within the vector.
void putLE(std::vector<uint8_t>& b, size_t off, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[off + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

bool allFinite(const float* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i]))
            return false;
    return true;
}

} // namespace

std::vector<uint8_t> VXKPA::assembleCapture(const IrResampler& resample) const
{
    // A capture with a NaN or an infinity would make the processor's filters diverge; such a
    // fit is refused here rather than written.
    for (double v : preBiquad)
        if (!std::isfinite(v))
            return {};
    for (double v : postBiquad)
        if (!std::isfinite(v))
            return {};
    if (!allFinite(waveshaper, 4) || !preIr || !postIr || !allFinite(preIr.get(), preIrLength)
        || !allFinite(postIr.get(), postIrLength))
        return {};
    // These limits keep both responses inside the record: at most 128 + 2048 = 2176 floats, which
    // is 8704 of its 8840 bytes.
    if (preIrLength < 1 || preIrLength > kPreIrLength || postIrLength < 1 || postIrLength > kPostIrLength)
        return {};

    std::vector<uint8_t> b(kRecordSize, 0);
    putLE(b, kOffExtLength, kExtLength, 4);
    for (int i = 0; i < 3; ++i) {
        putLE(b, kOffFilter1Num + 8 * static_cast<size_t>(i), std::bit_cast<uint64_t>(preBiquad[i]), 8);
        putLE(b, kOffFilter2Num + 8 * static_cast<size_t>(i), std::bit_cast<uint64_t>(postBiquad[i]), 8);
    }
    // The feedback terms a1 and a2 follow b0, b1 and b2 in each set of five, hence the index 3 +
    // i.
    for (int i = 0; i < 2; ++i) {
        putLE(b, kOffFilter1Den + 8 * static_cast<size_t>(i), std::bit_cast<uint64_t>(preBiquad[3 + i]), 8);
        putLE(b, kOffFilter2Den + 8 * static_cast<size_t>(i), std::bit_cast<uint64_t>(postBiquad[3 + i]), 8);
    }
    for (int i = 0; i < 4; ++i)
        putLE(b, kOffShaper + 4 * static_cast<size_t>(i), std::bit_cast<uint32_t>(waveshaper[i]), 4);
    // Each range is a start and a count, in floats. At full length they are 0, 128 and 128, 2048,
    // so the post-IR begins 512 bytes after the pre-IR.
    const int32_t range1[2] = { 0, preIrLength };
    const int32_t range2[2] = { preIrLength, postIrLength };
    putLE(b, kOffRange1, static_cast<uint32_t>(range1[0]), 4);
    putLE(b, kOffRange1 + 4, static_cast<uint32_t>(range1[1]), 4);
    putLE(b, kOffRange2, static_cast<uint32_t>(range2[0]), 4);
    putLE(b, kOffRange2 + 4, static_cast<uint32_t>(range2[1]), 4);

    // The processor plays its responses at 44100 Hz. Without a resampler only that rate can be
    // written as it is.
    auto toCaptureRate = [&](const float* ir, int n) -> std::vector<float> {
        std::vector<float> samples(ir, ir + n);
        if (resample)
            return resample(samples, fs, 44100.0f);
        if (fs == 44100.0f)
            return samples;
        return {};
    };
    const std::vector<float> pre = toCaptureRate(preIr.get(), preIrLength);
    const std::vector<float> post = toCaptureRate(postIr.get(), postIrLength);
    if (pre.empty() || post.empty())
        return {};
    // The ranges above keep the lengths from before resampling. From 48000 Hz the library's
    // converter makes 117 samples out of 128 and 1881 out of 2048, and the places left over stay
    // zero from the vector's construction. A longer result is cut, so the pre-IR cannot run into
    // the post-IR.
    const size_t preCount = std::min(pre.size(), static_cast<size_t>(range1[1]));
    const size_t postCount = std::min(post.size(), static_cast<size_t>(range2[1]));
    for (size_t i = 0; i < preCount; ++i)
        putLE(b, kOffExtend + 4 * i, std::bit_cast<uint32_t>(pre[i]), 4);
    for (size_t i = 0; i < postCount; ++i)
        putLE(b, kOffExtend + 4 * (static_cast<size_t>(range2[0]) + i), std::bit_cast<uint32_t>(post[i]), 4);

    std::memcpy(b.data() + kOffMagic, kMagicConversion, 4);
    putLE(b, kOffSize, kRecordSize, 4);
    // The checksum has to follow the last write to the record: a byte changed after it would no
    // longer match, and the check below would refuse the capture.
    storeCaptureCrc(b.data(), b.size());
    // The resampler's output is checked too: the record is refused as a whole.
    if (!captureValuesAreFinite(b.data(), b.size()) || !captureIsIntact(b.data(), b.size()))
        return {};
    return b;
}
