#include "VXDrumDevice.h"

#include "VXExceptionBarrier.h"
#include "VXMessageThread.h"

#include <mutex>

void VXDrumDevice::SourcePlayer::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    rate = static_cast<int>(device->getCurrentSampleRate());
    blockSize = device->getCurrentBufferSizeSamples();
    juce::AudioSourcePlayer::audioDeviceAboutToStart(device);
}

void VXDrumDevice::SourcePlayer::audioDeviceStopped()
{
    rate = 0;
    juce::AudioSourcePlayer::audioDeviceStopped();
}

VXDrumDevice::VXDrumDevice(std::unique_ptr<juce::AudioIODeviceType> outputType)
{
    // With a type of our own added first, the manager makes none of the system's.
    if (outputType)
        deviceManager.addAudioDeviceType(std::move(outputType));
    // No input, two outputs, the default device; its error text (no device here) is not needed.
    deviceManager.initialise(0, 2, nullptr, true);
    sourcePlayer.setSource(&drumSource);
    deviceManager.addAudioCallback(&sourcePlayer);
}

VXDrumDevice::~VXDrumDevice()
{
    // The output stops calling the source before anything of it goes.
    deviceManager.removeAudioCallback(&sourcePlayer);
    deviceManager.closeAudioDevice();
    sourcePlayer.setSource(nullptr);
}

namespace vxdrum {
namespace {

std::mutex gLock;
// A plain pointer, never a static object: the device goes on the message thread in the
// library's teardown, before the process's static destructors.
VXDrumDevice* gDevice = nullptr;
OutputFactory gFactory;

std::unique_ptr<VXDrumDevice> takeDevice()
{
    std::lock_guard<std::mutex> g(gLock);
    std::unique_ptr<VXDrumDevice> out(gDevice);
    gDevice = nullptr;
    return out;
}

void deleteOnMessageThread(std::unique_ptr<VXDrumDevice> device)
{
    if (!device)
        return;
    if (vxmessagethread::isRunning()) {
        auto* raw = device.release();
        vxmessagethread::runAndWait([raw] { delete raw; });
    }
    // Still held when the loop had already ended: deleted here.
    device.reset();
}

void registerShutdownOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { vxmessagethread::addShutdownStep([] { takeDevice().reset(); }); });
}

} // namespace

void initKit(const char* directory, KitKind kind)
{
    std::lock_guard<std::mutex> g(gLock);
    if (gDevice != nullptr)
        return;
    vxmessagethread::ensureStarted();
    registerShutdownOnce();
    auto type = gFactory ? gFactory() : nullptr;
    VXDrumDevice* made = nullptr;
    // Made on the message thread like every device of the library, so the manager's change
    // messages and its teardown happen there.
    vxmessagethread::runAndWait([&] {
        made = vxExceptionBarrier("drum device", static_cast<VXDrumDevice*>(nullptr),
            [&] { return new VXDrumDevice(std::move(type)); });
    });
    if (made == nullptr)
        return;
    gDevice = made;
    const auto dir = juce::String::fromUTF8(directory == nullptr ? "" : directory);
    if (kind == KitKind::Default)
        gDevice->source().setUsingSampledSound(dir);
    else
        gDevice->source().setUsingKitDescription(dir);
}

bool openGroove(const char* path)
{
    std::lock_guard<std::mutex> g(gLock);
    if (gDevice == nullptr)
        return false;
    return gDevice->source().player().loadFromPath(juce::String::fromUTF8(path == nullptr ? "" : path));
}

bool play(bool loop)
{
    std::lock_guard<std::mutex> g(gLock);
    if (gDevice == nullptr)
        return false;
    const int rate = gDevice->outputSampleRate();
    if (rate <= 0)
        return false;
    gDevice->source().player().setLoop(loop);
    gDevice->source().prepareToPlay(gDevice->outputBlockSize(), rate);
    return true;
}

bool pause()
{
    std::lock_guard<std::mutex> g(gLock);
    if (gDevice == nullptr)
        return false;
    gDevice->source().player().stop();
    return true;
}

bool stop()
{
    std::lock_guard<std::mutex> g(gLock);
    if (gDevice == nullptr)
        return false;
    gDevice->source().stopPlay();
    return true;
}

void setBpm(int32_t bpm)
{
    std::lock_guard<std::mutex> g(gLock);
    if (gDevice != nullptr)
        gDevice->source().player().setBpm(bpm);
}

void setVelocity(int32_t percent)
{
    std::lock_guard<std::mutex> g(gLock);
    if (gDevice != nullptr)
        gDevice->source().player().setVelocity(percent);
}

int32_t velocity()
{
    std::lock_guard<std::mutex> g(gLock);
    return gDevice != nullptr ? gDevice->source().player().getVelocity() : 100;
}

void setOutputFactoryForTesting(OutputFactory factory)
{
    std::lock_guard<std::mutex> g(gLock);
    gFactory = std::move(factory);
}

void resetForTesting()
{
    deleteOnMessageThread(takeDevice());
}

void withDevice(const std::function<void(VXDrumDevice*)>& fn)
{
    std::lock_guard<std::mutex> g(gLock);
    fn(gDevice);
}

} // namespace vxdrum
