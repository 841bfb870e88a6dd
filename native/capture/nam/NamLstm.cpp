// LSTM: stacked layers of long short-term memory cells and a linear head.
//
// Per layer and sample, with g = [W_ih | W_hh] [x; h] + b (gates i, f, g, o in that order):
//   c = sigmoid(f) .* c + sigmoid(i) .* tanh(g);   h = sigmoid(o) .* tanh(c)
// The input part W_ih x of a whole block is one matrix product; only W_hh h runs per sample.
#include "capture/nam/NamModels.h"

#include <algorithm>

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
    return static_cast<std::uint64_t>(layers) * 6 * h + 4 * h * block + 2 * h * block + 4 * h;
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
        layer.hidden = layer.initialHidden;
        layer.cell = layer.initialCell;
        _layers.push_back(std::move(layer));
    }
    _headWeights.resize(hidden);
    for (int i = 0; i < hidden; ++i)
        _headWeights(i) = next();
    _headBias = next();
}

Lstm::~Lstm() = default;

void Lstm::prepare(int maxBlock)
{
    _gates = Eigen::MatrixXf::Zero(4 * _hidden, maxBlock);
    _sequenceA = Eigen::MatrixXf::Zero(_hidden, maxBlock);
    _sequenceB = Eigen::MatrixXf::Zero(_hidden, maxBlock);
    _step = Eigen::VectorXf::Zero(4 * _hidden);
    for (auto& layer : _layers) {
        layer.hidden = layer.initialHidden;
        layer.cell = layer.initialCell;
    }
}

void Lstm::processBlock(const float* input, float* output, int n)
{
    const int h = _hidden;
    Eigen::MatrixXf* in = &_sequenceA;
    Eigen::MatrixXf* out = &_sequenceB;
    in->topLeftCorner(1, n) = Eigen::Map<const Eigen::RowVectorXf>(input, n);
    for (size_t l = 0; l < _layers.size(); ++l) {
        Layer& layer = _layers[l];
        const int inRows = static_cast<int>(layer.inputWeights.cols());
        auto gates = _gates.leftCols(n);
        gates.noalias() = layer.inputWeights * in->topLeftCorner(inRows, n);
        gates.colwise() += layer.bias;
        for (int t = 0; t < n; ++t) {
            _step.noalias() = layer.recurrentWeights * layer.hidden;
            _step += gates.col(t);
            sigmoidInPlace(_step.segment(0, 2 * h));
            tanhInPlace(_step.segment(2 * h, h));
            sigmoidInPlace(_step.segment(3 * h, h));
            layer.cell = _step.segment(h, h).cwiseProduct(layer.cell) + _step.segment(0, h).cwiseProduct(_step.segment(2 * h, h));
            layer.hidden = layer.cell;
            tanhInPlace(layer.hidden);
            layer.hidden.array() *= _step.segment(3 * h, h).array();
            out->col(t) = layer.hidden;
        }
        std::swap(in, out);
    }
    Eigen::Map<Eigen::RowVectorXf>(output, n).noalias() = _headWeights * in->leftCols(n);
    Eigen::Map<Eigen::RowVectorXf>(output, n).array() += _headBias;
}

void Lstm::settle()
{
    // A recurrent model has no finite history: silence is run until its state stops changing.
    const int block = blockSize();
    std::vector<float> silence(static_cast<size_t>(block), 0.0f), sink(static_cast<size_t>(block));
    for (int done = 0; done < kMaxSettleSamples; done += block) {
        float change = 0.0f;
        std::vector<Eigen::VectorXf> before;
        for (const auto& layer : _layers) {
            before.push_back(layer.hidden);
            before.push_back(layer.cell);
        }
        processBlock(silence.data(), sink.data(), block);
        for (size_t l = 0; l < _layers.size(); ++l) {
            change = std::max(change, (_layers[l].hidden - before[2 * l]).cwiseAbs().maxCoeff());
            change = std::max(change, (_layers[l].cell - before[2 * l + 1]).cwiseAbs().maxCoeff());
        }
        if (!(change > kSettled))
            return;
    }
}

} // namespace nam
