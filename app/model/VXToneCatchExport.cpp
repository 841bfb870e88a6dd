/*
 * Saves a list of capture slots to files, one request at a time. startExport settles the folder,
 * and requestCurrent asks for the slot at _index and starts the timer. The answer arrives through
 * captureExported in onAnswer, which has parseDataSaveToLocal check and write it before the next
 * slot is requested. The running timer doubles as the sign that a request is waiting. finish ends
 * the export after the last file, a failed record, used-up resends or the loss of the processor.
 */
#include "model/VXToneCatchExport.h"

#include "model/VXBaseDefine.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "utils/ex_string.h"
#include "utils/vx_private_temp.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>

VXToneCatchExportUtils::VXToneCatchExportUtils(QList<int> ids, QString folder, VXCaptureList& captures,
                                               const VXConnectedDevice& device, QObject* parent)
    : QObject(parent), _ids(std::move(ids)), _folder(std::move(folder)), _captures(captures), _device(device)
{
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer); // resends and time-outs are counted against the clock
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_state != running)
            return;
        // With the default timing the timer fires at 5, 10 and 15 s for the three resends, and the
        // firing at 20 s ends the export.
        if (_resends >= _timing.maxResends) {
            qWarning().noquote() << "capture export: no answer for slot" << _ids.value(_index);
            finish(timedOut);
            return;
        }
        ++_resends;
        requestCurrent();
    });
    connect(&_captures, &VXCaptureList::captureExported, this, &VXToneCatchExportUtils::onAnswer);
    connect(&_device, &VXConnectedDevice::changed, this, [this] {
        // _state is running from construction on, so _started is what keeps a device change before
        // startExport from ending the export.
        if (_started && _state == running && _device.model() == VXDeviceModel::none)
            finish(timedOut);
    });
}

VXToneCatchExportUtils::~VXToneCatchExportUtils() = default;

QString VXToneCatchExportUtils::captureFileName(const QString& name, int slot, const QList<int>& presets,
                                                VXDeviceModel model, bool renameToneCatch)
{
    QString text = name;
    // Slots count from zero but the default name counts from one: slot 0 gives a name ending in 1.
    if (text.isEmpty())
        text = QStringLiteral("%1 %2")
                   .arg(renameToneCatch ? QStringLiteral("Dodod Evuda") : QStringLiteral("Vedo Dadez"))
                   .arg(slot + 1);
    if (!presets.isEmpty()) {
        text += QStringLiteral("( ");
        for (int preset : presets)
            text += vxPresetBankName(model, preset) + QLatin1Char(' ');
        text += QLatin1Char(')');
    }
    return ExString::exportSanitizeFileName(urlNameToStrName(text));
}

void VXToneCatchExportUtils::startExport()
{
    if (_started)
        return;
    // Set before the steps that can fail, so an object exports once and a second call does nothing
    // even after a failure.
    _started = true;
    _index = 0;
    if (_folder.isEmpty()) {
        // Staged where no other user can read the captures or put anything in their place.
        _folder = vxFreshPrivateTempFolder(QString::fromLatin1(kStagingFolder));
        if (_folder.isEmpty()) {
            qWarning().noquote() << "capture export: no private staging folder";
            finish(failed);
            return;
        }
    }
    if (_ids.isEmpty()) {
        finish(done);
        return;
    }
    requestCurrent();
}

void VXToneCatchExportUtils::requestCurrent()
{
    _captures.exportToneCatch(_ids.value(_index));
    _timer.start(_timing.resendMs);
}

void VXToneCatchExportUtils::onAnswer(const VXByteList& record)
{
    // Only while a request waits, and only the slot it asked for: a late duplicate of an earlier
    // slot's answer must not become this slot's file.
    if (_state != running || !_timer.isActive())
        return;
    // A record under 8 bytes names no slot. It passes this test, is rejected by its size in
    // parseDataSaveToLocal, and so fails the export.
    if (record.size() >= 8 && CoverCharListToInt(VXByteSpan(record).subspan(4), 4) != _ids.value(_index))
        return;
    _timer.stop();
    if (!parseDataSaveToLocal(record)) {
        finish(failed);
        return;
    }
    ++_index;
    // Each slot gets the full number of resends.
    _resends = 0;
    if (_index >= _ids.size()) {
        finish(done);
        return;
    }
    // The next request goes out before the signal, so index() in a slot of stepped already names
    // the item in progress.
    requestCurrent();
    Q_EMIT stepped(_index);
}

bool VXToneCatchExportUtils::parseDataSaveToLocal(const VXByteList& record)
{
    if (record.size() < size_t(kRecordHead)) {
        qWarning().noquote() << "capture export: a record of" << record.size() << "bytes";
        return false;
    }
    const VXByteSpan all(record);
    const int stored = int(record[0] | record[1] << 8);
    // The sum starts after the first four bytes, so it covers the slot and the name as well as the
    // capture. The capture's own check follows as a second test.
    const int sum = calcCRC(all.subspan(4));
    const int slot = int(CoverCharListToInt(all.subspan(4), 4));
    const VXByteList capture(record.begin() + kRecordHead, record.end());
    if (stored != sum || !VXCaptureList::toneCatchFileIntact(capture)) {
        qWarning().noquote() << QStringLiteral("capture export: slot %1 fails its check (sum %2, computed %3)")
                                    .arg(slot)
                                    .arg(stored)
                                    .arg(sum);
        return false;
    }
    // The name takes bytes 8 to 27 of the record; the last four bytes of the head are not read
    // here.
    const QString name = getDataString(all.subspan(8, 20));
    const QString base = _folder + QLatin1Char('/')
        + captureFileName(name, slot, _presetMap.value(slot), _device.model(), _device.isRenameToneCatch());
    QString path = base + QStringLiteral(".clo");
    // A file that is already there is kept: with "Lead.clo" present the capture goes to
    // "Lead(1).clo", then to "Lead(2).clo".
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("(%1).clo").arg(n);
    // QSaveFile puts the data under the final name only at commit(), so a failed write leaves no
    // partial capture there.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char*>(capture.data()), qint64(capture.size())) != qint64(capture.size())
        || !out.commit()) {
        qWarning().noquote() << "capture export: cannot write" << path;
        return false;
    }
    _files.append(path);
    return true;
}

void VXToneCatchExportUtils::finish(int state)
{
    // The timer is stopped and the state set before the signal, so an answer that comes later is
    // turned away by onAnswer.
    _timer.stop();
    _state = state;
    Q_EMIT ended(state);
}
