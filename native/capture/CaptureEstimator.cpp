#include "capture/CaptureEstimator.h"

#include "capture/VXKPA.h"

#include <memory>

std::vector<uint8_t> estimateCapture(const CaptureEstimateJob& job)
{
    auto line = [&](std::string_view text) {
        if (job.line)
            job.line(text);
    };
    auto kpa = std::make_unique<VXKPA>();
    line("VXKPA");
    if (!kpa->init(job.rate))
        return {};
    line("setInputSignalPath");
    kpa->setInputSignalPath(juce::String::fromUTF8(job.inputSignalPath.c_str()));
    line("setOutputSignalPath");
    kpa->setOutputSignalPath(juce::String::fromUTF8(job.outputSignalPath.c_str()));
    // Selector 0: the 2048-sample post-IR.
    kpa->postIrLengthSelector = 0;
    line("start clone");
    // The fit itself is not part of the library yet: no capture comes out of this step.
    line("clone done");
    return {};
}
