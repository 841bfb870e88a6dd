// Quitting while a conversion runs: the worker stops at its next block, posts nothing more, and
// the process ends at once and cleanly. Its own program, so that the worker's thread does not
// exist yet when the test forks.
#include "ConversionFixture.h"
#include "VXLibTools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

using namespace convtest;

namespace {

std::atomic<bool> gExiting { false };
int gDevice = 0;

TEST(Exit, ARunningJobStopsAtItsNextBlockAndPostsNothing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    vxtest::TempDir dir;
    const std::string signal = dir.file("signal.wav"), output = dir.file("outputFile.wav"), model = dir.file("model.nam");
    // A minute of signal through the full-size model: many seconds of work.
    ASSERT_TRUE(vxtest::writeWav(signal, 48000, 16, { ramp(60 * 48000) }));
    auto w = namtest::randomWeights(13802, 1, 0.2f);
    namtest::writeText(model, namtest::waveNetJson(namtest::standardWaveNet(), w).dump());

    EXPECT_EXIT(
        {
            Recorder recorder;
            NamConvertThread::instance().setReporter([&](void* d, int32_t p, int32_t done, int32_t total) {
                if (gExiting.load())
                    std::_Exit(3); // a record after the library's exit step
                recorder.add({ d, p, done, total });
            });
            // Exit steps run last registered first: this one, registered before the job starts
            // (which registers the library's), runs once the library's step has stopped the
            // worker. A flag set before std::exit instead would also catch a record the worker
            // posted legitimately before that step began.
            std::atexit([] { gExiting.store(true); });
            alignas(8) static uint64_t length = ~uint64_t(0);
            static std::vector<uint8_t> buffer(50000);
            if (namConvertCloData(&gDevice, signal.c_str(), output.c_str(), model.c_str(), buffer.data(), &length) != 8840)
                std::_Exit(4);
            if (!recorder.waitForAny())
                std::_Exit(5);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The rendering never finished: its WAV was never written.
    EXPECT_FALSE(std::filesystem::exists(output));
}

} // namespace
