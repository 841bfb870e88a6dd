// The one way out to the processor. Every write and request of the app, whichever service issues
// it, goes through this queue, so the ordering rules hold across services:
//  - messages leave in the order they were issued;
//  - a write that needs a pause before its follow-up (emptying a slot: 0x1040002, then the emptied
//    parameters 0x1090005 once the processor has cleared the slot) holds everything issued after
//    it until the follow-up has left, so nothing overtakes it, not even another service's write.
// The wait runs on a timer, never blocking the UI thread. Everything runs on the UI thread.
#pragma once

#include "usb_tools/VXEchoLedger.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

class VXDeviceManager;

class VXOutbox : public QObject {
    Q_OBJECT
public:
    static constexpr int kKindRequest = 17;
    static constexpr int kKindWrite = 18;
    static constexpr int kDefaultFollowUpGapMs = 30;

    // Hands one message to the processor link; false when it did not leave (no processor, or the
    // link refused it). A request without payload carries the link's default.
    using Transport = std::function<bool(uint32_t address, const std::optional<VXPayloadMap>& payload, int kind)>;

    // The outbox of the processor that the device link has connected.
    explicit VXOutbox(VXDeviceManager& link, QObject* parent = nullptr);
    // An outbox over any transport (tests record what leaves).
    explicit VXOutbox(Transport transport, QObject* parent = nullptr);
    ~VXOutbox() override;

    // A write (kind 18). true when it left, or is held behind a pending follow-up (it will leave in
    // order); false when it did not leave.
    bool write(uint32_t address, const VXPayloadMap& payload);
    // A request (kind 17); without a payload the link's default empty request.
    bool request(uint32_t address, std::optional<VXPayloadMap> payload = std::nullopt);
    // A write whose follow-up must wait `followUpGapMs()` after it: nothing issued meanwhile leaves
    // before the follow-up.
    bool writeWithFollowUp(uint32_t address, const VXPayloadMap& payload, uint32_t followUpAddress,
                           VXPayloadMap followUp);

    // The pause before a follow-up (30 ms); tests shorten it.
    void setFollowUpGapMs(int ms) { _gapMs = ms; }
    int followUpGapMs() const { return _gapMs; }

    // Messages held behind a pending follow-up (diagnostics and tests).
    int heldCount() const { return int(_held.size()); }
    bool followUpPending() const { return _gapActive; }

    // The processor went away: a pending follow-up and whatever waits behind it are dropped.
    void clear();

    // A message of the processor that repeats a write of ours overtaken by a newer write to the
    // same address (its echo came back late): the router drops it (VXEchoLedger).
    bool isStaleEcho(uint32_t address, const VXByteList& data) { return _echoes.isStaleEcho(address, data); }
    VXEchoLedger& echoes() { return _echoes; }

Q_SIGNALS:
    // A message left for the processor (after the link took it).
    void sent(uint32_t address, int kind);

private:
    struct Outgoing {
        uint32_t address = 0;
        std::optional<VXPayloadMap> payload;
        int kind = kKindWrite;
        std::optional<std::pair<uint32_t, VXPayloadMap>> followUp;
    };
    bool enqueue(Outgoing message);
    bool transmit(const Outgoing& message);
    void startGap(uint32_t address, VXPayloadMap followUp);

    Transport _transport;
    int _gapMs = kDefaultFollowUpGapMs;
    bool _gapActive = false;
    int _generation = 0; // bumped by clear(): an older gap timer does nothing
    std::deque<Outgoing> _held;
    VXEchoLedger _echoes;
};
