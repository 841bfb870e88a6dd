// Loading a catalogue asset and building the catalogue from it, as happens after every
// firmware-version answer during the handshake.
#include "model/VXAppModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Built on the first call and never deleted. QCoreApplication keeps references to argc and argv,
// so they are static and outlive this call.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_catalogue";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

void loadAsset(benchmark::State& state, const char* relative)
{
    // The application object has to exist before the loop below calls processEvents.
    app();
    VXCatalogueLoadRules rules;
    rules.is720 = true;
    rules.firmwareVersion = QStringLiteral("V1.3.5");
    rules.canUseToneCatch = rules.isAfterTime1 = rules.canUseCommunityAlg = true;
    const QString path = VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(relative));
    auto& center = VXAppModel::current().catalogue();
    for (auto _ : state) {
        // A new QFile for each iteration, so the timed part covers opening and reading the asset
        // as well as parsing it and building the catalogue.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("asset not found");
            // After SkipWithError the loop must be left at once, hence the return.
            return;
        }
        const auto result = center.loadCatalogueText(file.readAll(), rules);
        benchmark::DoNotOptimize(result.ok);
        // Events are delivered in every iteration, so they don't pile up and weigh on later ones.
        state.PauseTiming();
        QCoreApplication::processEvents(); // deliver the completion event outside the timing
        state.ResumeTiming();
    }
}

void BM_LoadCatalogue106(benchmark::State& state)
{
    loadAsset(state, "assets/data/v1.0.6_alg_data.json");
}
void BM_LoadCatalogue107(benchmark::State& state)
{
    loadAsset(state, "assets/data/v1.0.7_alg_data.json");
}

// The JSON reading alone, to tell it from building the catalogue objects.
void BM_ParseJsonOnly107(benchmark::State& state)
{
    QFile file(VXModelManagerCenter::resolveAssetPath(QStringLiteral("assets/data/v1.0.7_alg_data.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("asset not found");
        return;
    }
    // Read once before the loop, so only fromJson and the freeing of its document are timed. It is
    // the asset BM_LoadCatalogue107 loads, so the gap between the two figures is roughly the file
    // reading plus the building.
    const QByteArray bytes = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).isNull());
}

} // namespace

BENCHMARK(BM_ParseJsonOnly107)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogue106)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogue107)->Unit(benchmark::kMillisecond);
