// One user IR import: WAV files already paired with user IR slots go into the processor one
// sample write at a time. Each write waits for the processor's acknowledgement of that very
// slot (result 1) and is sent again every 10 s, three times, before the import gives up; after the
// last file the user IR names are asked for (again every 2 s, three times, when no answer comes),
// and the answer ends the import with its outcome. The import runs as a task of the app's task
// queue.
//
// The task shows its own alerts through the interactions port (a file it cannot use, the
// time-out, the outcome) and tells its screen by signal when the progress dialog and the import
// dialog should go; it opens neither.
#pragma once

#include "model/VXByteList.h"
#include "model/VXUserIRFile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class VTask;
class VTaskMangager;
class VXDeviceSession;
class VXInteractions;
class VXUserIRList;

class IR_ImportTask : public QObject {
    Q_OBJECT
public:
    // States and inputs of the task.
    enum State { kCreated = 0, kImporting = 1, kWaitingNames = 2 };
    enum Input { kNext = 1, kNoMore = 2, kNamesReceived = 253, kRepeat = 254 };

    struct Timing {
        int startDelayMs = 400;
        int sendDelayMs = 0;     // a later turn of the event loop
        int resendMs = 10000;    // a write goes out at 0, 10, 20 and 30 s
        int resends = 3;         // and the import gives up 40 s after the first
        int namesRepeatMs = 2000;
        int namesRepeats = 3;
    };

    struct Services {
        VTaskMangager& queue;
        VXUserIRList& userIRs;
        VXDeviceSession& session;
        VXInteractions& interactions;
        VXUserIRFile::Normaliser normalise;
    };

    // File k (paths, datas, names) goes to slots[k].
    IR_ImportTask(Services services, QList<int> slots, QStringList paths, QList<VXByteList> datas, QStringList names,
                  Timing timing, QObject* parent = nullptr);
    IR_ImportTask(Services services, QList<int> slots, QStringList paths, QList<VXByteList> datas, QStringList names,
                  QObject* parent = nullptr);
    ~IR_ImportTask() override;

    // Queues the import after the start delay; a running import goes first.
    void start();

    int total() const { return int(_slots.size()); }
    int nowIndex() const { return _nowIndex; }
    int acknowledged() const { return _acknowledged; }
    int sentCount() const { return _sentCount; }
    double progress() const { return _progress; }
    QString progressText() const { return _progressText; }
    bool hasEnded() const { return _ended; }

Q_SIGNALS:
    void progressChanged(double value, const QString& text);
    // The progress dialog should go.
    void progressEnded();
    // The import dialog should go (after the progress dialog).
    void dialogEnded();
    // The import is over (finished, failed, cancelled or the processor went away).
    void ended();

private:
    void importIR();
    void setProgress();
    void setProgressAndSend();
    void actImportIR();
    void beginImportIR();
    void actionNext();
    void requestNames();
    void succeed();
    void timeOut();
    void fileUnusable(const QString& name);
    void cancelledAtUnusableFile(const std::shared_ptr<bool>& answered);
    void onAcknowledgement(const VXByteList& data);
    void onNamesAnswered();
    void onDeviceGone();
    void cancelled();
    void stopTimers();
    void finish(bool closeDialogs);
    bool running() const;

    Services _s;
    Timing _timing;
    QList<int> _slots;
    QStringList _paths;
    QList<VXByteList> _datas;
    QStringList _names;

    std::shared_ptr<VTask> _task;
    int _nowIndex = 0;
    int _sentCount = 0;
    int _acknowledged = 0;
    bool _awaitingAck = false;
    int _resendCount = 0;
    int _namesRepeatCount = 0;
    QString _inFlightName;
    VXByteList _inFlightBlock;
    double _progress = 0.0;
    QString _progressText;
    bool _ended = false;
    QTimer _resendTimer;
    QTimer _namesTimer;
};
