#include "capture/NamRendering.h"

#include "VFileLog.h"
#include "capture/SampleRateConversion.h"
#include "capture/nam/NamDsp.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 1024;
constexpr float kOutputGain = 0.31f;
constexpr float kRateWithoutModelRate = 48000.0f;
// A test signal is a minute or two; anything beyond ten minutes is not one.
constexpr double kMaxSignalSeconds = 600.0;

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

juce::File fileAt(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
}

std::unique_ptr<juce::AudioFormatReader> openReader(juce::AudioFormatManager& formats, const std::string& path)
{
    if (path.empty())
        return nullptr;
    const juce::File file = fileAt(path);
    if (!file.existsAsFile())
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

} // namespace

bool isConversionRate(int32_t rate)
{
    return rate == 44100 || rate == 48000 || rate == 96000;
}

NamRendering getNamOutput(const std::string& modelPath, const std::string& testSignalPath, const std::string& outputWav,
    const NamProgressCallback& progress, const std::function<bool()>& shouldStop)
{
    VFileLog::log("enable_fast_tanh");
    nam::enable_fast_tanh();

    std::unique_ptr<nam::DSP> model;
    try {
        model = nam::get_dsp(std::filesystem::path(modelPath));
    } catch (const nam::LoadError& e) {
        throw NamRenderError(std::string("model: ") + e.what());
    }

    float modelRate = static_cast<float>(model->GetExpectedSampleRate());
    VFileLog::log("sampleRate" + number(modelRate));
    if (!(modelRate > 0.0f))
        modelRate = kRateWithoutModelRate;
    // The estimator has tables for these rates only; any other would make it read unfilled
    // memory, so such a model is refused here.
    const int32_t rate = modelRate < 1e9f ? static_cast<int32_t>(modelRate) : 0;
    if (!isConversionRate(rate)) {
        VFileLog::log("sampleRate not supported:" + number(modelRate));
        throw NamRenderError("model: sample rate " + number(modelRate) + " Hz is not supported");
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // The test signal is brought to the model's rate whenever the two differ, so the WAV written
    // below is always at the rate the model ran at.
    std::string signalPath = testSignalPath;
    {
        const auto probe = openReader(formats, signalPath);
        if (probe && probe->sampleRate != static_cast<double>(rate)) {
            VFileLog::log("getConvertNormalWav" + number(rate));
            signalPath = getConvertNormalWav(signalPath, static_cast<double>(rate));
        }
    }

    model->Reset(static_cast<double>(rate), kBlock);

    VFileLog::log("audioread:" + signalPath);
    if (signalPath.empty() || !fileAt(signalPath).existsAsFile())
        VFileLog::log("!existsAsFile:");
    else
        VFileLog::log("audioread existsAsFile:" + signalPath);

    VFileLog::log("registerBasicFormats:");
    auto reader = openReader(formats, signalPath);
    VFileLog::log("createReaderFor:");
    if (!reader || reader->numChannels < 1 || !(reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0)
        || reader->lengthInSamples < 0
        || static_cast<double>(reader->lengthInSamples) > kMaxSignalSeconds * reader->sampleRate) {
        VFileLog::log("createReaderFor:nullptr");
        throw NamRenderError("test signal: cannot read " + signalPath);
    }

    const int n = static_cast<int>(reader->lengthInSamples);
    const double signalRate = reader->sampleRate;
    std::vector<float> input;
    {
        VFileLog::log("setSize:");
        juce::AudioBuffer<float> buffer(1, n);
        buffer.clear();
        VFileLog::log("reader->read:");
        if (n > 0 && !reader->read(&buffer, 0, n, 0, true, false)) {
            VFileLog::log("createReaderFor:nullptr");
            throw NamRenderError("test signal: cannot read " + signalPath);
        }
        VFileLog::log("ArrayCreate:");
        input.assign(buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
    }
    reader.reset();

    const std::string rates = number(rate) + "fs" + std::to_string(static_cast<int>(signalRate));
    VFileLog::log("处理测试信号" + rates);
    VFileLog::log("ArrayCreate" + rates);

    std::vector<float> output(static_cast<size_t>(n), 0.0f);
    std::vector<float> blockIn(kBlock), blockOut(kBlock);
    for (int start = 0; start < n; start += kBlock) {
        const int count = std::min(kBlock, n - start);
        std::copy(input.begin() + start, input.begin() + start + count, blockIn.begin());
        // The rest of a short last block is padding: it comes after the kept samples, so it
        // cannot reach them.
        std::fill(blockIn.begin() + count, blockIn.end(), 0.0f);
        model->process(blockIn.data(), blockOut.data(), kBlock);
        for (int i = 0; i < count; ++i)
            output[static_cast<size_t>(start + i)] = blockOut[static_cast<size_t>(i)] * kOutputGain;
        if (progress)
            progress(start / kBlock, n / kBlock);
        if (shouldStop && shouldStop())
            throw NamRenderStopped();
    }

    const juce::File out = fileAt(outputWav);
    if (out.existsAsFile())
        out.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(out, 16384);
    if (stream->openedOk()) {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), static_cast<double>(static_cast<int>(signalRate)), 2, 16, {}, 0));
        if (writer) {
            stream.release(); // the writer owns it now
            const float* channels[2] = { output.data(), output.data() };
            writer->writeFromFloatArrays(channels, 2, n);
        }
    }
    return { rate, signalPath };
}
