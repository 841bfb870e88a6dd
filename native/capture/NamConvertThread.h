#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include <juce_core/juce_core.h>

// What one capture conversion works on. Mode 0 copies the 8840-byte capture into `buffer`;
// mode 1 writes it to `capturePath`.
struct NamConvertJob
{
    void* device = nullptr;
    std::string inputWav, outputWav, modelPath, capturePath;
    uint8_t* buffer = nullptr;
    uint64_t* length = nullptr;
    int mode = 0;
};

// The one worker thread of the capture conversion, made when the library loads and not started.
class NamConvertThread : public juce::Thread
{
public:
    static NamConvertThread& instance();

    void setJob(NamConvertJob job);
    NamConvertJob job() const;

    void run() override;

private:
    NamConvertThread();
    mutable std::mutex _lock;
    NamConvertJob _job;
};
