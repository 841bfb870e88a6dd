// Where every message of the processor goes first. Each address has exactly one owner, the
// service that holds what the message reports; the router hands it the bytes, once, and the owner
// decodes them and announces what changed with its own specific signals. Views and controllers
// never see an address: they listen to the services.
//
// An address nobody owns is logged the first time it arrives and dropped. The notice on the event
// bus that the device link fires after routing stays for diagnostics and tests.
#pragma once

#include "model/VXByteList.h"
#include "usb_tools/VXDeviceMessageSink.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <functional>
#include <vector>

class VXReplyRouter : public QObject, public VXDeviceMessageSink {
    Q_OBJECT
public:
    using Handler = std::function<void(uint32_t address, const VXByteList& data)>;

    explicit VXReplyRouter(QObject* parent = nullptr);
    ~VXReplyRouter() override;

    // `owner` takes the messages of `address` (or of every address from `first` to `last`). An
    // address has one owner: a second claim is refused (false, logged) and the first owner keeps it.
    // The claim ends when the owner is destroyed.
    bool own(uint32_t address, QObject* owner, Handler handler);
    bool ownRange(uint32_t first, uint32_t last, QObject* owner, Handler handler);

    // The owner of an address, or null (tests and diagnostics).
    QObject* ownerOf(uint32_t address) const;
    // Addresses that arrived without an owner, each logged once.
    const QSet<uint32_t>& unownedSeen() const { return _unownedSeen; }

    // Messages for which `stale` holds are dropped before any owner sees them: the late echoes of
    // writes that newer writes overtook (the outbox's ledger, wired by the composition root).
    void setStaleFilter(std::function<bool(uint32_t address, const VXByteList& data)> stale) { _stale = std::move(stale); }

    // VXDeviceMessageSink: one message of the processor, and the processor going away.
    void analysisData(uint32_t address, const VXByteList& data) override;
    void resetCurrentPatch() override;

Q_SIGNALS:
    // The processor went away. Services drop what belonged to it before the link's "not
    // connected" event is delivered.
    void deviceGone();
    // A message was handed to its owner (after the owner's signals). Diagnostics and tests only.
    void routed(uint32_t address);

private:
    struct Claim {
        uint32_t first = 0;
        uint32_t last = 0;
        QPointer<QObject> owner;
        Handler handler;
    };
    const Claim* find(uint32_t address) const;
    void dropClaimsOf(QObject* owner);

    QHash<uint32_t, int> _single; // address -> index into _claims
    std::vector<Claim> _claims;
    QSet<uint32_t> _unownedSeen;
    std::function<bool(uint32_t, const VXByteList&)> _stale;
};
