// LSTM: stacked layers of long short-term memory cells and a linear head.
//
// Per layer and sample, with g = [W_ih | W_hh] [x; h] + b (gates i, f, g, o in that order):
//   c = sigmoid(f) .* c + sigmoid(i) .* tanh(g);   h = sigmoid(o) .* tanh(c)
// With the fast tanh on, a layer runs as one fused kernel on weights laid out for it when the
// model is prepared (NamLstmKernel.h); otherwise as matrix products with the exact activations.
#include "capture/nam/NamLstmKernel.h"
#include "capture/nam/NamModels.h"

#include <algorithm>
#include <cmath>

namespace nam {

namespace {
// Silence is run until the state stops moving, but never longer than this.
constexpr int kMaxSettleSamples = 1 << 15;
constexpr float kSettled = 1e-7f;
} // namespace

std::uint64_t lstmWeightCount(int layers, int inputSize, int hidden)
{
    const std::uint64_t h = static_cast<std::uint64_t>(hidden);
    std::uint64_t total = 0;
    for (int l = 0; l < layers; ++l) {
        const std::uint64_t in = l == 0 ? static_cast<std::uint64_t>(inputSize) : h;
        total += 4 * h * (in + h) + 4 * h + 2 * h;
    }
    return total + h + 1;
}

std::uint64_t lstmStateFloats(int layers, int hidden, int maxBlock)
{
    const std::uint64_t h = static_cast<std::uint64_t>(hidden);
    const std::uint64_t block = static_cast<std::uint64_t>(maxBlock);
    // Cells padded to whole packets of the widest kernel (16 floats) for the kernel's copies.
    const std::uint64_t padded = (h + 15) / 16 * 16;
    const std::uint64_t perLayer = 4 * h + 2 * h + 2 * padded // bias, initial and current state
        + 4 * padded * (h + h) + 4 * padded;                     // packed weights (inputs at most H)
    return static_cast<std::uint64_t>(layers) * perLayer + 4 * h * block + 2 * padded * block + 4 * h
        + 4 * padded * static_cast<std::uint64_t>(kLstmChunk);
}

LstmKernel lstmKernel()
{
    const int wide = wideKernelFloats();
    if (const LstmKernel k = avx512LstmKernel(); wide >= 16 && k.layer != nullptr)
        return k;
    if (const LstmKernel k = avx2LstmKernel(); wide >= 8 && k.layer != nullptr)
        return k;
    return builtLstmKernel();
}

Lstm::Lstm(int layers, int inputSize, int hidden, const std::vector<float>& weights, double expectedSampleRate)
    : DSP(expectedSampleRate, 1), _hidden(hidden)
{
    size_t at = 0;
    auto next = [&] { return weights[at++]; };
    for (int l = 0; l < layers; ++l) {
        const int in = l == 0 ? inputSize : hidden;
        Layer layer;
        layer.inputWeights.resize(4 * hidden, in);
        layer.recurrentWeights.resize(4 * hidden, hidden);
        // [W_ih | W_hh], 4H rows of in + H values each.
        for (int r = 0; r < 4 * hidden; ++r) {
            for (int c = 0; c < in; ++c)
                layer.inputWeights(r, c) = next();
            for (int c = 0; c < hidden; ++c)
                layer.recurrentWeights(r, c) = next();
        }
        layer.bias.resize(4 * hidden);
        for (int i = 0; i < 4 * hidden; ++i)
            layer.bias(i) = next();
        layer.initialHidden.resize(hidden);
        for (int i = 0; i < hidden; ++i)
            layer.initialHidden(i) = next();
        layer.initialCell.resize(hidden);
        for (int i = 0; i < hidden; ++i)
            layer.initialCell(i) = next();
        _layers.push_back(std::move(layer));
    }
    _headWeights.resize(hidden);
    for (int i = 0; i < hidden; ++i)
        _headWeights(i) = next();
    _headBias = next();
}

Lstm::~Lstm() = default;

void Lstm::pack(int packet)
{
    const int h = _hidden;
    const int padded = (h + packet - 1) / packet * packet;
    const int packets = padded / packet;
    const std::size_t rows = 4 * static_cast<std::size_t>(padded);
    for (auto& layer : _layers) {
        const int in = static_cast<int>(layer.inputWeights.cols());
        layer.packedInput = AlignedFloats(rows * static_cast<std::size_t>(in));
        layer.packedRecurrent = AlignedFloats(rows * static_cast<std::size_t>(h));
        layer.packedBias = AlignedFloats(rows);
        for (int cell = 0; cell < h; ++cell) {
            // The group of cell packets this cell's packet belongs to: its first packet and size.
            const int first = cell / packet / kLstmGroupPackets * kLstmGroupPackets;
            const std::size_t size = static_cast<std::size_t>(std::min(kLstmGroupPackets, packets - first));
            const std::size_t groupBase = static_cast<std::size_t>(first) * 4 * packet * h;
            for (int gate = 0; gate < 4; ++gate) {
                const int source = gate * h + cell;
                const std::size_t row = static_cast<std::size_t>((4 * (cell / packet) + gate) * packet + cell % packet);
                layer.packedBias[row] = layer.bias(source);
                for (int j = 0; j < in; ++j)
                    layer.packedInput[static_cast<std::size_t>(j) * rows + row] = layer.inputWeights(source, j);
                const std::size_t inGroup = row - static_cast<std::size_t>(first) * 4 * packet;
                for (int j = 0; j < h; ++j)
                    layer.packedRecurrent[groupBase + static_cast<std::size_t>(j) * 4 * size * packet + inGroup]
                        = layer.recurrentWeights(source, j);
            }
        }
    }
    _padded = padded;
    _packedFor = packet;
}

void Lstm::prepare(int maxBlock)
{
    const LstmKernel kernel = lstmKernel();
    _kernel = kernel.layer;
    if (kernel.packet != _packedFor)
        pack(kernel.packet);
    const int h = _hidden;
    const std::size_t padded = static_cast<std::size_t>(_padded);
    _sequenceA = AlignedFloats(padded * static_cast<std::size_t>(maxBlock));
    _sequenceB = AlignedFloats(padded * static_cast<std::size_t>(maxBlock));
    _chunkGates = AlignedFloats(4 * padded * kLstmChunk);
    _gates = Eigen::MatrixXf::Zero(4 * h, maxBlock);
    _step = Eigen::VectorXf::Zero(4 * h);
    for (auto& layer : _layers) {
        layer.hidden = AlignedFloats(padded);
        Eigen::Map<Eigen::VectorXf>(layer.hidden.data(), h) = layer.initialHidden;
        layer.cell = AlignedFloats(padded);
        Eigen::Map<Eigen::VectorXf>(layer.cell.data(), h) = layer.initialCell;
    }
}

void Lstm::exactLayer(Layer& layer, const float* input, int inputStride, float* output, int n)
{
    const int h = _hidden;
    const int inputs = static_cast<int>(layer.inputWeights.cols());
    const Eigen::Map<const Eigen::MatrixXf, 0, Eigen::OuterStride<>> x(input, inputs, n, Eigen::OuterStride<>(inputStride));
    auto gates = _gates.leftCols(n);
    gates.noalias() = layer.inputWeights * x;
    gates.colwise() += layer.bias;
    Eigen::Map<Eigen::VectorXf> hidden(layer.hidden.data(), h), cell(layer.cell.data(), h);
    for (int t = 0; t < n; ++t) {
        _step.noalias() = layer.recurrentWeights * hidden;
        _step += gates.col(t);
        sigmoidInPlace(_step.segment(0, 2 * h));
        tanhInPlace(_step.segment(2 * h, h));
        sigmoidInPlace(_step.segment(3 * h, h));
        cell = _step.segment(h, h).cwiseProduct(cell) + _step.segment(0, h).cwiseProduct(_step.segment(2 * h, h));
        hidden = cell;
        tanhInPlace(hidden);
        hidden.array() *= _step.segment(3 * h, h).array();
        Eigen::Map<Eigen::VectorXf>(output + static_cast<std::size_t>(t) * _padded, h) = hidden;
    }
}

void Lstm::processBlock(const float* input, float* output, int n)
{
    // The kernel evaluates tanh and the sigmoid with the vectorised approximation only.
    const bool fused = fastTanhEnabled();
    // The first layer reads the block itself: the caller may process in place, and the output is
    // written last, by the head.
    const float* in = input;
    float* out = _sequenceA.data();
    float* spare = _sequenceB.data();
    for (size_t l = 0; l < _layers.size(); ++l) {
        Layer& layer = _layers[l];
        const int inputs = static_cast<int>(layer.inputWeights.cols());
        const int stride = l == 0 ? inputs : _padded;
        if (fused)
            _kernel({ .input = in,
                .inputSize = inputs,
                .inputStride = stride,
                .n = n,
                .cells = _hidden,
                .paddedCells = _padded,
                .inputWeights = layer.packedInput.data(),
                .recurrentWeights = layer.packedRecurrent.data(),
                .bias = layer.packedBias.data(),
                .gates = _chunkGates.data(),
                .hidden = layer.hidden.data(),
                .cell = layer.cell.data(),
                .output = out });
        else
            exactLayer(layer, in, stride, out, n);
        in = out;
        std::swap(out, spare);
    }
    const Eigen::Map<const Eigen::MatrixXf, 0, Eigen::OuterStride<>> last(in, _hidden, n, Eigen::OuterStride<>(_padded));
    Eigen::Map<Eigen::RowVectorXf>(output, n).noalias() = _headWeights * last;
    Eigen::Map<Eigen::RowVectorXf>(output, n).array() += _headBias;
}

void Lstm::settle()
{
    // A recurrent model has no finite history: silence is run until its state stops changing.
    const int block = blockSize();
    std::vector<float> silence(static_cast<size_t>(block), 0.0f), sink(static_cast<size_t>(block));
    std::vector<float> before;
    for (int done = 0; done < kMaxSettleSamples; done += block) {
        before.clear();
        for (const auto& layer : _layers)
            for (const AlignedFloats* state : { &layer.hidden, &layer.cell })
                before.insert(before.end(), state->data(), state->data() + state->size());
        processBlock(silence.data(), sink.data(), block);
        float change = 0.0f;
        size_t at = 0;
        for (const auto& layer : _layers)
            for (const AlignedFloats* state : { &layer.hidden, &layer.cell })
                for (size_t i = 0; i < state->size(); ++i)
                    change = std::max(change, std::fabs((*state)[i] - before[at++]));
        if (!(change > kSettled))
            return;
    }
}

} // namespace nam
