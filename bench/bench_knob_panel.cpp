// The knob panel's 25 controls of one model: refreshed in place (the same widgets take the new
// values, as a processor report or a scene change does) against built anew. A refresh must stay
// well inside one 16 ms frame.
#include "Widgets/knobFactory/vx_knob_control_widget.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

const QColor kAccent(0xF4, 0xB7, 0x55);

QApplication& app()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // be static.
    static int argc = 1;
    static char name[] = "bench_knob_panel";
    static char* argv[] = {name, nullptr};
    // Qt reads the platform when the application is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made on the first call and shared by later ones, since a process may hold only one
    // QApplication; it is never deleted.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// 25 parameters as a big model has them: 19 knobs, 3 lists, 3 switches.
QList<VXKnobControl> controls(double shift)
{
    QList<VXKnobControl> out;
    for (int i = 0; i < 25; ++i) {
        VXKnobControl c;
        c.id = i;
        c.name = QStringLiteral("Param %1").arg(i);
        c.categoryIndex = 10;
        c.categoryName = QStringLiteral("DLY");
        c.displayMin = 0;
        c.displayMax = 100;
        c.step = 1;
        // The remainder keeps the value inside displayMin to displayMax: control 24 at shift 30
        // gives 102, which wraps to 2.
        c.value = std::fmod(i * 3 + shift, 100);
        c.changeValue = [](double) {};
        c.changeSwitch = [](bool) {};
        c.chooseText = [](const QString&) {};
        // Controls 3, 11 and 19 become lists, and 6, 14 and 22 switches.
        if (i % 8 == 3) {
            c.kind = VXKnobControl::Kind::dropDown;
            c.items = {QStringLiteral("None"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Both")};
            // A step of 1 in shift picks the next of the four items, and below it flips the
            // switches. The index stays valid because callers start shift at 0 or more and only
            // raise it.
            c.selectedText = c.items.at(int(shift) % 4);
            c.buttonPicture = QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_category.png");
        } else if (i % 8 == 6) {
            c.kind = VXKnobControl::Kind::switchButton;
            c.switchOn = int(shift) % 2 == 1;
            c.onPicture = QStringLiteral("assets/image/Switch/edit_btn_para_on_dly.png");
            c.offPicture = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
        } else {
            c.kind = VXKnobControl::Kind::rotaryKnob;
            c.codeing = QStringLiteral("ValToStr_163");
            c.displayType = 0;
        }
        out << c;
    }
    return out;
}

void BM_RefreshInPlace(benchmark::State& state)
{
    // The application must exist before any QWidget is constructed.
    app();
    QWidget panel;
    panel.resize(1300, 400);
    // The empty list makes this first call create the widgets, outside the timed loop, so that the
    // loop measures refreshing alone.
    QList<VXKnobControlWidget*> widgets = vxRefreshKnobControls({}, controls(0), kAccent, &panel);
    panel.show();
    // Handles the events of the first show now, so they don't fall into the first timed refresh.
    QCoreApplication::processEvents();
    double shift = 1;
    for (auto _ : state) {
        widgets = vxRefreshKnobControls(widgets, controls(shift), kAccent, &panel);
        state.PauseTiming(); // the repaint that follows is the same for both
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // Moves every value on, so no iteration refreshes with the values already shown.
        shift += 1;
    }
}
BENCHMARK(BM_RefreshInPlace)->Unit(benchmark::kMillisecond);

void BM_BuildAnew(benchmark::State& state)
{
    app();
    QWidget panel;
    panel.resize(1300, 400);
    panel.show();
    QList<VXKnobControlWidget*> widgets;
    double shift = 1;
    for (auto _ : state) {
        // Deleting the previous set is timed as part of the rebuild, and it keeps old widgets from
        // piling up in the panel. The first iteration has none to delete.
        for (auto* w : widgets)
            delete w;
        // The empty list leaves nothing to reuse, unlike the refresh above, which passes the
        // current widgets.
        widgets = vxRefreshKnobControls({}, controls(shift), kAccent, &panel);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        shift += 1;
    }
}
BENCHMARK(BM_BuildAnew)->Unit(benchmark::kMillisecond);

} // namespace
