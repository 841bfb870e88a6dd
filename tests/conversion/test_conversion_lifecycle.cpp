// The shared library as the app loads it: its message thread running and a conversion under
// way when the process ends. The end must be prompt and clean (also under the sanitizers).
#include "nam/NamTestModels.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <vector>

namespace {

using ScanCallback = void (*)(const int32_t*, int32_t);
using Scan = void (*)(const char*, ScanCallback);
using Convert = int32_t (*)(void*, const char*, const char*, const char*, uint8_t*, uint64_t*);

// A mono 16-bit PCM WAV, written by hand: the library's own audio code stays inside it.
void writePcm16(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

vxtest::TempDir* gDir = nullptr;

TEST(Library, ExitsPromptlyAndCleanlyWithAConversionRunning)
{
    auto scan = reinterpret_cast<Scan>(dlsym(RTLD_DEFAULT, "scanInDevice"));
    auto convert = reinterpret_cast<Convert>(dlsym(RTLD_DEFAULT, "namConvertCloData"));
    ASSERT_NE(scan, nullptr);
    ASSERT_NE(convert, nullptr);
    scan("Oriska II Marun", [](const int32_t*, int32_t) {}); // starts the library's message thread

    gDir = new vxtest::TempDir();
    const std::string signal = gDir->file("signal.wav"), output = gDir->file("out.wav"), model = gDir->file("m.nam");
    std::vector<int16_t> samples(60 * 48000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((i % 200) * 100 - 10000);
    writePcm16(signal, 48000, samples);
    namtest::writeText(model, namtest::waveNetJson(namtest::standardWaveNet(), namtest::randomWeights(13802, 2, 0.2f)).dump());

    static std::vector<uint8_t> buffer(50000);
    alignas(8) static uint64_t length = ~uint64_t(0);
    ASSERT_EQ(convert(nullptr, signal.c_str(), output.c_str(), model.c_str(), buffer.data(), &length), 8840);
    // The test ends here and the process with it, while the job renders.
}

} // namespace
