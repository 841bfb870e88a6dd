#pragma once
// What reading one file costs the process: wall time, the calling thread's CPU time, and how far
// the process's peak resident memory rose above what it held when the read began. Every reader of
// files from outside must refuse or read any file up to its kind's cap within kFileSeconds and
// kFilePeakKiB. The tests of hostile files and bench_files measure the same way.
//
// The peak is the kernel's high-water mark (VmHWM), reset to the current resident size before the
// read where the system allows it (/proc/self/clear_refs), so an earlier, larger peak of the same
// process cannot hide this one. Where it cannot be reset, the growth of the mark is used, as
// getrusage's ru_maxrss gives it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace vxtest {

inline constexpr long kFilePeakKiB = 100 * 1024;

// Sanitizers slow everything down several times over; the limit on time is the ordinary build's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kFileSeconds = 10.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr double kFileSeconds = 10.0;
#else
inline constexpr double kFileSeconds = 1.0;
#endif
#else
inline constexpr double kFileSeconds = 1.0;
#endif

struct FileCost
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0; // above the resident size at the start
};

namespace filecost {

inline long statusKiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1));
    return 0;
}

inline bool resetPeak()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace filecost

template <typename Read>
FileCost measureFileCost(Read&& read)
{
    const bool reset = filecost::resetPeak();
    const long start = reset ? filecost::statusKiB("VmRSS") : filecost::statusKiB("VmHWM");
    const double cpu0 = filecost::threadCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    read();
    FileCost cost;
    cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    cost.cpuSeconds = filecost::threadCpuSeconds() - cpu0;
    cost.peakKiB = std::max(0L, filecost::statusKiB("VmHWM") - start);
    return cost;
}

// For test messages: "0.012 s (CPU 0.010 s), 1234 KiB".
inline std::string describe(const FileCost& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.3f s (CPU %.3f s), %ld KiB above the start", c.wallSeconds, c.cpuSeconds, c.peakKiB);
    return text;
}

inline ::testing::AssertionResult withinFileBounds(const FileCost& c)
{
    if (c.cpuSeconds <= kFileSeconds && c.wallSeconds <= 5 * kFileSeconds && c.peakKiB <= kFilePeakKiB)
        return ::testing::AssertionSuccess() << describe(c);
    return ::testing::AssertionFailure() << describe(c) << "; the bounds are " << kFileSeconds << " s of CPU time, "
                                         << 5 * kFileSeconds << " s of wall time and " << kFilePeakKiB << " KiB";
}

} // namespace vxtest

// Within the bounds of a file read: CPU time, peak memory, and a wall time that only a freeze
// exceeds on a loaded machine. Use as EXPECT_TRUE(vxtest::withinFileBounds(cost)) << what.
#define EXPECT_FILE_COST_BOUNDED(cost) EXPECT_TRUE(::vxtest::withinFileBounds(cost))
