// The drum player that the app does not use. Until it is built the exports keep only the values
// they are asked to remember, so a caller sees consistent answers and nothing can crash.
#include "VXLibTools.h"

#include <atomic>

namespace {
std::atomic<int32_t> gVelocity { 100 };
std::atomic<int32_t> gBpm { 120 };
}

VX_EXPORT void initWithWaveDicPath(const char*) {}
VX_EXPORT void initWithWaveDicPathJson(const char*) {}
VX_EXPORT void openMidiFilePath(const char*) {}
VX_EXPORT void playDrum(bool) {}
VX_EXPORT bool pauseDrum()
{
    return true;
}
VX_EXPORT bool stopDrum()
{
    return true;
}
VX_EXPORT void setBpm(int32_t bpm)
{
    gBpm = bpm;
}
VX_EXPORT void setVelocity(int32_t velocity)
{
    if (velocity <= 99)
        gVelocity = velocity;
}
VX_EXPORT int32_t getVelocity()
{
    return gVelocity;
}
