#pragma once
// The engine's vectorised activations on Eigen's SIMD packets, shared by its fused kernels. Each
// is a fixed sequence of packet operations, so a value gives the same result in every lane, at
// every position in a block and whatever the block size.
#include <Eigen/Core>

// SIMD packet types carry alignment attributes that template arguments drop; Eigen's own
// headers silence the same warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace nam::kernel_detail {

using namespace Eigen::internal;

// a * b + c, as Eigen's pmadd (fused where the processor has it). Eigen's own for 8-float
// packets pins clang to one instruction form through inline assembly, so each constant of a
// polynomial costs a register copy and no weight can be read from memory by the instruction
// itself; the intrinsic rounds the same way and leaves the compiler free.
template <typename Packet>
EIGEN_ALWAYS_INLINE Packet madd(const Packet& a, const Packet& b, const Packet& c)
{
    return pmadd(a, b, c);
}

#if defined(__AVX__) && defined(__FMA__)
template <>
EIGEN_ALWAYS_INLINE Packet8f madd(const Packet8f& a, const Packet8f& b, const Packet8f& c)
{
    return _mm256_fmadd_ps(a, b, c);
}
#endif

// tanh(x) ~ x P(x^2) / Q(x^2) on [-8, 8], held at the ends: a rational fitted for the largest
// absolute error (below 1.3e-7 before float rounding, 3.6e-7 beyond 8), cheaper than a
// full-precision tanh.
template <typename Packet>
inline Packet tanhPacket(const Packet& input)
{
    const Packet x = pmin(pmax(input, pset1<Packet>(-8.0f)), pset1<Packet>(8.0f));
    const Packet s = pmul(x, x);
    Packet p = pset1<Packet>(1.1312404516114271e-5f);
    p = madd(p, s, pset1<Packet>(0.002939037267798979f));
    p = madd(p, s, pset1<Packet>(0.12913840816312871f));
    p = madd(p, s, pset1<Packet>(0.99999936495810884f));
    Packet q = pset1<Packet>(2.4245250845098736e-7f);
    q = madd(q, s, pset1<Packet>(0.00023705756019135564f));
    q = madd(q, s, pset1<Packet>(0.023764696578517387f));
    q = madd(q, s, pset1<Packet>(0.46246940477554774f));
    q = madd(q, s, pset1<Packet>(1.0f));
    return pdiv(pmul(x, p), q);
}

template <typename Packet>
inline Packet sigmoidPacket(const Packet& x)
{
    const Packet half = pset1<Packet>(0.5f);
    return madd(tanhPacket(pmul(x, half)), half, half);
}

} // namespace nam::kernel_detail

#pragma GCC diagnostic pop
