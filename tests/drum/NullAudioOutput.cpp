/*
 * Simulates a stereo sound card by rendering blocks through a JUCE callback on its own thread and
 * collecting them in memory. The test and that thread meet in one NullOutput, where a single mutex
 * guards credits, flags and samples and one condition variable announces their changes. For each
 * block the thread waits for its turn, calls the callback on a zeroed buffer and records the
 * result, which wakes a test waiting in pull. Starting prepares the callback before the thread
 * exists, and stopping raises the request before joining, so the thread can leave its wait.
 */
#include "NullAudioOutput.h"

#include <thread>

namespace drumtest {

bool NullOutput::pull(int blocks, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> l(lock);
    if (!isRunning)
        return false;
    // The target counts from what is already there: with 1024 samples recorded, two blocks of 512
    // wait for 2048.
    const int64_t target = int64_t(recorded[0].size()) + int64_t(blocks) * config.blockSize;
    credits += blocks;
    // The device thread and waiting tests share this condition variable, so notify_one could wake
    // a waiter that has no use for the change.
    changed.notify_all();
    // The wait also ends when the device stops, so the size is tested again to answer false for a
    // stop short of the target.
    return changed.wait_for(l, timeout, [&] { return int64_t(recorded[0].size()) >= target || !isRunning; })
        && int64_t(recorded[0].size()) >= target;
}

void NullOutput::setFreeRunning(bool on)
{
    std::lock_guard<std::mutex> l(lock);
    freeRunning = on;
    changed.notify_all();
}

std::vector<std::vector<float>> NullOutput::recording() const
{
    std::lock_guard<std::mutex> l(lock);
    return recorded;
}

int64_t NullOutput::recordedSamples() const
{
    std::lock_guard<std::mutex> l(lock);
    return int64_t(recorded[0].size());
}

void NullOutput::clear()
{
    std::lock_guard<std::mutex> l(lock);
    // The channels are emptied but stay in place, because the other methods index recorded[0]
    // without a check.
    for (auto& c : recorded)
        c.clear();
}

bool NullOutput::waitForRecorded(int64_t samples, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> l(lock);
    return changed.wait_for(l, timeout, [&] { return int64_t(recorded[0].size()) >= samples; });
}

bool NullOutput::running() const
{
    std::lock_guard<std::mutex> l(lock);
    return isRunning;
}

void NullOutput::deviceStarted()
{
    std::lock_guard<std::mutex> l(lock);
    isRunning = true;
    // Without this a restarted device would still see the request of its last stop, and its thread
    // would end at the first turn.
    stopRequested = false;
    changed.notify_all();
}

void NullOutput::requestStop()
{
    std::lock_guard<std::mutex> l(lock);
    stopRequested = true;
    changed.notify_all();
}

void NullOutput::deviceStopped()
{
    std::lock_guard<std::mutex> l(lock);
    isRunning = false;
    // Turns not used before the stop are dropped, so the next start renders no block that was not
    // asked for.
    credits = 0;
    changed.notify_all();
}

bool NullOutput::waitForTurn()
{
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
        // Tested first, so a stop wins over free running and over credits still left.
        if (stopRequested)
            return false;
        if (freeRunning) {
            // Paced, so a free-running device leaves the machine to the other tests.
            const std::chrono::duration<double> block(config.blockSize / config.sampleRate / config.speed);
            // 512 samples at 44100 Hz and speed 8 give about 1.45 ms. Only a stop cuts the wait
            // short.
            changed.wait_for(l, std::chrono::duration_cast<std::chrono::microseconds>(block), [&] { return stopRequested; });
            return !stopRequested;
        }
        if (credits > 0) {
            --credits;
            return true;
        }
        // Any change wakes this wait, a recorded block included, so the loop tests all conditions
        // again.
        changed.wait(l);
    }
}

