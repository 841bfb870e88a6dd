// What views bind to: every edit and the processor's report of the same change announce it with the
// same specific signal, once per operation, and only when the whole change is stored.
#include "ControlFixture.h"

#include "support/QtTestHelpers.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QMetaEnum>
#include <QSignalSpy>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Assignment = VXModelPresetControl::Assignment;

// Every signal of the controller as a line, with whether the state named by the row was complete
// when the signal came.
class SignalLog {
public:
    // Connects to the controller's signals and writes each one down as a line of text with its
    // arguments, so that a test can compare names, values and order in one step. Without a
    // condition each signal counts as complete.
    SignalLog(VXModelPresetControl& c, std::function<bool()> complete) : _complete(std::move(complete))
    {
        auto add = [this](std::string line) {
            lines.push_back(std::move(line));
            // Evaluated inside the signal's handler, not after the operation, so a signal that
            // comes before the last value is stored is recorded as false even if everything is
            // right in the end.
            completeEachTime.push_back(!_complete || _complete());
        };
        using C = VXModelPresetControl;
        QObject::connect(&c, &C::currentPresetChanged, &_context, [add] { add("currentPresetChanged"); });
        QObject::connect(&c, &C::currentIndexChanged, &_context,
                         [add](int i) { add("currentIndexChanged(" + std::to_string(i) + ")"); });
        QObject::connect(&c, &C::currentSceneChanged, &_context,
                         [add](int s) { add("currentSceneChanged(" + std::to_string(s) + ")"); });
        QObject::connect(&c, &C::sceneChanged, &_context, [add](int s) { add("sceneChanged(" + std::to_string(s) + ")"); });
        QObject::connect(&c, &C::slotChanged, &_context, [add](int s) { add("slotChanged(" + std::to_string(s) + ")"); });
        QObject::connect(&c, &C::parameterChanged, &_context, [add](int scene, int slot, int id) {
            add("parameterChanged(" + std::to_string(scene) + "," + std::to_string(slot) + "," + std::to_string(id) + ")");
        });
        QObject::connect(&c, &C::chainOrderChanged, &_context, [add] { add("chainOrderChanged"); });
        QObject::connect(&c, &C::selectedPositionChanged, &_context,
                         [add](int p) { add("selectedPositionChanged(" + std::to_string(p) + ")"); });
        QObject::connect(&c, &C::assignmentsChanged, &_context, [add](Assignment kind) {
            // The kind is written by its name in the enum, so the expected lines read like
            // assignmentsChanged(exp) and do not depend on the enum's numbers.
            add(std::string("assignmentsChanged(") + QMetaEnum::fromType<Assignment>().valueToKey(int(kind)) + ")");
        });
        QObject::connect(&c, &C::routingChanged, &_context, [add] { add("routingChanged"); });
        QObject::connect(&c, &C::routingReplaced, &_context, [add] { add("routingReplaced"); });
        QObject::connect(&c, &C::presetInfoChanged, &_context, [add] { add("presetInfoChanged"); });
        QObject::connect(&c, &C::effectChainRefresh, &_context, [add] { add("effectChainRefresh"); });
        QObject::connect(&c, &C::presetAnswered, &_context,
                         [add](int i) { add("presetAnswered(" + std::to_string(i) + ")"); });
    }

    std::vector<std::string> lines;
    // Runs in step with the lines: entry n tells whether the state was complete when line n was
    // added.
    std::vector<bool> completeEachTime;

private:
    // Receiver of the connections above. They end when it is destroyed with the log, so a signal
    // that comes later cannot call into a log that is gone. It also lets two logs listen to one
    // controller side by side.
    QObject _context;
    std::function<bool()> _complete;
};

