/*
 * Runs a 128-point radix-2 FFT on separate real and imaginary arrays, with twiddles taken from the
 * integer sine table below. A state must first go through arm_rfft_init_f32, which allocates its
 * arrays, fills the tables and stores the direction. arm_rfft_f32 then unpacks the caller's data
 * into the state's work arrays, has PWTFFT_Float_Process transform them in place and packs the
 * result. Since those work arrays are written even through a const state, two threads must not run
 * the same instance at once.
 */
#include "capture/dsp/RealFFT.h"

#include <cstdlib>

// Entry k is 32768 * sin(2 pi k / 512) rounded to nearest; entry 128 is held at 32767 so that it
// fits 16 bits; entries 512 and 513 repeat 0 and 1 for readers that interpolate past the end.
const int16_t g_nSinTable[514] = {
    0, 402, 804, 1206, 1608, 2009, 2411, 2811, 3212, 3612, 4011, 4410,
    4808, 5205, 5602, 5998, 6393, 6787, 7180, 7571, 7962, 8351, 8740, 9127,
    9512, 9896, 10279, 10660, 11039, 11417, 11793, 12167, 12540, 12910, 13279, 13646,
    14010, 14373, 14733, 15091, 15447, 15800, 16151, 16500, 16846, 17190, 17531, 17869,
    18205, 18538, 18868, 19195, 19520, 19841, 20160, 20475, 20788, 21097, 21403, 21706,
    22006, 22302, 22595, 22884, 23170, 23453, 23732, 24008, 24279, 24548, 24812, 25073,
    25330, 25583, 25833, 26078, 26320, 26557, 26791, 27020, 27246, 27467, 27684, 27897,
    28106, 28311, 28511, 28707, 28899, 29086, 29269, 29448, 29622, 29792, 29957, 30118,
    30274, 30425, 30572, 30715, 30853, 30986, 31114, 31238, 31357, 31471, 31581, 31686,
    31786, 31881, 31972, 32058, 32138, 32214, 32286, 32352, 32413, 32470, 32522, 32568,
    32610, 32647, 32679, 32706, 32729, 32746, 32758, 32766, 32767, 32766, 32758, 32746,
    32729, 32706, 32679, 32647, 32610, 32568, 32522, 32470, 32413, 32352, 32286, 32214,
    32138, 32058, 31972, 31881, 31786, 31686, 31581, 31471, 31357, 31238, 31114, 30986,
    30853, 30715, 30572, 30425, 30274, 30118, 29957, 29792, 29622, 29448, 29269, 29086,
    28899, 28707, 28511, 28311, 28106, 27897, 27684, 27467, 27246, 27020, 26791, 26557,
    26320, 26078, 25833, 25583, 25330, 25073, 24812, 24548, 24279, 24008, 23732, 23453,
    23170, 22884, 22595, 22302, 22006, 21706, 21403, 21097, 20788, 20475, 20160, 19841,
    19520, 19195, 18868, 18538, 18205, 17869, 17531, 17190, 16846, 16500, 16151, 15800,
    15447, 15091, 14733, 14373, 14010, 13646, 13279, 12910, 12540, 12167, 11793, 11417,
    11039, 10660, 10279, 9896, 9512, 9127, 8740, 8351, 7962, 7571, 7180, 6787,
    6393, 5998, 5602, 5205, 4808, 4410, 4011, 3612, 3212, 2811, 2411, 2009,
    1608, 1206, 804, 402, 0, -402, -804, -1206, -1608, -2009, -2411, -2811,
    -3212, -3612, -4011, -4410, -4808, -5205, -5602, -5998, -6393, -6787, -7180, -7571,
    -7962, -8351, -8740, -9127, -9512, -9896, -10279, -10660, -11039, -11417, -11793, -12167,
    -12540, -12910, -13279, -13646, -14010, -14373, -14733, -15091, -15447, -15800, -16151, -16500,
    -16846, -17190, -17531, -17869, -18205, -18538, -18868, -19195, -19520, -19841, -20160, -20475,
    -20788, -21097, -21403, -21706, -22006, -22302, -22595, -22884, -23170, -23453, -23732, -24008,
    -24279, -24548, -24812, -25073, -25330, -25583, -25833, -26078, -26320, -26557, -26791, -27020,
    -27246, -27467, -27684, -27897, -28106, -28311, -28511, -28707, -28899, -29086, -29269, -29448,
    -29622, -29792, -29957, -30118, -30274, -30425, -30572, -30715, -30853, -30986, -31114, -31238,
    -31357, -31471, -31581, -31686, -31786, -31881, -31972, -32058, -32138, -32214, -32286, -32352,
    -32413, -32470, -32522, -32568, -32610, -32647, -32679, -32706, -32729, -32746, -32758, -32766,
    -32768, -32766, -32758, -32746, -32729, -32706, -32679, -32647, -32610, -32568, -32522, -32470,
    -32413, -32352, -32286, -32214, -32138, -32058, -31972, -31881, -31786, -31686, -31581, -31471,
    -31357, -31238, -31114, -30986, -30853, -30715, -30572, -30425, -30274, -30118, -29957, -29792,
    -29622, -29448, -29269, -29086, -28899, -28707, -28511, -28311, -28106, -27897, -27684, -27467,
    -27246, -27020, -26791, -26557, -26320, -26078, -25833, -25583, -25330, -25073, -24812, -24548,
    -24279, -24008, -23732, -23453, -23170, -22884, -22595, -22302, -22006, -21706, -21403, -21097,
    -20788, -20475, -20160, -19841, -19520, -19195, -18868, -18538, -18205, -17869, -17531, -17190,
    -16846, -16500, -16151, -15800, -15447, -15091, -14733, -14373, -14010, -13646, -13279, -12910,
    -12540, -12167, -11793, -11417, -11039, -10660, -10279, -9896, -9512, -9127, -8740, -8351,
    -7962, -7571, -7180, -6787, -6393, -5998, -5602, -5205, -4808, -4410, -4011, -3612,
    -3212, -2811, -2411, -2009, -1608, -1206, -804, -402, 0, 402,};

