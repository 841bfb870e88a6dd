#pragma once
// One LSTM layer on a block. Per sample, the four gates of every cell come from one product of
// the recurrent weights with the previous hidden state, accumulated in SIMD registers onto the
// input's part, and the activations and the cell update run on whole packets. The input's part
// does not depend on the recurrence, so it is computed a chunk of samples ahead, where it does not
// lengthen the chain from one sample's hidden state to the next.
//
// Packed order of the gate rows: the cells are cut into packets of P lanes, and for cell packet r
// and gate q (i, f, g, o) the rows of cells [rP, rP + P) stand at (4r + q) P, so each cell's four
// gates meet in the same lane. A cell count that does not fill whole packets is padded with rows
// of zero weight and bias, whose cells stay at zero and feed nothing.
//
// Every sample is computed by the same sequence of operations whatever the block size and its
// place in a chunk, so results do not depend on how a signal is cut into blocks. Groups of cell
// packets are cut the same way in the kernel and in the weights' layout: kLstmGroupPackets at a
// time, the rest last.
//
// The kernels call no function template of the standard library: a copy built for wider
// processors must share no out-of-line code with the build's own.
#include "capture/nam/NamPacketMath.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace nam {

struct LstmLayerArgs {
    const float* input = nullptr; // inputSize values per sample, samples inputStride floats apart
    int inputSize = 1;
    int inputStride = 1;
    int n = 0;
    int cells = 0;       // H
    int paddedCells = 0; // H rounded up to whole packets
    const float* inputWeights = nullptr;     // inputSize columns of 4 paddedCells rows in packed order
    const float* recurrentWeights = nullptr; // per group of cell packets, H columns of its 4 G P rows
    const float* bias = nullptr;             // 4 paddedCells, packed order
    float* gates = nullptr;                  // scratch: 4 paddedCells x kLstmChunk
    float* hidden = nullptr;                 // paddedCells: the state before the block in, after it out
    float* cell = nullptr;                   // paddedCells, likewise
    float* output = nullptr;                 // paddedCells x n: the hidden state after each sample
};

// Cell packets whose gates are accumulated together: four packets each, 12 sums, enough to keep
// the multiply-add units busy and few enough for AVX2's 16 vector registers.
inline constexpr int kLstmGroupPackets = 3;
// Samples whose input part is computed ahead, small enough to stay in the first-level cache.
inline constexpr int kLstmChunk = 32;

struct LstmKernel {
    void (*layer)(const LstmLayerArgs&) = nullptr;
    int packet = 1; // floats per packet, which sets the packed order the weights must be in
};

// The widest kernel this processor runs (as wideKernelFloats allows): the build's own, or one of
// the copies that builds for any x86-64 processor carry, for AVX2 with FMA and for AVX-512 (a
// null layer where the build has no such copy).
LstmKernel lstmKernel();
LstmKernel avx2LstmKernel();
LstmKernel avx512LstmKernel();

