// Reading a model file. Everything the file declares is checked before anything is allocated for
// it: sizes, the weight count the structure implies, and the state the model will need.
#include "capture/nam/NamModels.h"
#include "json/VXBoundedJson.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>
#include <system_error>

namespace nam {

namespace {

using json = nlohmann::json;

// Structural limits, far above any model meant for a guitar and far below what could exhaust
// the machine. The state limit (kMaxStateFloats) is the one that binds in practice.
constexpr int kMaxArrays = 16;
constexpr int kMaxLayersPerArray = 128;
// Bounds the input, condition and head sizes and the LSTM's hidden size as well as the channels.
constexpr int kMaxChannels = 1024;
constexpr int kMaxKernel = 64;
// With kMaxKernel this keeps one layer's reach within an int: 63 * 65536 = 4128768 samples.
constexpr int kMaxDilation = 1 << 16;
constexpr int kMaxLstmLayers = 64;
constexpr int kMaxLinearField = 1 << 20;

// Being noreturn lets activationNamed() and build() end in a call to it with no return value after
// it.
[[noreturn]] void fail(LoadErrorKind kind, const std::string& what)
{
    throw LoadError(kind, what);
}

// The reference points into `object`, so it lives no longer than the parsed tree. A key that is
// present with a null value passes; its type is for the caller to check.
const json& require(const json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end())
        fail(LoadErrorKind::missingKey, where + "\"" + key + "\"");
    return *it;
}

// A whole number of the file, saturated to the int64 range (JSON reads non-negative integers as
// unsigned).
std::int64_t wholeNumber(const json& v)
{
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        // A plain cast of 2^63 would turn negative and be reported as a size below 1. Saturated,
        // it stays positive and fails the caller's upper limit instead.
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(u);
    }
    return v.get<std::int64_t>();
}

// A positive whole number no larger than `limit`.
int checkedSize(const json& v, const std::string& what, int limit)
{
    // Signed and unsigned integers both pass, but a number written as 4.0 is a float to the JSON
    // library and is refused.
    if (!v.is_number_integer())
        fail(LoadErrorKind::badValue, what + " is not a whole number");
    const std::int64_t n = wholeNumber(v);
    // Both bounds are tested on the 64-bit value, before the cast to int could cut it. Zero and
    // negative sizes are badSize, while sizes above the limit are stateTooLarge.
    if (n <= 0)
        fail(LoadErrorKind::badSize, what + " is " + std::to_string(n));
    if (n > limit)
        fail(LoadErrorKind::stateTooLarge, what + " is above " + std::to_string(limit));
    return static_cast<int>(n);
}

// `where` ends in a space and goes in front of the quoted key, so a zero hidden size reads: LSTM
// config "hidden_size" is 0.
int requireSize(const json& object, const char* key, const std::string& where, int limit)
{
    return checkedSize(require(object, key, where), where + "\"" + key + "\"", limit);
}

// Numbers are not converted, so 0 and 1 are refused.
bool requireBool(const json& object, const char* key, const std::string& where)
{
    const json& v = require(object, key, where);
    if (!v.is_boolean())
        fail(LoadErrorKind::badValue, where + "\"" + key + "\" is not true or false");
    return v.get<bool>();
}

// Keys we do not know could change the structure we would build, so they are refused.
void onlyKnownKeys(const json& object, std::initializer_list<const char*> known, const std::string& where)
{
    // Finds only surplus keys; absent ones are left to require() or to the optional lookups. It is
    // applied to the config objects and not to the root, where further keys are accepted.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* k : known)
            ok = ok || it.key() == k;
        if (!ok)
            fail(LoadErrorKind::unsupportedConfig, where + "\"" + it.key() + "\"");
    }
}

// Names must match exactly, including case: "ReLU" is accepted and "relu" is an unsupported
// activation.
Activation activationNamed(const json& v, const std::string& where)
{
    if (!v.is_string())
        fail(LoadErrorKind::badValue, where + "\"activation\" is not a name");
    const std::string name = v.get<std::string>();
    if (name == "Tanh")
        return Activation::tanh;
    if (name == "ReLU")
        return Activation::relu;
    if (name == "Sigmoid")
        return Activation::sigmoid;
    if (name == "Hardtanh")
        return Activation::hardtanh;
    fail(LoadErrorKind::unsupportedActivation, where + "\"" + name + "\"");
}

