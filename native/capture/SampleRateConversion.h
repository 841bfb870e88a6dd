#pragma once
#include <memory>
#include <string>

#include <juce_audio_basics/juce_audio_basics.h>

#include "VXWavFile.h"

// Each channel of `source` resampled from sourceRate to destRate (very high quality, linear
// phase). The result has (float) length * destRate / sourceRate samples, truncated; equal
// rates copy the samples exactly. The source is not changed. Rates outside
// kMinSampleRate..kMaxSampleRate, or a result longer than kMaxFrames, give no samples.
std::unique_ptr<juce::AudioBuffer<float>> convertSampleRate(const juce::AudioBuffer<float>& source, float sourceRate,
    float destRate);

// The first channel of a WAV file at `rate`, written as a mono 24-bit WAV named "<rate>.wav" in
// the library's private temporary folder. Returns its path, or an empty text on failure.
std::string getConvertNormalWav(const std::string& path, double rate);

// The IR normalisation: the first channel at 44100 Hz, mono, 24 bit, as "Temporary.wav" in the
// private temporary folder. Empty on failure; the input file is never written.
std::string vxGetNormalWav(const std::string& path);
