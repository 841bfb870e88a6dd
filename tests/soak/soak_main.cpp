// soak: the editor against the emulated processor through thousands of random edits, from a seed.
//   soak --seed N --steps M [--mode none|duplicate|reorder|drop|unplug] [--measure] [--verbose]
// Ends with 0 when every quiet point agreed and the resources stayed flat; with 1 and the seed, the
// step and the last 50 steps at the first difference.
#include "SoakRun.h"

#include "main_host_window.h"

#include <QApplication>
#include <QCommandLineParser>

#include <algorithm>
#include <malloc.h>
#include <cstdio>

int main(int argc, char** argv)
{
    // One malloc arena: the processor's changes made from threads of the soak's own would each leave
    // glibc an arena of freed memory it keeps, and the run's memory figure would grow with them
    // (about 2 MB per 1000 steps) while the editor's own memory stays flat.
    mallopt(M_ARENA_MAX, 1);
    VXRunner::setApplicationNames();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Random edits against the emulated processor, compared at quiet points."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("seed"), QStringLiteral("the seed (default 1)"), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("seeds"), QStringLiteral("runs each seed of a comma-separated list in turn"), QStringLiteral("list")},
        {QStringLiteral("steps"), QStringLiteral("steps per run (default 200)"), QStringLiteral("n"), QStringLiteral("200")},
        {QStringLiteral("mode"), QStringLiteral("none, duplicate, reorder (towards the editor), reorder-both, drop or unplug (default none)"), QStringLiteral("mode"),
         QStringLiteral("none")},
        {QStringLiteral("widgets"), QStringLiteral("percent of the steps made on the window's controls (default 20)"),
         QStringLiteral("percent"), QStringLiteral("20")},
        {QStringLiteral("resources-from"), QStringLiteral("checks memory and open files from this step on (default 500; 0 off)"),
         QStringLiteral("step"), QStringLiteral("500")},
        {QStringLiteral("measure"), QStringLiteral("on a difference, try the editor's own reads and go on (drop, reorder-both)")},
        {QStringLiteral("verbose"), QStringLiteral("prints every step")},
        {QStringLiteral("pace"), QStringLiteral("the library's send queue sends a packet every ms ms once connected (default 0: the processor's own)"),
         QStringLiteral("ms"), QStringLiteral("0")},
        {QStringLiteral("quiet-every"), QStringLiteral("a quiet point, compared, after 1 to n steps (default 6)"), QStringLiteral("n"),
         QStringLiteral("6")},
        {QStringLiteral("progress"), QStringLiteral("prints the step, memory, open files and timers every n steps (default 0: never)"),
         QStringLiteral("n"), QStringLiteral("0")},
    });
    parser.process(app);

    SoakOptions o;
    o.steps = parser.value(QStringLiteral("steps")).toInt();
    o.widgetShare = parser.value(QStringLiteral("widgets")).toInt();
    o.resourceFrom = parser.value(QStringLiteral("resources-from")).toInt();
    o.measureDrops = parser.isSet(QStringLiteral("measure"));
    o.verbose = parser.isSet(QStringLiteral("verbose"));
    o.progressEvery = parser.value(QStringLiteral("progress")).toInt();
    o.pacingMs = parser.value(QStringLiteral("pace")).toInt();
    o.quietEvery = std::max(1, parser.value(QStringLiteral("quiet-every")).toInt());
    if (!soakModeFromName(parser.value(QStringLiteral("mode")), o.mode)) {
        std::fprintf(stderr, "soak: unknown mode %s\n", qPrintable(parser.value(QStringLiteral("mode"))));
        return 2;
    }
    QStringList seeds = parser.isSet(QStringLiteral("seeds")) ? parser.value(QStringLiteral("seeds")).split(QLatin1Char(','))
                                                              : QStringList{parser.value(QStringLiteral("seed"))};
    int failures = 0;
    for (const QString& s : seeds) {
        o.seed = s.trimmed().toUInt();
        const SoakResult r = runSoak(o);
        std::fprintf(stderr, "soak seed %u mode %s: %d steps, %d quiet points, %llu of %llu frames spoilt, %.1f s, rss %ld -> %ld kB, files %d -> %d, timers %d -> %d: %s\n",
                    o.seed, qPrintable(soakModeName(o.mode)), r.stepsRun, r.quietPoints,
                    static_cast<unsigned long long>(r.framesSpoilt), static_cast<unsigned long long>(r.frames), r.seconds, r.rssAtFromKb, r.rssAtEndKb, r.filesAtFrom,
                    r.filesAtEnd, r.timersAtFrom, r.timersAtEnd, r.ok ? "ok" : "FAILED");
        if (o.measureDrops) {
            QStringList until;
            for (int n : r.stepsUntilDiffer)
                until << QString::number(n);
            std::fprintf(stderr, "  drops: differences after %s steps; brought back by the editor's own reads %d, not %d\n",
                        until.isEmpty() ? "no" : qPrintable(until.join(QLatin1Char(' '))), r.recoveredByRoads, r.notRecovered);
        }
        if (!r.ok) {
            ++failures;
            std::fprintf(stderr, "%s\nrepeat with: %s\n", qPrintable(r.failure), qPrintable(soakCommand(o)));
        }
        std::fflush(stderr);
    }
    return failures == 0 ? 0 : 1;
}
