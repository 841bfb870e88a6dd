/*
 * Sends writes and requests through one transport in the order they were issued. They all meet in
 * enqueue, which transmits at once or, while a follow-up is pending, parks the message in the held
 * queue. When the gap timer fires, it sends the follow-up and then drains that queue. Writes that
 * left are also noted in the echo ledger.
 */
#include "usb_tools/VXOutbox.h"

#include "usb_tools/VXDeviceManager.h"

#include <QTimer>

#include <utility>

VXOutbox::VXOutbox(VXDeviceManager& link, QObject* parent)
    : VXOutbox(
          [&link](uint32_t address, const std::optional<VXPayloadMap>& payload, int kind) {
              // Looked up for every message, so a change of device needs no new outbox.
              const auto device = link.getCurrentDevice();
              if (!device)
                  return false;
              if (kind == kKindRequest)
                  return device->requestMessage(address, payload) != nullptr;
              return device->sendMessage(address, payload.value_or(VXPayloadMap())) != nullptr;
          },
          parent)
{
}

VXOutbox::VXOutbox(Transport transport, QObject* parent) : QObject(parent), _transport(std::move(transport)) {}

VXOutbox::~VXOutbox() = default;

bool VXOutbox::write(uint32_t address, const VXPayloadMap& payload)
{
    return enqueue(Outgoing{address, payload, kKindWrite, std::nullopt});
}

bool VXOutbox::request(uint32_t address, std::optional<VXPayloadMap> payload)
{
    return enqueue(Outgoing{address, std::move(payload), kKindRequest, std::nullopt});
}

bool VXOutbox::writeWithFollowUp(uint32_t address, const VXPayloadMap& payload, uint32_t followUpAddress,
                                 VXPayloadMap followUp)
{
    return enqueue(Outgoing{address, payload, kKindWrite, std::make_pair(followUpAddress, std::move(followUp))});
}

bool VXOutbox::enqueue(Outgoing message)
{
    if (_gapActive) {
        // A follow-up is due: whatever comes now must not overtake it.
        _held.push_back(std::move(message));
        return true;
    }
    const bool left = transmit(message);
    if (message.followUp)
        startGap(message.followUp->first, std::move(message.followUp->second));
    return left;
}

bool VXOutbox::transmit(const Outgoing& message)
{
    // An empty std::function throws when called, so a missing transport counts as "did not leave".
    const bool left = _transport && _transport(message.address, message.payload, message.kind);
    if (!left)
        return false;
    // The ledger compares bytes, so it gets the encoded payload; requests are not entered.
    if (message.kind == kKindWrite && message.payload)
        if (const auto bytes = VXMessageManager::instance().makeDataList(*message.payload))
            _echoes.wrote(message.address, *bytes);
    Q_EMIT sent(message.address, message.kind);
    return true;
}

void VXOutbox::startGap(uint32_t address, VXPayloadMap followUp)
{
    _gapActive = true;
    // Passing this as context cancels the timer if the outbox is destroyed. The captured
    // generation makes a timer started before clear() return without ending a newer gap.
    QTimer::singleShot(_gapMs, this, [this, address, followUp = std::move(followUp), generation = _generation] {
        if (generation != _generation)
            return;
        _gapActive = false;
        transmit(Outgoing{address, followUp, kKindWrite, std::nullopt});
        // startGap raises the flag again, which stops the loop: with A (has a follow-up) and B
        // held, A leaves and B stays until A's follow-up is out.
        while (!_gapActive && !_held.empty()) {
            Outgoing next = std::move(_held.front());
            _held.pop_front();
            transmit(next);
            if (next.followUp)
                startGap(next.followUp->first, std::move(next.followUp->second));
        }
    });
}

void VXOutbox::clear()
{
    ++_generation;
    _gapActive = false;
    _held.clear();
    _echoes.clear();
}
