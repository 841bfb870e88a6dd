#include "capture/NamConvertThread.h"

#include "VFileLog.h"
#include "VXExceptionBarrier.h"
#include "VXMIDIManager.h"
#include "VXMessageThread.h"
#include "capture/NamRendering.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// A plain pointer: the worker must outlive the process's static destructors, which may run
// while the library's own exit steps still need it.
NamConvertThread* gInstance = nullptr;
[[maybe_unused]] const bool gMadeAtLoad = (NamConvertThread::instance(), true);

void postRecord(void* device, int32_t phase, int32_t done, int32_t total)
{
    VXMIDIManager::postProcess(device, phase, done, total, kConversionSource);
}

// When the library closes, a running job stops at its next block: before the message thread
// ends (a step of its teardown) or at process exit when that thread never ran.
void stopAtClose()
{
    static std::once_flag once;
    std::call_once(once, [] {
        vxmessagethread::addShutdownStep([] { NamConvertThread::instance().shutdown(); });
        std::atexit([] { NamConvertThread::instance().shutdown(); });
    });
}

bool writeCaptureFile(const std::string& path, const std::vector<uint8_t>& capture)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fputs("Unable to open file for writing.\n", stderr);
        return false;
    }
    const bool written = std::fwrite(capture.data(), 1, capture.size(), f) == capture.size();
    const bool closed = std::fclose(f) == 0;
    if (written && closed)
        return true;
    // A cut capture must not stay behind looking like a finished one.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
}

std::string text(const char* s)
{
    return s == nullptr ? std::string() : std::string(s);
}

} // namespace

NamConvertThread& NamConvertThread::instance()
{
    static std::once_flag once;
    std::call_once(once, [] { gInstance = new NamConvertThread(); });
    return *gInstance;
}

NamConvertThread::NamConvertThread() : juce::Thread("NamConvertThread") {}

NamConvertJob NamConvertThread::job() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _job;
}

void NamConvertThread::setEstimator(CaptureEstimator estimator)
{
    std::lock_guard<std::mutex> g(_lock);
    _estimator = std::move(estimator);
}

void NamConvertThread::setReporter(Reporter reporter)
{
    std::lock_guard<std::mutex> g(_lock);
    _reporter = std::move(reporter);
}

bool NamConvertThread::start(NamConvertJob job)
{
    const bool fileMode = job.mode == static_cast<int32_t>(NamConvertMode::file);
    if (job.inputWav.empty() || job.outputWav.empty() || job.modelPath.empty())
        return false;
    const bool misaligned = reinterpret_cast<uintptr_t>(job.length) % std::atomic_ref<uint64_t>::required_alignment != 0;
    if (fileMode && job.capturePath.empty())
        return false;
    if (!fileMode && (job.buffer == nullptr || misaligned))
        return false;
    stopAtClose();
    std::lock_guard<std::mutex> g(_lock);
    if (_closing.load() || _busy.load(std::memory_order_acquire))
        return false;
    if (fileMode) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(job.capturePath, ec))
            std::filesystem::remove(job.capturePath, ec);
    }
    _job = std::move(job);
    _pending = true;
    _busy.store(true, std::memory_order_release);
    // The worker is made with the first job and then waits for the next one.
    if (!isThreadRunning() && !startThread()) {
        _pending = false;
        _busy.store(false, std::memory_order_release);
        return false;
    }
    notify();
    return true;
}

void NamConvertThread::shutdown()
{
    {
        std::lock_guard<std::mutex> g(_lock);
        _closing.store(true);
    }
    signalThreadShouldExit();
    notify();
    waitForThreadToExit(-1);
}

bool NamConvertThread::stopping() const
{
    return _closing.load() || threadShouldExit();
}

void NamConvertThread::run()
{
    while (!stopping()) {
        bool pending = false;
        {
            std::lock_guard<std::mutex> g(_lock);
            std::swap(pending, _pending);
        }
        if (pending) {
            bool released = false;
            vxExceptionBarrier("NamConvertThread", [&] { runJob(released); });
            // A job that threw before it let the worker go must not hold it for ever.
            if (!released)
                _busy.store(false, std::memory_order_release);
        } else {
            wait(-1);
        }
    }
    // A job started while the library was closing never ran: the worker is free.
    _busy.store(false, std::memory_order_release);
}

