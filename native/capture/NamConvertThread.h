#pragma once
// The capture conversion: one worker thread that renders the test signal through a model file,
// hands both signals to the estimator and delivers the 8840-byte capture, reporting progress and
// the outcome as progress records (source 111) of the caller's device.
#include "capture/CaptureEstimator.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// 0: the capture is copied into the caller's buffer; 1: it is written to a capture file. Every
// value other than 1 behaves as 0.
enum class NamConvertMode : int32_t { memory = 0, file = 1 };

struct NamConvertJob {
    void* device = nullptr;     // whose progress function hears the records; may be null
    std::string inputWav;       // the test signal
    std::string outputWav;      // where the model's rendering is written
    std::string modelPath;
    std::string capturePath;    // file mode
    uint8_t* buffer = nullptr;  // memory mode: at least 8840 bytes
    uint64_t* length = nullptr; // memory mode: receives 8840 (capture delivered) or 0 (none)
    int32_t mode = 0;
};

inline constexpr int32_t kConversionSource = 111;
inline constexpr int32_t kCaptureBytes = 8840;

// The one worker of the library: the object is made when the library is loaded and never
// destroyed; its thread starts with the first job and then waits for the next.
//
// The records one accepted job posts, in this order: (2, block, whole blocks) per rendered block;
// then either (2, -1, -1) and (3, 0, 0) once the capture is delivered, or (-1, 0, 0) when the job
// ends without a capture. Before its last record the worker stores 8840 or 0 in the length word
// (release order), so a caller that pre-filled the word can tell its own last record from a
// late one of an earlier job.
class NamConvertThread : public juce::Thread {
public:
    static NamConvertThread& instance();

    // Starts a job. False, changing nothing, for a job without its paths (or, in memory mode,
    // without a buffer or with a length word that is not 8-byte aligned), while a job runs, or
    // once the library is closing. File mode removes an existing file at the capture path first.
    bool start(NamConvertJob job);
    bool isBusy() const { return _busy.load(std::memory_order_acquire); }
    // The last job started.
    NamConvertJob job() const;

    // Stops a running job after its current block, posting nothing more, and waits for the
    // worker; later starts are refused. Runs when the library closes.
    void shutdown();

    // Where records go: (device, phase, done, total). The library's own posts each record to its
    // message thread, where it reaches the device's progress function if the device is still
    // connected then.
    using Reporter = std::function<void(void* device, int32_t phase, int32_t done, int32_t total)>;
    // Tests put stand-ins in; an empty function restores the library's own.
    void setEstimator(CaptureEstimator estimator);
    void setReporter(Reporter reporter);

    void run() override;

private:
    NamConvertThread();
    bool stopping() const;
    // Sets `released` once it has freed the worker for the next job.
    void runJob(bool& released);

    mutable std::mutex _lock;
    NamConvertJob _job;
    CaptureEstimator _estimator;
    Reporter _reporter;
    bool _pending = false; // a started job the worker has not taken yet
    std::atomic<bool> _busy { false };
    std::atomic<bool> _closing { false };
};

// The two exports' bodies. -1 for a null buffer (memory mode), a null or empty path, a length
// word that is not 8-byte aligned, or while a job runs; else 8840.
int32_t startNamConvertToMemory(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    uint8_t* buffer, uint64_t* length);
int32_t startNamConvertToFile(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    const char* capturePath);
