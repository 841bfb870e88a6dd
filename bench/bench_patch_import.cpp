// Classifying 300 picked patch files for an import, and what the window feels of it: a 10 ms
// heartbeat timer runs on the UI thread meanwhile, and the longest gap between two of its beats
// is reported beside the wall time. The import reads, Base64-decodes and parses the files on a
// worker and decompresses and reads them on the UI thread one per turn of the event loop; the
// other case does everything on the UI thread in one go.
#include "VXLibTools.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXPresetImport.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// The app reaches the compression tools by name in the process; keep them linked in.
extern "C" __attribute__((used)) void* const vxBenchKeepImportTools[]
    = {reinterpret_cast<void*>(&toolStartCompress), reinterpret_cast<void*>(&toolStartDecompress)};

constexpr int kFiles = 300;

// 300 current-form files of full patches, each a little different.
QStringList writeFiles(const vxtest::TempDir& dir)
{
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        VXModelPreset p;
        p.initSubData();
        p.presetInfo.name = QStringLiteral("Patch %1").arg(i);
        for (int k = 0; k < p.scene.effectSlotAlgroParam.size(); ++k)
            p.scene.effectSlotAlgroParam[k] = double((i * 131 + k * 17) % 1000) / 10.0;
        for (int s = 0; s < 12; ++s) {
            p.slot.alg[s] = 0x01000000 + i * 12 + s;
            p.slot.mod[s] = s % 8;
        }
        const QString path = QString::fromStdString(dir.file("p" + std::to_string(i) + ".prst"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(VXPresetFile::encodePresetFileText(p.getStreamBytes()));
        paths << path;
    }
    return paths;
}

// Runs `work` inside the event loop with a 10 ms heartbeat beside it; returns the longest gap
// between beats (ms) and sets `wallMs`. `work` calls `done` when it has finished.
double heartbeatDuring(const std::function<void(std::function<void()> done)>& work, double* wallMs)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    bool finished = false;
    clock.start();
    beat.start();
    QTimer::singleShot(0, [&] {
        work([&] {
            finished = true;
            *wallMs = double(clock.elapsed());
            // One more beat after the work, so a block at its very end is seen too.
            QTimer::singleShot(15, &loop, &QEventLoop::quit);
        });
    });
    loop.exec();
    return finished ? double(longest) : -1;
}

void BM_Classify300OnWorker(benchmark::State& state)
{
    vxtest::TempDir dir;
    const QStringList paths = writeFiles(dir);
    double gap = 0, wall = 0;
    for (auto _ : state) {
        VXPresetClassifier classifier;
        gap = std::max(gap, heartbeatDuring(
                                [&](std::function<void()> done) {
                                    QObject::connect(&classifier, &VXPresetClassifier::finished, done);
                                    classifier.start(paths);
                                },
                                &wall));
        benchmark::DoNotOptimize(classifier.result().normal.size());
    }
    state.counters["longest_gap_ms"] = gap;
    state.counters["wall_ms"] = wall;
}
BENCHMARK(BM_Classify300OnWorker)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Classify300OnUiThread(benchmark::State& state)
{
    vxtest::TempDir dir;
    const QStringList paths = writeFiles(dir);
    double gap = 0, wall = 0;
    for (auto _ : state) {
        VXPresetImport::Classification result;
        gap = std::max(gap, heartbeatDuring(
                                [&](std::function<void()> done) {
                                    result = VXPresetImport::classify(paths);
                                    done();
                                },
                                &wall));
        benchmark::DoNotOptimize(result.normal.size());
    }
    state.counters["longest_gap_ms"] = gap;
    state.counters["wall_ms"] = wall;
}
BENCHMARK(BM_Classify300OnUiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