namespace {

// Gives uninitialised malloc memory for plain types, to be released with std::free, or null when
// the second try fails too.
template <typename T>
T* allocateRetrying(size_t count)
{
    // A transient failure is worth one more try; the convolver expects preparation to succeed.
    void* p = std::malloc(count * sizeof(T));
    if (p == nullptr)
        p = std::malloc(count * sizeof(T));
    return static_cast<T*>(p);
}

// Mirrors the low bits of value, so bit 0 lands on bit bits - 1. With 7 bits, 1 becomes 64 and 6
// (0000110) becomes 48 (0110000). Applying it twice gives the value back, which is why the
// reordering can be done by swapping pairs.
int reverseBits(int value, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        if (value & (1 << b))
            r |= 1 << (bits - 1 - b);
    return r;
}

} // namespace

void rfftRelease(rfft_state_f32* s)
{
    std::free(s->twiddle);
    std::free(s->bitRev);
    std::free(s->workRe);
    std::free(s->workIm);
    // Clearing the pointers makes a second release harmless, since free accepts null. The lengths
    // stay as they were, so they do not tell whether the instance still holds tables.
    s->twiddle = nullptr;
    s->bitRev = nullptr;
    s->workRe = nullptr;
    s->workIm = nullptr;
}

// The four pointers are overwritten without being freed, so an instance that already holds arrays
// has to go through rfftRelease before it is initialised again.
bool arm_rfft_init_f32(rfft_state_f32* s, int32_t direction)
{
    s->twiddle = allocateRetrying<float>(kRfftLength);
    s->bitRev = allocateRetrying<int32_t>(kRfftLength);
    s->workRe = allocateRetrying<float>(kRfftLength);
    s->workIm = allocateRetrying<float>(kRfftLength);
    // The allocations are checked together: rfftRelease frees those that succeeded, and the null
    // ones cost nothing.
    if (!s->twiddle || !s->bitRev || !s->workRe || !s->workIm) {
        rfftRelease(s);
        return false;
    }
    for (int i = 0; i < kRfftLength; ++i) {
        // The source table has 512 steps per turn and this one 128, hence every fourth entry.
        // Index 32, a quarter turn, reads entry 128 and gives 32767 / 32768, about 0.99997 instead
        // of 1.
        s->twiddle[i] = static_cast<float>(g_nSinTable[4 * i]) / 32768.0f;
        s->bitRev[i] = reverseBits(i, kRfftPasses);
    }
    // Both lengths serve as loop bounds over arrays of kRfftLength elements, so neither may exceed
    // it.
    s->fftLen = kRfftLength;
    s->passCount = kRfftPasses;
    s->wrapperLen = kRfftLength;
    s->direction = direction;
    return true;
}

