// The drum player's C interface. The app binds none of these; they stand for any host that
// loads the library. Each body is one call into the drum device's functions.
#include "VXDrumDevice.h"
#include "VXLibTools.h"

VX_EXPORT void initWithWaveDicPath(const char* directory)
{
    vxdrum::initKit(directory, vxdrum::KitKind::Default);
}

VX_EXPORT void initWithWaveDicPathJson(const char* directory)
{
    vxdrum::initKit(directory, vxdrum::KitKind::Description);
}

VX_EXPORT bool openMidiFilePath(const char* path)
{
    return vxdrum::openGroove(path);
}

VX_EXPORT bool playDrum(bool loop)
{
    return vxdrum::play(loop);
}

VX_EXPORT bool pauseDrum()
{
    return vxdrum::pause();
}

VX_EXPORT bool stopDrum()
{
    return vxdrum::stop();
}

VX_EXPORT void setBpm(int32_t bpm)
{
    vxdrum::setBpm(bpm);
}

VX_EXPORT void setVelocity(int32_t velocity)
{
    vxdrum::setVelocity(velocity);
}

VX_EXPORT int32_t getVelocity()
{
    return vxdrum::velocity();
}
