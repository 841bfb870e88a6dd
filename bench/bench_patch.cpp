// Reading and writing 300 patches: their section streams, and their ".prst" files on disk.
#include "VXLibTools.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "support/TempDir.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The app reaches the compression tools by name in the process; keep them linked in.
extern "C" __attribute__((used)) void* const vxBenchKeepTools[]
    = { reinterpret_cast<void*>(&toolStartCompress), reinterpret_cast<void*>(&toolStartDecompress) };

constexpr int kPatches = 300;

// Contents depend on the index alone, so both benchmarks work on equal data. Each patch starts
// from initSubData and then gets its own name, parameters and slot numbers.
std::vector<VXModelPreset> patches()
{
    std::vector<VXModelPreset> out;
    for (int i = 0; i < kPatches; ++i) {
        VXModelPreset p;
        p.initSubData();
        p.presetInfo.name = QStringLiteral("Patch %1").arg(i);
        // Every seventh parameter gets a whole number from 0 to 99: patch 2 has 62 at index 0 and
        // 69 at index 7.
        for (int k = 0; k < p.scene.effectSlotAlgroParam.size(); k += 7)
            p.scene.effectSlotAlgroParam[k] = (i * 31 + k) % 100;
        for (int s = 0; s < 12; ++s) {
            // i * 12 + s differs for every slot of every patch: patch 1 begins at 0x0100000C, one
            // past patch 0's last, 0x0100000B.
            p.slot.alg[s] = 0x01000000 + i * 12 + s;
            p.slot.mod[s] = s % 8;
        }
        out.push_back(p);
    }
    return out;
}

void BM_StreamsWriteAndRead300(benchmark::State& state)
{
    const auto all = patches();
    // The patches are built before this loop, so building them is not part of the measured time.
    for (auto _ : state) {
        for (const VXModelPreset& p : all) {
            const VXByteList stream = p.getStreamBytes();
            VXModelPreset back;
            benchmark::DoNotOptimize(back.readData(stream));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
}
BENCHMARK(BM_StreamsWriteAndRead300)->Unit(benchmark::kMillisecond);

void BM_FilesWriteAndRead300(benchmark::State& state)
{
    const auto all = patches();
    // Streams are prepared before timing starts, which leaves export, file reading, decoding and
    // preset creation in the measurement.
    std::vector<VXByteList> streams;
    for (const VXModelPreset& p : all)
        streams.push_back(p.getStreamBytes());
    vxtest::TempDir dir;
    for (auto _ : state) {
        for (int i = 0; i < kPatches; ++i) {
            // Names depend on i alone, so later iterations export to the same 300 paths as the
            // first.
            const QString path = QString::fromStdString(dir.file("p" + std::to_string(i) + ".prst"));
            VXPresetFile::exportPresetToFilePath(path, streams[static_cast<size_t>(i)]);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const auto stream = VXPresetFile::decodePresetFileText(file.readAll());
            benchmark::DoNotOptimize(VXModelPreset::create(*stream, -1));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
}
BENCHMARK(BM_FilesWriteAndRead300)->Unit(benchmark::kMillisecond);

} // namespace
