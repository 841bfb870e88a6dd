// What the processor says about itself and about the operations it was asked to do, apart from
// patches and settings: acknowledgements of list operations and transfers (0x6000000), the lock
// notices it sends while busy, its answer to the boot-mode probe (it is in update mode), the
// device information of its wireless module (and so whether the wireless driver needs an update),
// the factory-reset and system-log answers, and overload reports.
//
// Screens listen to the signals; none of them sees an address.
#pragma once

#include "model/VXByteList.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class EventBus;
class VXDeviceManager;
class VXOutbox;
class VXReplyRouter;

class VXDeviceSession : public QObject {
    Q_OBJECT
public:
    enum class Lock { capture, internet };
    Q_ENUM(Lock)

    VXDeviceSession(VXOutbox& outbox, VXReplyRouter& router, VXDeviceManager& link, EventBus& bus,
                    QObject* parent = nullptr);
    ~VXDeviceSession() override;

    // ---- requests -------------------------------------------------------------------------
    void requestBootProbe();       // answered only by a processor in update mode
    void requestScreenLockState();
    void requestDeviceInfo();      // the wireless module's records; then the driver check
    // A factory reset: 0 the global settings, 1 the patches, 2 everything. Answered by
    // factoryResetAnswered. false when it did not leave (no processor).
    bool factoryReset(int kind);
    // The processor's system log, answered by systemLogAnswered.
    bool requestSystemLog();

    // The wireless-driver transfer of the last firmware file, started from the prompt that
    // wirelessDriverUpdateNeeded asked the screens to show; the file is forgotten so the check
    // cannot ask again before another firmware update. The library's answer: -4 when it accepted
    // the file, -1 (no processor, busy) or -2 (no usable file) when nothing will come.
    int startUpdateBootFromPrompt();

    // ---- the firmware update road ----------------------------------------------------------
    // Sends the processor to its update mode (0x500000E, no payload) and announces the firmware
    // file to write once it is back in that mode (VXJumpFirmwareEvent). false when the message did
    // not leave (no processor); nothing is announced then.
    bool jumpToUpdateMode(const QString& firmwarePath);
    // Starts writing `firmwarePath` to a processor in its update mode and keeps the path for the
    // wireless-driver check after the update; the library's answer (0 started).
    int startFirmwareUpdate(const QString& firmwarePath);

Q_SIGNALS:
    // An acknowledgement (0x6000000) with its payload: [address][result][item] or shorter forms.
    void operationResult(const VXByteList& data);
    // The processor went away: operations waiting for it end.
    void processorGone();
    // The processor answered the boot-mode probe: it is in update mode.
    void bootProbeAnswered();
    // The processor locked (true) or unlocked the editor.
    void lockChanged(VXDeviceSession::Lock kind, bool locked);
    // The screen-lock state answer.
    void screenLockStateAnswered(const VXByteList& data);
    // The wireless module is older than the last firmware file's: the screens ask the user.
    void wirelessDriverUpdateNeeded();
    // The wireless-driver transfer's progress (0 to 1) with its "done/total" blocks text, and its
    // end (finished or refused by the processor): what the screens show while it runs.
    void wirelessDriverProgress(double value, const QString& text);
    void wirelessDriverTransferEnded();
    // A progress report of the library's long operations (source 2 the firmware, 1 the wireless
    // driver): phase 1 done of total, 0 a part finished, -1 ended without success.
    void updateProgressReported(int source, int phase, int done, int total);
    // Answers of a factory reset and a system-log export.
    void factoryResetAnswered(const VXByteList& data);
    void systemLogAnswered(const VXByteList& data);
    // The processor's input is overloaded (value as reported).
    void overloadReported(int64_t value);

private:
    void onMessage(uint32_t address, const VXByteList& data);
    void checkWirelessDriver();
    void announceTransferProgress();

    VXOutbox& _outbox;
    VXDeviceManager& _link;
    EventBus& _bus;
    EventSubscription _processSubscription;
    double _shownProgress = 0.0;
    QString _shownProgressText;
};
