// The capture export: captures of the processor's capture slots saved as ".clo" files, one slot
// at a time. Each slot is requested (0x7000000 {slot}); its answer is a transfer record
// [sum u16][0 u16][slot int32][name 20][int32][capture] whose sum and capture CRC are checked
// before the capture is written, named after the capture (and the patches that use it, when the
// starter names them). An unanswered request is sent again every 5 s, three times at most.
//
// Only the answer for the slot requested is taken: an answer for another slot (a late duplicate
// of an earlier request) is passed over. Everything runs on the UI thread; nothing is opened.
#pragma once

#include "model/VXByteList.h"
#include "model/VXDeviceModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class VXCaptureList;
class VXConnectedDevice;

class VXToneCatchExportUtils : public QObject {
    Q_OBJECT
public:
    enum State { running = 0, done = 1, timedOut = -1, failed = -2 };
    // The staging folder an export without a folder writes into, inside the editor's private
    // temporary folder.
    static constexpr const char* kStagingFolder = "PresetsChace";
    static constexpr int kRecordHead = 32;

    struct Timing {
        int resendMs = 5000;
        int maxResends = 3;
    };

    // `folder` "" stages the files in the private temporary folder.
    VXToneCatchExportUtils(QList<int> ids, QString folder, VXCaptureList& captures, const VXConnectedDevice& device,
                           QObject* parent = nullptr);
    ~VXToneCatchExportUtils() override;

    void setIds(QList<int> ids) { _ids = std::move(ids); }
    // Capture slot -> the patches that use it; their numbers join the file's name.
    void setPresetMap(QHash<int, QList<int>> map) { _presetMap = std::move(map); }
    void setTiming(Timing timing) { _timing = timing; }

    void startExport();

    const QList<int>& ids() const { return _ids; }
    const QString& folder() const { return _folder; }
    int index() const { return _index; }
    const QStringList& files() const { return _files; }
    int state() const { return _state; }
    double progress() const { return _ids.isEmpty() ? 1.0 : double(_index) / _ids.size(); }

    // The file name (without ".clo") of a capture named `name` in `slot` used by `presets`:
    // "Lead( A01-1 A02-3 )"; an empty name is the slot's default name. Characters a file name
    // cannot hold become "X".
    static QString captureFileName(const QString& name, int slot, const QList<int>& presets, VXDeviceModel model,
                                   bool renameToneCatch);

Q_SIGNALS:
    // A capture was saved and another follows.
    void stepped(int index);
    // The export ended with state(): once.
    void ended(int state);

private:
    void requestCurrent();
    void onAnswer(const VXByteList& record);
    // false when the record fails a test or its file cannot be written.
    bool parseDataSaveToLocal(const VXByteList& record);
    void finish(int state);

    QList<int> _ids;
    QString _folder;
    VXCaptureList& _captures;
    const VXConnectedDevice& _device;
    QHash<int, QList<int>> _presetMap;
    Timing _timing;
    QTimer _timer;
    int _index = 0;
    int _resends = 0;
    QStringList _files;
    int _state = running;
    bool _started = false;
};
