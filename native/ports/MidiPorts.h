#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The device code reaches MIDI only through this seam, so the same code runs against the
// system's ports and against in-process ports in tests.

struct MidiPortInfo
{
    std::string name;
    std::string identifier;
};

// Called with one complete message and the identifier of the input that delivered it, on the
// input's own thread.
using MidiInputHandler = std::function<void(const std::string& sourceIdentifier, const uint8_t* data, size_t size)>;

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual std::string identifier() const = 0;
    virtual void start() = 0;
    // After stop() returns no handler call is running and none will start.
    virtual void stop() = 0;
};

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual std::string name() const = 0;
    virtual std::string identifier() const = 0;
    // Sends one complete message at once; false when the port is gone.
    virtual bool send(const uint8_t* data, size_t size) = 0;
};

class MidiPorts
{
public:
    virtual ~MidiPorts() = default;
    virtual std::vector<MidiPortInfo> inputs() = 0;
    virtual std::vector<MidiPortInfo> outputs() = 0;
    // nullptr when the port cannot be opened. The input delivers nothing until start().
    virtual std::unique_ptr<MidiInputPort> openInput(const std::string& identifier, MidiInputHandler handler) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput(const std::string& identifier) = 0;
};