bool isSupportedVersion(const std::string& v)
{
    // 0.5.x, where x is one or more digits.
    if (v.size() < 5 || v.compare(0, 4, "0.5.") != 0)
        return false;
    // Starts just after the "0.5." prefix. "0.5.10" passes and "0.5.1a" does not, while "0.5."
    // alone is already refused by the length test.
    for (size_t i = 4; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9')
            return false;
    return true;
}

// Must pass before a model is built: the LSTM and Linear constructors index the weights by
// position without a bounds check, so a short list would be read past its end.
void checkCount(std::uint64_t expected, size_t actual)
{
    if (expected != actual)
        fail(LoadErrorKind::weightCount,
            "the config needs " + std::to_string(expected) + " weights, the file has " + std::to_string(actual));
}

// Called with an estimate made from the config alone, so a model that is too large is refused
// before its weights are copied or its object exists.
void checkState(std::uint64_t floats)
{
    if (floats > kMaxStateFloats)
        fail(LoadErrorKind::stateTooLarge,
            "the model needs " + std::to_string(floats) + " values of state, at most " + std::to_string(kMaxStateFloats));
}

std::vector<float> readWeights(const json& weights)
{
    std::vector<float> out;
    // The length is known by now, since each loader runs checkCount() first, so the vector is
    // allocated once.
    out.reserve(weights.size());
    for (const json& v : weights) {
        if (!v.is_number())
            fail(LoadErrorKind::badValue, "a weight is not a number");
        const double d = v.get<double>();
        // A value beyond float range has no float to become.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
            fail(LoadErrorKind::badValue, "a weight is outside the float range");
        out.push_back(static_cast<float>(d));
    }
    return out;
}

// Checks go from cheap to costly: the keys, each array and its link to the one before, the total
// state, the weight count, and last the weights themselves.
std::unique_ptr<DSP> loadWaveNet(const json& config, const json& weights, double rate)
{
    onlyKnownKeys(config, { "layers", "head", "head_scale" }, "WaveNet config key ");
    // An absent head and a null one are treated alike; any other value asks for a structure that
    // is not built here.
    if (const auto it = config.find("head"); it != config.end() && !it->is_null())
        fail(LoadErrorKind::unsupportedConfig, "WaveNet config \"head\" must be null");
    // Optional, but unlike "head" it may not be null. Only its type is checked, and nothing from
    // it is passed to the WaveNet constructor.
    if (const auto it = config.find("head_scale"); it != config.end() && !it->is_number())
        fail(LoadErrorKind::badValue, "WaveNet config \"head_scale\" is not a number");
    const json& layers = require(config, "layers", "WaveNet config ");
    if (!layers.is_array())
        fail(LoadErrorKind::badValue, "WaveNet config \"layers\" is not a list");
    if (layers.empty())
        fail(LoadErrorKind::badSize, "WaveNet config \"layers\" is empty");
    if (layers.size() > static_cast<size_t>(kMaxArrays))
        fail(LoadErrorKind::stateTooLarge, "more than " + std::to_string(kMaxArrays) + " layer arrays");

    std::vector<WaveNetArrayConfig> arrays;
    for (size_t i = 0; i < layers.size(); ++i) {
        const json& l = layers[i];
        // Counted from 1 for the reader of the message, so index 0 is "layer array 1".
        const std::string where = "layer array " + std::to_string(i + 1) + " ";
        if (!l.is_object())
            fail(LoadErrorKind::badValue, where + "is not an object");
        onlyKnownKeys(l,
            { "input_size", "condition_size", "head_size", "channels", "kernel_size", "dilations", "activation",
                "gated", "head_bias" },
            where + "key ");
        WaveNetArrayConfig a;
        a.inputSize = requireSize(l, "input_size", where, kMaxChannels);
        a.conditionSize = requireSize(l, "condition_size", where, kMaxChannels);
        a.headSize = requireSize(l, "head_size", where, kMaxChannels);
        a.channels = requireSize(l, "channels", where, kMaxChannels);
        a.kernelSize = requireSize(l, "kernel_size", where, kMaxKernel);
        a.activation = activationNamed(require(l, "activation", where), where);
        a.gated = requireBool(l, "gated", where);
        a.headBias = requireBool(l, "head_bias", where);
        const json& dilations = require(l, "dilations", where);
        if (!dilations.is_array())
            fail(LoadErrorKind::badValue, where + "\"dilations\" is not a list");
        // Each dilation stands for one layer, so the length of this list is the array's depth.
        if (dilations.empty())
            fail(LoadErrorKind::badSize, where + "has no layers");
        if (dilations.size() > static_cast<size_t>(kMaxLayersPerArray))
            fail(LoadErrorKind::stateTooLarge, where + "has more than " + std::to_string(kMaxLayersPerArray) + " layers");
        for (const json& d : dilations)
            a.dilations.push_back(checkedSize(d, where + "dilation", kMaxDilation));

        // The layer arrays must chain: mono in, each array fed by the one before, mono out.
        if (a.conditionSize != 1)
            fail(LoadErrorKind::unsupportedConfig, where + "\"condition_size\" must be 1 (the model input)");
        if (i == 0 && a.inputSize != 1)
            fail(LoadErrorKind::unsupportedConfig, where + "\"input_size\" must be 1 (the model input)");
        // The current array is not pushed yet, so back() is the one before it, and i > 0 keeps
        // back() off an empty vector. If array 1 has 16 channels and head size 8, array 2 needs
        // input_size 16 and channels 8.
        if (i > 0 && a.inputSize != arrays.back().channels)
            fail(LoadErrorKind::unsupportedConfig, where + "\"input_size\" differs from the channels before it");
        if (i > 0 && a.channels != arrays.back().headSize)
            fail(LoadErrorKind::unsupportedConfig, where + "\"channels\" differs from the head size before it");
        if (i + 1 == layers.size() && a.headSize != 1)
            fail(LoadErrorKind::unsupportedConfig, where + "\"head_size\" of the last array must be 1");
        arrays.push_back(std::move(a));
    }
    // The state grows with the block length, so it is judged at kMaxInternalBlock.
    checkState(waveNetStateFloats(arrays, kMaxInternalBlock));
    checkCount(waveNetWeightCount(arrays), weights.size());
    return std::make_unique<WaveNet>(std::move(arrays), readWeights(weights), rate);
}

std::unique_ptr<DSP> loadLstm(const json& config, const json& weights, double rate)
{
    onlyKnownKeys(config, { "num_layers", "input_size", "hidden_size" }, "LSTM config key ");
    const int layers = requireSize(config, "num_layers", "LSTM config ", kMaxLstmLayers);
    const int input = requireSize(config, "input_size", "LSTM config ", kMaxChannels);
    const int hidden = requireSize(config, "hidden_size", "LSTM config ", kMaxChannels);
    // Comes after the range checks, so an input size of 2000 is reported as too large and one of 2
    // as unsupported.
    if (input != 1)
        fail(LoadErrorKind::unsupportedConfig, "LSTM config \"input_size\" must be 1 (the model input)");
    checkState(lstmStateFloats(layers, hidden, kMaxInternalBlock));
    // One layer with hidden size 2 needs 24 gate weights, 8 biases, 4 initial state values, 2 head
    // weights and 1 head bias: 39 in all.
    checkCount(lstmWeightCount(layers, input, hidden), weights.size());
    return std::make_unique<Lstm>(layers, input, hidden, readWeights(weights), rate);
}

std::unique_ptr<DSP> loadLinear(const json& config, const json& weights, double rate)
{
    onlyKnownKeys(config, { "receptive_field", "bias" }, "Linear config key ");
    const int field = requireSize(config, "receptive_field", "Linear config ", kMaxLinearField);
    const bool bias = requireBool(config, "bias", "Linear config ");
    checkState(linearStateFloats(field, kMaxInternalBlock));
    // The bias, when there is one, is the last weight: a field of 4 needs 5 weights, and the
    // constructor reads the bias at index 4.
    checkCount(static_cast<std::uint64_t>(field) + (bias ? 1 : 0), weights.size());
    return std::make_unique<Linear>(field, bias, readWeights(weights), rate);
}

} // namespace

