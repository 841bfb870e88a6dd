// Model files for the engine's tests, written from the file layout, and a plain double-precision
// reference of the two recurrent and convolutional architectures, written apart from the engine.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace namtest {

// `standardWaveNet` fills this by position, so the order of the fields is part of its use. Between
// two arrays the sizes must fit: the next `inputSize` is this `channels`, and the next `channels`
// is this `headSize`, because the reference carries both the residual stream and the head output
// over.
struct ArraySpec {
    int inputSize = 1;
    // The reference reads one mixing weight per output and feeds it the raw input, so its results
    // hold for a condition size of 1.
    int conditionSize = 1;
    int headSize = 1;
    int channels = 1;
    int kernelSize = 1;
    std::vector<int> dilations { 1 };
    std::string activation = "Tanh";
    // Doubles the outputs of each dilated convolution: the first half goes through the activation,
    // the second through a sigmoid that scales it.
    bool gated = false;
    bool headBias = false;
};

// The usual full-size model: 16 then 8 channels, kernel 3, dilations 1 to 512 in both arrays.
inline std::vector<ArraySpec> standardWaveNet()
{
    // With kernel 3, each array looks back 2 * (1 + 2 + ... + 512) = 2046 samples, so the two
    // together reach 4092 samples before the current one.
    const std::vector<int> d { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    return { { 1, 1, 8, 16, 3, d, "Tanh", false, false }, { 16, 1, 1, 8, 3, d, "Tanh", false, true } };
}

// Counts what `referenceWaveNet` reads, term by term, and has to change with it. For the standard
// model the first array has 16 + 10 * 1072 + 128 = 10864 weights and the second 128 + 10 * 280 + 9
// = 2937. With the final scale that makes 13802.
inline size_t waveNetWeights(const std::vector<ArraySpec>& arrays)
{
    size_t n = 0;
    for (const auto& a : arrays) {
        // Only the convolution, its bias and the condition mix grow with gating. The 1x1 layer
        // works on the gated result, which has `channels` values again.
        const size_t out = a.gated ? 2 * size_t(a.channels) : size_t(a.channels);
        n += size_t(a.channels) * size_t(a.inputSize);
        for (size_t i = 0; i < a.dilations.size(); ++i)
            n += out * size_t(a.channels) * size_t(a.kernelSize) + out + out * size_t(a.conditionSize)
                + size_t(a.channels) * size_t(a.channels) + size_t(a.channels);
        n += size_t(a.headSize) * size_t(a.channels) + (a.headBias ? size_t(a.headSize) : 0);
    }
    // The one extra weight is the output scale, which comes last in the list.
    return n + 1;
}

// Each layer has 4 * hidden rows over its input and its own state, a bias for each row, and the
// starting values of hidden and cell state. One layer of hidden size 2 has 24 + 8 + 4 = 36
// weights, and the output layer adds 2 + 1, so 39.
inline size_t lstmWeights(int layers, int hidden)
{
    size_t n = 0;
    for (int l = 0; l < layers; ++l) {
        const size_t in = l == 0 ? 1 : size_t(hidden);
        n += 4 * size_t(hidden) * (in + size_t(hidden)) + 4 * size_t(hidden) + 2 * size_t(hidden);
    }
    return n + size_t(hidden) + 1;
}

inline std::vector<float> randomWeights(size_t n, uint32_t seed, float scale)
{
    // A fixed seed gives the same numbers on each run with the same standard library. The standard
    // fixes the output of mt19937 but not the way the distribution turns it into floats, so
    // expected values should be computed and not written down as constants.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-scale, scale);
    std::vector<float> w(n);
    for (auto& v : w)
        v = u(rng);
    return w;
}

inline std::vector<float> noise(size_t n, uint32_t seed, float amplitude)
{
    // Uses the same generator as the weights, so a test that gives both the same seed gets the
    // same sequence for both, apart from the scale.
    return randomWeights(n, seed, amplitude);
}

inline nlohmann::json weightsJson(const std::vector<float>& w)
{
    // An explicit array, so that no weights give [] and not null. A float converts to the double
    // that JSON holds without loss, so the reference and the engine start from equal values.
    nlohmann::json a = nlohmann::json::array();
    for (float v : w)
        a.push_back(v);
    return a;
}

inline nlohmann::json arrayJson(const ArraySpec& a)
{
    return { { "input_size", a.inputSize }, { "condition_size", a.conditionSize }, { "head_size", a.headSize },
        { "channels", a.channels }, { "kernel_size", a.kernelSize }, { "dilations", a.dilations },
        { "activation", a.activation }, { "gated", a.gated }, { "head_bias", a.headBias } };
}

// The number of weights is not compared with the layout, so a test can also build a file with too
// few or too many. The caller takes `waveNetWeights` when the file is to be well formed.
inline nlohmann::json waveNetJson(
    const std::vector<ArraySpec>& arrays, const std::vector<float>& weights, std::optional<double> rate = 48000.0)
{
    nlohmann::json layers = nlohmann::json::array();
    for (const auto& a : arrays)
        layers.push_back(arrayJson(a));
    // `head_scale` here is not what the reference applies: it takes its scale from the last entry
    // of the weights.
    nlohmann::json j = { { "version", "0.5.4" }, { "architecture", "WaveNet" },
        { "config", { { "layers", layers }, { "head", nullptr }, { "head_scale", 0.02 } } },
        { "weights", weightsJson(weights) }, { "metadata", { { "name", "test" } } } };
    // With `std::nullopt` the key is left out altogether instead of being written as null, which
    // gives a file that does not state its rate.
    if (rate)
        j["sample_rate"] = *rate;
    return j;
}

inline nlohmann::json lstmJson(int layers, int hidden, const std::vector<float>& weights, std::optional<double> rate = 48000.0)
{
    nlohmann::json j = { { "version", "0.5.2" }, { "architecture", "LSTM" },
        { "config", { { "num_layers", layers }, { "input_size", 1 }, { "hidden_size", hidden } } },
        { "weights", weightsJson(weights) } };
    if (rate)
        j["sample_rate"] = *rate;
    return j;
}

inline nlohmann::json linearJson(int field, bool bias, const std::vector<float>& weights, std::optional<double> rate = 48000.0)
{
    nlohmann::json j = { { "version", "0.5.0" }, { "architecture", "Linear" },
        { "config", { { "receptive_field", field }, { "bias", bias } } }, { "weights", weightsJson(weights) } };
    if (rate)
        j["sample_rate"] = *rate;
    return j;
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode keeps the text byte for byte, without line-end translation on Windows. The
    // temporary stream closes at the end of the statement, so the file can be read at once.
    std::ofstream(path, std::ios::binary) << text;
}

// ---- double-precision reference ----

inline double refActivation(const std::string& name, double x)
{
    // Any name other than the three compared here ends in the clamp at the bottom.
    if (name == "Tanh")
        return std::tanh(x);
    if (name == "ReLU")
        return x > 0 ? x : 0;
    if (name == "Sigmoid")
        return 1.0 / (1.0 + std::exp(-x));
    return x < -1 ? -1 : (x > 1 ? 1 : x); // Hardtanh
}

inline double sigmoid(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

// The whole signal at once. The model starts from silence: `lead` samples of silence come
// before the input (their outputs are dropped), and anything before them counts as zero.
inline std::vector<double> referenceWaveNet(
    const std::vector<ArraySpec>& arrays, const std::vector<float>& weights, const std::vector<float>& input, size_t lead)
{
    // All buffers cover the silent lead and the input, so index `lead + t` in them belongs to
    // input sample t.
    const size_t T = input.size() + lead;
    std::vector<double> u(T, 0.0);
    for (size_t t = 0; t < input.size(); ++t)
        u[lead + t] = input[t];
    size_t at = 0;
    // Takes the next weight and moves on. The order of the calls below is therefore the layout of
    // the file: one read moved, added or left out shifts all that follow. The index is not
    // checked, so the list must have at least `waveNetWeights(arrays)` entries.
    auto w = [&] { return double(weights[at++]); };

    std::vector<std::vector<double>> x;    // [channel][t]: the residual stream
    std::vector<std::vector<double>> head; // [channel][t]: the previous head output
    for (size_t ai = 0; ai < arrays.size(); ++ai) {
        const ArraySpec& a = arrays[ai];
        const size_t C = size_t(a.channels), K = size_t(a.kernelSize);
        const size_t out = a.gated ? 2 * C : C;
        // Rechannel.
        std::vector<std::vector<double>> in(C, std::vector<double>(T, 0.0));
        for (size_t c = 0; c < C; ++c)
            for (size_t i = 0; i < size_t(a.inputSize); ++i) {
                // Read outside the loop over time, once per pair of output and input channel. The
                // first array mixes the raw input, later ones the residual stream of the array
                // before.
                const double wi = w();
                for (size_t t = 0; t < T; ++t)
                    in[c][t] += wi * (ai == 0 ? u[t] : x[i][t]);
            }
        std::vector<std::vector<double>> sum(C, std::vector<double>(T, 0.0));
        // The head sum of a later array starts from the head output of the one before it and not
        // from zero. That output must have C channels.
        if (ai > 0)
            sum = head;
        for (int d : a.dilations) {
            // All five blocks are read in this order before any sample is computed. For 16
            // channels and kernel 3 without gating, they hold 768, 16, 16, 256 and 16 weights.
            std::vector<double> conv(out * C * K), bias(out), mix(out), w11(C * C), b11(C);
            for (auto& v : conv) v = w();
            for (auto& v : bias) v = w();
            for (auto& v : mix) v = w();
            for (auto& v : w11) v = w();
            for (auto& v : b11) v = w();
            std::vector<std::vector<double>> act(C, std::vector<double>(T));
            std::vector<double> z(out);
            for (size_t t = 0; t < T; ++t) {
                for (size_t o = 0; o < out; ++o) {
                    double s = bias[o] + mix[o] * u[t];
                    for (size_t i = 0; i < C; ++i)
                        for (size_t k = 0; k < K; ++k) {
                            // The convolution is causal, and its last tap is the current sample.
                            // With K = 3 and d = 4 the taps read t - 8, t - 4 and t. The types are
                            // signed because the result can fall below 0, where the signal counts
                            // as zero.
                            const long src = long(t) - long((K - 1 - k) * size_t(d));
                            if (src >= 0)
                                s += conv[(o * C + i) * K + k] * in[i][size_t(src)];
                        }
                    z[o] = s;
                }
                // With gating, output c is paired with output C + c: the first passes the
                // activation and the second sets how much of it gets through.
                for (size_t c = 0; c < C; ++c)
                    act[c][t] = a.gated ? refActivation(a.activation, z[c]) * sigmoid(z[C + c]) : refActivation(a.activation, z[c]);
            }
            std::vector<std::vector<double>> next(C, std::vector<double>(T));
            for (size_t c = 0; c < C; ++c)
                for (size_t t = 0; t < T; ++t) {
                    // The residual step: the layer's own input plus a 1x1 mix of the activations.
                    // It needs `act` for all channels at t, so it cannot be merged into the loop
                    // above, which fills them.
                    double s = in[c][t] + b11[c];
                    for (size_t i = 0; i < C; ++i)
                        s += w11[c * C + i] * act[i][t];
                    next[c][t] = s;
                    // The head sum takes the activation itself, before the 1x1 mix.
                    sum[c][t] += act[c][t];
                }
            // `next` becomes the input of the following dilation. The old input is no longer
            // needed, so a swap saves a copy.
            in.swap(next);
        }
        x = in;
        head.assign(size_t(a.headSize), std::vector<double>(T, 0.0));
        // Weights run by head output first, then by channel, and the biases follow only after all
        // of them.
        for (size_t h = 0; h < size_t(a.headSize); ++h)
            for (size_t c = 0; c < C; ++c) {
                const double wi = w();
                for (size_t t = 0; t < T; ++t)
                    head[h][t] += wi * sum[c][t];
            }
        if (a.headBias)
            for (size_t h = 0; h < size_t(a.headSize); ++h) {
                const double b = w();
                for (auto& v : head[h])
                    v += b;
            }
    }
    // The last weight scales the output. Only channel 0 of the last head is used, so the last
    // array should have a head size of 1.
    const double scale = w();
    std::vector<double> y(input.size());
    for (size_t t = 0; t < y.size(); ++t)
        y[t] = scale * head[0][lead + t];
    return y;
}

struct RefLstmLayer {
    size_t in = 1;
    std::vector<double> W; // 4H x (in + H), row-major
    // `b` has 4H entries, one for each row of `W`. `h` and `c` have H each, start from values in
    // the weights and are changed by each step.
    std::vector<double> b, h, c;
};

inline std::vector<double> referenceLstm(int layers, int hidden, const std::vector<float>& weights, const std::vector<float>& input)
{
    const size_t H = size_t(hidden);
    size_t at = 0;
    auto w = [&] { return double(weights[at++]); };
    std::vector<RefLstmLayer> L(static_cast<size_t>(layers));
    // Each layer is stored as matrix, bias, hidden state and cell state, one layer after the
    // other, with the output layer at the end. Only the first layer has a single input; the others
    // take the H values of the layer below.
    for (size_t l = 0; l < L.size(); ++l) {
        L[l].in = l == 0 ? 1 : H;
        L[l].W.resize(4 * H * (L[l].in + H));
        for (auto& v : L[l].W) v = w();
        L[l].b.resize(4 * H);
        for (auto& v : L[l].b) v = w();
        L[l].h.resize(H);
        for (auto& v : L[l].h) v = w();
        L[l].c.resize(H);
        for (auto& v : L[l].c) v = w();
    }
    std::vector<double> headW(H);
    for (auto& v : headW) v = w();
    const double headB = w();

    // Runs one sample through all layers and changes their state, so calls must come in the order
    // of the signal.
    auto step = [&](double sample) {
        std::vector<double> xin { sample };
        for (auto& layer : L) {
            std::vector<double> g(4 * H);
            // All 4H rows are computed from the old state before anything is updated. Rows 0 to H
            // - 1 give the input gate, the next H the forget gate, then the candidate value, then
            // the output gate.
            for (size_t r = 0; r < 4 * H; ++r) {
                double s = layer.b[r];
                for (size_t j = 0; j < layer.in; ++j)
                    s += layer.W[r * (layer.in + H) + j] * xin[j];
                for (size_t j = 0; j < H; ++j)
                    s += layer.W[r * (layer.in + H) + layer.in + j] * layer.h[j];
                g[r] = s;
            }
            for (size_t j = 0; j < H; ++j) {
                // The cell state goes first because the hidden state on the next line is made from
                // its new value.
                layer.c[j] = sigmoid(g[H + j]) * layer.c[j] + sigmoid(g[j]) * std::tanh(g[2 * H + j]);
                layer.h[j] = sigmoid(g[3 * H + j]) * std::tanh(layer.c[j]);
            }
            // The new hidden state is the input of the next layer, and after the last layer it is
            // what the output weights are applied to.
            xin = layer.h;
        }
        double y = headB;
        for (size_t j = 0; j < H; ++j)
            y += headW[j] * xin[j];
        return y;
    };
    // Silence until the state no longer moves.
    for (int i = 0; i < 200000; ++i) {
        double change = 0;
        // Holds two entries per layer, the hidden state at 2l and the cell state at 2l + 1, which
        // the comparison below relies on.
        std::vector<std::vector<double>> before;
        for (auto& layer : L) {
            before.push_back(layer.h);
            before.push_back(layer.c);
        }
        step(0.0);
        for (size_t l = 0; l < L.size(); ++l)
            for (size_t j = 0; j < H; ++j)
                change = std::max({ change, std::fabs(L[l].h[j] - before[2 * l][j]), std::fabs(L[l].c[j] - before[2 * l + 1][j]) });
        if (change < 1e-13)
            break;
    }
    std::vector<double> y(input.size());
    // Goes on from the settled state, so the first output already belongs to a model that has been
    // running on silence.
    for (size_t t = 0; t < input.size(); ++t)
        y[t] = step(input[t]);
    return y;
}

} // namespace namtest
