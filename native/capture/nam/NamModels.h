#pragma once
// The engine's model classes and their maths (Eigen). Only the engine's own sources include this.
#include "capture/nam/NamDsp.h"

#include <Eigen/Core>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace nam {

enum class Activation { tanh, relu, sigmoid, hardtanh };

struct LayerKernelArgs;
struct LstmLayerArgs;

// The widest copy of the engine's kernels beyond the build's own that models prepared now may
// take: 16 floats per packet (AVX-512), 8 (AVX2 with FMA) or 0 (the build's own), as the
// processor, the build's target and the tests' bound allow.
int wideKernelFloats();

// Floats on 64-byte boundaries, zeroed. The kernels read packets of up to 16 floats at multiples
// of their width from the start, and a packet that straddles two cache lines costs two reads:
// Eigen's own storage is aligned only as far as the build's target needs.
class AlignedFloats {
public:
    AlignedFloats() = default;
    explicit AlignedFloats(std::size_t n)
        : _data(static_cast<float*>(::operator new[](std::max<std::size_t>(n, 1) * sizeof(float), kAlignment)))
        , _size(n)
    {
        std::fill_n(_data.get(), n, 0.0f);
    }
    float* data() { return _data.get(); }
    const float* data() const { return _data.get(); }
    std::size_t size() const { return _size; }
    float& operator[](std::size_t i) { return _data[i]; }
    float operator[](std::size_t i) const { return _data[i]; }

private:
    static constexpr std::align_val_t kAlignment { 64 };
    struct Free {
        void operator()(float* p) const { ::operator delete[](p, kAlignment); }
    };
    std::unique_ptr<float[], Free> _data;
    std::size_t _size = 0;
};

// A writable view of a matrix or of a block of one (columns may be strided).
using MatrixView = Eigen::Ref<Eigen::MatrixXf, 0, Eigen::OuterStride<>>;

// Applies the activation to every value, in place.
void activate(Activation activation, MatrixView values);
void tanhInPlace(MatrixView values);
void sigmoidInPlace(MatrixView values);

// One layer array of a WaveNet as its file describes it.
struct WaveNetArrayConfig {
    int inputSize = 0;
    int conditionSize = 0;
    int headSize = 0;
    int channels = 0;
    int kernelSize = 0;
    std::vector<int> dilations;
    Activation activation = Activation::tanh;
    bool gated = false;
    bool headBias = false;
};

// Weight counts and state sizes, computed before anything is allocated.
std::uint64_t waveNetWeightCount(const std::vector<WaveNetArrayConfig>& arrays);
std::uint64_t waveNetReceptiveField(const std::vector<WaveNetArrayConfig>& arrays);
std::uint64_t waveNetStateFloats(const std::vector<WaveNetArrayConfig>& arrays, int maxBlock);
std::uint64_t lstmWeightCount(int layers, int inputSize, int hidden);
std::uint64_t lstmStateFloats(int layers, int hidden, int maxBlock);
std::uint64_t linearStateFloats(int receptiveField, int maxBlock);

// The largest block the models work on internally; longer calls are cut.
inline constexpr int kMaxInternalBlock = 4096;

class WaveNet final : public DSP {
public:
    // `weights` holds exactly waveNetWeightCount(arrays) values; the last is the head scale.
    WaveNet(std::vector<WaveNetArrayConfig> arrays, const std::vector<float>& weights, double expectedSampleRate);
    ~WaveNet() override;

protected:
    void prepare(int maxBlock) override;
    void processBlock(const float* input, float* output, int n) override;

private:
    struct Layer {
        int dilation = 1;
        int history = 0; // (kernel - 1) * dilation columns kept before the block
        Eigen::MatrixXf taps; // out x (kernel * channels): tap k is columns [k C, (k+1) C)
        Eigen::VectorXf convBias;
        Eigen::VectorXf mixin; // out x 1 (the model input is the only condition)
        Eigen::MatrixXf conv1x1;
        Eigen::VectorXf conv1x1Bias;
        Eigen::MatrixXf input; // channels x (history + room): this layer's input over time
    };
    struct Array {
        WaveNetArrayConfig config;
        Eigen::MatrixXf rechannel;
        std::vector<Layer> layers;
        Eigen::MatrixXf headRechannel;
        Eigen::VectorXf headBias;
        int room = 0;   // columns after the longest history
        int offset = 0; // columns of room used so far
        Eigen::MatrixXf z, headSum, output, headOutput;
        void (*kernel)(const LayerKernelArgs&) = nullptr; // the fused path, when the channels fit it
    };

    std::vector<Array> _arrays;
    float _headScale = 1.0f;
    Eigen::RowVectorXf _condition;
};

class Lstm final : public DSP {
public:
    Lstm(int layers, int inputSize, int hidden, const std::vector<float>& weights, double expectedSampleRate);
    ~Lstm() override;

protected:
    void prepare(int maxBlock) override;
    void processBlock(const float* input, float* output, int n) override;
    void settle() override;

private:
    struct Layer {
        Eigen::MatrixXf inputWeights;     // 4H x in
        Eigen::MatrixXf recurrentWeights; // 4H x H
        Eigen::VectorXf bias, initialHidden, initialCell;
        AlignedFloats hidden, cell; // the state, padded to whole packets of the kernel
        // The same weights in the kernel's packed order (NamLstmKernel.h).
        AlignedFloats packedInput, packedRecurrent, packedBias;
    };
    // Lays the weights out in the packed order for packets of `packet` floats.
    void pack(int packet);
    // One layer with matrix products and the exact activations (the fast tanh off); its input
    // and output as the kernel's.
    void exactLayer(Layer& layer, const float* input, int inputStride, float* output, int n);

    int _hidden = 0;
    int _padded = 0; // cells rounded up to the kernel's packets
    std::vector<Layer> _layers;
    Eigen::RowVectorXf _headWeights;
    float _headBias = 0.0f;
    void (*_kernel)(const LstmLayerArgs&) = nullptr;
    int _packedFor = 0; // the packet width the packed weights are laid out for
    // Each layer's hidden state over a block, padded cells x block, for the next layer and the head.
    AlignedFloats _sequenceA, _sequenceB, _chunkGates;
    Eigen::MatrixXf _gates; // the exact path's
    Eigen::VectorXf _step;
};

class Linear final : public DSP {
public:
    Linear(int receptiveField, bool bias, const std::vector<float>& weights, double expectedSampleRate);
    ~Linear() override;

protected:
    void prepare(int maxBlock) override;
    void processBlock(const float* input, float* output, int n) override;

private:
    Eigen::VectorXf _weights;
    float _bias = 0.0f;
    Eigen::VectorXf _history; // (receptive field - 1) + room samples
    int _room = 0;
    int _offset = 0;
};

} // namespace nam
