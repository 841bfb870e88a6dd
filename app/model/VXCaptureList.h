// The processor's capture slots (10, or 30 with the catalogue that names them "Dodod Evuda" n):
// their names and states as the processor reports them, and the operations on them (delete,
// rename, export request, import of a capture file). Each operation stores first where there is
// something to store, then writes.
#pragma once

#include "model/VXByteList.h"
#include "model/VXModelManager/VXToneCatch.h"

#include <QList>
#include <QObject>

#include <optional>

class VXConnectedDevice;
class VXOutbox;
class VXReplyRouter;

class VXCaptureList : public QObject {
    Q_OBJECT
public:
    VXCaptureList(VXOutbox& outbox, VXReplyRouter& router, const VXConnectedDevice& device, QObject* parent = nullptr);
    ~VXCaptureList() override;

    const QList<VXToneCatch>& slots() const { return _slots; }
    // All slots, or only the used ones (state 1); a copy either way.
    QList<VXToneCatch> getToneCatchWithChange(bool onlyUsed) const;
    // State of slot c (1 used); nullopt when the list has no such slot.
    std::optional<int> stateOf(int c) const;
    void setSlots(QList<VXToneCatch> list);
    int slotCount() const;

    // What the manager shows at once, before the processor's next list: a deleted slot is free
    // under its default name, a renamed one carries its new name (slotsChanged once, not for a
    // change that leaves the slot as it was).
    void storeSlotCleared(int slot);
    void storeSlotName(int slot, const QString& name);
    // "Dodod Evuda n" (30 slots) or "Vedo Dadez n" (10 slots), n counted from 1.
    QString defaultName(int slot) const;

    void getToneCatchList();
    void deleteToneCatch(int slot);
    void renameToneCatch(int slot, const QString& name);
    void exportToneCatch(int slot);
    // false when the slot is outside the list, the file is not a capture that may be sent, or
    // nothing left. Exactly the 8840 bytes of the capture are sent.
    bool importToneCatch(int slot, const VXByteList& file, const QString& name);
    // A capture that may be sent: at least 8840 bytes whose size field says 8840, whose CRC holds
    // and whose coefficients, shaper values and samples are all finite numbers.
    static bool captureSendable(const VXByteList& file);
    // The operation result `ack` for the capture write of `slot`: 1 written, 0 refused, -1 not its
    // answer (another address or slot, or too short to name both).
    static int captureWriteResult(const VXByteList& ack, int slot);

    // The capture list answer 0x7000003.
    void readToneCatchList(const VXByteList& bytes);
    // The record of a capture import: sum, 0, slot, name, 1, then the capture file.
    static VXByteList makeToneCatchRecord(int slot, const VXByteList& file, const QString& name);
    // The capture file is intact: its stored check value equals its CRC.
    static bool toneCatchFileIntact(const VXByteList& file);

Q_SIGNALS:
    void slotsChanged();
    // The processor answered a capture read (0x7000000) with these bytes.
    void captureExported(const VXByteList& data);

private:
    bool validSlot(int slot) const { return slot >= 0 && slot < slotCount(); }
    void onMessage(uint32_t address, const VXByteList& data);
    VXOutbox& _outbox;
    const VXConnectedDevice& _device;
    QList<VXToneCatch> _slots;
};
