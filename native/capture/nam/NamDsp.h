#pragma once
// The library's own neural amp model engine: it reads a model file (".nam", JSON) and runs the
// model on mono float blocks. Three architectures are understood: WaveNet (stacks of dilated
// convolutions), LSTM and Linear (a plain FIR).
//
// This header is free of Eigen on purpose: the engine's sources may be built with other
// instruction-set flags than the rest of the library, so no Eigen type crosses this boundary.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nam {

enum class LoadErrorKind {
    missingFile,             // no such path
    isFolder,                // the path is a folder
    tooLarge,                // the file is larger than any model we accept
    tooComplex,              // nested deeper, or holding longer or more values, than any model file
    unreadable,              // the file could not be read
    notJson,                 // not parseable JSON, or the root is not an object
    missingKey,              // a key the architecture needs is absent
    badValue,                // a key holds the wrong type (text where a number belongs, ...)
    unsupportedVersion,      // "version" other than 0.5.x
    unsupportedArchitecture, // ConvNet and anything else we do not run
    unsupportedActivation,   // an activation other than Tanh, ReLU, Sigmoid, Hardtanh
    unsupportedConfig,       // a config key or value that changes the structure we build
    weightCount,             // "weights" does not hold exactly the count the config implies
    badSize,                 // a size, count or dilation <= 0
    stateTooLarge,           // the config asks for more state than we allocate for one model
};

const char* toString(LoadErrorKind kind);

class LoadError : public std::runtime_error {
public:
    LoadError(LoadErrorKind kind, const std::string& what);
    LoadErrorKind kind() const { return _kind; }

private:
    LoadErrorKind _kind;
};

// Files above this size are refused before they are read.
inline constexpr std::uintmax_t kMaxModelFileBytes = 32u * 1024u * 1024u;
// What the parsed text of a model file may take in memory: about half a million weights, some
// thirty-five times the standard WaveNet's. Text beyond it is refused as it is read, so that no
// file up to the size cap keeps the conversion's start waiting for as long as a second.
inline constexpr std::size_t kMaxModelTreeBytes = 8u * 1024u * 1024u;
// The most float values of history, block buffers and scratch one model may ask for.
inline constexpr std::uint64_t kMaxStateFloats = 32u * 1024u * 1024u;

// One loaded model. Not thread-safe: one thread processes at a time.
class DSP {
public:
    virtual ~DSP();
    DSP(const DSP&) = delete;
    DSP& operator=(const DSP&) = delete;

    // The rate the model was trained at, in Hz; a value <= 0 when the file gives none.
    double GetExpectedSampleRate() const { return _expectedSampleRate; }
    // Samples of input that one output sample depends on (1 for a memoryless model).
    int receptiveField() const { return _receptiveField; }

    // Prepares for blocks of up to maxBlockSize samples and settles the history on silence, so
    // that silence in gives the model's steady output from the first sample on.
    void Reset(double sampleRate, int maxBlockSize);

    // n mono samples in, n out; input and output may be the same array. Any n >= 0 is accepted
    // (longer runs are cut into blocks internally). Each output sample depends only on the
    // current and earlier input samples, and the result does not depend on how a signal is cut
    // into calls. Without an earlier Reset the model is reset for blocks of 1024 first.
    void process(const float* input, float* output, int n);

protected:
    DSP(double expectedSampleRate, int receptiveField);

    // Allocates for blocks of at most maxBlock samples and clears the history.
    virtual void prepare(int maxBlock) = 0;
    // Runs n <= maxBlock samples.
    virtual void processBlock(const float* input, float* output, int n) = 0;
    // Brings the cleared history to the state silence leaves behind.
    virtual void settle();

    int blockSize() const { return _blockSize; }

private:
    double _expectedSampleRate = -1.0;
    double _sampleRate = 0.0;
    int _receptiveField = 1;
    int _blockSize = 0;
};

// Reads and checks a model file; throws LoadError naming what is wrong.
std::unique_ptr<DSP> get_dsp(const std::filesystem::path& path);
// The same from the file's text.
std::unique_ptr<DSP> loadDsp(std::string_view jsonText);

// A process-wide switch: once on, Tanh layers use the vectorised approximation (within 1e-6 of
// std::tanh); it stays on.
void enable_fast_tanh();
bool fastTanhEnabled();

// Whether models prepared from now on may use the wider kernel this processor runs when the
// build's own is narrower (on by default; tests turn it off to check the build's own kernel).
void allowWideKernels(bool allowed);
// The same with a bound: wider kernels of at most `floats` floats per SIMD packet (8 for the
// AVX2 copies, 16 for the AVX-512 ones); 0 lifts the bound, as allowWideKernels(true) does.
void limitWideKernels(int floats);

} // namespace nam
