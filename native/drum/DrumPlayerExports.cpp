// The drum player's C interface. The app binds none of these; they stand for any host that
// loads the library. Each body is one call into the drum device's functions, behind the
// library's exception barrier.
#include "VXDrumDevice.h"
#include "VXExceptionBarrier.h"
#include "VXLibTools.h"

VX_EXPORT void initWithWaveDicPath(const char* directory)
{
    vxExceptionBarrier("initWithWaveDicPath", [&] { vxdrum::initKit(directory, vxdrum::KitKind::Default); });
}

VX_EXPORT void initWithWaveDicPathJson(const char* directory)
{
    vxExceptionBarrier("initWithWaveDicPathJson", [&] { vxdrum::initKit(directory, vxdrum::KitKind::Description); });
}

VX_EXPORT bool openMidiFilePath(const char* path)
{
    return vxExceptionBarrier("openMidiFilePath", false, [&] { return vxdrum::openGroove(path); });
}

VX_EXPORT bool playDrum(bool loop)
{
    return vxExceptionBarrier("playDrum", false, [&] { return vxdrum::play(loop); });
}

VX_EXPORT bool pauseDrum()
{
    return vxExceptionBarrier("pauseDrum", false, [] { return vxdrum::pause(); });
}

VX_EXPORT bool stopDrum()
{
    return vxExceptionBarrier("stopDrum", false, [] { return vxdrum::stop(); });
}

VX_EXPORT void setBpm(int32_t bpm)
{
    vxExceptionBarrier("setBpm", [&] { vxdrum::setBpm(bpm); });
}

VX_EXPORT void setVelocity(int32_t velocity)
{
    vxExceptionBarrier("setVelocity", [&] { vxdrum::setVelocity(velocity); });
}

VX_EXPORT int32_t getVelocity()
{
    return vxExceptionBarrier("getVelocity", int32_t(-1), [] { return vxdrum::velocity(); });
}
