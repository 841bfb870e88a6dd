// The LSTM kernel for 16-float packets. On x86-64 this file alone is compiled for AVX-512
// whatever the build's target, and the engine picks it at run time on processors that have it:
// a recurrent layer's product is bound by the multiply-adds each sample must make, and wider
// packets make fewer of them.
//
// Everything it makes is an instance for Eigen's 16-float packet, a type the files built for
// other processors never use, so the linker cannot hand any of its code to them in place of
// their own.
#include "capture/nam/NamLstmKernel.h"

namespace nam {

LstmKernel avx512LstmKernel()
{
#if defined(__AVX512F__)
    return kernel_detail::lstmKernelForPacket<Eigen::internal::Packet16f>();
#else
    return {};
#endif
}

} // namespace nam
