#pragma once
// The one drum machine of the process: an audio output pulling blocks from the drum source.
// Made by the first kit load; the library's teardown closes the output and deletes it on the
// message thread.
#include "VXDrumSource.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class VXDrumDevice
{
public:
    // Opens the default output of `outputType`, or of the system's own device types when it is
    // null. Without a device the player stays silent and nothing fails.
    explicit VXDrumDevice(std::unique_ptr<juce::AudioIODeviceType> outputType);
    ~VXDrumDevice();
    VXDrumDevice(const VXDrumDevice&) = delete;
    VXDrumDevice& operator=(const VXDrumDevice&) = delete;

    VXDrumSource& source() { return drumSource; }
    // The running output's rate in whole hertz; 0 while no output runs.
    int outputSampleRate() const { return sourcePlayer.rate.load(); }
    int outputBlockSize() const { return sourcePlayer.blockSize.load(); }

private:
    // Remembers the rate of the running output, so the caller's thread can read it safely.
    struct SourcePlayer : juce::AudioSourcePlayer
    {
        std::atomic<int> rate { 0 };
        std::atomic<int> blockSize { 0 };
        void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;
    };

    juce::AudioDeviceManager deviceManager;
    SourcePlayer sourcePlayer;
    VXDrumSource drumSource;
};

// What the nine exports do, each under the lock that guards the one device.
namespace vxdrum {

using OutputFactory = std::function<std::unique_ptr<juce::AudioIODeviceType>()>;
enum class KitKind { Default, Description };

// Makes the device and loads its kit from `directory`; ignored (directory too) once it exists.
void initKit(const char* directory, KitKind kind);
// False without a device, or when the file cannot be read (the previous groove stays, stopped).
bool openGroove(const char* path);
// Sets the loop flag and starts the groove from its beginning. False without a device or
// without a running output (nothing changes then).
bool play(bool loop);
// Stops, keeping the groove. False without a device.
bool pause();
// Stops and drops the groove. False without a device.
bool stop();
void setBpm(int32_t bpm);
void setVelocity(int32_t percent);
int32_t velocity();

// Tests: the output of the next device made (empty: the system's default output), and deleting
// the device so that the next kit load makes a new one.
void setOutputFactoryForTesting(OutputFactory factory);
void resetForTesting();
// Runs fn with the device, null when there is none, under the device lock.
void withDevice(const std::function<void(VXDrumDevice*)>& fn);

} // namespace vxdrum
