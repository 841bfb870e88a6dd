#pragma once
// Plays the test signal through a neural amp model and writes what the model makes of it.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// (done, total): blocks rendered so far (from 0) and whole blocks in the signal.
using NamProgressCallback = std::function<void(int32_t done, int32_t total)>;

// The model or the test signal cannot be used; the message says which and why.
class NamRenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The caller asked the rendering to stop (the library is closing).
class NamRenderStopped : public std::exception {
public:
    const char* what() const noexcept override { return "rendering stopped"; }
};

struct NamRendering {
    int32_t rate = 0;        // the rate the model ran at, in Hz
    std::string signalPath;  // the test signal as rendered: at `rate`, resampled when it was not
};

// The rates a conversion works at; others are refused once the model is loaded.
bool isConversionRate(int32_t rate);

// Loads the model, brings the test signal to the model's rate (48000 Hz when the file gives
// none), renders it in blocks of 1024 samples, scales the result by 0.31 and writes it to
// outputWav as a 16-bit WAV with two identical channels. progress is called once per block;
// shouldStop is asked after each block. Throws NamRenderError or NamRenderStopped.
NamRendering getNamOutput(const std::string& modelPath, const std::string& testSignalPath, const std::string& outputWav,
    const NamProgressCallback& progress, const std::function<bool()>& shouldStop = {});