void PWTFFT_Float_Process(float* re, float* im, int inverse, const rfft_state_f32* s)
{
    const int n = s->fftLen;
    const float* t = s->twiddle;

    // Puts the input in bit-reversed order, which lets the passes below work in place and leave
    // the bins in natural order. The last index is all ones and maps to itself, so the loop can
    // stop before it.
    for (int i = 0; i < n - 1; ++i) {
        const int r = s->bitRev[i];
        // Each pair is met twice, as (i, r) and (r, i). Swapping on the first meeting alone keeps
        // the second from undoing it.
        if (i < r) {
            const float tr = re[i];
            re[i] = re[r];
            re[r] = tr;
            const float ti = im[i];
            im[i] = im[r];
            im[r] = ti;
        }
    }

    // Each pass joins neighbouring spectra of h points into spectra of 2h points. The table step
    // shrinks as they grow: pass 0 has h = 1 and stride 64, pass 6 has h = 64 and stride 1.
    for (int pass = 0; pass < s->passCount; ++pass) {
        const int h = 1 << pass;
        const int stride = n / (2 * h);
        // The first butterfly of each group has a twiddle of exactly 1 and is done without the
        // table, whose peak of 0.99997 would add a small error here.
        for (int g = 0; g < n; g += 2 * h) {
            const float ar = re[g], ai = im[g];
            const float br = re[g + h], bi = im[g + h];
            re[g + h] = ar - br;
            im[g + h] = ai - bi;
            re[g] = ar + br;
            im[g] = ai + bi;
        }
        // j * stride stays below n / 2 but can pass n / 4, so n is added before the modulo to keep
        // the cosine index from going negative. In pass 1, j = 1 and stride = 32 give index 128 %
        // 128 = 0, the sine of 0, which is the cosine of a quarter turn.
        for (int j = 1; j < h; ++j) {
            // The sine table read a quarter turn ahead gives the cosine.
            const float wr = t[(n + n / 4 - j * stride) % n];
            // The sign of the sine is the one difference between the directions inside the passes:
            // forward turns by e^(-i angle), inverse by e^(+i angle).
            const float wi = inverse == 1 ? t[j * stride] : -t[j * stride];
            for (int m = j; m < n; m += 2 * h) {
                const float yr = re[m + h], yi = im[m + h];
                const float tr = yr * wr - yi * wi;
                const float ti = yr * wi + yi * wr;
                // The upper element is written first because it still needs the old value of re[m]
                // and im[m].
                re[m + h] = re[m] - tr;
                im[m + h] = im[m] - ti;
                re[m] = re[m] + tr;
                im[m] = im[m] + ti;
            }
        }
    }

    // The forward transform is left unscaled, so dividing by n here makes forward followed by
    // inverse return the input.
    if (inverse == 1) {
        const float scale = static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            re[i] /= scale;
            im[i] /= scale;
        }
    }
}

void arm_rfft_f32(const rfft_state_f32* s, const float* src, float* dst)
{
    float* re = s->workRe;
    float* im = s->workIm;
    const int n = s->wrapperLen;
    // Any non-zero direction ends up in the else branch, which passes exactly 1, the one value
    // PWTFFT_Float_Process takes as inverse.
    if (s->direction == 0) {
        for (int i = 0; i < n; ++i) {
            re[i] = src[i];
            im[i] = 0.0f;
        }
        PWTFFT_Float_Process(re, im, 0, s);
        for (int k = 0; k < n; ++k) {
            dst[2 * k] = re[k];
            dst[2 * k + 1] = im[k];
        }
    } else {
        // The upper bins are read as given, not rebuilt from the lower ones. The dropped imaginary
        // part is zero, up to rounding, only if bins k and 128 - k are complex conjugates.
        for (int k = 0; k < n; ++k) {
            re[k] = src[2 * k];
            im[k] = src[2 * k + 1];
        }
        PWTFFT_Float_Process(re, im, 1, s);
        for (int i = 0; i < n; ++i)
            dst[i] = re[i];
    }
}
