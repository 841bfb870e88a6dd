#pragma once
// The estimator step of a conversion: from the test signal and the model's rendering of it, both
// at one rate, to the processor's 8840-byte capture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CaptureEstimateJob {
    float rate = 0.0f;            // both signals are at this rate
    std::string inputSignalPath;  // the test signal (empty when it could not be brought to the rate)
    std::string outputSignalPath; // the model's rendering of it
    std::function<void(std::string_view)> line;  // the job's diagnostic lines
    std::function<bool()> shouldStop;            // true once the library is closing
};

// The capture, or nothing when the signals give none.
using CaptureEstimator = std::function<std::vector<uint8_t>(const CaptureEstimateJob&)>;

class VXKPA;

// The library's estimator (VXKPA, fresh for each job).
std::vector<uint8_t> estimateCapture(const CaptureEstimateJob& job);
// The same with an estimator the caller made (in its initial state) and keeps afterwards.
std::vector<uint8_t> estimateCaptureWith(VXKPA& kpa, const CaptureEstimateJob& job);
