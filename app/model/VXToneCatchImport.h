// Capture files into chosen capture slots, one write (the capture transfer record) at a time.
// Each write waits for the processor's answer for that very slot: written, or refused (the item
// counts as failed); an unanswered write is sent again every 5 s, three times, and the import
// ends with -1 20 s after the first. A capture that may not be sent (not intact, not 8840 bytes,
// values that are not numbers) is refused without a message and counts as failed. The sequencer
// announces every step by `stepped`; the screen that started it reads index, state and failed.
#pragma once

#include "model/VXByteList.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class VXCaptureList;
class VXDeviceSession;

class VXToneCatchImportUtils : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int resendMs = 5000;
        int resends = 3;
    };
    enum State { running = 0, done = 1, timedOut = -1 };

    VXToneCatchImportUtils(VXCaptureList& captures, VXDeviceSession& session, QList<VXByteList> datas, QList<int> ids,
                           QStringList names, Timing timing, QObject* parent = nullptr);
    VXToneCatchImportUtils(VXCaptureList& captures, VXDeviceSession& session, QList<VXByteList> datas, QList<int> ids,
                           QStringList names, QObject* parent = nullptr);
    ~VXToneCatchImportUtils() override;

    void startImport();
    // Stops following the processor's answers and cancels a pending resend.
    void dispose();

    const QList<int>& ids() const { return _ids; }
    int index() const { return _index; }
    int state() const { return _state; }
    // Positions in ids of the items that were refused (before sending, or by the processor).
    const QList<int>& failed() const { return _failed; }

Q_SIGNALS:
    void stepped();

private:
    void advance();
    void send();
    void onAnswer(const VXByteList& data);
    void end(State state);

    VXCaptureList& _captures;
    VXDeviceSession& _session;
    QList<VXByteList> _datas;
    QList<int> _ids;
    QStringList _names;
    Timing _timing;
    QList<int> _failed;
    int _index = 0;
    int _state = running;
    int _resendCount = 0;
    bool _waiting = false;
    bool _disposed = false;
    QTimer _timer;
};
