/*
 * Adapts JUCE's MIDI devices to the port interfaces. Opening tries the device first and yields
 * null on failure, so a port that is handed out has a device behind it. Incoming messages arrive
 * through JUCE's callback and reach the handler under a lock that stop() also takes; outgoing ones
 * go to the device directly on the sender's thread. An input stays silent until start().
 */
#include "JuceMidiPorts.h"

#include "VFileLog.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <mutex>

namespace {

std::vector<MidiPortInfo> toInfos(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    std::vector<MidiPortInfo> out;
    for (const auto& d : devices)
        out.push_back({ d.name.toStdString(), d.identifier.toStdString() });
    return out;
}

class JuceInput : public MidiInputPort, private juce::MidiInputCallback
{
public:
    JuceInput(const std::string& identifier, MidiInputHandler handler) : _handler(std::move(handler))
    {
        // On failure _input stays null and _identifier empty; openInput() then discards the
        // object.
        _input = juce::MidiInput::openDevice(juce::String::fromUTF8(identifier.c_str()), this);
        if (_input)
            _identifier = _input->getIdentifier().toStdString();
    }
    ~JuceInput() override
    {
        // Stopping first lets a running handler finish. The device is then closed by hand because
        // members are destroyed in reverse order, and _callbackLock would otherwise go before
        // _input.
        stop();
        _input.reset();
    }
    bool isOpen() const { return _input != nullptr; }
    std::string identifier() const override { return _identifier; }
    void start() override
    {
        {
            // The flag is cleared before the device starts, or the first messages could be
            // dropped.
            std::lock_guard<std::mutex> g(_callbackLock);
            _stopped = false;
        }
        _input->start();
    }
    // Must not be called from the handler: that thread already holds _callbackLock, which is not
    // recursive.
    void stop() override
    {
        if (_input)
            _input->stop();
        // A callback already inside the handler finishes before stop() returns.
        std::lock_guard<std::mutex> g(_callbackLock);
        _stopped = true;
    }

private:
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        std::lock_guard<std::mutex> g(_callbackLock);
        if (_stopped || source == nullptr)
            return;
        _handler(source->getIdentifier().toStdString(), message.getRawData(), static_cast<size_t>(message.getRawDataSize()));
    }

    MidiInputHandler _handler;
    std::unique_ptr<juce::MidiInput> _input;
    std::string _identifier;
    std::mutex _callbackLock;
    bool _stopped = true;
};

class JuceOutput : public MidiOutputPort
{
public:
    explicit JuceOutput(std::unique_ptr<juce::MidiOutput> out) : _output(std::move(out))
    {
        // Frames never travel through the background thread; they are sent at once.
        _output->startBackgroundThread();
        VFileLog::log("deviceMidiOutput startBackgroundThread");
    }
    ~JuceOutput() override { _output->stopBackgroundThread(); }
    std::string name() const override { return _output->getName().toStdString(); }
    std::string identifier() const override { return _output->getIdentifier().toStdString(); }
    bool send(const uint8_t* data, size_t size) override
    {
        if (size == 0)
            return false;
        // JUCE reports no result here, so true means handed over, not received.
        _output->sendMessageNow(juce::MidiMessage(data, static_cast<int>(size)));
        return true;
    }

private:
    std::unique_ptr<juce::MidiOutput> _output;
};

} // namespace

std::vector<MidiPortInfo> JuceMidiPorts::inputs()
{
    return toInfos(juce::MidiInput::getAvailableDevices());
}

std::vector<MidiPortInfo> JuceMidiPorts::outputs()
{
    return toInfos(juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput(const std::string& identifier, MidiInputHandler handler)
{
    auto in = std::make_unique<JuceInput>(identifier, std::move(handler));
    // The destructor runs for the discarded object too, which is why stop() tests _input.
    if (!in->isOpen())
        return nullptr;
    return in;
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::openOutput(const std::string& identifier)
{
    auto out = juce::MidiOutput::openDevice(juce::String::fromUTF8(identifier.c_str()));
    if (!out)
        return nullptr;
    return std::make_unique<JuceOutput>(std::move(out));
}
