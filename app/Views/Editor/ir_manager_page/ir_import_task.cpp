/*
 * Drives the import as a small state machine inside the app's task queue. Each file is converted,
 * written to its slot and held in flight until onAcknowledgement() matches the answer, which feeds
 * kNext to the queue and moves _nowIndex on; after the last file kNoMore leads to the name request
 * and then to succeed(). Two timers cover silence, one for writes and one for the names. _ended
 * marks the import as over and is set before the queue is told to cancel, so that the cancel
 * callback does not end it a second time.
 */
#include "Views/Editor/ir_manager_page/ir_import_task.h"

#include "main/vx_interactions.h"
#include "model/VXDeviceSession.h"
#include "model/VXUserIRList.h"
#include "res/VXLocalizations.h"
#include "utils/vx_task_manager.h"

#include <QDebug>
#include <QTime>

namespace {
QString now() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")); }
} // namespace

IR_ImportTask::IR_ImportTask(Services services, QList<int> slots, QStringList paths, QList<VXByteList> datas,
                             QStringList names, QObject* parent)
    : IR_ImportTask(std::move(services), std::move(slots), std::move(paths), std::move(datas), std::move(names),
                    Timing{}, parent)
{
}

IR_ImportTask::IR_ImportTask(Services services, QList<int> slots, QStringList paths, QList<VXByteList> datas,
                             QStringList names, Timing timing, QObject* parent)
    : QObject(parent), _s(std::move(services)), _timing(timing), _slots(std::move(slots)), _paths(std::move(paths)),
      _datas(std::move(datas)), _names(std::move(names))
{
    // The lists go together: a file without a slot, bytes or a name is not imported.
    const int n = int(std::min({_slots.size(), _paths.size(), _datas.size(), _names.size()}));
    // total() is the length of _slots, so all four lists are cut alike: 4 files with 3 slots leave
    // 3 of each, and one index serves them all.
    _slots = _slots.mid(0, n);
    _paths = _paths.mid(0, n);
    _datas = _datas.mid(0, n);
    _names = _names.mid(0, n);

    _resendTimer.setInterval(_timing.resendMs);
    connect(&_resendTimer, &QTimer::timeout, this, [this] {
        // With the defaults the ticks at 10, 20 and 30 s send the same block again and the one at
        // 40 s gives up.
        if (_resendCount < _timing.resends) {
            ++_resendCount;
            qDebug().noquote() << "[IR]" << now() << "resend" << _resendCount << "of file" << _nowIndex;
            _s.userIRs.writeSamples(_slots.at(_nowIndex), _inFlightName, _inFlightBlock);
            ++_sentCount;
            return;
        }
        _resendTimer.stop();
        timeOut();
    });
    _namesTimer.setInterval(_timing.namesRepeatMs);
    connect(&_namesTimer, &QTimer::timeout, this, [this] {
        if (!running())
            return;
        // By default the requests go out at 0, 2, 4 and 6 s; the tick at 8 s stands in for the
        // answer, so the import still reaches succeed().
        if (_namesRepeatCount < _timing.namesRepeats) {
            ++_namesRepeatCount;
            _s.queue.InputEvent(kRepeat);
            return;
        }
        // Every file was acknowledged already: a name list that never comes costs the refresh,
        // not the import.
        qDebug().noquote() << "[IR]" << now() << "no name list; the import ends without it";
        _s.queue.InputEvent(kNamesReceived);
    });
    connect(&_s.session, &VXDeviceSession::operationResult, this, &IR_ImportTask::onAcknowledgement);
    connect(&_s.userIRs, &VXUserIRList::namesAnswered, this, &IR_ImportTask::onNamesAnswered);
    connect(&_s.session, &VXDeviceSession::processorGone, this, &IR_ImportTask::onDeviceGone);
}

IR_ImportTask::~IR_ImportTask()
{
    stopTimers();
    if (_task) {
        // Gone with its screen: the queue must not step a task whose owner no longer exists.
        _task->setCancelCallback(nullptr);
        _s.queue.removeTask(_task);
    }
}

void IR_ImportTask::start()
{
    QTimer::singleShot(_timing.startDelayMs, this, &IR_ImportTask::importIR);
}

// Signals from the session and the IR list, and delayed calls, count only while this task is at
// the head of the queue and the import is not over.
bool IR_ImportTask::running() const { return !_ended && _task && _s.queue.head() == _task; }