namespace kernel_detail {

// Calls f(0), f(1) ... f(K - 1) written out, so that arrays of packets indexed by k stay in
// registers.
template <int K, typename F>
EIGEN_ALWAYS_INLINE void unrolled(F&& f)
{
    [&]<int... k>(std::integer_sequence<int, k...>) { (f(k), ...); }(std::make_integer_sequence<int, K> {});
}

// acc[k] += w[j * stride + k P] * x[j] over j < count, in the order of j.
template <typename Packet, int K>
EIGEN_ALWAYS_INLINE void multiplyAdd(Packet (&acc)[K], const float* w, std::size_t stride, const float* x, int count)
{
    constexpr int P = unpacket_traits<Packet>::size;
    for (int j = 0; j < count; ++j, w += stride) {
        const Packet xj = pset1<Packet>(x[j]);
        unrolled<K>([&](int k) { acc[k] = madd(ploadu<Packet>(w + k * P), xj, acc[k]); });
    }
}

// The input's part of the gates of G cell packets from `first` on, for `count` samples from
// sample `start`: bias + W_ih x.
template <typename Packet, int G>
void lstmInputPart(const LstmLayerArgs& a, int first, int start, int count)
{
    constexpr int P = unpacket_traits<Packet>::size;
    constexpr int K = 4 * G;
    const std::size_t rows = 4 * static_cast<std::size_t>(a.paddedCells);
    const std::size_t offset = static_cast<std::size_t>(4 * first * P);
    for (int s = 0; s < count; ++s) {
        Packet acc[K];
        unrolled<K>([&](int k) { acc[k] = ploadu<Packet>(a.bias + offset + k * P); });
        multiplyAdd(acc, a.inputWeights + offset, rows,
            a.input + static_cast<std::ptrdiff_t>(start + s) * a.inputStride, a.inputSize);
        float* gates = a.gates + s * rows + offset;
        unrolled<K>([&](int k) { pstoreu(gates + k * P, acc[k]); });
    }
}

// One sample of G cell packets from `first` on: the recurrent part of the gates added to the
// input's, the activations, the cell and the hidden state.
template <typename Packet, int G>
void lstmStep(const LstmLayerArgs& a, const float* gates, const float* previous, int first, float* now)
{
    constexpr int P = unpacket_traits<Packet>::size;
    constexpr int K = 4 * G;
    const std::size_t offset = static_cast<std::size_t>(4 * first * P);
    Packet acc[K];
    unrolled<K>([&](int k) { acc[k] = ploadu<Packet>(gates + offset + k * P); });
    multiplyAdd(acc, a.recurrentWeights + offset * a.cells, K * P, previous, a.cells);
    // One cell packet after the other, from memory: written out for all packets at once the
    // activations' constants and temporaries crowd the registers, and a packet's hidden state is
    // ready for the next sample's first products while the next packet is still computed.
    alignas(64) float sums[K * P];
    unrolled<K>([&](int k) { pstoreu(sums + k * P, acc[k]); });
#pragma GCC unroll 1
    for (int u = 0; u < G; ++u) {
        float* cell = a.cell + (first + u) * P;
        const float* gate = sums + 4 * u * P;
        const Packet input = sigmoidPacket(ploadu<Packet>(gate));
        const Packet forget = sigmoidPacket(ploadu<Packet>(gate + P));
        const Packet c = madd(forget, ploadu<Packet>(cell), pmul(input, tanhPacket(ploadu<Packet>(gate + 2 * P))));
        pstoreu(cell, c);
        pstoreu(now + (first + u) * P, pmul(sigmoidPacket(ploadu<Packet>(gate + 3 * P)), tanhPacket(c)));
    }
}

// Calls body(std::integral_constant<int, G>, first) for each group of a layer's cell packets,
// cut as the weights are laid out: kLstmGroupPackets at a time, the rest last.
template <typename Body>
EIGEN_ALWAYS_INLINE void forEachGroup(int packets, Body&& body)
{
    static_assert(kLstmGroupPackets >= 1 && kLstmGroupPackets <= 3, "one case per group size");
    for (int first = 0; first < packets; first += kLstmGroupPackets) {
        const int size = packets - first < kLstmGroupPackets ? packets - first : kLstmGroupPackets;
        if (size == 1)
            body(std::integral_constant<int, 1> {}, first);
        else if (size == 2)
            body(std::integral_constant<int, 2> {}, first);
        else
            body(std::integral_constant<int, 3> {}, first);
    }
}

template <typename Packet>
void lstmLayer(const LstmLayerArgs& a)
{
    constexpr int P = unpacket_traits<Packet>::size;
    const int packets = a.paddedCells / P;
    const std::size_t rows = 4 * static_cast<std::size_t>(a.paddedCells);
    const std::size_t column = static_cast<std::size_t>(a.paddedCells);
    for (int start = 0; start < a.n; start += kLstmChunk) {
        const int count = a.n - start < kLstmChunk ? a.n - start : kLstmChunk;
        forEachGroup(packets, [&](auto group, int first) {
            lstmInputPart<Packet, decltype(group)::value>(a, first, start, count);
        });
        for (int s = 0; s < count; ++s) {
            const int t = start + s;
            const float* previous = t == 0 ? a.hidden : a.output + static_cast<std::size_t>(t - 1) * column;
            float* now = a.output + static_cast<std::size_t>(t) * column;
            const float* gates = a.gates + static_cast<std::size_t>(s) * rows;
            forEachGroup(packets, [&](auto group, int first) {
                lstmStep<Packet, decltype(group)::value>(a, gates, previous, first, now);
            });
        }
    }
    if (a.n > 0)
        std::memcpy(a.hidden, a.output + static_cast<std::size_t>(a.n - 1) * column, column * sizeof(float));
}

template <typename Packet>
LstmKernel lstmKernelForPacket()
{
    return { &lstmLayer<Packet>, unpacket_traits<Packet>::size };
}

} // namespace kernel_detail

// The kernel of the processor this file is compiled for.
inline LstmKernel builtLstmKernel()
{
    return kernel_detail::lstmKernelForPacket<Eigen::internal::packet_traits<float>::type>();
}

} // namespace nam

#pragma GCC diagnostic pop
