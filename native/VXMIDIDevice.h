#pragma once
#include "VXFirmware.h"
#include "VXMIDIMessage.h"
#include "VXWirelessTransfer.h"
#include "ports/LockOrder.h"
#include "ports/MidiPorts.h"
#include "ports/Scheduler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The incoming record under way: payload bytes accepted in order, without gaps or repeats.
struct VXData
{
    int32_t address = 0;
    int32_t type = 0;
    int32_t totalLen = 0;
    int32_t offset = 0;
    std::vector<uint8_t> data;

    // 0 when the bytes continue the record at bOffset, -1 when they are refused.
    int32_t putData(const uint8_t* bytes, int32_t length, int32_t bOffset);
};

// One connected processor: its two ports, the paced send queue and the receive path.
class VXMIDIDevice : public TimerClient
{
public:
    enum TimerId { QueueTimer = 0, TransferTimer = 1, FirmwareTimer = 2 };
    enum Mode { ModeNormal = 0, ModeTransfer = 1, ModeFirmware = 2 };
    enum SentEvent { SentEventSent = 2, SentEventReplaced = 3 };

    using ReceiveFunction = std::function<void(VXMIDIDevice*, int32_t address, std::vector<uint8_t> bytes, int32_t type)>;
    using SentFunction = std::function<void(VXMIDIDevice*, int32_t messageId, int32_t event, int32_t address)>;
    using StateFunction = std::function<void(VXMIDIDevice*, int32_t state)>;
    using ProcessFunction = std::function<void(VXMIDIDevice*, int32_t phase, int32_t done, int32_t total, int32_t source)>;

    VXMIDIDevice(MidiPorts& ports, Scheduler& scheduler);
    ~VXMIDIDevice() override;
    VXMIDIDevice(const VXMIDIDevice&) = delete;
    VXMIDIDevice& operator=(const VXMIDIDevice&) = delete;

    // Opens both ports; true when both opened (status 0), else status is -1.
    bool open(const std::string& inputIdentifier, const std::string& outputIdentifier, const std::string& productId);

    static bool isBootAddress(int32_t address) { return vxIsBootAddress(address); }
    bool addressUseCompress(int32_t address) const;

    // Queues one addressed record. Returns its sequence number; for 0x3800 (sent at once as a
    // boot-data frame) 0 with an output and -1 without; kTooLarge when the packet cannot be framed.
    int32_t queueMessage(int32_t address, const uint8_t* data, int32_t length, int32_t type);
    static constexpr int32_t kTooLarge = -3;

    // Frames and sends the next slice of the packet; returns its status afterwards.
    uint16_t sendMessage(VXMIDIMessage* message);

    void timerCallback(int timerId) override;

    // Starts the boot-loader dialogue with a firmware file: 0 started; -1 while the wireless
    // driver is being transferred; -2 for a missing, unreadable or invalid file (the device is
    // then back in normal mode and the failure is reported with source 2).
    int32_t startUpdate(const std::string& path);
    // Queues the wireless driver of a firmware file: -4 accepted; -1 while a firmware update
    // runs; -2 for a missing, unreadable or invalid file; -3 when the file holds no wireless
    // driver (the failure is reported with source 1).
    int32_t startBoot(const std::string& path);
    static constexpr int32_t kBootAccepted = -4;
    static constexpr int32_t kNothingToSend = -3;

    // The boot-loader dialogue, for tests; where the unlock setting comes from.
    void setUnlockSource(VXFirmware::UnlockSource source);
    int firmwareState() const;

    // Closes both ports and empties the queue (no events).
    void stopDevice();
    // Both of the device's ports are still listed by the system.
    bool portsPresent();

    void handleIncomingMidiMessage(const std::string& sourceIdentifier, const uint8_t* data, size_t size);

    int32_t status() const { return _status; }
    const std::string& productId() const { return _productId; }
    const std::string& inputIdentifier() const { return _inputIdentifier; }
    const std::string& outputIdentifier() const { return _outputIdentifier; }
    // 33 ms, or 60 ms towards a QX-510 whose ports pace slower.
    int queueInterval() const;
    // Test rigs whose emulated processor needs no pacing (long soak runs) shorten it; 0 restores
    // the processor's own. Taken from the next packet on.
    void setQueueIntervalForTesting(int ms);

    void setMode(int32_t mode);
    int32_t mode() const;
    void setCompress(bool on);
    bool compress() const;

    // Addresses of the queued packets, head first (for diagnostics and tests).
    std::vector<int32_t> queuedAddresses() const;
    bool queueTimerRunning() const;

