// The processor's user IR slots: their names as the processor reports them, and the operations on
// them (rename, delete). Each operation stores first, then writes; a report is stored without a
// write. The model browser lists them after the catalogue's factory IRs.
#pragma once

#include "model/VXByteList.h"
#include "model/VXModelManager/VXModel.h"

#include <QList>
#include <QObject>

class VXOutbox;
class VXReplyRouter;

class VXUserIRList : public QObject {
    Q_OBJECT
public:
    VXUserIRList(VXOutbox& outbox, VXReplyRouter& router, QObject* parent = nullptr);
    ~VXUserIRList() override;

    // Slot i's name; "User IR i+1" for an empty slot.
    const QList<VXUserIR>& names() const { return _names; }
    void setNames(QList<VXUserIR> names);

    void requestNames();
    // false (nothing stored or sent) for a negative number or an empty name.
    bool rename(int number, const QString& name);
    void remove(int number);
    // Writes an IR's sample block (VXUserIRFile) into slot `number` under `name`; false when the
    // write did not leave. The processor acknowledges it with an operation result.
    bool writeSamples(int number, const QString& name, const VXByteList& block);
    // The operation result `ack` confirms the sample write of slot `number`: the write's address,
    // result 1 and, when it names an item, the slot's wire number. A refusal, or the late answer
    // to another slot's write, confirms nothing.
    static bool acknowledgesWrite(const VXByteList& ack, int number);

Q_SIGNALS:
    // The names changed (the processor's list, a rename or a delete).
    void namesChanged();
    // The processor answered a rename (0x4000002) with these bytes.
    void renameAnswered(const VXByteList& data);
    // The processor answered a name-list request (0x4000003), whether or not a name changed;
    // after namesChanged when one did.
    void namesAnswered();

private:
    void onMessage(uint32_t address, const VXByteList& data);
    VXOutbox& _outbox;
    QList<VXUserIR> _names;
};