void IR_ImportTask::importIR()
{
    if (_ended)
        return;
    _nowIndex = 0;
    _sentCount = 0;
    _acknowledged = 0;
    _task = std::make_shared<VTask>(kCreated);
    auto step = [this](void (IR_ImportTask::*action)()) {
        return [this, action](std::any&) { (this->*action)(); };
    };
    // The start input takes kCreated to kImporting, kNext and kRepeat stay there, kNoMore leads to
    // kWaitingNames, and kNamesReceived finishes the task.
    _task->AddRunCallBack(kCreated, VTask::kStart, step(&IR_ImportTask::setProgressAndSend), kImporting);
    _task->AddRunCallBack(kImporting, kNext, step(&IR_ImportTask::actionNext), kImporting);
    _task->AddRunCallBack(kImporting, kRepeat, step(&IR_ImportTask::setProgressAndSend), kImporting);
    _task->AddRunCallBack(kImporting, kNoMore, step(&IR_ImportTask::requestNames), kWaitingNames);
    _task->AddRunCallBack(kWaitingNames, kNamesReceived, step(&IR_ImportTask::succeed), VTask::kFinished);
    _task->AddRunCallBack(kWaitingNames, kRepeat, step(&IR_ImportTask::requestNames), kWaitingNames);
    _task->setCancelCallback([this] { cancelled(); });
    qDebug().noquote() << "[IR]" << now() << "import of" << total() << "files";
    if (!_s.queue.AddNewTask(_task))
        _s.queue.InputEvent(VTask::kStart);
}

void IR_ImportTask::setProgress()
{
    // _nowIndex counts the files left behind, skipped ones included: at index 1 of 4 the value is
    // 0.25 and the text "1/4".
    _progress = total() > 0 ? double(_nowIndex) / total() : 0.0;
    _progressText = QStringLiteral("%1/%2").arg(_nowIndex).arg(total());
    Q_EMIT progressChanged(_progress, _progressText);
}

void IR_ImportTask::setProgressAndSend()
{
    setProgress();
    actImportIR();
}

void IR_ImportTask::actImportIR()
{
    if (total() == 0) {
        _s.queue.InputEvent(kNoMore);
        return;
    }
    const int index = _nowIndex;
    QTimer::singleShot(_timing.sendDelayMs, this, [this, index] {
        // By the time this fires the import may have ended, moved to another file or already sent
        // this one after a kRepeat; each of these makes the call stale.
        if (running() && index == _nowIndex && !_awaitingAck)
            beginImportIR();
    });
}

void IR_ImportTask::beginImportIR()
{
    VXByteList normalised;
    const VXByteList block = VXUserIRFile::getWavData(_datas.at(_nowIndex), _s.normalise, &normalised);
    if (!normalised.empty())
        _datas[_nowIndex] = normalised;
    if (block.empty()) {
        qDebug().noquote() << "[IR]" << now() << "file" << _names.at(_nowIndex) << "cannot be used";
        fileUnusable(_names.at(_nowIndex));
        return;
    }
    // Name and block are kept so that a resend repeats exactly this write without converting the
    // file again.
    _inFlightName = VXUserIRFile::userIrName(_names.at(_nowIndex));
    _inFlightBlock = block;
    _resendCount = 0;
    _awaitingAck = true;
    qDebug().noquote() << "[IR]" << now() << "write of" << _inFlightName << "to slot" << _slots.at(_nowIndex);
    _s.userIRs.writeSamples(_slots.at(_nowIndex), _inFlightName, _inFlightBlock);
    ++_sentCount;
    _resendTimer.start();
}

void IR_ImportTask::onAcknowledgement(const VXByteList& data)
{
    if (!running() || !_awaitingAck || _task->state() != kImporting)
        return;
    // The slot is compared, so a late answer for an earlier slot cannot complete the current file.
    if (!VXUserIRList::acknowledgesWrite(data, _slots.at(_nowIndex)))
        return; // a refusal or another slot's answer: the resends go on
    // Cleared before the queue moves on, so a second answer to a resent write is not counted
    // twice.
    _awaitingAck = false;
    ++_acknowledged;
    qDebug().noquote() << "[IR]" << now() << "slot" << _slots.at(_nowIndex) << "acknowledged";
    _s.queue.InputEvent(kNext);
}

void IR_ImportTask::actionNext()
{
    _resendTimer.stop();
    _awaitingAck = false;
    ++_nowIndex;
    if (_nowIndex >= total()) {
        _s.queue.InputEvent(kNoMore);
        return;
    }
    actImportIR();
    setProgress();
}

void IR_ImportTask::requestNames()
{
    qDebug().noquote() << "[IR]" << now() << "name list requested";
    _s.userIRs.requestNames();
    // A repeated request finds the timer already running and leaves its rhythm alone; once _ended
    // is set, as after a time-out, the names are asked for but not waited for.
    if (!_ended && !_namesTimer.isActive())
        _namesTimer.start();
}

void IR_ImportTask::onNamesAnswered()
{
    // An answer that arrives while files are still being written must not end the import.
    if (running() && _task->state() == kWaitingNames)
        _s.queue.InputEvent(kNamesReceived);
}

