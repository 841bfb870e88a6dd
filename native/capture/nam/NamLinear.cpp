// Linear: y[t] = b + sum over k of w[k] x[t - (R-1-k)].
#include "capture/nam/NamModels.h"

#include <algorithm>
#include <cstring>

namespace nam {

// An upper bound for the state check, one float above the r - 1 + _room that prepare() allocates.
// The sum is made in 64 bits, so large sizes cannot overflow it.
std::uint64_t linearStateFloats(int receptiveField, int maxBlock)
{
    const std::uint64_t r = static_cast<std::uint64_t>(receptiveField);
    return r + std::max<std::uint64_t>(4 * static_cast<std::uint64_t>(maxBlock), r);
}

Linear::Linear(int receptiveField, bool bias, const std::vector<float>& weights, double expectedSampleRate)
    : DSP(expectedSampleRate, receptiveField)
{
    _weights.resize(receptiveField);
    for (int k = 0; k < receptiveField; ++k)
        _weights(k) = weights[static_cast<size_t>(k)];
    _bias = bias ? weights[static_cast<size_t>(receptiveField)] : 0.0f;
}

Linear::~Linear() = default;

void Linear::prepare(int maxBlock)
{
    const int r = static_cast<int>(_weights.size());
    _room = std::max(4 * maxBlock, r);
    _history = Eigen::VectorXf::Zero(r - 1 + _room);
    _offset = 0;
}

void Linear::processBlock(const float* input, float* output, int n)
{
    const int r = static_cast<int>(_weights.size());
    if (_offset + n > _room) {
        // The last r - 1 samples return to the front, and memmove allows for overlap when _offset
        // is below r - 1. With r = 3 and _offset = 8, samples 8 and 9 go to 0 and 1.
        std::memmove(_history.data(), _history.data() + _offset, sizeof(float) * static_cast<size_t>(r - 1));
        _offset = 0;
    }
    // The block is copied before any output is written, so input and output may be the same
    // buffer.
    _history.segment(r - 1 + _offset, n) = Eigen::Map<const Eigen::VectorXf>(input, n);
    for (int t = 0; t < n; ++t)
        output[t] = _bias + _weights.dot(_history.segment(_offset + t, r));
    _offset += n;
}

} // namespace nam