void NullOutput::record(const float* const* channels, int numChannels, int numSamples)
{
    std::lock_guard<std::mutex> l(lock);
    for (size_t c = 0; c < recorded.size(); ++c) {
        // A missing channel is filled with zeros, which keeps the channels equally long and lets
        // recorded[0] stand for both.
        if (int(c) < numChannels && channels[c] != nullptr)
            recorded[c].insert(recorded[c].end(), channels[c], channels[c] + numSamples);
        else
            recorded[c].insert(recorded[c].end(), size_t(numSamples), 0.0f);
    }
    changed.notify_all();
}

namespace {

const char* const kDeviceName = "Null Output";

class NullDevice : public juce::AudioIODevice
{
public:
    explicit NullDevice(std::shared_ptr<NullOutput> out) : juce::AudioIODevice(kDeviceName, "Null"), output(std::move(out)) {}
    // Destroying a joinable std::thread ends the program, so the thread is joined here if the
    // owner did not stop it.
    ~NullDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { output->config.sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { output->config.blockSize }; }
    int getDefaultBufferSize() override { return output->config.blockSize; }

    juce::String open(const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int) override
    {
        activeOutputs = outputChannels;
        // Keeps channels 0 and 1 only: a request for bits 0 to 3 leaves bits 0 and 1.
        activeOutputs.setRange(2, activeOutputs.getHighestBit() + 1, false);
        isOpenNow = true;
        return {};
    }
    void close() override
    {
        stop();
        isOpenNow = false;
    }
    bool isOpen() override { return isOpenNow; }

    void start(juce::AudioIODeviceCallback* cb) override
    {
        if (!isOpenNow || cb == nullptr || thread.joinable())
            return;
        callback = cb;
        callback->audioDeviceAboutToStart(this);
        output->deviceStarted();
        thread = std::thread([this] { run(); });
    }
    void stop() override
    {
        if (!thread.joinable())
            return;
        output->requestStop();
        // Joined before the callback hears of the stop, so no block is being rendered at that
        // moment.
        thread.join();
        output->deviceStopped();
        if (callback != nullptr)
            callback->audioDeviceStopped();
        callback = nullptr;
    }
    bool isPlaying() override { return thread.joinable(); }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return output->config.blockSize; }
    double getCurrentSampleRate() override { return output->config.sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run()
    {
        const int n = output->config.blockSize;
        juce::AudioBuffer<float> buffer(2, n);
        const juce::AudioIODeviceCallbackContext context {};
        while (output->waitForTurn()) {
            buffer.clear();
            callback->audioDeviceIOCallbackWithContext(nullptr, 0, buffer.getArrayOfWritePointers(), 2, n, context);
            // Recorded after the callback returns, so a pull that succeeds knows its blocks are
            // completely rendered.
            output->record(buffer.getArrayOfReadPointers(), 2, n);
        }
    }

    std::shared_ptr<NullOutput> output;
    juce::BigInteger activeOutputs;
    bool isOpenNow = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread thread;
};

class NullDeviceType : public juce::AudioIODeviceType
{
public:
    explicit NullDeviceType(std::shared_ptr<NullOutput> out) : juce::AudioIODeviceType("Null"), output(std::move(out)) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override
    {
        if (wantInputNames || !output->config.hasDevice)
            return {};
        return { kDeviceName };
    }
    int getDefaultDeviceIndex(bool forInput) const override { return forInput || !output->config.hasDevice ? -1 : 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override { return asInput || device == nullptr ? -1 : 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName, const juce::String&) override
    {
        if (!output->config.hasDevice || outputDeviceName != kDeviceName)
            return nullptr;
        return new NullDevice(output);
    }

private:
    std::shared_ptr<NullOutput> output;
};

} // namespace

std::unique_ptr<juce::AudioIODeviceType> makeNullDeviceType(std::shared_ptr<NullOutput> output)
{
    return std::make_unique<NullDeviceType>(std::move(output));
}

} // namespace drumtest
