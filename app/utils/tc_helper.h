// The app's side of converting a model file (".nam") into a capture: the two WAV files of the
// conversion, one conversion at a time through the library, the batch's progress, and how each
// conversion ended. It opens no dialog: the screen that starts a batch shows its progress from the
// signals below (batchStarted, totalProgressChanged, progressTitleChanged, batchEnded).
//
// Every conversion the helper starts ends, and its caller hears of it at once: with the 8840
// capture bytes (phase 3 of source 111 and the length word set to 8840), or empty when the
// library reports no capture (phase -1), when no processor is connected or the library refuses
// the start, when the processor is unplugged, or after 61 one-second polls without an end. A
// conversion that cannot start says why (notStarted) before it ends.
//
// The composition root builds the one helper with its event bus and the library over its device
// link; tests hand in a stand-in library and timers driven by hand.
#pragma once

#include "capture/ToneCatchFile.h"
#include "model/VXByteList.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct NamConvertResult {
    VXByteList bytes; // 8840 bytes, or empty when the model file was not converted
};

// A timer: QTimer in the app, driven by hand in tests.
class TcTimer {
public:
    virtual ~TcTimer() = default;
    virtual void start(int intervalMs, bool singleShot, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

// What the helper needs of the library and the device link.
class TcNative {
public:
    virtual ~TcNative() = default;
    // The connected processor's handle, or null.
    virtual void* currentDevice() = 0;
    virtual int namConvertCloData(void* device, const QString& inputWav, const QString& outputWav,
                                  const QString& modelPath, uint8_t* buffer, uint64_t* length) = 0;
};

class VXDeviceManager;

class TcHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int kBufferBytes = 50000;
    static constexpr int kCaptureBytes = 8840;
    static constexpr int kPollIntervalMs = 1000;
    static constexpr int kPollTicks = 60; // the 61st tick gives up
    static constexpr int kResetDelayMs = 500;
    static constexpr int32_t kConversionSource = 111;

    using TimerFactory = std::function<std::unique_ptr<TcTimer>()>;

    // Why a conversion did not start.
    enum class NotStarted { noTestSignal, noProcessor, refused };
    Q_ENUM(NotStarted)

    // `timers` empty: QTimer. Buffers the library may still write outlive the helper.
    TcHelper(EventBus& bus, std::unique_ptr<TcNative> native, TimerFactory timers = {}, QObject* parent = nullptr);
    ~TcHelper() override;
    // The library's conversion on the processor the device link has connected.
    static std::unique_ptr<TcNative> libraryNative(VXDeviceManager& link);

    // Prepares the two WAV files and starts following the library's progress records.
    void init();

    // Captures of the older layout become current ones; a current capture passes byte for byte
    // (the record's own conversion).
    static std::vector<ToneCatchBytes> handelData(
        const std::vector<ToneCatchBytes>& captures,
        const std::function<void(size_t index, const std::string& reason)>& onError = {})
    {
        return ToneCatchConversion::handelData(captures, onError);
    }

    // One model file of a batch of `batchSize` into capture bytes (empty: not converted), for a
    // screen that converts its model files one after the other: the batch size is set before each.
    using ModelConverter = std::function<void(const QString& modelPath, int batchSize,
                                              std::function<void(const VXByteList&)> done)>;
    ModelConverter modelConverter();

    // Converts one model file; `done` is called exactly once, on the UI thread. One conversion at
    // a time: a call while one is pending ends that one first, as not converted.
    void convertNamToClo(const QString& modelPath, std::function<void(const NamConvertResult&)> done);

    const QString& inputWavPath() const { return _inputWavPath; }
    const QString& outputWavPath() const { return _outputWavPath; }
    const QString& cloPath() const { return _cloPath; }

    // The batch: the caller sets the number of files before the first conversion.
    int fileNum() const { return _fileNum; }
    void setFileNum(int count);
    int doneCount() const { return _doneCount; }
    double totalProgress() const { return _totalProgress; }
    const QString& progressTitle() const { return _progressTitle; }
    bool isConverting() const { return _pending != nullptr; }
    // Between batchStarted and batchEnded.
    bool inBatch() const { return _inBatch; }
    // Buffers handed to the library whose conversion ended without it (tests).
    size_t keptAllocationCount() const { return _kept.size(); }

Q_SIGNALS:
    // The first file of a batch starts: its progress is worth showing from now on.
    void batchStarted();
    // The batch's last file ended (converted or not).
    void batchEnded();
    void fileNumChanged(int count);
    void totalProgressChanged(double progress);
    void progressTitleChanged(const QString& title);
    // A conversion could not start (it ends at once, not converted).
    void notStarted(TcHelper::NotStarted why);

private:
    struct Allocation;
    struct Pending;
    enum class Ending { capture, noCapture, abandoned };

    void onProcess(int64_t source, int64_t phase, int64_t done, int64_t total);
    void onPollTick();
    void finish(Ending ending);
    void updateTotalProgress(double fraction);
    void checkCloWriteIsComplete();
    void resetBatch();
    void releaseFinishedAllocations();
    NamConvertResult deliver(const uint8_t* capture);

    EventBus& _bus;
    std::unique_ptr<TcNative> _native;
    TimerFactory _makeTimer;
    std::unique_ptr<TcTimer> _pollTimer;
    std::unique_ptr<TcTimer> _resetTimer;
    std::unique_ptr<Pending> _pending;
    std::vector<std::unique_ptr<Allocation>> _kept;
    EventSubscription _processSubscription;
    EventSubscription _stateSubscription;

    QString _inputWavPath;
    QString _outputWavPath;
    QString _cloPath;
    int _fileNum = 0;
    int _doneCount = 0;
    double _totalProgress = 0.0;
    QString _progressTitle;
    bool _resetPending = false;
    bool _inBatch = false;
};
