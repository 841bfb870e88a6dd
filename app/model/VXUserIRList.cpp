/*
 * Keeps the names of the user IR slots and turns operations on a slot into messages. Commands
 * leave through the outbox; answers arrive through the router in onMessage. A rename, a delete and
 * a reported list all end in setNames, which replaces the list and emits namesChanged if a name
 * differs. writeSamples leaves the list alone, and acknowledgesWrite tests the processor's answer
 * to it.
 */
#include "model/VXUserIRList.h"

#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXUserIRFile.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"

#include <QDebug>

#include <algorithm>

using Addr = VXCmdCodeAddr;
namespace Payload = VXCmdPayload;

namespace {
QString emptySlotName(int number) { return QStringLiteral("User IR %1").arg(number + 1); }
} // namespace

VXUserIRList::VXUserIRList(VXOutbox& outbox, VXReplyRouter& router, QObject* parent) : QObject(parent), _outbox(outbox)
{
    router.ownRange(Addr::VX_CMD_CODE_ADDR_IR_WRITE, Addr::VX_CMD_CODE_ADDR_IR_NAMES, this,
                    [this](uint32_t address, const VXByteList& data) { onMessage(address, data); });
}

VXUserIRList::~VXUserIRList() = default;

void VXUserIRList::setNames(QList<VXUserIR> names)
{
    // The sizes are compared first because std::equal reads as many elements from the second list
    // as the first one has.
    const bool same = names.size() == _names.size()
        && std::equal(names.begin(), names.end(), _names.begin(),
                      [](const VXUserIR& a, const VXUserIR& b) { return a.name == b.name; });
    if (same)
        return;
    _names = std::move(names);
    Q_EMIT namesChanged();
}

void VXUserIRList::requestNames() { _outbox.request(Addr::VX_CMD_CODE_ADDR_IR_NAMES); }

bool VXUserIRList::rename(int number, const QString& name)
{
    if (number < 0 || name.isEmpty())
        return false;
    _outbox.write(Addr::VX_CMD_CODE_RENAME_IR, Payload::userIrRename(number, name));
    // A number beyond the known list is still sent and returns true, but no name is stored for it.
    if (number < _names.size()) {
        // The change is made on a copy: edited in place, _names would equal the new list in
        // setNames and namesChanged would not be emitted.
        QList<VXUserIR> names = _names;
        names[number].name = name;
        setNames(std::move(names));
    }
    return true;
}

void VXUserIRList::remove(int number)
{
    if (number < 0)
        return;
    qDebug().noquote() << "Delete User IR:" << number;
    _outbox.write(Addr::VX_CMD_CODE_ADDR_IR_DELETE, Payload::userIrDelete(number));
    if (number < _names.size()) {
        QList<VXUserIR> names = _names;
        // The same text that onMessage gives an empty slot, so a later report of the slot as empty
        // changes nothing.
        names[number].name = emptySlotName(number);
        setNames(std::move(names));
    }
}

bool VXUserIRList::writeSamples(int number, const QString& name, const VXByteList& block)
{
    if (number < 0 || block.empty())
        return false;
    return _outbox.write(Addr::VX_CMD_CODE_ADDR_IR_WRITE, VXUserIRFile::writePayload(number, name, block));
}

bool VXUserIRList::acknowledgesWrite(const VXByteList& ack, int number)
{
    if (ack.size() < 8)
        return false;
    const VXByteSpan d(ack);
    if (CoverCharListToInt(d.subspan(0, 4), 4) != Addr::VX_CMD_CODE_ADDR_IR_WRITE || CoverCharListToInt(d.subspan(4, 4), 4) != 1)
        return false;
    // An answer of 8 to 11 bytes names no slot and is accepted for any number.
    return ack.size() < 12 || CoverCharListToInt(d.subspan(8, 4), 4) == Addr::userIrToWire(number);
}

void VXUserIRList::onMessage(uint32_t address, const VXByteList& data)
{
    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_IR_NAMES: {
        const VXByteSpan d(data);
        QList<VXUserIR> list;
        // Each name takes 32 bytes and an incomplete last record is dropped: 70 bytes give two
        // names. Fewer than 32 give an empty list, which replaces the old one.
        for (size_t at = 0, k = 0; at + 32 <= d.size(); at += 32, ++k) {
            const VXByteSpan entry = d.subspan(at, 32);
            // A first byte of 255 marks an empty slot, a value that cannot begin UTF-8 text. The
            // third record (k = 2) then becomes "User IR 3".
            list.append(VXUserIR{entry[0] == 255 ? emptySlotName(int(k)) : getDataString(entry)});
        }
        setNames(std::move(list));
        Q_EMIT namesAnswered();
        return;
    }
    case Addr::VX_CMD_CODE_RENAME_IR:
        qDebug().noquote() << QStringLiteral("VX_CMD_CODE_RENAME_IR: rename answered");
        Q_EMIT renameAnswered(data);
        return;
    default:
        // The write and delete of a user IR are acknowledged under 0x6000000.
        return;
    }
}