void NamConvertThread::runJob(bool& released)
{
    VFileLog::log("NamConvertThread");
    NamConvertJob job;
    CaptureEstimator estimate;
    Reporter report;
    {
        std::lock_guard<std::mutex> g(_lock);
        job = _job;
        estimate = _estimator ? _estimator : CaptureEstimator(&estimateCapture);
        report = _reporter ? _reporter : Reporter(&postRecord);
    }
    const bool fileMode = job.mode == static_cast<int32_t>(NamConvertMode::file);
    auto line = [fileMode](std::string_view s) {
        if (fileMode)
            VFileLog::log(s);
    };
    // Nothing is posted for a null device, and nothing at all once the library is closing.
    auto post = [&](int32_t phase, int32_t done, int32_t total) {
        if (job.device != nullptr && !stopping())
            report(job.device, phase, done, total);
    };

    line("inputFile;" + job.inputWav);
    line("getNamOutput");
    std::vector<uint8_t> capture;
    try {
        const NamRendering rendering = getNamOutput(job.modelPath, job.inputWav, job.outputWav,
            [&](int32_t done, int32_t total) { post(2, done, total); }, [this] { return stopping(); });
        line("nam wav done!");
        CaptureEstimateJob estimation;
        estimation.rate = static_cast<float>(rendering.rate);
        // The rendering already brought the test signal to the model's rate.
        estimation.inputSignalPath = rendering.signalPath;
        estimation.outputSignalPath = job.outputWav;
        estimation.line = line;
        estimation.shouldStop = [this] { return stopping(); };
        capture = estimate(estimation);
    } catch (const NamRenderStopped&) {
    } catch (const std::exception& e) {
        VFileLog::log(std::string("nam convert failed: ") + e.what());
        capture.clear();
    } catch (...) {
        capture.clear();
    }
    if (stopping())
        return;

    bool delivered = false;
    if (capture.size() == static_cast<size_t>(kCaptureBytes)) {
        if (fileMode) {
            delivered = writeCaptureFile(job.capturePath, capture);
        } else {
            std::memcpy(job.buffer, capture.data(), capture.size());
            delivered = true;
        }
    } else if (!capture.empty()) {
        VFileLog::log("nam convert failed: the estimator gave " + std::to_string(capture.size()) + " bytes");
    }
    if (job.length != nullptr)
        std::atomic_ref<uint64_t>(*job.length).store(delivered ? kCaptureBytes : 0, std::memory_order_release);
    if (delivered)
        post(2, -1, -1);
    // Free for the next job before the last record leaves: a caller that starts its next
    // conversion on that record must not find the worker busy.
    released = true;
    _busy.store(false, std::memory_order_release);
    post(delivered ? 3 : -1, 0, 0);
    if (delivered)
        line("nam covert done!");
}

int32_t startNamConvertToMemory(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    uint8_t* buffer, uint64_t* length)
{
    NamConvertJob job;
    job.device = device;
    job.inputWav = text(inputWav);
    job.outputWav = text(outputWav);
    job.modelPath = text(modelPath);
    job.buffer = buffer;
    job.length = length;
    job.mode = static_cast<int32_t>(NamConvertMode::memory);
    return NamConvertThread::instance().start(std::move(job)) ? kCaptureBytes : -1;
}

int32_t startNamConvertToFile(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    const char* capturePath)
{
    VFileLog::log("namConvertClo");
    NamConvertJob job;
    job.device = device;
    job.inputWav = text(inputWav);
    job.outputWav = text(outputWav);
    job.modelPath = text(modelPath);
    job.capturePath = text(capturePath);
    job.mode = static_cast<int32_t>(NamConvertMode::file);
    if (!NamConvertThread::instance().start(std::move(job)))
        return -1;
    VFileLog::log("startThread");
    return kCaptureBytes;
}
