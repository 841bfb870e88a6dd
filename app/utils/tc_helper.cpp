#include "utils/tc_helper.h"

#include "res/assets.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"
#include "utils/debug_log.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstring>

namespace {

// The length word is pre-filled with this; the library stores 8840 or 0 in it just before the
// last record of the job that owns it, and never touches word or buffer after that.
constexpr uint64_t kUnset = ~uint64_t(0);

class LibraryNative final : public TcNative {
public:
    explicit LibraryNative(VXDeviceManager& link) : _link(link) {}
    void* currentDevice() override
    {
        const auto device = _link.getCurrentDevice();
        return device ? device->handle() : nullptr;
    }
    int namConvertCloData(void* device, const QString& inputWav, const QString& outputWav, const QString& modelPath,
                          uint8_t* buffer, uint64_t* length) override
    {
        return DeviceManager::namConvertCloData(device, inputWav, outputWav, modelPath, buffer, length);
    }

private:
    VXDeviceManager& _link;
};

class QtTcTimer final : public TcTimer {
public:
    QtTcTimer()
    {
        // A copy runs, so a tick may restart the timer with another function.
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            auto tick = _tick;
            if (tick)
                tick();
        });
    }
    void start(int intervalMs, bool singleShot, std::function<void()> tick) override
    {
        _tick = std::move(tick);
        _timer.setSingleShot(singleShot);
        _timer.start(intervalMs);
    }
    void stop() override { _timer.stop(); }

private:
    QTimer _timer;
    std::function<void()> _tick;
};

} // namespace

struct TcHelper::Allocation {
    std::unique_ptr<uint8_t[]> buffer { new uint8_t[kBufferBytes]() };
    std::unique_ptr<uint64_t> length { new uint64_t(kUnset) };

    uint64_t outcome() const { return std::atomic_ref<uint64_t>(*length).load(std::memory_order_acquire); }
};

struct TcHelper::Pending {
    std::unique_ptr<Allocation> memory = std::make_unique<Allocation>();
    std::function<void(const NamConvertResult&)> done;
    bool started = false; // the library accepted the job and holds the memory
    int pollCount = 0;
};

namespace {
// Memory a dropped helper handed to the library for a job that may still run: kept for the
// rest of the process.
std::vector<std::unique_ptr<uint8_t[]>>& orphans()
{
    static std::vector<std::unique_ptr<uint8_t[]>> kept;
    return kept;
}
std::vector<std::unique_ptr<uint64_t>>& orphanWords()
{
    static std::vector<std::unique_ptr<uint64_t>> kept;
    return kept;
}
} // namespace

TcHelper::TcHelper(EventBus& bus, std::unique_ptr<TcNative> native, TimerFactory timers, QObject* parent)
    : QObject(parent)
    , _bus(bus)
    , _native(std::move(native))
    , _makeTimer(timers ? std::move(timers) : TimerFactory([] { return std::make_unique<QtTcTimer>(); }))
{
}

std::unique_ptr<TcNative> TcHelper::libraryNative(VXDeviceManager& link)
{
    return std::make_unique<LibraryNative>(link);
}

TcHelper::~TcHelper()
{
    auto keep = [](std::unique_ptr<Allocation> a) {
        if (a->outcome() == kUnset) {
            orphans().push_back(std::move(a->buffer));
            orphanWords().push_back(std::move(a->length));
        }
    };
    if (_pending && _pending->started)
        keep(std::move(_pending->memory));
    for (auto& a : _kept)
        keep(std::move(a));
}