namespace {

// Shared by loadDsp() and get_dsp(), so text in memory and a file on disk are held to the same
// limits.
vxjson::Limits modelLimits()
{
    vxjson::Limits limits;
    limits.maxBytes = kMaxModelFileBytes;
    limits.maxTreeBytes = kMaxModelTreeBytes;
    limits.maxStringBytes = 1u << 20; // metadata texts
    return limits;
}

// A parse that did not give a tree, as the loader's own error.
void failParse(const vxjson::Parsed& parsed, const std::string& where)
{
    // There is no default case, so the compiler can warn when a new refusal is added without a
    // mapping here.
    switch (parsed.refusal) {
    case vxjson::Refusal::none: return;
    case vxjson::Refusal::tooLarge: fail(LoadErrorKind::tooLarge, where + parsed.why);
    case vxjson::Refusal::unreadable: fail(LoadErrorKind::unreadable, where + parsed.why);
    case vxjson::Refusal::notJson: fail(LoadErrorKind::notJson, where + parsed.why);
    // Depth, length and item count are separate refusals in the parser but one error kind here;
    // parsed.why still tells them apart.
    case vxjson::Refusal::tooDeep:
    case vxjson::Refusal::tooLong:
    case vxjson::Refusal::tooMany: fail(LoadErrorKind::tooComplex, where + parsed.why);
    }
}

// Declared ahead because loadDsp() calls it before its definition.
std::unique_ptr<DSP> build(const json& root);

} // namespace

