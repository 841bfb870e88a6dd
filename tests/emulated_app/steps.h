// The scripted steps of qx720_emulated: each is a word and its arguments ("wait main", "shoot
// drum-dialog"), run one after the other. A step may take several turns of the event loop (a
// wait); the runner calls it again until it is done or has failed.
//
// Adding steps: define them in a new file of this folder with VX_EMU_STEP (see steps.cpp).
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class LoopbackMidiPorts;
class QWidget;
namespace emu {
class EmulatedProcessor;
}

// What the steps work on.
struct EmuAppContext {
    QWidget* window = nullptr;
    emu::EmulatedProcessor* processor = nullptr;
    QString shotDir;
    QString language;
};

enum class EmuStepStatus { done, pending, failed };

struct EmuStepCall {
    QStringList args;
    int elapsedMs = 0; // since the step began
    QString* error;    // set with the reason when failing
};

struct EmuStep {
    QString name;
    QString usage;
    std::function<EmuStepStatus(EmuAppContext&, EmuStepCall&)> run;
};

std::vector<EmuStep>& emuSteps();
const EmuStep* findEmuStep(const QString& name);

struct EmuStepRegistrar {
    EmuStepRegistrar(const char* name, const char* usage, std::function<EmuStepStatus(EmuAppContext&, EmuStepCall&)> run)
    {
        emuSteps().push_back({QString::fromUtf8(name), QString::fromUtf8(usage), std::move(run)});
    }
};

#define VX_EMU_STEP_CAT2(a, b) a##b
#define VX_EMU_STEP_CAT(a, b) VX_EMU_STEP_CAT2(a, b)
// VX_EMU_STEP("name", "usage") { ... return EmuStepStatus::done; }  (ctx and call are in scope)
#define VX_EMU_STEP(NAME, USAGE)                                                                           \
    static EmuStepStatus VX_EMU_STEP_CAT(vxEmuStep_, __LINE__)(EmuAppContext & ctx, EmuStepCall & call);   \
    static const EmuStepRegistrar VX_EMU_STEP_CAT(vxEmuStepReg_, __LINE__)(                                \
        NAME, USAGE, VX_EMU_STEP_CAT(vxEmuStep_, __LINE__));                                               \
    static EmuStepStatus VX_EMU_STEP_CAT(vxEmuStep_, __LINE__)([[maybe_unused]] EmuAppContext & ctx,       \
                                                               [[maybe_unused]] EmuStepCall & call)

// The step's argument i as a whole number, or `fallback` when it is missing or not a number.
int intArg(const EmuStepCall& call, int i, int fallback);
// A left click at `at` (the widget's own coordinates), pressed and released on the widget itself.
void clickAt(QWidget* w, QPoint at);

// Splits "wait main; shoot main;quit" into steps (words split at blanks).
std::vector<QStringList> parseEmuSteps(const QString& script);