void TcHelper::init()
{
    _inputWavPath = Assets::getNamInputWavPath();
    if (_inputWavPath.isEmpty())
        debugErrorLog(QStringLiteral("TcHelper: the app has no capture test signal; model files cannot be converted"));
    _outputWavPath = Assets::getNamOutputWavPath();
    _processSubscription = _bus.subscribe<VXMessageProcessEvent>(
        [this](const VXMessageProcessEvent& e) { onProcess(e.source, e.phase, e.done, e.total); });
    _stateSubscription = _bus.subscribe<VXDeviceStateChangeEvent>([this](const VXDeviceStateChangeEvent& e) {
        // Unplugged: the library drops the job's records, so nothing would ever end it.
        if (e.status == ConnectionStatus::notConnected && _pending && _pending->started) {
            debugErrorLog(QStringLiteral("TcHelper: the processor was unplugged during a conversion"));
            finish(Ending::abandoned);
        }
    });
}

TcHelper::ModelConverter TcHelper::modelConverter()
{
    QPointer<TcHelper> self(this);
    return [self](const QString& modelPath, int batchSize, std::function<void(const VXByteList&)> done) {
        if (!self) {
            done({});
            return;
        }
        self->setFileNum(batchSize);
        self->convertNamToClo(modelPath, [done = std::move(done)](const NamConvertResult& r) { done(r.bytes); });
    };
}

void TcHelper::setFileNum(int count)
{
    if (count == _fileNum)
        return;
    _fileNum = count;
    Q_EMIT fileNumChanged(count);
}

void TcHelper::convertNamToClo(const QString& modelPath, std::function<void(const NamConvertResult&)> done)
{
    debugSuccessLog(modelPath);
    if (_pending) {
        debugErrorLog(QStringLiteral("TcHelper: a conversion started before the previous one ended"));
        finish(Ending::abandoned);
    }
    // A batch that ended less than the reset delay ago is reset now, not under the new one.
    if (_resetPending) {
        if (_resetTimer)
            _resetTimer->stop();
        resetBatch();
    }
    _pending = std::make_unique<Pending>();
    _pending->done = std::move(done);
    _cloPath = Assets::getCloPath();

    if (_doneCount == 0 && !_inBatch) {
        _inBatch = true;
        Q_EMIT batchStarted();
    }

    // Without the test signal the library could only fail: the file ends here, counted as done.
    if (_inputWavPath.isEmpty()) {
        debugErrorLog(QStringLiteral("TcHelper: no capture test signal; %1 was not converted").arg(modelPath));
        Q_EMIT notStarted(NotStarted::noTestSignal);
        finish(Ending::noCapture);
        return;
    }
    void* device = _native ? _native->currentDevice() : nullptr;
    if (device == nullptr) {
        // Counted as done, so a batch still ends.
        debugErrorLog(QStringLiteral("TcHelper: no processor is connected; %1 was not converted").arg(modelPath));
        Q_EMIT notStarted(NotStarted::noProcessor);
        finish(Ending::noCapture);
        return;
    }
    const int started = _native->namConvertCloData(device, _inputWavPath, _outputWavPath, modelPath,
                                                   _pending->memory->buffer.get(), _pending->memory->length.get());
    if (started != kCaptureBytes) {
        debugErrorLog(QStringLiteral("TcHelper: the library did not start converting %1 (%2)").arg(modelPath).arg(started));
        Q_EMIT notStarted(NotStarted::refused);
        finish(Ending::noCapture);
        return;
    }
    _pending->started = true;
    if (!_pollTimer)
        _pollTimer = _makeTimer();
    _pollTimer->start(kPollIntervalMs, false, [this] { onPollTick(); });
}

void TcHelper::onProcess(int64_t source, int64_t phase, int64_t done, int64_t total)
{
    // Phases 2, 3 and -1 of the conversion; -1 of the other sources is a failed update.
    if (source != kConversionSource)
        return;
    releaseFinishedAllocations();
    if (!_pending || !_pending->started)
        return;
    if (phase == 2) {
        if (done == -1 && total == -1) {
            // The capture is in the buffer: this file counts whole. The worker stores its outcome
            // before it posts this record, so one that finds our word untouched is an earlier job's.
            if (_pending->memory->outcome() != kUnset)
                updateTotalProgress(1.0);
        } else if (total > 0)
            updateTotalProgress(static_cast<double>(done) / static_cast<double>(total));
        return;
    }
    if (phase != 3 && phase != -1)
        return;
    const uint64_t outcome = _pending->memory->outcome();
    // An end record while our word is untouched belongs to an earlier job.
    if (outcome == kUnset)
        return;
    qDebug() << "event.state" << phase;
    finish(phase == 3 && outcome == static_cast<uint64_t>(kCaptureBytes) ? Ending::capture : Ending::noCapture);
}

