// One full paint of the global EQ graph at the page's design size (954 x 580), offscreen, as a
// handle drag repaints it: eight curves of 1652 points and their sum, all eight filters on. The
// figure to hold it against is a 16.7 ms frame.
#include "Views/Global/eq/vx_global_eq_painter.h"
#include "model/VXGlobalEQModel.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>

namespace {

std::array<double, VXGlobalEQModel::kFilterParamCount> everyFilterOn()
{
    return {1, 80, 0.71,           // Low Cut
            1, 120, 0.71, 6,       // Low Shelf
            1, 250, 1.2, -4,       // Band 1
            1, 800, 0.71, 3,       // Band 2
            1, 2500, 2.0, -6,      // Band 3
            1, 6000, 0.9, 4,       // Band 4
            1, 9000, 0.71, -3,     // High Shelf
            1, 15000, 0.71};       // High Cut
}

void BM_GlobalEQFullPaint(benchmark::State& state)
{
    const VXGlobalEQPainter painter(954, 580);
    QImage image(int(painter.width()) + 1, int(painter.height()) + 1, QImage::Format_ARGB32_Premultiplied);
    const auto params = everyFilterOn();
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(p, params, QColor(0xF4, 0xB7, 0x55));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GlobalEQFullPaint)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The curves alone, without drawing.
void BM_GlobalEQCurves(benchmark::State& state)
{
    for (auto _ : state)
        for (int type = 0; type < 8; ++type)
            benchmark::DoNotOptimize(VXGlobalEQPainter::globelEQFilter(type, 6, 1000, 0.71));
}
BENCHMARK(BM_GlobalEQCurves)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
