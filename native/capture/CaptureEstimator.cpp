#include "capture/CaptureEstimator.h"

#include "VFileLog.h"
#include "capture/VXKPA.h"

#include <memory>

std::vector<uint8_t> estimateCapture(const CaptureEstimateJob& job)
{
    // The estimator is large (two convolvers and two 70 s signals): it lives on the heap.
    auto kpa = std::make_unique<VXKPA>();
    return estimateCaptureWith(*kpa, job);
}

std::vector<uint8_t> estimateCaptureWith(VXKPA& kpa, const CaptureEstimateJob& job)
{
    auto line = [&](std::string_view text) {
        if (job.line)
            job.line(text);
    };
    line("VXKPA");
    if (!kpa.init(job.rate))
        return {};
    line("setInputSignalPath");
    kpa.setInputSignalPath(juce::String::fromUTF8(job.inputSignalPath.c_str()));
    line("setOutputSignalPath");
    kpa.setOutputSignalPath(juce::String::fromUTF8(job.outputSignalPath.c_str()));
    // Selector 0: the 2048-sample post-IR.
    kpa.postIrLengthSelector = 0;
    kpa.stopRequested = job.shouldStop;
    line("start clone");
    std::vector<uint8_t> capture = kpa.startClone();
    if (capture.empty()) {
        std::string why = std::string("clone refused: ") + VXKPA::outcomeName(kpa.report.outcome);
        if (!kpa.report.step.empty())
            why += " (" + kpa.report.step + ")";
        // A refusal is a failure of the conversion: it is logged in every mode.
        VFileLog::log(why);
    }
    line("clone done");
    return capture;
}