void IR_ImportTask::succeed()
{
    stopTimers();
    _progress = 0.0;
    _progressText = QStringLiteral("%1/%2").arg(_nowIndex).arg(total());
    Q_EMIT progressChanged(_progress, _progressText);
    Q_EMIT progressEnded();
    _ended = true;
    VXConfirmation c;
    c.cancellable = false;
    if (_acknowledged > 0) {
        c.title = vxTr(QStringLiteral("Import"));
        c.text = vxTr(QStringLiteral("Import Success"));
    } else {
        // Not one file reached the processor: no success to report.
        c.title = vxTr(QStringLiteral("Import IR"));
        c.text = vxTr(QStringLiteral("File import exception, please check the file and try again"));
    }
    // "OK" takes the import dialog too; the close cross leaves it for the user.
    c.onConfirm = [self = QPointer<IR_ImportTask>(this)] {
        // The user may answer after this object is gone, and the QPointer is null by then.
        if (self)
            Q_EMIT self->dialogEnded();
    };
    _s.interactions.confirm(std::move(c));
    qDebug().noquote() << "[IR]" << now() << "import ended," << _acknowledged << "of" << total() << "written";
    Q_EMIT ended();
}

void IR_ImportTask::fileUnusable(const QString& name)
{
    VXConfirmation c;
    c.title = vxTr(QStringLiteral("Import IR"));
    c.text = name + vxTr(QStringLiteral(" file error, will it continue?"));
    auto answered = std::make_shared<bool>(false);
    c.onConfirm = [this, answered, self = QPointer<IR_ImportTask>(this)] {
        *answered = true;
        if (self && running())
            _s.queue.InputEvent(kNext); // that slot keeps the IR it had
    };
    VXInteractionRef alert = _s.interactions.confirm(std::move(c));
    // "OK" closes the alert before it reports: whether it was answered is known a turn later.
    connect(alert.get(), &VXInteraction::closed, this, [this, answered] {
        QTimer::singleShot(0, this, [this, answered] { cancelledAtUnusableFile(answered); });
    });
}

void IR_ImportTask::cancelledAtUnusableFile(const std::shared_ptr<bool>& answered)
{
    {
        if (*answered || !running())
            return;
        // Cancelled: the import ends here, the names are refreshed for what was written.
        _ended = true;
        Q_EMIT progressEnded();
        Q_EMIT dialogEnded();
        // kNoMore leads to requestNames(), which sends the request but, with _ended set, does not
        // start its timer. The cancel that follows also finds _ended set, so cancelled() returns
        // at once.
        _s.queue.InputEvent(kNoMore);
        stopTimers();
        _s.queue.cancelalltask();
        Q_EMIT ended();
    }
}

void IR_ImportTask::timeOut()
{
    qDebug().noquote() << "[IR]" << now() << "no acknowledgement; the import ends";
    // Set first so that the queue's cancel below makes cancelled() return early; otherwise ended
    // would be emitted twice and the dialogs would go before the alert was read.
    _ended = true;
    _awaitingAck = false;
    _s.queue.InputEvent(kNoMore);
    stopTimers();
    _s.queue.cancelalltask();
    VXConfirmation c;
    c.title = vxTr(QStringLiteral("Import IR"));
    c.text = vxTr(QStringLiteral("Data transfer timeout. Please try again."));
    c.cancellable = false;
    VXInteractionRef alert = _s.interactions.confirm(std::move(c));
    // The progress and import dialogs are told to go only when the alert is closed, while ended
    // goes out at once.
    connect(alert.get(), &VXInteraction::closed, this, [this] {
        Q_EMIT progressEnded();
        Q_EMIT dialogEnded();
    });
    Q_EMIT ended();
}

void IR_ImportTask::onDeviceGone()
{
    if (_ended || !_task)
        return;
    qDebug().noquote() << "[IR]" << now() << "the processor went away";
    // With the callback cleared, the removal cannot reach cancelled() and run finish() twice.
    _task->setCancelCallback(nullptr);
    _s.queue.removeTask(_task);
    finish(true);
}

void IR_ImportTask::cancelled()
{
    // Dropped by the queue (replaced, or every task cancelled) while it still had work.
    if (_ended)
        return;
    qDebug().noquote() << "[IR]" << now() << "import cancelled";
    finish(true);
}

// The common end for a cancel by the queue and a lost processor; _ended is set before the signals
// so that listeners already see hasEnded() true.
void IR_ImportTask::finish(bool closeDialogs)
{
    stopTimers();
    _awaitingAck = false;
    _ended = true;
    if (closeDialogs) {
        Q_EMIT progressEnded();
        Q_EMIT dialogEnded();
    }
    Q_EMIT ended();
}

void IR_ImportTask::stopTimers()
{
    _resendTimer.stop();
    _namesTimer.stop();
}
