// The engine's fused kernels for 8-float packets with fused multiply-add. On x86-64 this file
// alone is compiled for AVX2 and FMA whatever the build's target, and the engine picks its
// kernels at run time on processors that have both.
//
// Everything it makes is an instance for Eigen's 8-float packet, a type files built for older
// processors never use, so the linker cannot hand any of its code to them in place of their own.
#include "capture/nam/NamLstmKernel.h"
#include "capture/nam/NamWaveNetKernel.h"

namespace nam {

#if defined(__AVX2__) && defined(__FMA__)

LayerKernel wideLayerKernelFor(int channels, bool gated)
{
    return kernel_detail::kernelForPacket<Eigen::internal::Packet8f>(channels, gated);
}

LstmKernel avx2LstmKernel()
{
    return kernel_detail::lstmKernelForPacket<Eigen::internal::Packet8f>();
}

#else

LayerKernel wideLayerKernelFor(int, bool)
{
    return nullptr;
}

LstmKernel avx2LstmKernel()
{
    return {};
}

#endif

} // namespace nam
