// The soak run: the whole editor (its window, its start-up, the real library) against the
// emulated processor, driven from a seed through thousands of random edits, with a faulty cable
// between the two when asked. At each quiet point the editor's picture of the processor (the
// current patch, the patch list, the global blocks) is compared with what the processor holds;
// the first difference ends the run with the seed, the step and the last steps that led there.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// How the cable misbehaves: a fault of WireFaultPorts, or the cable pulled and plugged back.
// reorder: packets towards the editor only; reorderBoth: both ways (the editor's own writes of
// one item may then reach the processor in another order, which no reader can tell).
enum class SoakMode { none, duplicate, reorder, reorderBoth, drop, unplug };

bool soakModeFromName(const QString& name, SoakMode& out);
QString soakModeName(SoakMode mode);

struct SoakOptions {
    uint32_t seed = 1;
    int steps = 200;
    SoakMode mode = SoakMode::none;
    // Percent of the steps made with QtTest input on the window's controls instead of the services.
    int widgetShare = 20;
    // Steps between quiet points: 1 to this many, chosen by the seed.
    int quietEvery = 6;
    // Measure and go on instead of stopping at the first difference (drops, reordering both ways).
    bool measureDrops = false;
    // Memory and open files are checked from this step on (0: no check).
    int resourceFrom = 500;
    int rssLimitKb = 20 * 1024;
    bool verbose = false;
    // The library's send queue paces its packets by this many ms once connected (0: the
    // processor's own 33 ms). Long runs shorten it: the emulated processor needs no pacing.
    int pacingMs = 0;
    // Prints the step, the memory, the open files and the timers every so many steps (0: never).
    int progressEvery = 0;
};

struct SoakResult {
    bool ok = true;
    int stepsRun = 0;
    int quietPoints = 0;
    QString failure;                 // the difference or the fault, with its context
    std::vector<int> stepsUntilDiffer; // drop mode: steps from a clean quiet point to a difference
    int recoveredByRoads = 0;        // drop mode: differences the app's own reads brought back
    int notRecovered = 0;
    long rssAtFromKb = 0, rssAtEndKb = 0;
    int filesAtFrom = 0, filesAtEnd = 0;
    int timersAtFrom = 0, timersAtEnd = 0;
    uint64_t frames = 0;       // frames through the cable while its faults were on
    uint64_t framesSpoilt = 0;
    double seconds = 0;
};

// One run; the QApplication must exist. Prints its progress and result on stdout.
SoakResult runSoak(const SoakOptions& options);

// The command line that repeats a run.
QString soakCommand(const SoakOptions& options);
