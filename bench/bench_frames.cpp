// Building and framing a large packet, and taking it apart again.
#include "VXLzo.h"
#include "VXMIDIMessage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A patch-list answer sized payload: names and numbers with some repetition.
std::vector<uint8_t> listPayload()
{
    // 29700 bytes make 300 whole records of 99 bytes, the period that i % 99 walks through below.
    std::vector<uint8_t> p(29700);
    // The fixed seed gives both benchmarks the same bytes on every run, so their times stay
    // comparable.
    uint32_t x = 7;
    for (size_t i = 0; i < p.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // The top five bits add 0 to 31 to 'A'. In each record bytes 0 to 15 are such text, byte
        // 20 is a number and the rest are zero.
        p[i] = (i % 99) < 16 ? static_cast<uint8_t>('A' + (x >> 27)) : static_cast<uint8_t>(i % 99 == 20 ? x >> 24 : 0);
    }
    return p;
}

void BM_BuildAndFrame(benchmark::State& state)
{
    const auto payload = listPayload();
    uint8_t frame[vxconst::kMaxFrameBytes];
    size_t frames = 0;
    for (auto _ : state) {
        // Built anew in each iteration because the inner loop drains it until buildNextFrame
        // returns 0, so construction is timed too.
        VXMIDIMessage m(0x1080000, payload.data(), payload.size(), 0x12, true);
        while (size_t n = m.buildNextFrame(frame)) {
            benchmark::DoNotOptimize(frame[n - 1]);
            ++frames;
        }
    }
    // kAvgIterations divides the total by the iterations, leaving the frames per packet.
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildAndFrame)->Unit(benchmark::kMicrosecond);

void BM_ReassembleAndDecompress(benchmark::State& state)
{
    const auto payload = listPayload();
    VXMIDIMessage m(0x1080000, payload.data(), payload.size(), 0x12, true);
    std::vector<std::vector<uint8_t>> frames;
    uint8_t buf[vxconst::kMaxFrameBytes];
    while (size_t n = m.buildNextFrame(buf))
        frames.emplace_back(buf, buf + n);

    std::vector<uint8_t> packet(m.totalLength);
    std::vector<uint8_t> out(vxlzo::kScratchSize);
    for (auto _ : state) {
        for (const auto& f : frames) {
            // The offset comes in two 7-bit halves, low one first: 5 and 2 give 5 + 2 * 128 = 261.
            const size_t offset = f[11] | size_t(f[12]) << 7;
            // Of each frame, 13 bytes before the data and one after it are left out.
            DecodeToMIDSysEx(packet.data() + offset, static_cast<uint16_t>(packet.size() - offset), f.data() + 13,
                static_cast<uint16_t>(f.size() - 14));
        }
        int n = vxlzo::decompress(packet.data() + 8, vxGetLE32(packet.data() + 4), out.data(), out.size());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReassembleAndDecompress)->Unit(benchmark::kMicrosecond);

} // namespace
