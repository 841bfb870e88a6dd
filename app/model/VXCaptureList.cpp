/*
 * Keeps a local copy of the processor's capture slots and turns slot operations into messages.
 * Outgoing work goes through the outbox; answers in the capture address range come back through
 * the router to onMessage, which either rebuilds the list or passes exported bytes on as a signal.
 * Local edits and reported lists end in the same _slots, and slotsChanged is emitted only when
 * size, a name or a state differs. Writes check the slot against the device's slot count, while
 * local edits check it against the list held, which is empty until one is set.
 */
#include "model/VXCaptureList.h"

#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXConnectedDevice.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"
#include "utils/crc_calculator.h"

#include "capture/CaptureRecord.h"

using Addr = VXCmdCodeAddr;
namespace Payload = VXCmdPayload;

VXCaptureList::VXCaptureList(VXOutbox& outbox, VXReplyRouter& router, const VXConnectedDevice& device, QObject* parent)
    : QObject(parent), _outbox(outbox), _device(device)
{
    // The range runs from 0x7000000 to 0x7000003, so the delete and rename addresses lie inside it
    // and onMessage has to let them pass.
    router.ownRange(Addr::VX_CMD_CODE_ADDR_CAPTURE_TRANSFER, Addr::VX_CMD_CODE_ADDR_CAPTURE_LIST, this,
                    [this](uint32_t address, const VXByteList& data) { onMessage(address, data); });
}

VXCaptureList::~VXCaptureList() = default;

int VXCaptureList::slotCount() const { return _device.captureSlotCount(); }

QList<VXToneCatch> VXCaptureList::getToneCatchWithChange(bool onlyUsed) const
{
    if (!onlyUsed)
        return _slots;
    // Filtering loses the slot numbers: if slots 2 and 5 are used, they come back at positions 0
    // and 1.
    QList<VXToneCatch> used;
    for (const auto& slot : _slots)
        if (slot.state == 1)
            used.append(slot);
    return used;
}

std::optional<int> VXCaptureList::stateOf(int c) const
{
    if (c < 0 || c >= _slots.size())
        return std::nullopt;
    return _slots.at(c).state;
}

void VXCaptureList::setSlots(QList<VXToneCatch> list)
{
    // The size test must come first, because this std::equal reads as many items from _slots as
    // list holds.
    const bool same = list.size() == _slots.size()
        && std::equal(list.begin(), list.end(), _slots.begin(), [](const VXToneCatch& a, const VXToneCatch& b) {
               return a.name == b.name && a.state == b.state;
           });
    if (same)
        return;
    _slots = std::move(list);
    Q_EMIT slotsChanged();
}

void VXCaptureList::getToneCatchList() { _outbox.request(Addr::VX_CMD_CODE_ADDR_CAPTURE_LIST); }

QString VXCaptureList::defaultName(int slot) const
{
    return QStringLiteral("%1 %2")
        .arg(_device.isRenameToneCatch() ? QStringLiteral("Dodod Evuda") : QStringLiteral("Vedo Dadez"))
        .arg(slot + 1);
}

void VXCaptureList::storeSlotCleared(int slot)
{
    if (slot < 0 || slot >= _slots.size())
        return;
    VXToneCatch& c = _slots[slot];
    const QString name = defaultName(slot);
    if (c.name == name && c.state == 0)
        return;
    c.name = name;
    c.state = 0;
    Q_EMIT slotsChanged();
}

void VXCaptureList::storeSlotName(int slot, const QString& name)
{
    if (slot < 0 || slot >= _slots.size() || _slots[slot].name == name)
        return;
    _slots[slot].name = name;
    Q_EMIT slotsChanged();
}

void VXCaptureList::deleteToneCatch(int slot)
{
    // Only sends. _slots keeps the old entry until storeSlotCleared or a new list from the
    // processor changes it.
    if (validSlot(slot))
        _outbox.write(Addr::VX_CMD_CODE_ADDR_CAPTURE_DELETE, Payload::captureId(slot));
}

void VXCaptureList::renameToneCatch(int slot, const QString& name)
{
    if (validSlot(slot))
        _outbox.write(Addr::VX_CMD_CODE_ADDR_CAPTURE_RENAME, Payload::captureRename(slot, name));
}

void VXCaptureList::exportToneCatch(int slot)
{
    // Shares its address with the import write, but goes out as a request; the answer leaves
    // onMessage as captureExported.
    if (validSlot(slot))
        _outbox.request(Addr::VX_CMD_CODE_ADDR_CAPTURE_TRANSFER, Payload::captureId(slot));
}

