#pragma once
// The test signal of the model-to-capture conversion: the app's asset
// "assets/wavs/capture_signal.wav", which every conversion plays through a model file before the
// estimator fits a capture to the model's response.
//
// Design (44100 Hz, mono, 24 bit, 70.5 s; every value a whole 24-bit step, so reading the WAV
// back gives exactly these floats):
//
//   0 s  - 5 s    level ramp: a 1 kHz tone (inside any guitar amp's passband) in 50 blocks of
//                 0.1 s. Block e holds the peak 10^((-61 + 60 e / 49) / 20), from -61 dBFS up to
//                 -1 dBFS in equal steps of about 1.22 dB; the level moves to the next step in a
//                 10 ms raised-cosine glide at the start of each block, so every block's peak is
//                 its own step and the steps rise strictly. The tone fades in over the first
//                 10 ms and out over the last 10 ms. The waveshaper fit pairs these block peaks
//                 with the output's.
//   5 s  - 6 s    exact zeros.
//   6 s           one sample of 0.7, the first sample above 0.01 after the ramp: a sharp onset
//                 from which the latency of the model's output is measured.
//   6 s  - 21 s   A: excitation noise (below).
//   21 s - 23 s   exact zeros.
//   23 s - 28 s   B: excitation noise.
//   28 s - 30 s   exact zeros.
//   30 s - 49.9 s C: excitation noise.
//   49.9 s - end  D: one 0.1 s period (4410 samples) repeated exactly: a multisine on the 10 Hz
//                 harmonics 30 Hz to 22 kHz with the excitation noise's spectrum and level and
//                 random phases. D proper runs from 50 s to 70 s; the period before 50 s lets a
//                 model's memory settle into the periodic response before D starts, and the half
//                 second after 70 s keeps a resampler's edge effects away from D's end. 0.1 s is a
//                 whole number of samples at 44.1, 48 and 96 kHz, so D stays periodic with whole
//                 periods at every rate a conversion runs at.
//
// Excitation noise: Gaussian-like noise (each value the sum of twelve uniform values, less six)
// from a fixed 64-bit generator, shaped by a filter of our own design: a pink slope of -3 dB per
// octave (a cascade of first-order pole-zero pairs placed two octaves apart, +-0.5 dB from
// 20 Hz to 20 kHz) and a second-order 30 Hz Butterworth high-pass. So every third-octave band
// from 40 Hz to 16 kHz carries about the same power. Each segment is scaled to the documented
// level of -18 dBFS RMS exactly; its peaks stay near -4 dBFS (below -1 dBFS). Gaussian
// excitation makes the transfer estimates of the fit the best linear approximation of the
// model, the same for every segment.
//
// Every number comes from integer arithmetic and double-precision arithmetic in a fixed order,
// so two runs give the same bytes.
#include <cstdint>
#include <vector>

namespace vxsignal {

inline constexpr int kRate = 44100;
inline constexpr int64_t kLength = 3109050; // 70.5 s
inline constexpr int kBits = 24;

// Segment boundaries in samples at 44100 Hz.
inline constexpr int64_t kRampEnd = 5 * kRate;
inline constexpr int64_t kOnset = 6 * kRate;
inline constexpr int64_t kAEnd = 21 * kRate;
inline constexpr int64_t kBStart = 23 * kRate;
inline constexpr int64_t kBEnd = 28 * kRate;
inline constexpr int64_t kCStart = 30 * kRate;
inline constexpr int64_t kPeriodicStart = kRate * 499 / 10; // 49.9 s
inline constexpr int64_t kDStart = 50 * kRate;
inline constexpr int64_t kDEnd = 70 * kRate;

inline constexpr int kRampBlocks = 50;
inline constexpr int kRampBlock = kRate / 10;
inline constexpr double kRampToneHz = 1000.0;
inline constexpr double kRampFirstDb = -61.0;
inline constexpr double kRampLastDb = -1.0;
inline constexpr double kOnsetValue = 0.7;
inline constexpr double kLevelDb = -18.0; // RMS of A to D
inline constexpr int kPeriod = 4410;      // D, 0.1 s

// The whole signal, kLength samples.
std::vector<float> captureSignal();

// The WAV file of captureSignal(): RIFF, PCM, mono, 44100 Hz, 24 bit, no other chunks.
std::vector<uint8_t> captureSignalWav();

// Excitation noise with the spectrum and level of segments A to C, at any rate: seed 1 to 3 give
// A to C; tests use other seeds for held-out noise.
std::vector<float> excitationNoise(uint64_t seed, int64_t samples, double rate);

// The magnitude of the excitation's shaping filter at f Hz for the given rate (linear).
double excitationShape(double f, double rate);

} // namespace vxsignal
