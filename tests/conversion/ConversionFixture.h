// What the conversion tests share: model files and test signals written by the test, a
// stand-in estimator and a recorder of the worker's records.
#pragma once

#include "VXWavFile.h"
#include "capture/NamConvertThread.h"
#include "nam/NamTestModels.h"
#include "support/TempDir.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace convtest {

// The library's log lives below the working directory; test programs that run at the same time
// would each start their own log there. A program that converts keeps its own by registering
// this environment.
class PrivateWorkingDirectory : public ::testing::Environment {
public:
    void SetUp() override
    {
        _previous = std::filesystem::current_path();
        std::filesystem::current_path(_dir.path());
    }
    void TearDown() override { std::filesystem::current_path(_previous); }

private:
    vxtest::TempDir _dir;
    std::filesystem::path _previous;
};

struct Record {
    void* device = nullptr;
    int32_t phase = 0, done = 0, total = 0;
    bool operator==(const Record&) const = default;
};

inline std::vector<Record> records(void* device, std::initializer_list<std::array<int32_t, 3>> list)
{
    std::vector<Record> out;
    for (const auto& r : list)
        out.push_back({ device, r[0], r[1], r[2] });
    return out;
}

// A capture any test can recognise: byte i is (i * 7 + 3) mod 256.
inline std::vector<uint8_t> knownCapture(size_t n = kCaptureBytes)
{
    std::vector<uint8_t> c(n);
    for (size_t i = 0; i < n; ++i)
        c[i] = static_cast<uint8_t>(i * 7 + 3);
    return c;
}

// Keeps what the worker reports, and lets a test wait for the job's last record.
class Recorder {
public:
    void add(Record r)
    {
        std::lock_guard<std::mutex> g(_lock);
        _records.push_back(r);
        _changed.notify_all();
    }
    std::vector<Record> all() const
    {
        std::lock_guard<std::mutex> g(_lock);
        return _records;
    }
    // Waits for `count` last records (phase 3 or -1).
    bool waitForEnds(size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> g(_lock);
        return _changed.wait_for(g, timeout, [&] { return ends() >= count; });
    }
    bool waitForAny(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> g(_lock);
        return _changed.wait_for(g, timeout, [&] { return !_records.empty(); });
    }

private:
    size_t ends() const
    {
        size_t n = 0;
        for (const auto& r : _records)
            n += r.phase == 3 || r.phase == -1;
        return n;
    }
    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::vector<Record> _records;
};

// The estimator step in place of the real one: notes what it was given and answers with a
// chosen capture (or none), optionally held until the test lets it go.
class StandInEstimator {
public:
    struct Seen {
        float rate = 0;
        std::string input, output;
        double inputRate = 0;
        size_t inputLength = 0;
    };

    std::vector<uint8_t> answer = knownCapture();

    std::vector<uint8_t> operator()(const CaptureEstimateJob& job)
    {
        Seen s;
        s.rate = job.rate;
        s.input = job.inputSignalPath;
        s.output = job.outputSignalPath;
        // Through the library's WAV walk, as the real estimator reads it: a test signal's
        // metadata must cost the stand-in no more than the estimator.
        if (const auto reader = vxwav::openReader(juce::File(juce::String::fromUTF8(job.inputSignalPath.c_str())))) {
            s.inputRate = reader->sampleRate;
            s.inputLength = static_cast<size_t>(reader->lengthInSamples);
        }
        std::unique_lock<std::mutex> g(_lock);
        _seen.push_back(s);
        _changed.notify_all();
        _changed.wait(g, [&] { return !_held || (job.shouldStop && job.shouldStop()); });
        return answer;
    }
    void hold() { std::lock_guard<std::mutex> g(_lock); _held = true; }
    void release()
    {
        std::lock_guard<std::mutex> g(_lock);
        _held = false;
        _changed.notify_all();
    }
    bool waitUntilCalled(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> g(_lock);
        return _changed.wait_for(g, timeout, [&] { return !_seen.empty(); });
    }
    std::vector<Seen> seen() const
    {
        std::lock_guard<std::mutex> g(_lock);
        return _seen;
    }

private:
    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::vector<Seen> _seen;
    bool _held = false;
};

// Puts the stand-ins into the library's worker for one test and takes them out again.
class WorkerStandIns {
public:
    Recorder recorder;
    std::shared_ptr<StandInEstimator> estimator = std::make_shared<StandInEstimator>();

    explicit WorkerStandIns(bool withReporter = true)
    {
        waitIdle();
        auto e = estimator;
        NamConvertThread::instance().setEstimator([e](const CaptureEstimateJob& job) { return (*e)(job); });
        if (withReporter)
            NamConvertThread::instance().setReporter(
                [this](void* d, int32_t p, int32_t done, int32_t total) { recorder.add({ d, p, done, total }); });
    }
    ~WorkerStandIns()
    {
        estimator->release();
        waitIdle();
        NamConvertThread::instance().setEstimator({});
        NamConvertThread::instance().setReporter({});
    }
    static bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (NamConvertThread::instance().isBusy()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Mono test signal: a slow ramp, so every sample differs.
inline std::vector<float> ramp(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = -0.5f + float(i % 1000) / 1000.0f;
    return v;
}

// A memoryless model y = gain * x at the given rate (none: the file gives no rate).
inline std::string gainModel(float gain, std::optional<double> rate)
{
    return namtest::linearJson(1, false, { gain }, rate).dump();
}

} // namespace convtest
