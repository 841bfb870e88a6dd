// WaveNet: layer arrays of dilated causal convolutions.
//
// Per layer, on a block of n samples (columns are time):
//   z = sum over taps k of W_k * x[t - (K-1-k) d] + bias + mixin * input
//   a = act(z)                    or, gated, act(top half of z) .* sigmoid(bottom half)
//   head sum += a;   next x = x + W_1x1 * a + bias_1x1
// Each layer keeps its input over the last (K-1) d samples before the block, followed by room
// for several blocks, so a block's taps are plain column ranges of one matrix and every product
// is one matrix product over the whole block.
#include "capture/nam/NamModels.h"
#include "capture/nam/NamWaveNetKernel.h"

#include <algorithm>
#include <cstring>

namespace nam {

namespace {

// How many blocks of room follow a layer's history before it is moved back to the front.
constexpr int kRoomBlocks = 4;

class WeightCursor {
public:
    explicit WeightCursor(const std::vector<float>& w) : _w(w) {}
    float next() { return _w[_at++]; }
    // Row-major rows x cols.
    Eigen::MatrixXf matrix(int rows, int cols)
    {
        Eigen::MatrixXf m(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m(r, c) = next();
        return m;
    }
    Eigen::VectorXf vector(int n)
    {
        Eigen::VectorXf v(n);
        for (int i = 0; i < n; ++i)
            v(i) = next();
        return v;
    }
    size_t used() const { return _at; }

private:
    const std::vector<float>& _w;
    size_t _at = 0;
};

int convOut(const WaveNetArrayConfig& a)
{
    return a.gated ? 2 * a.channels : a.channels;
}

int roomFor(const WaveNetArrayConfig& a, int maxBlock)
{
    int longest = 0;
    for (int d : a.dilations)
        longest = std::max(longest, (a.kernelSize - 1) * d);
    return std::max(kRoomBlocks * maxBlock, longest);
}

} // namespace

std::uint64_t waveNetWeightCount(const std::vector<WaveNetArrayConfig>& arrays)
{
    std::uint64_t total = 1; // the head scale
    for (const auto& a : arrays) {
        const std::uint64_t c = static_cast<std::uint64_t>(a.channels);
        const std::uint64_t out = static_cast<std::uint64_t>(convOut(a));
        total += c * static_cast<std::uint64_t>(a.inputSize);
        const std::uint64_t perLayer = out * c * static_cast<std::uint64_t>(a.kernelSize) + out
            + out * static_cast<std::uint64_t>(a.conditionSize) + c * c + c;
        total += perLayer * a.dilations.size();
        total += static_cast<std::uint64_t>(a.headSize) * c + (a.headBias ? static_cast<std::uint64_t>(a.headSize) : 0);
    }
    return total;
}

std::uint64_t waveNetReceptiveField(const std::vector<WaveNetArrayConfig>& arrays)
{
    std::uint64_t field = 1;
    for (const auto& a : arrays)
        for (int d : a.dilations)
            field += static_cast<std::uint64_t>(a.kernelSize - 1) * static_cast<std::uint64_t>(d);
    return field;
}

std::uint64_t waveNetStateFloats(const std::vector<WaveNetArrayConfig>& arrays, int maxBlock)
{
    const std::uint64_t block = static_cast<std::uint64_t>(maxBlock);
    std::uint64_t total = block; // the model input
    for (const auto& a : arrays) {
        const std::uint64_t c = static_cast<std::uint64_t>(a.channels);
        const std::uint64_t room = static_cast<std::uint64_t>(roomFor(a, maxBlock));
        for (int d : a.dilations)
            total += c * (static_cast<std::uint64_t>(a.kernelSize - 1) * static_cast<std::uint64_t>(d) + room);
        total += static_cast<std::uint64_t>(convOut(a)) * block + 2 * c * block
            + static_cast<std::uint64_t>(a.headSize) * block;
    }
    return total;
}

LayerKernel layerKernelFor(int channels, bool gated)
{
    if (wideKernelFloats() >= 8)
        if (auto k = wideLayerKernelFor(channels, gated))
            return k;
    return builtLayerKernelFor(channels, gated);
}

WaveNet::WaveNet(std::vector<WaveNetArrayConfig> arrays, const std::vector<float>& weights, double expectedSampleRate)
    : DSP(expectedSampleRate, static_cast<int>(waveNetReceptiveField(arrays)))
{
    WeightCursor w(weights);
    for (auto& config : arrays) {
        Array a;
        const int c = config.channels;
        const int out = convOut(config);
        a.rechannel = w.matrix(c, config.inputSize);
        for (int d : config.dilations) {
            Layer layer;
            layer.dilation = d;
            layer.history = (config.kernelSize - 1) * d;
            // out x channels x kernel, row-major: the kernel index runs fastest.
            layer.taps.resize(out, config.kernelSize * c);
            for (int o = 0; o < out; ++o)
                for (int i = 0; i < c; ++i)
                    for (int k = 0; k < config.kernelSize; ++k)
                        layer.taps(o, k * c + i) = w.next();
            layer.convBias = w.vector(out);
            layer.mixin = w.matrix(out, config.conditionSize).col(0);
            layer.conv1x1 = w.matrix(c, c);
            layer.conv1x1Bias = w.vector(c);
            a.layers.push_back(std::move(layer));
        }
        a.headRechannel = w.matrix(config.headSize, c);
        a.headBias = config.headBias ? w.vector(config.headSize) : Eigen::VectorXf::Zero(config.headSize);
        a.config = std::move(config);
        _arrays.push_back(std::move(a));
    }
    _headScale = w.next();
}

WaveNet::~WaveNet() = default;

void WaveNet::prepare(int maxBlock)
{
    _condition = Eigen::RowVectorXf::Zero(maxBlock);
    for (auto& a : _arrays) {
        const int c = a.config.channels;
        a.room = roomFor(a.config, maxBlock);
        a.offset = 0;
        for (auto& layer : a.layers)
            layer.input = Eigen::MatrixXf::Zero(c, layer.history + a.room);
        a.z = Eigen::MatrixXf::Zero(convOut(a.config), maxBlock);
        a.headSum = Eigen::MatrixXf::Zero(c, maxBlock);
        a.output = Eigen::MatrixXf::Zero(c, maxBlock);
        a.headOutput = Eigen::MatrixXf::Zero(a.config.headSize, maxBlock);
        a.kernel = layerKernelFor(c, a.config.gated);
    }
}

void WaveNet::processBlock(const float* input, float* output, int n)
{
    // The input is copied first: every layer reads it as its condition, and the caller may
    // process in place.
    _condition.head(n) = Eigen::Map<const Eigen::RowVectorXf>(input, n);
    const auto condition = _condition.head(n);

    for (size_t ai = 0; ai < _arrays.size(); ++ai) {
        Array& a = _arrays[ai];
        const int c = a.config.channels;
        const int k = a.config.kernelSize;
        const bool lastArray = ai + 1 == _arrays.size();

        if (a.offset + n > a.room) {
            // Move each layer's history back to the front of its buffer.
            for (auto& layer : a.layers) {
                float* data = layer.input.data();
                std::memmove(data, data + static_cast<size_t>(a.offset) * static_cast<size_t>(c),
                    sizeof(float) * static_cast<size_t>(layer.history) * static_cast<size_t>(c));
            }
            a.offset = 0;
        }

        // The array's input: the model input, or the previous array's residual stream.
        {
            Layer& first = a.layers.front();
            auto target = first.input.middleCols(first.history + a.offset, n);
            if (ai == 0)
                target.noalias() = a.rechannel * condition;
            else
                target.noalias() = a.rechannel * _arrays[ai - 1].output.leftCols(n);
        }
        auto headSum = a.headSum.leftCols(n);
        if (ai == 0)
            headSum.setZero();
        else
            headSum = _arrays[ai - 1].headOutput.leftCols(n);

        // The fused kernel evaluates tanh with the vectorised approximation only.
        const bool fused = a.kernel != nullptr && fastTanhEnabled();
        for (size_t li = 0; li < a.layers.size(); ++li) {
            Layer& layer = a.layers[li];
            const int now = layer.history + a.offset;
            const bool lastLayer = li + 1 == a.layers.size();
            // The final residual stream of the last array feeds nothing.
            float* nextData = lastLayer
                ? (lastArray ? nullptr : a.output.data())
                : a.layers[li + 1].input.data() + static_cast<size_t>(a.layers[li + 1].history + a.offset) * c;

            if (fused) {
                LayerKernelArgs args;
                args.input = layer.input.data();
                args.now = now;
                args.n = n;
                args.kernelSize = k;
                args.dilation = layer.dilation;
                args.taps = layer.taps.data();
                args.convBias = layer.convBias.data();
                args.mixin = layer.mixin.data();
                args.condition = _condition.data();
                args.headSum = a.headSum.data();
                args.conv1x1 = layer.conv1x1.data();
                args.conv1x1Bias = layer.conv1x1Bias.data();
                args.next = nextData;
                args.activation = a.config.activation;
                a.kernel(args);
                continue;
            }

            auto z = a.z.leftCols(n);
            for (int t = 0; t < n; ++t)
                z.col(t) = layer.convBias + condition(t) * layer.mixin;
            for (int tap = 0; tap < k; ++tap)
                z.noalias() += layer.taps.middleCols(tap * c, c)
                    * layer.input.middleCols(now - (k - 1 - tap) * layer.dilation, n);

            if (a.config.gated) {
                activate(a.config.activation, a.z.topRows(c).leftCols(n));
                sigmoidInPlace(a.z.bottomRows(c).leftCols(n));
                a.z.topRows(c).leftCols(n).array() *= a.z.bottomRows(c).leftCols(n).array();
            } else {
                activate(a.config.activation, z);
            }
            const auto activated = a.z.topRows(c).leftCols(n);
            headSum += activated;
            if (nextData == nullptr)
                continue;
            Eigen::Map<Eigen::MatrixXf> next(nextData, c, n);
            next = layer.input.middleCols(now, n).colwise() + layer.conv1x1Bias;
            next.noalias() += layer.conv1x1 * activated;
        }
        a.offset += n;

        auto head = a.headOutput.leftCols(n);
        head.noalias() = a.headRechannel * headSum;
        head.colwise() += a.headBias;
    }

    Eigen::Map<Eigen::RowVectorXf>(output, n) = _headScale * _arrays.back().headOutput.row(0).head(n);
}

} // namespace nam
