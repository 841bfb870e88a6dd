// The fused WaveNet layer for 8-float packets with fused multiply-add. On x86-64 this file alone
// is compiled for AVX2 and FMA whatever the build's target, and the engine picks it at run time
// on processors that have both.
//
// Everything it makes is an instance for Eigen's 8-float packet, a type files built for older
// processors never use, so the linker cannot hand any of its code to them in place of their own.
#include "capture/nam/NamWaveNetKernel.h"

namespace nam {

LayerKernel wideLayerKernelFor(int channels, bool gated)
{
#if defined(__AVX2__) && defined(__FMA__)
    return kernel_detail::kernelForPacket<Eigen::internal::Packet8f>(channels, gated);
#else
    (void)channels;
    (void)gated;
    return nullptr;
#endif
}

} // namespace nam
