// Model files from outside: the loader must refuse by name or load, never crash or run away
// with memory; a loaded model must process a few blocks.
#include "capture/nam/NamDsp.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<nam::DSP> dsp;
    try {
        dsp = nam::loadDsp(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const nam::LoadError&) {
        return 0;
    }
    // Settling runs the receptive field once; keep inputs whose models are cheap to run.
    if (dsp->receptiveField() > (1 << 16))
        return 0;
    dsp->Reset(48000, 64);
    std::vector<float> block(130, 0.25f);
    dsp->process(block.data(), block.data(), static_cast<int>(block.size()));
    return 0;
}
