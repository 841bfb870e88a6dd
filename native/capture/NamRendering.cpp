/*
 * Turns a test signal into the model's version of it, in one blocking call on the caller's thread.
 * The model is loaded first, because its rate decides whether the signal has to go through
 * getConvertNormalWav. The signal then sits in memory while fixed-size blocks pass through the
 * model in order, and the output file is touched only after the last block. Refusals leave as
 * NamRenderError and a stop request as NamRenderStopped.
 */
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

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A relative path is resolved against the current working directory, since juce::File itself
// expects absolute ones; an absolute path passes through unchanged.
juce::File fileAt(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
}

// A reader of the test signal through the library's WAV walk; null without a usable file.
std::unique_ptr<juce::AudioFormatReader> openReader(const std::string& path, std::string* why = nullptr)
{
    if (path.empty())
        return nullptr;
    return vxwav::openReader(fileAt(path), why);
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
    // Written as a negated comparison so that NaN takes the default too, along with zero and
    // negative rates.
    if (!(modelRate > 0.0f))
        modelRate = kRateWithoutModelRate;
    // The estimator has tables for these rates only; any other would make it read unfilled
    // memory, so such a model is refused here.
    const int32_t rate = modelRate < 1e9f ? static_cast<int32_t>(modelRate) : 0;
    // A rate of 1e9 or more became 0 above, because casting a float beyond the int32 range is
    // undefined; 0 is refused here like any other unlisted rate.
    if (!isConversionRate(rate)) {
        VFileLog::log("sampleRate not supported:" + number(modelRate));
        throw NamRenderError("model: sample rate " + number(modelRate) + " Hz is not supported");
    }

    // The test signal is brought to the model's rate whenever the two differ, so the WAV written
    // below is always at the rate the model ran at.
    std::string signalPath = testSignalPath;
    {
        // A signal that cannot be opened gives no probe and keeps its path, and a failed
        // conversion gives an empty path; both end in the error thrown at the real read below.
        const auto probe = openReader(signalPath);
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
    std::string why;
    auto reader = openReader(signalPath, &why);
    VFileLog::log("createReaderFor:");
    const auto length = reader ? vxwav::boundedLength(*reader, &why) : std::nullopt;
    if (!length) {
        VFileLog::log("createReaderFor:nullptr");
        throw NamRenderError("test signal: cannot read " + signalPath + (why.empty() ? "" : ": " + why));
    }

    const int n = *length;
    const double signalRate = reader->sampleRate;
    std::vector<float> input;
    {
        VFileLog::log("setSize:");
        // Scoped so that this buffer is freed once its samples are copied, before the rendering
        // starts.
        juce::AudioBuffer<float> buffer(1, n);
        buffer.clear();
        VFileLog::log("reader->read:");
        if (!vxwav::readFirstChannel(*reader, buffer, n, &why)) {
            VFileLog::log("createReaderFor:nullptr");
            throw NamRenderError("test signal: cannot read " + signalPath + ": " + why);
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
        // With n = 2500 the blocks start at 0, 1024 and 2048; the last has count 452 and is padded
        // with 572 zeros.
        const int count = std::min(kBlock, n - start);
        std::copy(input.begin() + start, input.begin() + start + count, blockIn.begin());
        // The rest of a short last block is padding: it comes after the kept samples, so it
        // cannot reach them.
        std::fill(blockIn.begin() + count, blockIn.end(), 0.0f);
        model->process(blockIn.data(), blockOut.data(), kBlock);
        for (int i = 0; i < count; ++i)
            output[static_cast<size_t>(start + i)] = blockOut[static_cast<size_t>(i)] * kOutputGain;
        // For n = 2500 this reports (0, 2), (1, 2), (2, 2), but for n = 2048 it ends at (1, 2),
        // and under 1024 samples the total is 0, so a receiver must not divide by it unchecked.
        if (progress)
            progress(start / kBlock, n / kBlock);
        // Throwing here leaves an earlier file at outputWav as it was.
        if (shouldStop && shouldStop())
            throw NamRenderStopped();
    }

    const juce::File out = fileAt(outputWav);
    // FileOutputStream appends to an existing file, so the old one has to go first.
    if (out.existsAsFile())
        out.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(out, 16384);
    if (stream->openedOk()) {
        juce::WavAudioFormat wav;
        // The writer takes over the stream only if it is created, so the unique_ptr keeps it until
        // then.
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
