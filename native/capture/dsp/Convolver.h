#pragma once
#include "capture/dsp/RealFFT.h"

#include <cstdint>

// Streaming convolution of a mono signal with an impulse response of up to 2048 samples, in
// blocks of 64 samples and without added delay: uniformly partitioned overlap-add, each 64-sample
// partition transformed once with a zero-padded 128-point FFT, every input block transformed once
// into a frequency-domain delay line.

constexpr int kConvBlock = 64;
constexpr int kConvFftSize = 128;
constexpr int kConvMaxPartitions = 32;
constexpr int kConvMaxImpulse = kConvBlock * kConvMaxPartitions; // 2048

// One convolver. The caller owns its memory (it is large: about 66 kB); the only heap memory it
// holds is the arrays of its two FFT instances. Before the first convolverInit on a piece of
// memory the prepared flag must be 0; value-initialising the struct does that.
struct kqr_ir_instance_f32 {
    int32_t partitionCount = 0;
    int32_t currentSlot = 0;
    float partRe[kConvMaxPartitions][kConvFftSize] {};
    float partIm[kConvMaxPartitions][kConvFftSize] {};
    float inRe[kConvMaxPartitions][kConvFftSize] {};
    float inIm[kConvMaxPartitions][kConvFftSize] {};
    float accRe[kConvFftSize] {};
    float accIm[kConvFftSize] {};
    float tail[kConvBlock] {};
    int32_t prepared = 0;
    rfft_state_f32 forward {};
    rfft_state_f32 inverse {};
};

// Prepares the convolver with `length` samples of `impulse` (copied). Releases the FFT arrays of
// an earlier preparation and restarts the stream from silence. A length outside 1..2048 or an
// FFT allocation that fails leaves the convolver unprepared and returns false.
bool convolverInit(kqr_ir_instance_f32* c, const float* impulse, int length);

// Replaces the 64 samples of `block` with the next 64 output samples. An unprepared convolver
// outputs silence rather than touching tables it does not have.
void convolverProcessMono(kqr_ir_instance_f32* c, float* block);

// Restarts the stream from silence and keeps the impulse response.
void convolverReset(kqr_ir_instance_f32* c);

// Releases the FFT arrays; harmless when called twice.
void convolverFree(kqr_ir_instance_f32* c);
