#pragma once
// A null audio output of our own for machines without a sound card: a device type with one
// stereo output device whose thread pulls blocks from the callback and records them. The test
// either lets it run freely (paced to a multiple of real time) or hands it a number of blocks to
// pull, so what it records is known to the sample.
#include <juce_audio_devices/juce_audio_devices.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace drumtest {

struct NullOutputConfig
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    // false: the type lists no device, as on a machine without an output.
    bool hasDevice = true;
    // Free running: how many times faster than real time blocks are pulled.
    double speed = 8.0;
};

// What the device records, shared between the test and the device's thread.
class NullOutput
{
public:
    explicit NullOutput(NullOutputConfig config = {}) : config(config) {}

    const NullOutputConfig config;

    // Manual mode (the default): the device pulls blocks only when asked. pull() hands it n
    // more and waits until they are rendered (false after the time-out or without a running
    // device).
    bool pull(int blocks, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Free running: the device pulls blocks continuously until manual mode is set again.
    void setFreeRunning(bool on);

    // Everything rendered since the device started (or since clear()), per channel.
    std::vector<std::vector<float>> recording() const;
    int64_t recordedSamples() const;
    void clear();
    // Waits until at least `samples` are recorded.
    bool waitForRecorded(int64_t samples, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    bool running() const;

    // --- the device's side ---
    void deviceStarted();
    // Makes waitForTurn answer false from now on.
    void requestStop();
    void deviceStopped();
    // Blocks until the device may pull a block; false when it must stop.
    bool waitForTurn();
    void record(const float* const* channels, int numChannels, int numSamples);

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<float>> recorded { 2 };
    int credits = 0;
    bool freeRunning = false;
    bool isRunning = false;
    bool stopRequested = false;
};

// The device type to hand to the drum device's output factory.
std::unique_ptr<juce::AudioIODeviceType> makeNullDeviceType(std::shared_ptr<NullOutput> output);

} // namespace drumtest