std::unique_ptr<DSP> loadDsp(std::string_view text)
{
    const auto parsed = vxjson::parse(text, modelLimits());
    // Must run before parsed.value is used, since a refused parse gives no tree to build from.
    failParse(parsed, "");
    return build(parsed.value);
}

namespace {

// The common end of both entry points. The version is judged before the config, so a file of
// another version is reported as such and not by whichever key happens to differ.
std::unique_ptr<DSP> build(const json& root)
{
    if (!root.is_object())
        fail(LoadErrorKind::notJson, "the file is not a JSON object");

    const json& version = require(root, "version", "");
    // The type test comes first because get<std::string>() throws the JSON library's own exception
    // on other types. For those, dump() puts the value in the message as JSON text.
    if (!version.is_string() || !isSupportedVersion(version.get<std::string>()))
        fail(LoadErrorKind::unsupportedVersion, version.is_string() ? version.get<std::string>() : version.dump());
    const json& architecture = require(root, "architecture", "");
    if (!architecture.is_string())
        fail(LoadErrorKind::badValue, "\"architecture\" is not a name");
    const json& config = require(root, "config", "");
    if (!config.is_object())
        fail(LoadErrorKind::badValue, "\"config\" is not an object");
    const json& weights = require(root, "weights", "");
    if (!weights.is_array())
        fail(LoadErrorKind::badValue, "\"weights\" is not a list");

    // "sample_rate" is optional; absent, null or not above 0 means the file gives none.
    double rate = -1.0;
    if (const auto it = root.find("sample_rate"); it != root.end() && !it->is_null()) {
        if (!it->is_number())
            fail(LoadErrorKind::badValue, "\"sample_rate\" is not a number");
        const double r = it->get<double>();
        if (!std::isfinite(r))
            fail(LoadErrorKind::badValue, "\"sample_rate\" is not finite");
        // Both 0 and -48000 become -1.0, so the models see a single value for "not given".
        rate = r > 0.0 ? r : -1.0;
    }

    const std::string name = architecture.get<std::string>();
    if (name == "WaveNet")
        return loadWaveNet(config, weights, rate);
    if (name == "LSTM")
        return loadLstm(config, weights, rate);
    if (name == "Linear")
        return loadLinear(config, weights, rate);
    fail(LoadErrorKind::unsupportedArchitecture, name);
}

} // namespace

// Tests on the path come first, so a missing file, a folder and an oversized file each get their
// own error before any content is read.
std::unique_ptr<DSP> get_dsp(const std::filesystem::path& path)
{
    // The error_code overloads report failures here instead of throwing filesystem_error, so
    // callers get a LoadError for them.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A status that cannot be read, for instance for lack of permission on a parent folder, is
    // also reported as a missing file.
    if (ec || !std::filesystem::exists(status))
        fail(LoadErrorKind::missingFile, path.string());
    // Asked before file_size(), which has no meaningful answer for a folder.
    if (std::filesystem::is_directory(status))
        fail(LoadErrorKind::isFolder, path.string());
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        fail(LoadErrorKind::unreadable, path.string());
    // Lets the message name the actual size. The parser is given the same cap through
    // modelLimits().
    if (size > kMaxModelFileBytes)
        fail(LoadErrorKind::tooLarge,
            path.string() + " has " + std::to_string(size) + " bytes, at most " + std::to_string(kMaxModelFileBytes));
    // Read piece by piece: a file at the size cap never needs a copy of itself in memory.
    const auto parsed = vxjson::parseFile(path.string(), modelLimits());
    // The path is put in front of parse errors only; errors raised by build() do not name the
    // file.
    failParse(parsed, path.string() + ": ");
    return build(parsed.value);
}

} // namespace nam
