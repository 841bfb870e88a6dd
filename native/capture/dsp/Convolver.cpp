/*
 * Splits an impulse response into 64-sample partitions, keeps their spectra and convolves a stream
 * with them block by block. Each call transforms the new block into a ring of past input spectra,
 * multiplies each stored block with the partition of matching age, and turns the summed products
 * back into samples with a single inverse transform. Until a preparation succeeds, processing
 * yields silence; the ring and the tail carry the stream from call to call.
 */
#include "capture/dsp/Convolver.h"

#include <algorithm>
#include <cstring>

namespace {

// Clears signal history only; the partition spectra and FFT instances stay, which lets a reset
// keep the impulse response.
void clearStream(kqr_ir_instance_f32* c)
{
    c->currentSlot = 0;
    std::memset(c->inRe, 0, sizeof c->inRe);
    std::memset(c->inIm, 0, sizeof c->inIm);
    std::memset(c->accRe, 0, sizeof c->accRe);
    std::memset(c->accIm, 0, sizeof c->accIm);
    std::memset(c->tail, 0, sizeof c->tail);
}

// Forward transform of 64 samples zero-padded to 128, split into separate real and imaginary rows.
void transformBlock(kqr_ir_instance_f32* c, const float* samples, float* re, float* im)
{
    float buf[2 * kConvFftSize];
    std::copy(samples, samples + kConvBlock, buf);
    std::fill(buf + kConvBlock, buf + kConvFftSize, 0.0f);
    arm_rfft_f32(&c->forward, buf, buf);
    for (int k = 0; k < kConvFftSize; ++k) {
        re[k] = buf[2 * k];
        im[k] = buf[2 * k + 1];
    }
}

} // namespace

void convolverFree(kqr_ir_instance_f32* c)
{
    if (c->prepared) {
        rfftRelease(&c->forward);
        rfftRelease(&c->inverse);
        c->prepared = 0;
    }
}

void convolverReset(kqr_ir_instance_f32* c)
{
    clearStream(c);
}

bool convolverInit(kqr_ir_instance_f32* c, const float* impulse, int length)
{
    convolverFree(c);
    clearStream(c);
    std::memset(c->partRe, 0, sizeof c->partRe);
    std::memset(c->partIm, 0, sizeof c->partIm);
    c->partitionCount = 0;
    // A length of 0 has no partition to advance over and one above 2048 would overrun the
    // delay line; both are refused instead of being clamped into a different filter.
    if (impulse == nullptr || length < 1 || length > kConvMaxImpulse)
        return false;
    if (!arm_rfft_init_f32(&c->forward, 0))
        return false;
    if (!arm_rfft_init_f32(&c->inverse, 1)) {
        // The prepared flag is still 0 here, so a later convolverFree would skip this instance and
        // its arrays would leak.
        rfftRelease(&c->forward);
        return false;
    }
    c->prepared = 1;
    // Rounds up: 100 samples give (100 + 63) / 64 = 2 partitions, the second with 36 samples and
    // 28 zeros.
    c->partitionCount = (length + kConvBlock - 1) / kConvBlock;

    float part[kConvBlock];
    for (int p = 0; p < c->partitionCount; ++p) {
        const int begin = p * kConvBlock;
        const int n = std::min(kConvBlock, length - begin);
        std::copy(impulse + begin, impulse + begin + n, part);
        std::fill(part + n, part + kConvBlock, 0.0f);
        transformBlock(c, part, c->partRe[p], c->partIm[p]);
    }
    return true;
}

void convolverProcessMono(kqr_ir_instance_f32* c, float* block)
{
    if (!c->prepared || c->partitionCount < 1) {
        std::fill(block, block + kConvBlock, 0.0f);
        return;
    }
    const int slot = c->currentSlot;
    const int parts = c->partitionCount;
    transformBlock(c, block, c->inRe[slot], c->inIm[slot]);

    std::fill(c->accRe, c->accRe + kConvFftSize, 0.0f);
    std::fill(c->accIm, c->accIm + kConvFftSize, 0.0f);
    // Both spectra are of real signals, so only bins 0..64 are multiplied; the rest is the
    // conjugate mirror.
    for (int k = 0; k < parts; ++k) {
        // Partition k meets the block from k calls ago. With 3 partitions, slot 0 and k = 1, -1 %
        // 3 is -1 in C++, and adding 3 leads to slot 2, which the previous call filled.
        const int s = ((slot - k) % parts + parts) % parts;
        const float* xr = c->inRe[s];
        const float* xi = c->inIm[s];
        const float* hr = c->partRe[k];
        const float* hi = c->partIm[k];
        for (int n = 0; n <= kConvBlock; ++n) {
            c->accRe[n] += xr[n] * hr[n] - xi[n] * hi[n];
            c->accIm[n] += xi[n] * hr[n] + xr[n] * hi[n];
        }
    }
    for (int n = 1; n < kConvBlock; ++n) {
        c->accRe[kConvFftSize - n] = c->accRe[n];
        c->accIm[kConvFftSize - n] = -c->accIm[n];
    }

    float buf[2 * kConvFftSize];
    for (int k = 0; k < kConvFftSize; ++k) {
        buf[2 * k] = c->accRe[k];
        buf[2 * k + 1] = c->accIm[k];
    }
    arm_rfft_f32(&c->inverse, buf, c->accRe);

    float* y = c->accRe;
    // Two 64-sample pieces convolve to 127 samples, which fit the 128 points without wrapping
    // round. The old tail has to be added before the second half replaces it.
    for (int n = 0; n < kConvBlock; ++n) {
        y[n] += c->tail[n];
        c->tail[n] = y[kConvBlock + n];
    }
    // Wraps at the partition count, so the next call overwrites the oldest spectrum.
    c->currentSlot = (slot + 1) % parts;
    std::copy(y, y + kConvBlock, block);
}
