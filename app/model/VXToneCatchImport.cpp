/*
 * Writes captures into slots in list order, one at a time. advance sends the item at _index and
 * skips those importToneCatch refuses, until one leaves or the list ends. Then either onAnswer
 * settles the item and calls advance again, or the timer repeats it through send and finally ends
 * the import. _waiting is true only while a sent item has no answer yet.
 */
#include "model/VXToneCatchImport.h"

#include "model/VXCaptureList.h"
#include "model/VXDeviceSession.h"

#include <QDebug>

VXToneCatchImportUtils::VXToneCatchImportUtils(VXCaptureList& captures, VXDeviceSession& session,
                                               QList<VXByteList> datas, QList<int> ids, QStringList names,
                                               QObject* parent)
    : VXToneCatchImportUtils(captures, session, std::move(datas), std::move(ids), std::move(names), Timing{}, parent)
{
}

VXToneCatchImportUtils::VXToneCatchImportUtils(VXCaptureList& captures, VXDeviceSession& session,
                                               QList<VXByteList> datas, QList<int> ids, QStringList names,
                                               Timing timing, QObject* parent)
    : QObject(parent), _captures(captures), _session(session), _datas(std::move(datas)), _ids(std::move(ids)),
      _names(std::move(names)), _timing(timing)
{
    // The three lists are read with at(_index), which needs the index to exist, so short ones are
    // filled up to the length of _ids.
    while (_datas.size() < _ids.size())
        _datas << VXByteList();
    while (_names.size() < _ids.size())
        _names << QString();
    _timer.setSingleShot(true);
    _timer.setInterval(_timing.resendMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_state != running || !_waiting)
            return;
        if (_resendCount < _timing.resends) {
            ++_resendCount;
            qDebug().noquote() << "[capture import] resend" << _resendCount << "of item" << _index;
            send();
            return;
        }
        end(timedOut);
    });
    connect(&_session, &VXDeviceSession::operationResult, this, &VXToneCatchImportUtils::onAnswer);
    connect(&_session, &VXDeviceSession::processorGone, this, [this] {
        if (_state == running && !_disposed)
            end(timedOut);
    });
}

VXToneCatchImportUtils::~VXToneCatchImportUtils() = default;

void VXToneCatchImportUtils::dispose()
{
    // _state is left as it was and no stepped is emitted, so the owner gets no notice of an end
    // from here.
    _disposed = true;
    _waiting = false;
    _timer.stop();
    disconnect(&_session, nullptr, this, nullptr);
}

void VXToneCatchImportUtils::startImport()
{
    _index = 0;
    advance();
    // The state has changed here only when no item could be sent, as with an empty list. No answer
    // would then come to announce the end.
    if (_state != running)
        Q_EMIT stepped();
}

void VXToneCatchImportUtils::send()
{
    // Unlike in advance(), a refusal here does not count the item as failed; if it goes on, the
    // import ends as timedOut.
    if (!_captures.importToneCatch(_ids.at(_index), _datas.at(_index), _names.at(_index))) {
        // Refused when it was sent before: the link went away meanwhile. The resends decide.
        qDebug().noquote() << "[capture import] item" << _index << "did not leave";
    }
    _timer.start();
}

void VXToneCatchImportUtils::advance()
{
    while (_index < _ids.size()) {
        if (_captures.importToneCatch(_ids.at(_index), _datas.at(_index), _names.at(_index))) {
            _waiting = true;
            _resendCount = 0;
            _timer.start();
            return;
        }
        qDebug().noquote() << "[capture import] item" << _index << "refused without a message";
        _failed << _index;
        ++_index;
    }
    _waiting = false;
    _timer.stop();
    _state = done;
}

void VXToneCatchImportUtils::onAnswer(const VXByteList& data)
{
    if (_disposed || _state != running || !_waiting)
        return;
    // A negative result is taken as not being this item's answer: the timer runs on and the item
    // keeps waiting.
    const int result = VXCaptureList::captureWriteResult(data, _ids.at(_index));
    if (result < 0)
        return;
    _timer.stop();
    _waiting = false;
    if (result == 0) {
        qDebug().noquote() << "[capture import] the processor refused item" << _index;
        // The position is stored, not the slot: with ids 4, 5, 6 and the second refused, _failed
        // holds 1.
        _failed << _index;
    }
    ++_index;
    // The next item is sent before the signal, so a listener reads the new index, and after the
    // last item it reads done.
    advance();
    Q_EMIT stepped();
}

void VXToneCatchImportUtils::end(State state)
{
    _timer.stop();
    _waiting = false;
    _state = state;
    Q_EMIT stepped();
}
