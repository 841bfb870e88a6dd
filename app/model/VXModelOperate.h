// One batch operation on many items of the processor (patch files written into patch slots,
// styles, patch clears, user IR deletes and renames, capture deletes). The processor confirms each
// item with an acknowledgement [address][result][item]; the operation sends one item, waits for
// its acknowledgement, then sends the next, so the list the screens show is what the processor
// holds. An item left unacknowledged is sent again every 2 s, three times at most; after that, or
// when the processor goes away, the operation ends timed out.
//
// Each operation is one object: the screen that starts it keeps it and follows its signals.
// Everything runs on the UI thread.
#pragma once

#include "model/VXByteList.h"
#include "model/VXDeviceModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

class VXCaptureList;
class VXConnectedDevice;
class VXDeviceSession;
class VXPresetLibrary;
class VXUserIRList;
struct VXPresetLinks;

// What an operation sends its items through and hears its acknowledgements from.
struct VXOperateServices {
    VXPresetLibrary& library;
    VXCaptureList& captures;
    VXUserIRList& userIRs;
    const VXPresetLinks& presetLinks; // patch files are written through these
    VXDeviceSession& session;         // acknowledgements
    VXConnectedDevice& device;        // the processor going away
};

class VXModelOperate : public QObject {
    Q_OBJECT
public:
    // The operations, by the address their items are written to.
    static constexpr uint32_t kImportPatchFiles = 0x1000001;
    static constexpr uint32_t kBindStyle = 0x1010003;
    static constexpr uint32_t kDeleteUserIr = 0x4000001;
    static constexpr uint32_t kRenameUserIr = 0x4000002;
    static constexpr uint32_t kClearPatch = 0x5000001;
    static constexpr uint32_t kDeleteCapture = 0x7000001;

    enum Status { running = 0, done = 1, timedOut = -1, fileRefused = -2, stopped = -3 };

    struct Timing {
        int itemTimeoutMs = 2000;
        int maxResends = 3;
    };
    // The time the frames of a message of `bytes` bytes take to leave (one frame of 183 packet
    // bytes per tick: 33 ms, or 60 ms towards a QX-510), counted as if nothing compressed.
    static int transferAllowanceMs(int bytes, VXDeviceModel model);

    VXModelOperate(QList<int> indices, uint32_t command, VXOperateServices services, QObject* parent = nullptr);
    ~VXModelOperate() override;

    // Item data, set before the start: the file of each position (patch files), the style of every
    // item, the new name of each user IR by its number.
    void setPaths(QStringList paths) { _paths = std::move(paths); }
    void setStyle(QString style) { _style = std::move(style); }
    void setNames(QHash<int, QString> names) { _names = std::move(names); }
    void setTiming(Timing timing) { _timing = timing; }

    // Sends the first item. Does nothing once started or ended. An operation without items ends
    // at once, done.
    void startOperate();
    // Its starter no longer wants it: nothing is sent again; ends stopped (once), when it runs.
    void stop();

    uint32_t command() const { return _command; }
    const QList<int>& indices() const { return _indices; }
    int position() const { return _position; }
    int doneCount() const { return _done; }
    int status() const { return _status; }
    int retries() const { return _retries; }
    bool isRunning() const { return _started && _status == running; }
    // 0 to 1.
    double progress() const { return _indices.isEmpty() ? 1.0 : double(_done) / _indices.size(); }

    // One acknowledgement: [address int32][result int32][item int32], or the 8-byte form without
    // the item (capture deletes). Public for the tests of its rules.
    void checkTask(const VXByteList& acknowledgement);

Q_SIGNALS:
    // An item was acknowledged and another follows.
    void stepped(int doneCount);
    // The operation ended with status(): once.
    void ended(int status);

private:
    void goNext();
    // Sends the item at the current position; false when the operation ended on it.
    bool sendCurrent();
    void armTimer();
    int _allowanceMs = 0; // the current item's transfer time
    void onTimeout();
    void finish(int status);
    int expectedItem() const;

    QList<int> _indices;
    uint32_t _command;
    VXOperateServices _services;
    QStringList _paths;
    QString _style;
    QHash<int, QString> _names;
    Timing _timing;
    QTimer _timer;
    int _position = 0;
    int _done = 0;
    int _retries = 0;
    int _status = running;
    bool _started = false;
};
