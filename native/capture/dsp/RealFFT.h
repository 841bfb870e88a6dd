#pragma once
#include <cstdint>

// The 128-point single-precision transform behind the block convolver.
//
// Two routine names follow the CMSIS-DSP real FFT, but the layout does not: the forward
// transform returns all 128 complex bins interleaved (re, im), and the inverse takes such a
// full spectrum and returns only the real parts of its result. The twiddles are the Q15 sine
// table, so results match an exact DFT to about 1e-4 relative, not to float precision.

constexpr int kRfftLength = 128;
constexpr int kRfftPasses = 7;

// One FFT instance. Its four arrays are heap memory owned by the instance; they are released by
// the convolver's free routine (see Convolver.h) or by rfftRelease.
struct rfft_state_f32 {
    int32_t fftLen = 0;        // always 128 once prepared
    int32_t passCount = 0;     // log2 of the length
    float* twiddle = nullptr;  // 128 sines, quantised to multiples of 1/32768
    int32_t* bitRev = nullptr; // 128 indices with their 7 bits reversed
    int32_t wrapperLen = 0;    // samples moved in and out by arm_rfft_f32
    int32_t direction = 0;     // 0 forward, anything else inverse
    float* workRe = nullptr;
    float* workIm = nullptr;
};

// 32768 * sin(2 pi k / 512), k = 0..511, with two entries repeated at the end.
extern const int16_t g_nSinTable[514];

// Allocates and fills the tables of a 128-point instance. A failed allocation is tried once
// more; when it still fails, nothing is left allocated and the result is false.
bool arm_rfft_init_f32(rfft_state_f32* s, int32_t direction);

// Releases the instance's arrays; harmless on an instance that holds none.
void rfftRelease(rfft_state_f32* s);

// Forward (direction 0): 128 real samples in, 256 floats (128 interleaved bins) out.
// Inverse: 256 floats in, 128 real samples out (scaled by 1/128; imaginary parts dropped).
// The source is read whole before the destination is written, so they may be the same array.
void arm_rfft_f32(const rfft_state_f32* s, const float* src, float* dst);

// In-place radix-2 complex transform of the instance's length on split arrays; inverse == 1
// selects the inverse (scaled by 1/N), any other value the forward transform.
void PWTFFT_Float_Process(float* re, float* im, int inverse, const rfft_state_f32* s);