bool VXCaptureList::toneCatchFileIntact(const VXByteList& file)
{
    if (file.size() < 10)
        return false;
    // The low byte comes first: 0x34 at offset 8 and 0x12 at offset 9 give 0x1234.
    const int stored = file[8] | file[9] << 8;
    const int crc = CRCCalculator::tcCrc(file);
    return crc != -1 && stored == crc;
}

VXByteList VXCaptureList::makeToneCatchRecord(int slot, const VXByteList& file, const QString& name)
{
    VXByteList body = coverIntToList4(slot);
    const VXByteList nameBytes = stringToCharList(name);
    body.insert(body.end(), nameBytes.begin(), nameBytes.end());
    const VXByteList one = coverIntToList4(1);
    body.insert(body.end(), one.begin(), one.end());
    body.insert(body.end(), file.begin(), file.end());
    // The sum covers slot, name, the 1 and the file, so the body must be complete before it is
    // taken; the sum and the two zero bytes stay outside it.
    VXByteList record = coverIntToList2(calcCRC(body));
    record.push_back(0);
    record.push_back(0);
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

bool VXCaptureList::captureSendable(const VXByteList& file)
{
    constexpr size_t n = vxcapture::kRecordSize;
    // The length test runs first, so the size field is read only from a file long enough to hold
    // it.
    if (file.size() < n || CoverCharListToInt(VXByteSpan(file).subspan(vxcapture::kOffSize, 4), 4) != int64_t(n))
        return false;
    return vxcapture::captureIsIntact(file.data(), n) && vxcapture::captureValuesAreFinite(file.data(), n);
}

int VXCaptureList::captureWriteResult(const VXByteList& ack, int slot)
{
    if (ack.size() < 12)
        return -1;
    const VXByteSpan d(ack);
    if (CoverCharListToInt(d.subspan(0, 4), 4) != Addr::VX_CMD_CODE_ADDR_CAPTURE_TRANSFER
        || CoverCharListToInt(d.subspan(8, 4), 4) != slot)
        return -1;
    // Any result other than 1 counts as refused. An answer holding 0x7000000, 1, 5 gives 1 for
    // slot 5 and -1 for slot 4.
    return CoverCharListToInt(d.subspan(4, 4), 4) == 1 ? 1 : 0;
}

bool VXCaptureList::importToneCatch(int slot, const VXByteList& file, const QString& name)
{
    if (!validSlot(slot) || !captureSendable(file))
        return false;
    // Whatever follows the capture in the file is not part of it: the processor takes 8840 bytes.
    const VXByteList capture(file.begin(), file.begin() + vxcapture::kRecordSize);
    // A record that never left is no import.
    return _outbox.write(Addr::VX_CMD_CODE_ADDR_CAPTURE_TRANSFER,
                         Payload::captureImport(makeToneCatchRecord(slot, capture, name)));
}

void VXCaptureList::readToneCatchList(const VXByteList& bytes)
{
    const bool thirty = _device.isRenameToneCatch();
    const int count = thirty ? 30 : 10;
    const VXByteSpan all(bytes);
    QList<VXToneCatch> list;
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t(i) * 17;
        // A short answer is tolerated: with 10 slots and 40 bytes, slot 2 gets the six bytes from
        // offset 34 and slots 3 to 9 get default names.
        QString name = at < all.size() ? getDataString(all.subspan(at, std::min<size_t>(17, all.size() - at))) : QString();
        if (name.isEmpty())
            name = defaultName(i);
        list.append(VXToneCatch(name));
    }
    // The states follow the whole name block, one byte each: from offset 170 with 10 slots, 510
    // with 30. Slots beyond the data keep their initial state.
    const size_t statesAt = size_t(17) * count;
    for (int j = 0; j < count && statesAt + j < all.size(); ++j)
        list[j].state = all[statesAt + j];
    setSlots(std::move(list));
}

void VXCaptureList::onMessage(uint32_t address, const VXByteList& data)
{
    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_CAPTURE_LIST:
        readToneCatchList(data);
        return;
    case Addr::VX_CMD_CODE_ADDR_CAPTURE_TRANSFER:
        Q_EMIT captureExported(data);
        return;
    default:
        // Delete and rename are acknowledged under 0x6000000.
        return;
    }
}