// Copies the float's four bytes as they lie in memory. On a machine that stores the low byte
// first, 0.5 gives 00 00 00 3F, the form used in the messages.
VXByteList f32(float v)
{
    VXByteList b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// Low byte first, so 300 becomes 2C 01. The shifts make this independent of the machine's own byte
// order.
VXByteList i16(int v) { return {uint8_t(v), uint8_t(v >> 8)}; }
VXByteList i32(int v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// A full parameter set of one slot with the same value 25 times, 100 bytes in all.
VXByteList floats25(float v)
{
    VXByteList out;
    for (int i = 0; i < 25; ++i) {
        const VXByteList one = f32(v);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

class SignalTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // With both delays at zero, later writes and patch requests are due as soon as the posted
        // events are drained, so their effects fall inside the operation being logged.
        outbox().setFollowUpGapMs(0);
        c().setPatchRequestDelayMs(0);
        // A model whose 25 parameters each have a default, for the model choice.
        QList<VXControlKnobDef> knobs;
        // The default is half the id, so parameter 24 gets 12. The values differ from each other
        // and stay within the limits 0 and 100.
        for (int id = 0; id < 25; ++id)
            knobs.append({id, 1, -1, double(id) / 2, 0, 100});
        catalogue->models[{3, 0x500}] = knobs;
    }

    // Sets the row's starting state, then runs `change` with a fresh log; the log of that change.
    struct Row {
        const char* name;
        std::function<void(VXModelPresetControl&, VXModelPreset&)> setup;
        std::function<void(VXModelPresetControl&)> edit; // null: the processor alone can do it
        // Where the processor reports the same change, and the bytes it would send. Tests that
        // pass their own change to run() leave both empty, because run() does not read them.
        uint32_t address;
        VXByteList report;
        std::vector<std::string> expected;
        // The state the change must have reached, asked at each signal. An empty function means
        // that the row does not check this.
        std::function<bool(const VXModelPresetControl&)> complete;
    };

    // A copy of what was logged, needed because the log itself ends with run().
    struct Logged {
        std::vector<std::string> lines;
        std::vector<bool> completeEachTime;
    };
    Logged run(const Row& row, const std::function<void()>& change)
    {
        // Brings patch, scene, index, selection and list to one known state before each change.
        // The row's own setup comes last, so that it can override these values, for example by
        // choosing scene 2.
        auto patch = loadPatch();
        c().setCurretScene(0);
        c().setCurretIndex(0);
        c().setSelectModelIndex(0);
        QList<VXPresetListModel> rows(300);
        for (int i = 0; i < 300; ++i)
            rows[i].presetId = i;
        lib().setPresetList(rows);
        if (row.setup)
            row.setup(c(), *patch);
        // Delivers what the setup left waiting before the log is connected. Otherwise a late
        // signal of the setup would be counted as one of the change.
        vxtest::drainPosted();
        SignalLog log(c(), row.complete ? std::function<bool()>([&] { return row.complete(c()); }) : nullptr);
        change();
        // Some announcements may come only with the posted events, so the log is read after they
        // are delivered and before it is destroyed.
        vxtest::drainPosted();
        return {log.lines, log.completeEachTime};
    }
};

TEST_F(SignalTest, AnEditAndItsReportEachAnnounceTheChangeOnceWhenItIsStored)
{
    // The expected lines hold for the edit and for the report, in the same order. For the model
    // row the two store different parameter values, so its condition asks only for model and
    // category. The chain row moves slot 3 behind position 1, which puts it at position 2 and
    // gives 0, 1, 3, 2. The footswitch MIDI report names 1 and 1, and with two entries each that
    // is entry 1 * 2 + 1 = 3, the one the edit uses.
    const std::vector<Row> rows = {
        {"knob value",
         [](auto& c, auto&) { c.setSelectModelIndex(3); },
         [](auto& c) { c.algKnobChangeValue(7, 0.5); },
         0x1040003, concat({i16(3), i16(7), f32(0.5f)}),
         {"parameterChanged(0,3,7)"},
         [](const auto& c) { return c.getAlgParamValue(0, 3, 7) == 0.5; }},
        {"knob value in a scene that takes its own copy",
         [](auto& c, auto&) { c.setSelectModelIndex(3); c.setCurretScene(2); },
         [](auto& c) { c.algKnobChangeValue(7, 0.5); },
         0x1040003, concat({i16(3), i16(7), f32(0.5f)}),
         {"sceneChanged(2)", "parameterChanged(2,3,7)"},
         [](const auto& c) { return c.getAlgParamValue(2, 3, 7) == 0.5 && !c.getSceneFollow(2, 3, 3 * 25 + 7); }},
        {"a model with 25 defaults",
         [](auto& c, auto&) { c.setSelectModelIndex(3); },
         [](auto& c) { c.setSelectModel(3, 3, 0x500); },
         0x1040004, concat({i32(3), i32(3), i32(1), i32(0x500), floats25(2.0f)}),
         {"slotChanged(3)", "effectChainRefresh"},
         [](const auto& c) { return c.getAlgIDWithSlotID(3) == 0x500 && c.getCategoryIDWithSlotID(3) == 3; }},
        {"slot delete",
         nullptr,
         [](auto& c) { c.deleteSlotData(0, 4); },
         0x10A0001, i32(4),
         {"slotChanged(4)", "effectChainRefresh"},
         [](const auto& c) { return c.getAlgIDWithSlotID(4) == -1 && c.getAlgParamValue(0, 4, 24) == -1.0; }},
        {"paste",
         nullptr,
         [](auto& c) { c.parseSlotData(5, 2, 1, 0x200, QList<double>(25, 3.0)); },
         0x10A0002, concat({i16(5), {2, 1}, i32(0x200), floats25(3.0f)}),
         {"slotChanged(5)", "effectChainRefresh"},
         [](const auto& c) { return c.getAlgIDWithSlotID(5) == 0x200 && c.getAlgParamValue(3, 5, 24) == 3.0; }},
        {"the processor copies a slot, masks and all",
         [](auto&, auto& p) { p.scene.follow.para[2 * 25 + 6] = 0x05; },
         nullptr,
         0x10A0000, concat({i16(2), i16(5)}),
         {"slotChanged(5)", "effectChainRefresh"},
         [](const auto& c) { return c.getAlgIDWithSlotID(5) == 0x102 && c.curretPreset()->scene.follow.para[5 * 25 + 6] == 0x05; }},
        {"scene volume",
         [](auto& c, auto&) { c.setCurretScene(2); },
         [](auto& c) { c.setVol(0.42); },
         0x1090001, concat({i16(2), i16(42)}),
         {"sceneChanged(2)"},
         [](const auto& c) { return c.curretPreset()->scene.patchVol[2] == 42 && c.getVol() == 42; }},
        {"scene name",
         nullptr,
         [](auto& c) { c.setSceneName(1, QStringLiteral("Solo"), true); },
         0x1090007, concat({i32(1), {'S', 'o', 'l', 'o', 0, 0, 0, 0}}),
         {"sceneChanged(1)"},
         [](const auto& c) { return c.sceneNames().value(1) == QStringLiteral("Solo"); }},
        {"scene selection",
         nullptr,
         [](auto& c) { c.changeScene(2); },
         0x3000001, concat({i16(2), i16(0)}),
         {"currentSceneChanged(2)"},
         [](const auto& c) { return c.curretScene() == 2; }},
        {"chain order",
         nullptr,
         [](auto& c) { c.effectChainReorder(3, 1, false); },
         0x1040001, {0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11},
         {"chainOrderChanged", "effectChainRefresh"},
         [](const auto& c) { return c.getSlotID(2) == 3 && c.getSlotID(3) == 2; }},
        {"quick knob",
         nullptr,
         [](auto& c) { c.setQKnobTarget(0, 2); },
         0x1020001, {0, 2, 2, 0, 0, 0, 0, 0},
         {"assignmentsChanged(quickKnob)"},
         [](const auto& c) { return c.quickKnobs().obj[0] == 2 && c.quickKnobs().param[0] == 0; }},
        {"EXP range",
         nullptr,
         [](auto& c) { c.setExpRange(1, 2, 10, 90, 0.5, true); },
         0x1060003, concat({i16(1), i16(2), f32(10), f32(90), f32(0.5f)}),
         {"assignmentsChanged(exp)"},
         [](const auto& c) { return c.getExpRangeValue(1, 2, 1) == 90; }},
        {"footswitch",
         nullptr,
         [](auto& c) { c.setFSSettings(0, QStringLiteral("Tap Tempo")); },
         0x1030001, {13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {"assignmentsChanged(footswitch)"},
         [](const auto& c) { return c.footswitches().click[0] == 13; }},
        {"ctrl switch",
         nullptr,
         [](auto& c) { c.setCtrlSetting(1, 4, 1); },
         0x1070001, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         {"assignmentsChanged(ctrl)"},
         [](const auto& c) { return c.getCtrlSwitch(1, 4); }},
        {"footswitch MIDI entry",
         [](auto&, auto& p) { p.presetInfo.fsMidiCount = 2; p.fsMidi = QList<VXModelPresetMidi>(14); },
         [](auto& c) { c.setFSMidiParam(3, 1, 0x40); },
         0x10B0001, concat({i32(1), i32(1), {0xFF, 0x40, 0}}),
         {"assignmentsChanged(midi)"},
         [](const auto& c) { return c.fsMidiEntries().value(3).command == 0x40; }},
        {"routing",
         nullptr,
         [](auto& c) { c.setInputSource(1, 3); },
         0x1050001, concat({i16(1), i16(3)}),
         {"routingChanged"},
         [](const auto& c) { return c.routing().inputSource[1] == 3; }},
        {"the processor's routing summary",
         nullptr,
         nullptr,
         0x105000B, concat({i16(0), i16(6), i16(2), i16(0), {3, 0xFF}}),
         {"routingChanged", "routingReplaced"},
         [](const auto& c) { return c.routing().inputSource[1] == 6 && c.routing().splitNodeAddr == 3 && c.routing().mixerNodeAddr == -1; }},
        {"current patch name",
         nullptr,
         [this](auto&) { lib().presetRename(0, QStringLiteral("Lead")); },
         0x1010001, concat({i32(0), {'L', 'e', 'a', 'd'}}),
         {"presetInfoChanged"},
         [this](const auto& c) { return c.curretPreset()->presetInfo.name == QStringLiteral("Lead") && lib().presetList()[0].name == QStringLiteral("Lead"); }},
        {"unsaved mark",
         nullptr,
         [](auto& c) { c.setPresetStar(1); },
         0x3000003, i32(1),
         {"presetInfoChanged"},
         [](const auto& c) { return c.curretPreset()->star == 1; }},
        {"patch step",
         nullptr,
         [](auto& c) { c.changeCurretIndex(4); },
         0x90000, i16(4),
         {"currentIndexChanged(4)"},
         [](const auto& c) { return c.curretIndex() == 4; }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.edit) {
            SCOPED_TRACE("the edit");
            const Logged log = run(row, [&] { row.edit(c()); });
            EXPECT_EQ(log.lines, row.expected);
            // Each signal must have seen the finished state, the first of two as well. In the row
            // where scene 2 takes its own copy, the knob value has to be stored before
            // sceneChanged is sent.
            EXPECT_EQ(log.completeEachTime, std::vector<bool>(log.lines.size(), true));
        }
        {
            SCOPED_TRACE("the processor's report");
            // run() sets up the patch anew. If the edit's result were still in place, the report
            // would repeat what is held and announce nothing.
            const Logged log = run(row, [&] { router().analysisData(row.address, row.report); });
            EXPECT_EQ(log.lines, row.expected);
            EXPECT_EQ(log.completeEachTime, std::vector<bool>(log.lines.size(), true));
        }
    }
}

TEST_F(SignalTest, ANewPatchIsAnnouncedAsAWholeAndItsDropToo)
{
    // A patch built in memory and turned into bytes, to be read back as the processor's answer.
    // Its name tells it from the one that run() loads.
    auto source = std::make_shared<VXModelPreset>();
    source->init();
    source->initSubData();
    source->presetInfo.name = QStringLiteral("Fresh");
    // Scene 3 is chosen first, so that the new patch's return to scene 0 has something to change
    // and appears in the log.
    const Row row {"patch answer", [](auto& c, auto&) { c.setCurretScene(3); }, nullptr, 0, {}, {},
                   [](const auto& c) { return c.curretPreset() && c.curretPreset()->presetInfo.name == QStringLiteral("Fresh") && c.curretIndex() == 5; }};
    // The answer is the patch's index in four bytes, followed by its data.
    const Logged log = run(row, [&] { router().analysisData(0x1000000, concat({i32(5), source->getStreamBytes()})); });
    // The condition asks for the new name and for index 5 together and must hold at the first line
    // already, so both are stored before anything is announced.
    EXPECT_EQ(log.lines, (std::vector<std::string> {"currentPresetChanged", "currentIndexChanged(5)", "currentSceneChanged(0)",
                                                    "effectChainRefresh", "presetAnswered(5)"}));
    EXPECT_EQ(log.completeEachTime, std::vector<bool>(log.lines.size(), true));

    // A patch the app cannot read changes nothing, and is still an answer (the patch list's
    // stepping waits for one).
    const Row unreadable {"unreadable answer", nullptr, nullptr, 0, {}, {}, nullptr};
    // Three bytes are too few for a patch, so the loaded one stays, and of the five lines above
    // only the answer itself is left.
    const Logged bad = run(unreadable, [&] { router().analysisData(0x1000000, concat({i32(6), {1, 2, 3}})); });
    EXPECT_EQ(bad.lines, (std::vector<std::string> {"presetAnswered(6)"}));
    // An index outside the list is no answer.
    const Logged outside = run(unreadable, [&] { router().analysisData(0x1000000, concat({i32(300), source->getStreamBytes()})); });
    EXPECT_EQ(outside.lines, std::vector<std::string>());

    const Row gone {"unplugged", nullptr, nullptr, 0, {}, {}, [](const auto& c) { return !c.curretPreset() && c.curretIndex() == 0; }};
    // The index is moved to 9 first, so that the drop has to bring it back to 0. At that first
    // signal the patch is still there and the condition is false, which is why only the lines are
    // compared here.
    const Logged dropped = run(gone, [&] { c().setCurretIndex(9); c().resetCurrentPatch(); });
    EXPECT_EQ(dropped.lines, (std::vector<std::string> {"currentIndexChanged(9)", "currentPresetChanged", "currentIndexChanged(0)",
                                                        "effectChainRefresh"}));
}

TEST_F(SignalTest, AReportOfWhatIsHeldAnnouncesNothing)
{
    // The processor's echo of the app's own write, or a report repeated: no signal at all.
    struct Report {
        const char* name;
        uint32_t address;
        VXByteList bytes;
    } reports[] = {
        {"routing summary", 0x105000B, concat({i16(0), i16(6), i16(2), i16(0), {3, 0xFF}})},
        {"knob value", 0x1040003, concat({i16(3), i16(7), f32(0.5f)})},
        {"split node", 0x1050005, i32(2)},
        {"scene", 0x3000001, concat({i16(2), i16(0)})},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.name);
        const Row row {report.name, nullptr, nullptr, 0, {}, {}, nullptr};
        const Logged log = run(row, [&] {
            router().analysisData(report.address, report.bytes);
            vxtest::drainPosted();
            // A second log, connected after the first report has been fully delivered, so it sees
            // only what the repeated report causes. The outer log hears both.
            SignalLog again(c(), nullptr);
            router().analysisData(report.address, report.bytes);
            vxtest::drainPosted();
            EXPECT_EQ(again.lines, std::vector<std::string>());
        });
        // Guards the check before it: a report that was refused the first time would be silent the
        // second time too and prove nothing.
        EXPECT_FALSE(log.lines.empty()) << "the first report changes the patch";
    }
}

TEST_F(SignalTest, EverySceneChosenOrReportedIsReportedOnceAlsoTheOneShownAlready)
{
    // A report, not a change: the drum machine brings the scene's tempo back on each one, so a
    // report of the scene already shown counts too (currentSceneChanged stays silent for it).
    loadPatch();
    // Starts from a scene other than 2, so that the first row is a real change. The rows are not
    // set up one by one: each begins with the scene the one before it left, so their order
    // matters.
    c().setCurretScene(1);
    struct Row {
        const char* name;
        std::function<void()> act;
        // Empty where nothing may be reported: a message of two bytes instead of four, a scene the
        // patch lacks, and a message about something else. The report of scene 7 does count and is
        // announced as the 0 that is shown in its place.
        std::vector<int> reported;
        int current;
    } rows[] = {
        {"chosen here", [&] { c().changeScene(2); }, {2}, 2},
        {"the same chosen again", [&] { c().changeScene(2); }, {2}, 2},
        {"the processor's report of another", [&] { router().analysisData(0x3000001, concat({i16(3), i16(0)})); }, {3}, 3},
        {"the same report again", [&] { router().analysisData(0x3000001, concat({i16(3), i16(0)})); }, {3}, 3},
        {"a report out of range shows scene 0", [&] { router().analysisData(0x3000001, concat({i16(7), i16(0)})); }, {0}, 0},
        {"a report too short", [&] { router().analysisData(0x3000001, i16(2)); }, {}, 0},
        {"a scene the patch lacks", [&] { c().changeScene(9); }, {}, 0},
        {"a knob value", [&] { router().analysisData(0x1040003, concat({i16(3), i16(7), f32(0.25f)})); }, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> reported;
        std::vector<int> currentAtReport;
        // Lives for one row only, and its connection ends with it, so a later row cannot add to
        // vectors that no longer exist.
        QObject context;
        QObject::connect(&c(), &VXModelPresetControl::sceneReported, &context, [&](int scene) {
            reported.push_back(scene);
            // Read while the signal is being delivered. Comparing it with the reported scene shows
            // that the scene was stored first.
            currentAtReport.push_back(c().curretScene());
        });
        row.act();
        vxtest::drainPosted();
        EXPECT_EQ(reported, row.reported);
        EXPECT_EQ(c().curretScene(), row.current);
        EXPECT_EQ(currentAtReport, row.reported) << "announced once the scene is stored";
    }
}

TEST_F(SignalTest, TheEchoOfAKnobStepToAValueNoFloatHoldsAnnouncesNothing)
{
    // The processor holds a parameter as a 32-bit float and echoes it so: a step to 0.1 (or a
    // typed 1.3) comes back as the float nearest to it, which is what the app must already hold.
    auto p = loadPatch();
    for (const double typed : {0.1, 1.3, -7.7, 1e-3}) {
        SCOPED_TRACE(typed);
        c().algKnobChangeValueInSlot(3, 7, typed);
        // For 0.1 the nearest float is about 0.10000000149. If the double 0.1 were kept, the echo
        // would differ from it and be announced as a second change.
        EXPECT_EQ(c().getAlgParamValue(0, 3, 7), double(float(typed)));
        // The edit's own signal is delivered before the next log is connected, so whatever that
        // log holds comes from the echo.
        vxtest::drainPosted();
        SignalLog echo(c(), nullptr);
        router().analysisData(0x1040003, concat({i16(3), i16(7), f32(float(typed))}));
        vxtest::drainPosted();
        EXPECT_EQ(echo.lines, std::vector<std::string>());
    }
}

TEST_F(SignalTest, TheChainRefreshComesOncePerOperationAfterItIsComplete)
{
    auto p = loadPatch();
    int refreshes = 0;
    bool masksCopiedAtRefresh = false;
    QObject context;
    QObject::connect(&c(), &VXModelPresetControl::effectChainRefresh, &context, [&] {
        ++refreshes;
        // Looks at slot 5's mask during the refresh itself. A look after the operation could not
        // tell whether views that read the patch in the refresh saw the old mask.
        masksCopiedAtRefresh = p->scene.follow.para[5 * 25 + 6] == 0x05;
    });
    // A model whose 25 defaults are stored: one refresh, not one per parameter.
    c().setSelectModelIndex(3);
    c().setSelectModel(3, 3, 0x500);
    EXPECT_EQ(refreshes, 1);
    // The processor copies slot 2 to slot 5: the refresh comes once the follow masks are copied too.
    p->scene.follow.para[2 * 25 + 6] = 0x05;
    // Only the counter starts again. The flag is written anew on each refresh, so with exactly one
    // refresh it speaks for the slot copy.
    refreshes = 0;
    router().analysisData(0x10A0000, concat({i16(2), i16(5)}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(masksCopiedAtRefresh);
}

TEST_F(SignalTest, SelectingAPositionIsItsOwnSignalNotTheChainOrderNotice)
{
    loadPatch();
    std::vector<int64_t> notices;
    // Collects the notices that pass over the global event bus, because a selection must not show
    // up there as a change of the chain either.
    auto sub = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
        [&](const VXMessageNoticeEvent& e) { notices.push_back(e.address); });
    QSignalSpy selected(&c(), &VXModelPresetControl::selectedPositionChanged);
    QSignalSpy order(&c(), &VXModelPresetControl::chainOrderChanged);
    c().setSelectModelIndex(5);
    c().setSelectModelIndex(5); // no change, no signal
    vxtest::drainPosted();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 5);
    EXPECT_EQ(order.size(), 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(SignalTest, ThePatchListModelAnnouncesRowsAndKeepsTheSelection)
{
    loadPatch();
    auto* model = lib().presetListModel();
    // Checks the model's answers and row signals as they come, and ends the program at the first
    // contradiction, such as a row count that does not fit an announced change.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<VXPresetListModel> rows(300);
    for (int i = 0; i < 300; ++i) {
        rows[i].presetId = i;
        rows[i].name = QStringLiteral("P%1").arg(i);
    }
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    lib().setPresetList(rows);
    // Filling the empty list replaces its content as a whole, which is the one reset until the
    // list is emptied at the end.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model->rowCount(), 300);
    EXPECT_EQ(model->data(model->index(7)).toString(), QStringLiteral("P7"));

    // Stands for a view's selection. Qt moves its index along with announced row moves but clears
    // it on a model reset, so it shows which of the two the model used.
    QItemSelectionModel selection(model);
    selection.setCurrentIndex(model->index(5), QItemSelectionModel::ClearAndSelect);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);

    // A rename, a style, a copy: that row only.
    lib().presetRename(0, QStringLiteral("Lead")); // row 0 is the current patch
    // Bound before the copies, because row 3 takes its style from row 2 and the check below
    // expects to find it there.
    lib().patchBindStyle(QStringLiteral("Rock"), 2);
    lib().copyPreset(3, 2);
    // The processor's report of a copy, destination first: row 4 takes over row 2. It is the
    // fourth change and belongs to row 4 alone.
    router().analysisData(0x5000003, concat({i32(4), i32(2)}));
    ASSERT_EQ(changed.size(), 4);
    const std::vector<int> changedRows = {changed[0][0].toModelIndex().row(), changed[1][0].toModelIndex().row(),
                                          changed[2][0].toModelIndex().row(), changed[3][0].toModelIndex().row()};
    EXPECT_EQ(changedRows, (std::vector<int> {0, 2, 3, 4}));
    // The first and last index of the changed range are the same, so one row is announced and not
    // a block around it.
    for (const auto& args : changed)
        EXPECT_EQ(args[0].toModelIndex(), args[1].toModelIndex());
    EXPECT_EQ(model->data(model->index(3), VXPresetListItemModel::StyleRole).toString(), QStringLiteral("Rock"));
    EXPECT_EQ(model->data(model->index(3), VXPresetListItemModel::PresetIdRole).toInt(), 3);
    EXPECT_EQ(reset.size(), 1);

    // A move and a swap are row moves: the selected patch stays selected where it went.
    lib().movePreset(0, 5);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    EXPECT_EQ(model->data(selection.currentIndex()).toString(), QStringLiteral("P5"));
    // Swaps rows 0 and 9. One move would shift the rows between them by one, and the second move
    // puts them back, so P5 ends at 9 and P9 at 0.
    router().analysisData(0x5000002, concat({i32(0), i32(9)}));
    EXPECT_EQ(selection.currentIndex().row(), 9);
    EXPECT_EQ(model->data(selection.currentIndex()).toString(), QStringLiteral("P5"));
    EXPECT_EQ(model->data(model->index(0)).toString(), QStringLiteral("P9"));
    EXPECT_EQ(moved.size(), 3); // one for the move, two for the swap
    EXPECT_EQ(reset.size(), 1);

    // A new list answer of the same 300 rows changes data, not the rows.
    lib().setPresetList(rows);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_TRUE(selection.currentIndex().isValid());
    // Unplugged: the list empties.
    lib().setPresetList({});
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(SignalTest, AListAnswerAnnouncesTheStyleListOnce)
{
    loadPatch();
    VXByteList answer(8700, 0);
    // Numbers low byte first from 0, and styles of 10 bytes from 5700 on, the layout of an answer
    // of 8700 bytes. The zero fill ends each style's text.
    for (int i = 0; i < 300; ++i) {
        answer[2 * i] = uint8_t(i);
        answer[2 * i + 1] = uint8_t(i >> 8);
        const char* style = i % 2 ? "Rock" : "Blues";
        std::memcpy(answer.data() + 5700 + 10 * i, style, std::strlen(style));
    }
    QSignalSpy styles(&lib(), &VXPresetLibrary::styleListChanged);
    router().analysisData(0x1080000, answer);
    // The 300 rows hold just two different styles. The signal comes once for the whole answer, not
    // once for each row or each new style.
    EXPECT_EQ(styles.size(), 1);
    // Row 0 has Blues, so the expected order fits both the first appearance in the list and the
    // alphabet.
    EXPECT_EQ(lib().styleList(), (QStringList {QStringLiteral("Blues"), QStringLiteral("Rock")}));
    EXPECT_EQ(lib().presetList().size(), 300);
}

} // namespace
