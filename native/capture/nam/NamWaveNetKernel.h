#pragma once
// One WaveNet layer on a block, fused: for each group of a few time steps the dilated
// convolution, the activation, the head sum and the 1x1 convolution with its residual all run on
// values held in SIMD registers, so a layer makes one pass over its block instead of one per
// step. Used for channel counts that fill whole SIMD packets (4, 8, 16 ... channels); other
// counts take the plain matrix-product path.
//
// Every time step is computed by the same sequence of operations whatever the block size and its
// position in a group, so results do not depend on how a signal is cut into blocks.
#include "capture/nam/NamModels.h"
#include "capture/nam/NamPacketMath.h"

// SIMD packet types carry alignment attributes that template arguments drop; Eigen's own
// headers silence the same warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace nam {

struct LayerKernelArgs {
    const float* input = nullptr;     // this layer's input, channels x columns, column-major
    int now = 0;                      // column of the block's first sample
    int n = 0;
    int kernelSize = 1;
    int dilation = 1;
    const float* taps = nullptr;      // out x (kernel * channels): tap k is columns [k C, (k+1) C)
    const float* convBias = nullptr;  // out
    const float* mixin = nullptr;     // out
    const float* condition = nullptr; // n samples of the model input
    float* headSum = nullptr;         // channels x n
    const float* conv1x1 = nullptr;   // channels x channels
    const float* conv1x1Bias = nullptr;
    float* next = nullptr;            // channels x n, or null when nothing reads the residual
    Activation activation = Activation::tanh;
};

using LayerKernel = void (*)(const LayerKernelArgs&);

// The fused kernel for `channels` (gated or not), or null when the count does not fit packets:
// the widest this processor runs, when it is wider than the build's own.
LayerKernel layerKernelFor(int channels, bool gated);

// Builds for any x86-64 processor carry a second copy of the kernel for 8-float packets with
// fused multiply-add (AVX2 and FMA), chosen at run time on processors that have them; null when
// the count does not fit or the build has no such copy.
LayerKernel wideLayerKernelFor(int channels, bool gated);

namespace kernel_detail {

using namespace Eigen::internal;

template <typename Packet>
inline Packet activatePacket(Activation activation, const Packet& x)
{
    switch (activation) {
    case Activation::tanh:
        return tanhPacket(x);
    case Activation::relu:
        return pmax(x, pzero(x));
    case Activation::sigmoid:
        return sigmoidPacket(x);
    case Activation::hardtanh:
        return pmin(pmax(x, pset1<Packet>(-1.0f)), pset1<Packet>(1.0f));
    }
    return x;
}

// Time steps [t, t + J) of one layer; R packets of channels, gated layers have 2R rows of z.
template <typename Packet, int R, bool Gated, int J>
inline void layerColumns(const LayerKernelArgs& a, int t)
{
    constexpr int P = unpacket_traits<Packet>::size;
    constexpr int C = R * P;
    constexpr int RO = Gated ? 2 * R : R;

    Packet acc[J][RO];
    for (int r = 0; r < RO; ++r) {
        const Packet bias = ploadu<Packet>(a.convBias + r * P);
        const Packet mix = ploadu<Packet>(a.mixin + r * P);
        for (int j = 0; j < J; ++j)
            acc[j][r] = pmadd(mix, pset1<Packet>(a.condition[t + j]), bias);
    }
    for (int k = 0; k < a.kernelSize; ++k) {
        const float* w = a.taps + static_cast<size_t>(k) * RO * P * C;
        const float* x = a.input + static_cast<ptrdiff_t>(a.now + t - (a.kernelSize - 1 - k) * a.dilation) * C;
        for (int i = 0; i < C; ++i) {
            Packet wi[RO];
            for (int r = 0; r < RO; ++r)
                wi[r] = ploadu<Packet>(w + i * RO * P + r * P);
            for (int j = 0; j < J; ++j) {
                const Packet xi = pset1<Packet>(x[j * C + i]);
                for (int r = 0; r < RO; ++r)
                    acc[j][r] = pmadd(wi[r], xi, acc[j][r]);
            }
        }
    }

    alignas(64) float activated[J][C];
    float* head = a.headSum + static_cast<size_t>(t) * C;
    for (int j = 0; j < J; ++j)
        for (int r = 0; r < R; ++r) {
            Packet v = activatePacket(a.activation, acc[j][r]);
            if constexpr (Gated)
                v = pmul(v, sigmoidPacket(acc[j][R + r]));
            pstoreu(&activated[j][r * P], v);
            pstoreu(head + j * C + r * P, padd(ploadu<Packet>(head + j * C + r * P), v));
        }
    if (a.next == nullptr)
        return;

    const float* x = a.input + static_cast<size_t>(a.now + t) * C;
    Packet out[J][R];
    for (int r = 0; r < R; ++r) {
        const Packet bias = ploadu<Packet>(a.conv1x1Bias + r * P);
        for (int j = 0; j < J; ++j)
            out[j][r] = padd(ploadu<Packet>(x + j * C + r * P), bias);
    }
    for (int i = 0; i < C; ++i) {
        Packet wi[R];
        for (int r = 0; r < R; ++r)
            wi[r] = ploadu<Packet>(a.conv1x1 + i * C + r * P);
        for (int j = 0; j < J; ++j) {
            const Packet ai = pset1<Packet>(activated[j][i]);
            for (int r = 0; r < R; ++r)
                out[j][r] = pmadd(wi[r], ai, out[j][r]);
        }
    }
    float* next = a.next + static_cast<size_t>(t) * C;
    for (int j = 0; j < J; ++j)
        for (int r = 0; r < R; ++r)
            pstoreu(next + j * C + r * P, out[j][r]);
}

template <typename Packet, int R, bool Gated>
void layerKernel(const LayerKernelArgs& a)
{
    // About eight accumulators: enough to hide latency, few enough for 16 registers.
    constexpr int RO = Gated ? 2 * R : R;
    constexpr int J = RO >= 12 ? 1 : 12 / RO;
    int t = 0;
    for (; t + J <= a.n; t += J)
        layerColumns<Packet, R, Gated, J>(a, t);
    for (; t < a.n; ++t)
        layerColumns<Packet, R, Gated, 1>(a, t);
}

template <typename Packet>
LayerKernel kernelForPacket(int channels, bool gated)
{
    constexpr int P = unpacket_traits<Packet>::size;
    if (channels % P != 0)
        return nullptr;
    switch (channels / P) {
    case 1: return gated ? &layerKernel<Packet, 1, true> : &layerKernel<Packet, 1, false>;
    case 2: return gated ? &layerKernel<Packet, 2, true> : &layerKernel<Packet, 2, false>;
    case 3: return gated ? &layerKernel<Packet, 3, true> : &layerKernel<Packet, 3, false>;
    case 4: return gated ? &layerKernel<Packet, 4, true> : &layerKernel<Packet, 4, false>;
    default: return nullptr;
    }
}

} // namespace kernel_detail

// The kernels of the processor this file is compiled for.
inline LayerKernel builtLayerKernelFor(int channels, bool gated)
{
    using namespace kernel_detail;
    using Full = packet_traits<float>::type;
    using Half = unpacket_traits<Full>::half;
    using Quarter = unpacket_traits<Half>::half;
    if (auto k = kernelForPacket<Full>(channels, gated))
        return k;
    if (auto k = kernelForPacket<Half>(channels, gated))
        return k;
    return kernelForPacket<Quarter>(channels, gated);
}

} // namespace nam

#pragma GCC diagnostic pop