    // The functions through which events leave the device. Set under the device lock, since
    // the input may already deliver while the app is still setting the device up.
    void setFunctions(ReceiveFunction receive, SentFunction sent, StateFunction state);
    void setProcessFunction(ProcessFunction process);
    // Tells the link state through the state function (on the caller's thread).
    void notifyState(int32_t state);
    // Reports progress through the process function; nothing when none is installed.
    void reportProcess(int32_t phase, int32_t done, int32_t total, int32_t source);

    std::atomic<int64_t> sendPort { 0 };

    // The opaque handle the app knows this device by (set once, when it is registered).
    void setHandle(void* handle) { _handle.store(handle); }
    void* handle() const { return _handle.load(); }

private:
    ReceiveFunction receiveFunction;
    SentFunction sentFunction;
    StateFunction stateFunction;
    ProcessFunction processFunction;

    struct Queued
    {
        std::unique_ptr<VXMIDIMessage> message;
        std::vector<uint8_t> target; // the fields that name what a write changes
    };

    void reciveMidiDataLocked(int32_t address, const uint8_t* bytes, int32_t length, int32_t type);
    void completeRecordLocked();
    void handleACK(uint16_t code, uint16_t status);
    void reportProcessLocked(int32_t phase, int32_t done, int32_t total, int32_t source);
    void firmwareTick();
    void transferTick();
    // A tick found its timer without work and stops it, unless work has arrived meanwhile
    // (`needed`, read under the device lock): then the timer is started again, so a start
    // made between the tick's decision and its stop is never lost.
    void stopTimerUnlessNeeded(int timerId, bool (VXMIDIDevice::*needed)() const);
    bool queueTimerNeededLocked() const { return _queueTimerRunning; }
    bool firmwareTimerNeededLocked() const { return _firmware.isRunning(); }
    bool transferTimerNeededLocked() const { return _mode == ModeTransfer; }
    void transferEndedLocked();

    // The dialogue and the transfer run under the device lock. Timers are only started or
    // stopped off the lock or on the message thread: a tick that finds its work over stops
    // its own timer.
    class FirmwareLink : public VXFirmwareLink
    {
    public:
        explicit FirmwareLink(VXMIDIDevice& d) : device(d) {}
        bool sendBootMessage(const std::vector<uint8_t>& message) override;
        void pause(int milliseconds) override;
        void startDialogueTimer(int intervalMs) override { device._firmwareTimerWanted = intervalMs; }
        void stopDialogueTimer() override;
        void log(const std::string& line) override;
        VXMIDIDevice& device;
    };
    class TransferLink : public VXWirelessLink
    {
    public:
        explicit TransferLink(VXMIDIDevice& d) : device(d) {}
        uint16_t sendMessage(VXMIDIMessage& message) override { return device.sendMessage(&message); }
        void progress(int phase, int done, int total) override;
        void log(const std::string& line) override;
        VXMIDIDevice& device;
    };
    void handleAppFrameLocked(const uint8_t* data, size_t size);

    MidiPorts& _ports;
    Scheduler& _scheduler;
    std::atomic<void*> _handle { nullptr };
    // The device lock. Never held while the scheduler is called (ports/LockOrder.h).
    mutable vxlockorder::DeviceMutex _lock;
    using Lock = std::lock_guard<vxlockorder::DeviceMutex>;
    int32_t _status = 0;
    int32_t _mode = 0;
    std::string _productId;
    int32_t _nextMessageId = 0;
    bool _queueTimerRunning = false;
    bool _compress = true;
    int _queueIntervalForTesting = 0;
    std::unique_ptr<VXData> _reassembly;
    std::vector<Queued> _messageQueue;
    std::vector<uint8_t> _frameBuffer;
    std::string _inputIdentifier, _outputIdentifier;
    std::unique_ptr<MidiOutputPort> _midiOutput;
    std::unique_ptr<MidiInputPort> _midiInput;
    FirmwareLink _firmwareLink { *this };
    VXFirmware _firmware { _firmwareLink };
    int _firmwareTimerWanted = 0;
    TransferLink _transferLink { *this };
    VXWirelessTransfer _transfer { _transferLink };
};

// The leading payload bytes that name the target of a write to `address` (slot, parameter,
// band, jack, scene...); empty when the address alone names it.
std::vector<uint8_t> vxReplacementTarget(int32_t address, const uint8_t* payload, size_t length);
// Packets to these addresses are never replaced by a newer one.
bool vxIsNeverReplaced(int32_t address);
// Whether the order of a packet to `a` and one to `b` decides where one of them lands: a scene
// choice decides the scene of a slot's parameter or state, a patch choice the patch of every edit
// of the current patch. A packet is not replaced across such a one.
bool vxOrderMatters(int32_t a, int32_t b);