void TcHelper::onPollTick()
{
    releaseFinishedAllocations();
    if (!_pending)
        return;
    _pending->pollCount += 1;
    qDebug() << "TcHelper poll" << _pending->pollCount;
    if (_pending->pollCount > kPollTicks) {
        debugErrorLog(QStringLiteral("TcHelper: no end of the conversion after %1 s").arg(kPollTicks + 1));
        finish(Ending::abandoned);
    }
}

void TcHelper::finish(Ending ending)
{
    std::unique_ptr<Pending> p = std::move(_pending);
    if (!p)
        return;
    if (_pollTimer)
        _pollTimer->stop();
    NamConvertResult result;
    if (ending == Ending::capture)
        result = deliver(p->memory->buffer.get());
    // Memory the library may still write stays allocated until its word shows the job is over.
    if (ending == Ending::abandoned && p->started && p->memory->outcome() == kUnset)
        _kept.push_back(std::move(p->memory));
    p->memory.reset();

    _doneCount += 1;
    if (_fileNum == _doneCount)
        checkCloWriteIsComplete();
    if (p->done)
        p->done(result);
}

NamConvertResult TcHelper::deliver(const uint8_t* capture)
{
    NamConvertResult result;
    const QByteArray bytes(reinterpret_cast<const char*>(capture), kCaptureBytes);
    QFile out(_cloPath);
    if (_cloPath.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()
        || !out.flush()) {
        debugErrorLog(QStringLiteral("TcHelper: cannot write the capture to %1").arg(_cloPath));
        return result;
    }
    out.close();
    QFile in(_cloPath);
    if (!in.open(QIODevice::ReadOnly)) {
        debugErrorLog(QStringLiteral("TcHelper: cannot read the capture back from %1").arg(_cloPath));
        return result;
    }
    const QByteArray back = in.readAll();
    if (back != bytes) {
        debugErrorLog(QStringLiteral("TcHelper: the capture read back from %1 differs").arg(_cloPath));
        return result;
    }
    result.bytes.assign(back.begin(), back.end());
    return result;
}

void TcHelper::updateTotalProgress(double fraction)
{
    if (_fileNum == 0)
        return;
    const double progress = (_doneCount + fraction) / _fileNum;
    const QString title = QStringLiteral("%1 / %2").arg(static_cast<int>(_doneCount + fraction)).arg(_fileNum);
    if (progress != _totalProgress) {
        _totalProgress = progress;
        Q_EMIT totalProgressChanged(progress);
    }
    if (title != _progressTitle) {
        _progressTitle = title;
        Q_EMIT progressTitleChanged(title);
    }
}

void TcHelper::checkCloWriteIsComplete()
{
    if (_inBatch) {
        _inBatch = false;
        Q_EMIT batchEnded();
    }
    if (!_resetTimer)
        _resetTimer = _makeTimer();
    _resetPending = true;
    _resetTimer->start(kResetDelayMs, true, [this] { resetBatch(); });
}

void TcHelper::resetBatch()
{
    _resetPending = false;
    _doneCount = 0;
    if (_totalProgress != 0.0) {
        _totalProgress = 0.0;
        Q_EMIT totalProgressChanged(0.0);
    }
    if (!_progressTitle.isEmpty()) {
        _progressTitle.clear();
        Q_EMIT progressTitleChanged(_progressTitle);
    }
}

void TcHelper::releaseFinishedAllocations()
{
    std::erase_if(_kept, [](const std::unique_ptr<Allocation>& a) { return a->outcome() != kUnset; });
}
