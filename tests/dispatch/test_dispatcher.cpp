// The reply dispatcher: for each address, what one answer of the processor does to the model,
// which events it fires, and that it never writes anything back.
#include "control/ControlFixture.h"
#include "model/GlobalDataStruct.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXUserIRList.h"
#include "support/QtTestHelpers.h"
#include "thirdTools/EventBus/vx_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Feeds processor answers, given as an address and raw payload bytes, to the router and compares
// the resulting model, events and outgoing messages with expected values. The small helpers build
// payloads; send() delivers one and lets posted work finish, so expectations can follow at once.
// Single reports are written as table rows of payload, optional setup and expectation, and run()
// gives each row a freshly loaded patch and list. Exchanges that depend on several messages, such
// as a patch choice crossing a report, have tests of their own. Numbers go low byte first, and
// scene values lie in flat lists indexed by scene, then slot, then parameter.
VXByteList i16(int v) { return coverIntToList2(v); }
VXByteList i32(int64_t v) { return coverIntToList4(v); }
// The tests use values that a 32-bit float holds exactly, such as 0.25, 2.5 or 90, so EXPECT_EQ
// against a double is sound. A value like 0.1 would come back slightly different and need a
// tolerance.
VXByteList f32(double v) { return coverFloatTocharList(v); }
// Builds the parameter block of one slot as a rising ramp: floats25(10.0) gives 10 to 34.
// Neighbours differ, so checking the first and the last value also reveals a block stored at a
// shifted index.
VXByteList floats25(double first)
{
    VXByteList out;
    for (int i = 0; i < 25; ++i) {
        const VXByteList f = f32(first + i);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}
// Names travel in fields of fixed width. The rest of the field stays zero, and a string longer
// than the field is cut without a terminating zero.
VXByteList text(const char* s, size_t width)
{
    VXByteList out(width, 0);
    std::memcpy(out.data(), s, std::min(width, std::strlen(s)));
    return out;
}

// Records what the dispatcher announces: bus events through subscriptions, and the two Qt signals
// through connections. Each handler stores a copy, so a test can inspect it after send() returns.
class DispatchTest : public ControlTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because everything below reaches the bus, the library and
        // the IR list through root.
        ControlTest::SetUp();
        root->globalSettings().setFirwareVersion(QStringLiteral("V1.3.5")); // the firmware text of the rules
        auto& bus = root->eventBus();
        _subs.push_back(bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) { notices.push_back(e); }));
        _subs.push_back(bus.subscribe<VXOperateEvent>([this](const VXOperateEvent& e) { operates.push_back(e); }));
        _subs.push_back(bus.subscribe<VXSlotTimeEvent>([this](const VXSlotTimeEvent& e) { slotTimes.push_back(e); }));
        // _context is the receiver object, so Qt drops this connection when the fixture is
        // destroyed, and the lambda cannot outlive the vector it fills.
        QObject::connect(&root->presetLibrary(), &VXPresetLibrary::presetExported, &_context,
                         [this](int index, const VXByteList& stream) { exports.emplace_back(index, stream); });
        QObject::connect(&root->userIRs(), &VXUserIRList::renameAnswered, &_context,
                         [this](const VXByteList& data) { renameAnswers.push_back(data); });
    }
    void TearDown() override
    {
        // The subscriptions go before the base tear-down, while the bus they belong to still
        // exists.
        _subs.clear();
        ControlTest::TearDown();
    }
    void send(uint32_t address, const VXByteList& bytes)
    {
        router().analysisData(address, bytes);
        // Work that the dispatcher posts to the event loop would otherwise run after the
        // expectations. Draining it here makes send() behave as one finished step.
        vxtest::drainPosted();
    }
    // The patch list of 300 rows named "P<i>".
    void loadList()
    {
        // Row i has id i and name "P<i>", so after a swap, copy or move the name tells which row
        // the content came from and the id tells where it now sits.
        QList<VXPresetListModel> rows;
        for (int i = 0; i < 300; ++i) {
            VXPresetListModel row;
            row.presetId = i;
            row.name = QStringLiteral("P%1").arg(i);
            rows.append(row);
        }
        lib().setPresetList(rows);
    }

public:
    // These are public because the row lambdas receive a DispatchTest&, and a derived class may
    // not reach protected members through a reference to its base.
    std::vector<VXMessageNoticeEvent> notices;
    std::vector<VXOperateEvent> operates;
    std::vector<VXSlotTimeEvent> slotTimes;
    std::vector<std::pair<int, VXByteList>> exports;
    std::vector<VXByteList> renameAnswers;

private:
    // Holds the subscriptions for as long as the test wants events; clearing the list gives them
    // up.
    std::vector<EventSubscription> _subs;
    QObject _context;
};

// ---------------------------------------------------------------- the table

struct Row {
    // Printed with a failure through SCOPED_TRACE. Many rows share an address, so the text must
    // tell them apart.
    const char* what;
    uint32_t address;
    // A function rather than ready bytes, so the payload is built when its row runs, after the
    // setup.
    std::function<VXByteList()> payload;
    std::function<void(DispatchTest&, VXModelPreset&)> setup; // may be empty
    // Gets the patch that was loaded for the row. A row that expects the current patch to be
    // replaced must look it up through the control instead.
    std::function<void(DispatchTest&, VXModelPreset&)> expect;
};

// Adds the row loop and public forwarders to fixture members. Row lambdas see the base type, so
// they cast to this class to use the forwarders; the cast is valid because run() passes this very
// object.
class DispatchTableTest : public DispatchTest {
public:
    // Patch, list, current scene and index, sent messages, notices and operate events start afresh
    // for each row. The slotTimes, exports and renameAnswers lists keep growing during a run, so
    // no more than one row per run may expect exactly one entry in any of them.
    void run(const std::vector<Row>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            // An earlier row may have left another scene or index current, and both decide where
            // some reports are stored.
            c().setCurretScene(0);
            c().setCurretIndex(0);
            auto p = loadPatch();
            loadList();
            // Cleared after loading and before the setup, so what loading sent is not counted,
            // while anything the setup sends would be.
            sent.clear();
            notices.clear();
            operates.clear();
            // Calling an empty std::function throws std::bad_function_call, so rows without a
            // setup are skipped here.
            if (row.setup)
                row.setup(*this, *p);
            send(row.address, row.payload());
            row.expect(*this, *p);
        }
    }
    VXModelPresetControl& ctl() { return c(); }
    VXAppModel& app() { return *root; }
    std::shared_ptr<FakeCatalogue>& cat() { return catalogue; }
    std::vector<SentMessage>& out() { return sent; }
};

TEST_F(DispatchTableTest, PatchEditingRows)
{
    const std::vector<Row> rows = {
        { "0x1010001 renames a row that is not current", 0x1010001,
            [] { return concat({ i32(7), text("Lead", 17) }); },
            [](DispatchTest& t, VXModelPreset&) { static_cast<DispatchTableTest&>(t).ctl().setCurretIndex(3); },
            [](DispatchTest& t, VXModelPreset& p) {
                // The payload is a 32-bit row index, 7, and a 17-byte name. The current index is
                // 3, so row 7 alone is renamed and the loaded patch keeps its own name.
                auto& lib = static_cast<DispatchTableTest&>(t).app().presetLibrary();
                EXPECT_EQ(lib.presetList()[7].name, QStringLiteral("Lead"));
                EXPECT_EQ(lib.presetList()[3].name, QStringLiteral("P3"));
                EXPECT_NE(p.presetInfo.name, QStringLiteral("Lead"));
            } },
        { "0x1010001 renames the current row and the current patch", 0x1010001,
            [] { return concat({ i32(3), text("Lead", 17) }); },
            [](DispatchTest& t, VXModelPreset&) { static_cast<DispatchTableTest&>(t).ctl().setCurretIndex(3); },
            [](DispatchTest& t, VXModelPreset& p) {
                // The index in the payload now equals the current one, so the same name must reach
                // two places: the list row and the loaded patch.
                EXPECT_EQ(static_cast<DispatchTableTest&>(t).app().presetLibrary().presetList()[3].name, QStringLiteral("Lead"));
                EXPECT_EQ(p.presetInfo.name, QStringLiteral("Lead"));
            } },
        { "0x1010001 beyond the list", 0x1010001, [] { return concat({ i32(300), text("X", 17) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                // Index 300 is one past the last row, 299. All rows are compared, because an index
                // clamped or wrapped by mistake would rename some valid row. ASSERT leaves the
                // lambda at the first difference instead of reporting up to 300 of them.
                for (int i = 0; i < 300; ++i)
                    ASSERT_EQ(static_cast<DispatchTableTest&>(t).app().presetLibrary().presetList()[i].name, QStringLiteral("P%1").arg(i));
            } },
        { "0x1020001 quick knob target and parameter", 0x1020001, [] { return hexBytes("01 05 02 00 02 00 00 09"); },
            {},
            [](DispatchTest&, VXModelPreset& p) {
                // Byte 0 is the knob, 1, byte 1 its target, 5, and the last byte the parameter, 9.
                // The five bytes between them are not checked here.
                EXPECT_EQ(p.qKnob.obj[1], 5);
                EXPECT_EQ(p.qKnob.param[1], 9);
            } },
        { "0x1020001 knob outside the list", 0x1020001, [] { return hexBytes("03 05 02 00 02 00 00 09"); },
            [](DispatchTest&, VXModelPreset& p) { p.qKnob.obj = { 0, 0, 0 }; },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.qKnob.obj, (QList<int> { 0, 0, 0 })); } },
        { "0x1020001 short", 0x1020001, [] { return hexBytes("01 05 02 00 02 00 00"); },
            [](DispatchTest&, VXModelPreset& p) { p.qKnob.obj = { 0, 0, 0 }; },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.qKnob.obj, (QList<int> { 0, 0, 0 })); } },
        { "0x1030001 click functions signed", 0x1030001, [] { return hexBytes("01 02 FF 33"); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.fs.click, (QList<int> { 1, 2, -1, 51 })); } },
        { "0x1040001 chain order", 0x1040001, [] { return hexBytes("0B 0A 09 08 07 06 05 04 03 02 01 00"); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // The twelve bytes go into the order list as they come: seq[0] is 0x0B, which is
                // 11, and seq[11] is 0.
                EXPECT_EQ(p.slot.seq, (QList<int> { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }));
            } },
        { "0x1040001 shorter than the slot count is ignored", 0x1040001,
            [] { return hexBytes("0B 0A 09 08 07 06 05 04 03 02 01"); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.slot.seq[0], 0); } },
        { "0x1040002 model and state of a slot", 0x1040002, [] { return hexBytes("03 02 00 02 00 00 00"); },
            [](DispatchTest& t, VXModelPreset&) { static_cast<DispatchTableTest&>(t).ctl().setCurretScene(0); },
            [](DispatchTest&, VXModelPreset& p) {
                // The bytes read as slot 03, category 02, algorithm 00 02 00 00 and state 00. Low
                // byte first, the algorithm is 0x200.
                EXPECT_EQ(p.slot.mod[3], 2);
                EXPECT_EQ(p.slot.alg[3], 0x200);
                EXPECT_EQ(p.scene.effectSlotState[3], 0);
            } },
        { "0x1040002 echo of a slot delete: the category is -1, not 255", 0x1040002,
            [] { return hexBytes("02 FF FF FF FF FF 00"); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // After slot 02 come the category FF, the algorithm FF FF FF FF and the state 00.
                // The category is a single byte and must be read as signed, or an emptied slot
                // would appear to have category 255.
                EXPECT_EQ(p.slot.mod[2], -1);
                EXPECT_EQ(p.slot.alg[2], -1);
                EXPECT_EQ(p.scene.effectSlotState[2], 0);
            } },
        { "0x1040002 echo of a slot delete lets go of the quick knobs on its position", 0x1040002,
            [] { return hexBytes("02 FF FF FF FF FF 00"); },
            [](DispatchTest&, VXModelPreset& p) {
                p.slot.seq.swapItemsAt(2, 6); // slot 2 sits at position 6
                // Knob targets are chain positions, not slot numbers. After the swap, deleting
                // slot 2 frees position 6, so both knobs with 6 become -1, while the knob with 2
                // points at another slot and stays.
                p.qKnob.obj = { 6, 2, 6 };
            },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.qKnob.obj, (QList<int> { -1, 2, -1 })); } },
        { "0x1040002 a model placed: the quick knobs and pedal targets on it start at parameter 0", 0x1040002,
            [] { return hexBytes("03 02 00 02 00 00 01"); },
            [](DispatchTest&, VXModelPreset& p) {
                // The model is placed in slot 3. Knob 0 points there and its parameter goes from 7
                // to 0; the knobs on 4 and 0 keep 7. The pedal target at index 1 also points at 3,
                // so its 9 becomes 0.
                p.qKnob.obj = { 3, 4, 0 };
                p.qKnob.param = { 7, 7, 7 };
                p.exp.expTargetAlgorObjectList[1] = 3;
                p.exp.expTargetAlgorEffectNum[1] = 9;
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.qKnob.param, (QList<int> { 0, 7, 7 }));
                EXPECT_EQ(p.exp.expTargetAlgorEffectNum[1], 0);
            } },
        { "0x1040002 a model placed: its parameters start at its defaults, following scene 0 again", 0x1040002,
            [] { return hexBytes("03 02 00 02 00 00 01"); },
            [](DispatchTest& t, VXModelPreset& p) {
                auto& tt = static_cast<DispatchTableTest&>(t);
                // The key must equal the category 2 and algorithm 0x200 of the payload, or the
                // defaults 12 and 34 would not be found for the new model.
                tt.cat()->models[{ 2, 0x200 }] = { VXControlKnobDef { 0, 0, -1, 12.0, 0, 100 },
                                                   VXControlKnobDef { 1, 0, -1, 34.0, 0, 100 } };
                p.scene.effectSlotAlgroParam[3 * 25 + 0] = 99.0; // the old model's knob, echoed late
                // A mask of 0 means that no scene follows scene 0 for this parameter. Placing the
                // model must bring it back to 255, with every bit set.
                p.scene.follow.para[3 * 25 + 1] = 0;
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.effectSlotAlgroParam[3 * 25 + 0], 12.0);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[3 * 25 + 1], 34.0);
                EXPECT_EQ(p.scene.follow.para[3 * 25 + 1], 255);
                EXPECT_EQ(p.scene.effectSlotState[3], 1);
            } },
        { "0x1040002 slot beyond the chain", 0x1040002, [] { return hexBytes("0C 02 00 02 00 00 00"); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.slot.mod.value(12, -99), -99); } },
        { "0x1040003 in an untouched scene copies scene 0 first", 0x1040003,
            [] { return concat({ i16(2), i16(5), f32(1.0) }); },
            [](DispatchTest& t, VXModelPreset& p) {
                static_cast<DispatchTableTest&>(t).ctl().setCurretScene(3);
                // Despite its name, empty is 0 for a scene without data of its own, which shows
                // scene 0, and 1 for a scene that has its own.
                p.scene.empty[3] = 0;
                // Scene 0 gets 0.0 here so that the reported 1.0 differs from it. A write that
                // landed in scene 0 by mistake would then be visible.
                p.scene.effectSlotAlgroParam[2 * 25 + 5] = 0.0;
            },
            [](DispatchTest&, VXModelPreset& p) {
                // A parameter sits at scene * 12 * 25 + slot * 25 + parameter. Scene 3 starts at
                // 900, so slot 2, parameter 5 is at 955, and the copied slot 4, parameter 1 at
                // 1001.
                const int base = 3 * 12 * 25;
                EXPECT_EQ(p.scene.effectSlotAlgroParam[base + 2 * 25 + 5], 1.0);
                // The loaded patch holds slot * 100 + parameter in scene 0, so 4 * 100 + 1 = 401
                // identifies both the source slot and the source parameter.
                EXPECT_EQ(p.scene.effectSlotAlgroParam[base + 4 * 25 + 1], 401.0); // copied from scene 0
                EXPECT_EQ(p.scene.empty[3], 1);
                // Follow masks have one bit per scene, and a set bit means the value is taken from
                // scene 0. Index 55 is 2 * 25 + 5; bit 3 must be clear now that scene 3 has its
                // own value there.
                EXPECT_EQ(p.scene.follow.para[55] & (1 << 3), 0);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[2 * 25 + 5], 0.0); // scene 0 unchanged
            } },
        { "0x1040003 short", 0x1040003, [] { return concat({ i16(2), i16(5), hexBytes("00 00 80") }); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.scene.effectSlotAlgroParam[55], 205.0); } },
        { "0x1040004 a whole slot without scene rules", 0x1040004,
            [] { return concat({ i32(4), i32(3), i32(0), i32(0x300), floats25(10.0) }); },
            [](DispatchTest& t, VXModelPreset& p) {
                auto& tt = static_cast<DispatchTableTest&>(t);
                tt.ctl().setCurretScene(2);
                // Scene 2 is given data of its own beforehand, so this row shows the plain storing
                // of a slot and not the first copy from scene 0.
                p.scene.empty[2] = 1;
                p.scene.follow.sta[4] = 0;
                // The new model is known to the catalogue but has no knobs, so it brings no
                // default values that could mix with the 25 floats of the payload.
                tt.cat()->models[{ 3, 0x300 }] = {};
            },
            [](DispatchTest&, VXModelPreset& p) {
                // 2 * 300 + 4 * 25 = 700. The ramp from 10 to 34 therefore fills 700 to 724, in
                // the current scene.
                const int start = 2 * 12 * 25 + 4 * 25;
                EXPECT_EQ(p.slot.mod[4], 3);
                EXPECT_EQ(p.slot.alg[4], 0x300);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[start], 10.0);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[start + 24], 34.0);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[4 * 25], 400.0); // scene 0 untouched
                EXPECT_EQ(p.scene.effectSlotState[2 * 12 + 4], 0);
                EXPECT_EQ(p.scene.follow.sta[4], 255); // the slot's follow masks start again
            } },
        { "0x1040004 one float short", 0x1040004,
            [] {
                // Four 32-bit numbers and 25 floats make 116 bytes. Without the last byte the
                // final float is incomplete, and the whole report is dropped: not even the
                // category and algorithm, which did arrive complete, are stored.
                VXByteList b = concat({ i32(4), i32(3), i32(0), i32(0x300), floats25(10.0) });
                b.pop_back();
                return b;
            },
            {},
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.slot.mod[4], 4);
                EXPECT_EQ(p.slot.alg[4], 0x104);
            } },
        { "0x1050001 input source of chain 1", 0x1050001, [] { return concat({ i16(1), i16(3) }); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.temp.inputSource.value(1), 3); } },
        { "0x1050002 chain outside the list", 0x1050002, [] { return concat({ i16(2), i16(3) }); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.temp.outputSource.size(), 2); } },
        { "0x1050005 split node position", 0x1050005, [] { return i32(6); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.temp.splitNodeAddr, 6); } },
        { "0x1050006 mix node position", 0x1050006, [] { return i32(9); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.temp.mixerNodeAddr, 9); } },
        { "0x1050007 split mode 0 takes the first default parameters", 0x1050007, [] { return i32(0); },
            [](DispatchTest&, VXModelPreset& p) { p.temp.splitNodeModeParam = { 9, 9 }; },
            [](DispatchTest&, VXModelPreset& p) {
                // The setup fills the parameter list with two 9s, so the defaults can be there
                // afterwards only if the mode change replaced the list.
                EXPECT_EQ(p.temp.splitNodeMode, 0);
                EXPECT_EQ(p.temp.splitNodeModeParam, VXModelPreset::splitDefaultMode1Param);
            } },
        { "0x1050007 any other split mode takes the second", 0x1050007, [] { return i32(2); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // Mode 2 stands for the branch that is not 0. The two default lists are chosen by
                // comparing with 0, not by looking the mode up.
                EXPECT_EQ(p.temp.splitNodeMode, 2);
                EXPECT_EQ(p.temp.splitNodeModeParam, VXModelPreset::splitDefaultMode2Param);
            } },
        { "0x1050008 mix mode", 0x1050008, [] { return i32(1); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.temp.mixerNodeMode, 1); } },
        { "0x1050009 split parameter", 0x1050009, [] { return concat({ i32(1), f32(0.25) }); },
            [](DispatchTest&, VXModelPreset& p) { p.temp.splitNodeModeParam = { 0, 0, 0 }; },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.temp.splitNodeModeParam, (QList<double> { 0, 0.25, 0 })); } },
        { "0x105000A mix parameter beyond the list", 0x105000A, [] { return concat({ i32(3), f32(0.25) }); },
            [](DispatchTest&, VXModelPreset& p) { p.temp.mixerNodeModeParam = { 0, 0, 0 }; },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.temp.mixerNodeModeParam, (QList<double> { 0, 0, 0 })); } },
        { "0x105000B both chains at once", 0x105000B, [] { return hexBytes("01 00 02 00 03 00 04 00 05 FF"); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // The first eight bytes are four 16-bit numbers, two inputs and then two outputs.
                // The node positions are single signed bytes, so 05 is 5 and FF is -1.
                EXPECT_EQ(p.temp.inputSource, (QList<int> { 1, 2 }));
                EXPECT_EQ(p.temp.outputSource, (QList<int> { 3, 4 }));
                EXPECT_EQ(p.temp.splitNodeAddr, 5);
                EXPECT_EQ(p.temp.mixerNodeAddr, -1);
            } },
        { "0x1060002 pedal target and parameter", 0x1060002, [] { return hexBytes("01 02 04 01 00 01 00 00 06"); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // Each pedal has four targets in one flat list: pedal 1, target 2 is at 1 * 4 + 2
                // = 6. Byte 2 of the payload is the object, 4, and the last byte the parameter, 6.
                EXPECT_EQ(p.exp.expTargetAlgorObjectList[1 * 4 + 2], 4);
                EXPECT_EQ(p.exp.expTargetAlgorEffectNum[1 * 4 + 2], 6);
            } },
        { "0x1060003 pedal range", 0x1060003, [] { return concat({ i16(0), i16(1), f32(10), f32(90), f32(0.5) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // Pedal 0, target 1 gives index 1 in all three lists. The floats arrive in the
                // order minimum, maximum, curve.
                EXPECT_EQ(p.exp.expTargetAlgorMin[1], 10.0);
                EXPECT_EQ(p.exp.expTargetAlgorMax[1], 90.0);
                EXPECT_EQ(p.exp.expTargetAlgorCurve[1], 0.5);
            } },
        { "0x1070001 ctrl row", 0x1070001, [] { return hexBytes("02 01 00 01 00 01 00 01 00 01 00 01 FF"); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // Byte 0 picks row 2, whose twelve entries take indexes 24 to 35. The last byte,
                // FF, is kept as 255 here, unlike the category byte of a slot, which becomes -1.
                EXPECT_EQ(p.ctrl.ctrlTargetSlot[2 * 12], 1);
                EXPECT_EQ(p.ctrl.ctrlTargetSlot[2 * 12 + 11], 255);
            } },
        { "0x1090001 scene volume owns its value", 0x1090001, [] { return concat({ i16(2), i16(55) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.patchVol[2], 55);
                // Bit 2 belongs to scene 2. If it stayed set, the scene would still take its
                // volume from scene 0 and the stored 55 would not show.
                EXPECT_EQ(p.scene.follow.vol & (1 << 2), 0);
            } },
        // The unit's volume or tempo for a scene that showed scene 0 for everything: the processor's
        // scene took scene 0's data first, so its other values are scene 0's, not left-overs.
        { "0x1090001 for a scene without data of its own takes scene 0's data first", 0x1090001,
            [] { return concat({ i16(2), i16(55) }); },
            [](DispatchTest&, VXModelPreset& p) {
                // Everything placed in scene 2 here is stale on purpose: tempo 99, an off state
                // and -5.0. Scene 0 has 120, 1 and 401 in those places, so each expectation tells
                // whether the copy was made.
                p.scene.empty[2] = 0;
                p.scene.patchTempo[2] = 99;
                p.scene.effectSlotState[2 * 12 + 3] = 0;
                p.scene.effectSlotAlgroParam[2 * 12 * 25 + 4 * 25 + 1] = -5.0;
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.empty[2], 1);
                EXPECT_EQ(p.scene.patchVol[2], 55);
                EXPECT_EQ(p.scene.patchTempo[2], 120);
                EXPECT_EQ(p.scene.effectSlotState[2 * 12 + 3], 1);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[2 * 12 * 25 + 4 * 25 + 1], 401.0);
                EXPECT_EQ(p.scene.follow.vol & (1 << 2), 0);
                EXPECT_EQ(p.scene.follow.bpm & (1 << 2), 1 << 2); // still shows scene 0's tempo
            } },
        { "0x1090001 for a scene with data of its own keeps its other values", 0x1090001,
            [] { return concat({ i16(2), i16(55) }); },
            [](DispatchTest&, VXModelPreset& p) {
                // The counterpart of the row before: with empty at 1 the copy must not happen, or
                // the scene's own 99 and -5.0 would be lost to a mere volume change.
                p.scene.empty[2] = 1;
                p.scene.patchTempo[2] = 99;
                p.scene.effectSlotAlgroParam[2 * 12 * 25 + 4 * 25 + 1] = -5.0;
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.patchVol[2], 55);
                EXPECT_EQ(p.scene.patchTempo[2], 99);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[2 * 12 * 25 + 4 * 25 + 1], -5.0);
            } },
        { "0x1090001 for scene 0", 0x1090001, [] { return concat({ i16(0), i16(31) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // Scene 0 is the source of such copies and needs none itself. The volume goes
                // straight in and the scene counts as having data.
                EXPECT_EQ(p.scene.patchVol[0], 31);
                EXPECT_EQ(p.scene.empty[0], 1);
            } },
        { "0x1090002 scene tempo", 0x1090002, [] { return concat({ i16(1), i16(150) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.patchTempo[1], 150);
                EXPECT_EQ(p.scene.follow.bpm & (1 << 1), 0);
            } },
        { "0x1090002 for a scene without data of its own takes scene 0's data first", 0x1090002,
            [] { return concat({ i16(3), i16(150) }); },
            [](DispatchTest&, VXModelPreset& p) {
                // The same rule as for the volume, with the roles exchanged: the tempo gets its
                // own value and loses its follow bit, while the volume is scene 0's 70 instead of
                // the left-over 9 and keeps its bit.
                p.scene.empty[3] = 0;
                p.scene.patchVol[3] = 9;
                p.scene.effectSlotAlgroParam[3 * 12 * 25 + 2 * 25 + 5] = -5.0;
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.empty[3], 1);
                EXPECT_EQ(p.scene.patchTempo[3], 150);
                EXPECT_EQ(p.scene.patchVol[3], 70);
                // Index 3 * 300 + 2 * 25 + 5 = 955 takes scene 0's 2 * 100 + 5 = 205.
                EXPECT_EQ(p.scene.effectSlotAlgroParam[3 * 12 * 25 + 2 * 25 + 5], 205.0);
                EXPECT_EQ(p.scene.follow.bpm & (1 << 3), 0);
                EXPECT_EQ(p.scene.follow.vol & (1 << 3), 1 << 3);
            } },
        { "0x1090002 tempo outside 40..300 is ignored", 0x1090002, [] { return concat({ i16(1), i16(39) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // 39 is the first value below the range. The mask must still be 255, so the range
                // is checked before the follow bit is cleared; otherwise the scene would stop
                // following without having a valid tempo.
                EXPECT_EQ(p.scene.follow.bpm, 255);
                EXPECT_NE(p.scene.patchTempo[1], 39);
            } },
        { "0x1090004 equal states leave the masks", 0x1090004,
            [] { return concat({ hexBytes("02"), repeated("01", 12) }); },
            [](DispatchTest&, VXModelPreset& p) {
                // With data of its own, the scene's stored states are the ones compared. Twelve
                // reported 1s against twelve stored 1s change nothing, so no follow bit may be
                // cleared.
                p.scene.empty[2] = 1;
                for (int i = 0; i < 12; ++i)
                    p.scene.effectSlotState[2 * 12 + i] = 1;
            },
            [](DispatchTest&, VXModelPreset& p) {
                for (int i = 0; i < 12; ++i)
                    EXPECT_EQ(p.scene.follow.sta[i], 255);
            } },
        { "0x1090004 one differing state clears that slot's bit", 0x1090004,
            [] { return concat({ hexBytes("02 01 01 01 01 01 00"), repeated("01", 6) }); },
            [](DispatchTest&, VXModelPreset& p) {
                // After the scene byte 02 the states are five 1s, a 0 and six 1s, so slot 5 is the
                // one that differs.
                p.scene.empty[2] = 1;
                for (int i = 0; i < 12; ++i)
                    p.scene.effectSlotState[2 * 12 + i] = 1;
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.effectSlotState[2 * 12 + 5], 0);
                // Masks are kept per slot and the bit is the scene: sta[5] loses bit 2, while its
                // neighbour sta[4] stays at 255.
                EXPECT_EQ(p.scene.follow.sta[5] & (1 << 2), 0);
                EXPECT_EQ(p.scene.follow.sta[4], 255);
            } },
        { "0x1090004 for a scene without data of its own compares with scene 0's states", 0x1090004,
            [] { return concat({ hexBytes("03"), repeated("01", 12) }); },
            [](DispatchTest&, VXModelPreset& p) {
                // A scene that shows scene 0 must be compared with scene 0. Compared with its own
                // left-over -1, all twelve slots would look changed and lose their follow bits.
                p.scene.empty[3] = 0;
                for (int i = 0; i < 12; ++i)
                    p.scene.effectSlotState[3 * 12 + i] = -1; // left over, not shown
            },
            [](DispatchTest&, VXModelPreset& p) {
                // Equal states are no reason to give the scene data of its own, so the flag stays
                // 0.
                EXPECT_EQ(p.scene.empty[3], 0);
                for (int i = 0; i < 12; ++i)
                    EXPECT_EQ(p.scene.follow.sta[i], 255) << i;
            } },
        { "0x1090004 one byte short", 0x1090004, [] { return concat({ hexBytes("02"), repeated("00", 11) }); },
            [](DispatchTest&, VXModelPreset& p) { p.scene.effectSlotState[2 * 12] = 1; },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.scene.effectSlotState[2 * 12], 1); } },
        { "0x1090004 scene beyond the patch", 0x1090004, [] { return concat({ hexBytes("05"), repeated("00", 12) }); },
            {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.scene.effectSlotState.size(), 5 * 12); } },
        { "0x1090005 one slot of one scene, no scene rules", 0x1090005,
            [] { return concat({ i16(4), i16(1), floats25(0.0) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // 4 * 300 + 1 * 25 = 1225, so the ramp from 0 to 24 fills 1225 to 1249.
                const int start = 4 * 12 * 25 + 25;
                EXPECT_EQ(p.scene.effectSlotAlgroParam[start], 0.0);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[start + 24], 24.0);
                // The values are stored as they come: no follow bit is cleared and the scene is
                // not marked as having its own data, unlike after the single parameter report
                // 0x1040003.
                EXPECT_EQ(p.scene.follow.para[25], 255);
                EXPECT_NE(p.scene.empty[4], 1);
            } },
        { "0x1090005 slot beyond the chain", 0x1090005, [] { return concat({ i16(4), i16(12), floats25(0.0) }); },
            {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.scene.effectSlotAlgroParam.size(), 5 * 12 * 25); } },
        { "0x1090007 scene name", 0x1090007, [] { return concat({ i32(2), text("Solo", 8) }); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.scene.sceneName[2], QStringLiteral("Solo")); } },
        { "0x1090007 without the name", 0x1090007, [] { return concat({ i32(2), text("Solo", 7) }); },
            [](DispatchTest&, VXModelPreset& p) { p.scene.sceneName[2] = QStringLiteral("Old"); },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.scene.sceneName[2], QStringLiteral("Old")); } },
        { "0x1090008 states of every scene", 0x1090008, [] { return concat({ repeated("01", 12 * 4), repeated("00", 12) }); },
            [](DispatchTest&, VXModelPreset& p) {
                // Scenes 1 to 4 get data of their own and states of 1. The payload holds 48 ones
                // and then 12 zeros, so scenes 0 to 3 agree with the stored states and scene 4
                // differs in every slot.
                for (int s = 1; s < 5; ++s)
                    p.scene.empty[s] = 1;
                for (int i = 12; i < 60; ++i)
                    p.scene.effectSlotState[i] = 1;
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.scene.effectSlotState[4 * 12], 0);
                // Bit 4 is cleared for the scene that differed and bit 3 stays, so the comparison
                // is made scene by scene.
                EXPECT_EQ(p.scene.follow.sta[0] & (1 << 4), 0);
                EXPECT_EQ(p.scene.follow.sta[0] & (1 << 3), 1 << 3);
            } },
        { "0x1090008 short", 0x1090008, [] { return repeated("00", 59); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.scene.effectSlotState[0], 1); } },
        { "0x10A0000 slot copied", 0x10A0000, [] { return concat({ i16(1), i16(6) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // Here the source comes first: slot 1 is copied to slot 6. Its algorithm 0x101
                // arrives there, and so does its parameter 3, whose value 1 * 100 + 3 = 103 names
                // the source.
                EXPECT_EQ(p.slot.alg[6], 0x101);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[6 * 25 + 3], 103.0);
            } },
        { "0x10A0001 slot emptied at a chain position", 0x10A0001, [] { return i32(2); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // An emptied slot has -1 as category and algorithm, and its parameters are set to
                // -1 too, so nothing of the old model remains to be shown.
                EXPECT_EQ(p.slot.mod[2], -1);
                EXPECT_EQ(p.slot.alg[2], -1);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[2 * 25], -1.0);
            } },
        { "0x10A0002 slot pasted without sending", 0x10A0002,
            [] { return concat({ i16(5), hexBytes("03 01"), i32(0x333), floats25(1.0) }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // The target slot is a 16-bit number, the category a single byte and the algorithm
                // 32 bits. The ramp starts at 1, so the last parameter, at 5 * 25 + 24 = 149, is
                // 25.
                EXPECT_EQ(p.slot.mod[5], 3);
                EXPECT_EQ(p.slot.alg[5], 0x333);
                EXPECT_EQ(p.scene.effectSlotAlgroParam[5 * 25 + 24], 25.0);
            } },
        { "0x10B0001 footswitch MIDI entry", 0x10B0001, [] { return concat({ i32(1), i32(2), hexBytes("03 B0 40") }); },
            [](DispatchTest&, VXModelPreset& p) {
                // The entries of all footswitches share one flat list with fsMidiCount places
                // each. Footswitch 1, entry 2 is at 1 * 3 + 2 = 5, and nine places make room for
                // three footswitches.
                p.presetInfo.fsMidiCount = 3;
                p.fsMidi = QList<VXModelPresetMidi>(9);
            },
            [](DispatchTest&, VXModelPreset& p) {
                EXPECT_EQ(p.fsMidi[5].channel, 3);
                EXPECT_EQ(p.fsMidi[5].command, 0xB0);
                EXPECT_EQ(p.fsMidi[5].data, 0x40);
            } },
        { "0x10B0001 entry past its footswitch", 0x10B0001, [] { return concat({ i32(0), i32(3), hexBytes("03 B0 40") }); },
            [](DispatchTest&, VXModelPreset& p) {
                // Entry 3 of footswitch 0 would give index 3, which is inside the list but is the
                // first entry of footswitch 1. The entry must therefore be checked against
                // fsMidiCount, not just the index against the list size.
                p.presetInfo.fsMidiCount = 3;
                p.fsMidi = QList<VXModelPresetMidi>(9);
            },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.fsMidi[3], VXModelPresetMidi()); } },
        { "0x10B0002 patch MIDI entry", 0x10B0002, [] { return concat({ i32(1), hexBytes("02 C0 05") }); },
            [](DispatchTest&, VXModelPreset& p) { p.patchMidi = QList<VXModelPresetMidi>(2); },
            [](DispatchTest&, VXModelPreset& p) {
                // A patch entry has no footswitch number: its index is followed directly by
                // channel, command and data, one byte each.
                EXPECT_EQ(p.patchMidi[1].channel, 2);
                EXPECT_EQ(p.patchMidi[1].data, 5);
            } },
        { "0x10B0002 negative entry", 0x10B0002, [] { return concat({ i32(-1), hexBytes("02 C0 05") }); },
            [](DispatchTest&, VXModelPreset& p) { p.patchMidi = QList<VXModelPresetMidi>(2); },
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.patchMidi, QList<VXModelPresetMidi>(2)); } },
    };
    run(rows);
    EXPECT_TRUE(sent.empty()); // no report is written back
}

TEST_F(DispatchTableTest, StatusListAndSystemRows)
{
    const std::vector<Row> rows = {
        { "0x2000004 template names by 12 bytes", 0x2000004,
            [] { return concat({ text("Stereo", 12), text("Wet/Dry", 12), hexBytes("41 42") }); }, {},
            [](DispatchTest&, VXModelPreset& p) {
                // The two bytes after the second name do not fill a 12-byte field and are dropped,
                // so no third name "AB" appears.
                EXPECT_EQ(p.temp.userTemplateNames, (QStringList { QStringLiteral("Stereo"), QStringLiteral("Wet/Dry") }));
            } },
        { "0x3000001 scene 3", 0x3000001, [] { return concat({ i16(3), i16(0) }); }, {},
            [](DispatchTest& t, VXModelPreset&) { EXPECT_EQ(static_cast<DispatchTableTest&>(t).ctl().curretScene(), 3); } },
        { "0x3000001 scene 7 shows scene 0", 0x3000001, [] { return concat({ i16(7), i16(0) }); },
            [](DispatchTest& t, VXModelPreset&) { static_cast<DispatchTableTest&>(t).ctl().setCurretScene(2); },
            [](DispatchTest& t, VXModelPreset&) { EXPECT_EQ(static_cast<DispatchTableTest&>(t).ctl().curretScene(), 0); } },
        { "0x3000003 unsaved mark", 0x3000003, [] { return i32(1); }, {},
            [](DispatchTest&, VXModelPreset& p) { EXPECT_EQ(p.star, 1); } },
        { "0x3000008 overload notice", 0x3000008, [] { return i32(1); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                // ASSERT is needed before notices[0] is read: with no notice the index would be
                // out of bounds. A plain number travels in value, and data stays empty.
                ASSERT_EQ(t.notices.size(), 1u);
                EXPECT_EQ(t.notices[0].address, 0x3000008);
                EXPECT_EQ(t.notices[0].value, 1);
                EXPECT_TRUE(t.notices[0].data.empty());
            } },
        { "0x300000A cost tables", 0x300000A, [] { return concat({ i16(2), i16(5), i16(7), i16(1), i16(3) }); },
            [](DispatchTest& t, VXModelPreset&) {
                static_cast<DispatchTableTest&>(t).cat()->categories = { QStringLiteral("A"), QStringLiteral("B") };
            },
            [](DispatchTest& t, VXModelPreset&) {
                auto& times = static_cast<DispatchTableTest&>(t).cat()->algTimes;
                // Each table is a 16-bit count followed by that many costs, and the tables go to
                // the categories in their order: 2, 5, 7 belongs to A and 1, 3 to B.
                EXPECT_EQ(times.value(QStringLiteral("A")), (QList<int> { 5, 7 }));
                EXPECT_EQ(times.value(QStringLiteral("B")), (QList<int> { 3 }));
            } },
        { "0x300000A a damaged second table leaves every table", 0x300000A,
            [] { return concat({ i16(2), i16(5), i16(7), i16(3), i16(3) }); },
            [](DispatchTest& t, VXModelPreset&) {
                auto& cat = *static_cast<DispatchTableTest&>(t).cat();
                // The second table announces three costs, but one follows. The first table is
                // intact and is still not stored, so a damaged answer cannot leave a mixture of
                // old and new tables.
                cat.categories = { QStringLiteral("A"), QStringLiteral("B") };
                // The tables an earlier row stored in the catalogue must go, or the check for an
                // empty map could not tell whether this answer was rejected.
                cat.algTimes.clear();
            },
            [](DispatchTest& t, VXModelPreset&) { EXPECT_TRUE(static_cast<DispatchTableTest&>(t).cat()->algTimes.isEmpty()); } },
        { "0x4000002 rename answer reaches the user IR list's listeners", 0x4000002,
            [] { return concat({ i32(1), i32(31) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                // The answer is handed on byte for byte, and it goes to these listeners instead of
                // becoming an operate event.
                ASSERT_EQ(t.renameAnswers.size(), 1u);
                EXPECT_EQ(t.renameAnswers[0], concat({ i32(1), i32(31) }));
                EXPECT_TRUE(t.operates.empty());
            } },
        { "0x4000003 user IR names", 0x4000003, [] { return concat({ text("Cab A", 32), hexBytes("FF"), repeated("00", 31) }); },
            {},
            [](DispatchTest& t, VXModelPreset&) {
                const auto& list = static_cast<DispatchTableTest&>(t).app().userIRs().names();
                ASSERT_EQ(list.size(), 2);
                // Names are 32 bytes each. A field that begins with FF has no name and gets a
                // default that counts from 1, so index 1 becomes "User IR 2".
                EXPECT_EQ(list[0].name, QStringLiteral("Cab A"));
                EXPECT_EQ(list[1].name, QStringLiteral("User IR 2"));
            } },
        { "0x5000002 swap", 0x5000002, [] { return concat({ i32(1), i32(4) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                auto& list = static_cast<DispatchTableTest&>(t).app().presetLibrary().presetList();
                EXPECT_EQ(list[1].name, QStringLiteral("P4"));
                EXPECT_EQ(list[4].name, QStringLiteral("P1"));
            } },
        { "0x5000003 copy", 0x5000003, [] { return concat({ i32(9), i32(2) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                // The destination comes first: row 9 receives the content of row 2. Its id stays
                // 9, because an id belongs to the place in the list and is not copied with the
                // name.
                auto& list = static_cast<DispatchTableTest&>(t).app().presetLibrary().presetList();
                EXPECT_EQ(list[9].name, QStringLiteral("P2"));
                EXPECT_EQ(list[9].presetId, 9);
            } },
        { "0x5000004 move", 0x5000004, [] { return concat({ i32(0), i32(2) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                auto& list = static_cast<DispatchTableTest&>(t).app().presetLibrary().presetList();
                // Again the destination comes first: row 2 moves to 0 and the rows between shift
                // down by one, so P0 is now at 1. A swap would have left P1 there.
                EXPECT_EQ(list[0].name, QStringLiteral("P2"));
                EXPECT_EQ(list[1].name, QStringLiteral("P0"));
            } },
        { "0x5000002 beyond the list", 0x5000002, [] { return concat({ i32(1), i32(300) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                // One index of the pair is valid and the other is just past the end. Both must be
                // checked before anything is exchanged, so row 1 is unchanged.
                EXPECT_EQ(static_cast<DispatchTableTest&>(t).app().presetLibrary().presetList()[1].name, QStringLiteral("P1"));
            } },
        { "0x6000000 acknowledgement", 0x6000000, [] { return concat({ i32(0x1000001), i32(1), i32(4) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                ASSERT_EQ(t.operates.size(), 1u);
                EXPECT_EQ(t.operates[0].address, 0x6000000);
                EXPECT_EQ(t.operates[0].data, concat({ i32(0x1000001), i32(1), i32(4) }));
            } },
        { "0x1000001 export answer", 0x1000001, [] { return concat({ i32(12), hexBytes("01 02 03") }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                ASSERT_EQ(t.exports.size(), 1u);
                // The leading 32-bit index, 12, is taken off, so listeners receive the pure patch
                // stream in the second value.
                EXPECT_EQ(t.exports[0].first, 12);
                EXPECT_EQ(t.exports[0].second, hexBytes("01 02 03"));
            } },
        { "0x10A0003 slot cost", 0x10A0003, [] { return concat({ i32(4), f32(2.5) }); }, {},
            [](DispatchTest& t, VXModelPreset&) {
                ASSERT_EQ(t.slotTimes.size(), 1u);
                EXPECT_EQ(t.slotTimes[0].slot, 4);
                EXPECT_EQ(t.slotTimes[0].time, 2.5);
            } },
        { "0x7000003 capture list", 0x7000003, [] { return concat({ text("Crunch", 17), repeated("00", 17 * 9), hexBytes("01") }); },
            {},
            [](DispatchTest& t, VXModelPreset&) {
                const auto& caps = static_cast<DispatchTableTest&>(t).app().captures().slots();
                ASSERT_FALSE(caps.isEmpty());
                // Ten names of 17 bytes fill 170 bytes and the states follow, one byte each. The
                // single byte 01 after them is the state of the first capture.
                EXPECT_EQ(caps[0].name, QStringLiteral("Crunch"));
                EXPECT_EQ(caps[0].state, 1);
            } },
    };
    run(rows);
    EXPECT_TRUE(sent.empty());
}

TEST_F(DispatchTest, CurrentIndexRequestsThatPatch)
{
    loadPatch();
    send(0x90000, i16(7));
    // The report carries the index in 16 bits, while the request for the patch needs it in 32: 7
    // goes out as 07 00 00 00.
    EXPECT_EQ(c().curretIndex(), 7);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], request(0x1000000, "07 00 00 00"));

    sent.clear();
    // One past the last patch, a negative index and a payload too short for 16 bits must each
    // leave the current index alone and ask for nothing.
    send(0x90000, i16(300));
    send(0x90000, i16(-1));
    send(0x90000, hexBytes("05"));
    EXPECT_EQ(c().curretIndex(), 7);
    EXPECT_TRUE(sent.empty());
}

// A patch the processor reports while a choice of the editor waits for its answer: the processor
// took one of the two last, and neither message tells which, so it is asked.
TEST_F(DispatchTest, APatchReportedWhileTheEditorsChoiceIsOnItsWayIsAskedAbout)
{
    loadPatch();
    // The delay holds back the editor's own read of patch 41, so the report of 162 arrives while
    // that choice is still open.
    c().setPatchRequestDelayMs(100);
    c().changeCurretIndex(41);
    sent.clear();
    send(0x90000, i16(162));
    ASSERT_EQ(sent, (std::vector<SentMessage>{request(0x90000, "")}));
    // The answer: the processor plays 41 (the unit's choice came first). The editor's own read
    // was dropped with the question; the answer's patch is read.
    send(0x90000, i16(41));
    vxtest::spinFor(250);
    // Waiting 250 ms goes well past the 100 ms delay. If the held-back read had survived the
    // question, it would show up as a third message. 0x29 is 41.
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x90000, ""), request(0x1000000, "29 00 00 00")}));
    EXPECT_EQ(c().curretIndex(), 41);

    // Once the answer for the editor's choice is in, a report is the unit's later choice.
    router().analysisData(0x1000000, concat({i32(41), c().curretPreset()->getStreamBytes()}));
    sent.clear();
    // With the choice answered, nothing is in doubt and patch 7 is requested directly, without the
    // question on 0x90000.
    send(0x90000, i16(7));
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x1000000, "07 00 00 00")}));

    // A report of the patch the editor chose is that choice: no question.
    c().changeCurretIndex(50);
    sent.clear();
    send(0x90000, i16(50));
    vxtest::spinFor(250);
    // Two reads of patch 50 (0x32) are right here: one caused by the report and one that the
    // editor had already scheduled, which is not dropped because no question was asked.
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x1000000, "32 00 00 00"), request(0x1000000, "32 00 00 00")}));
}

TEST_F(DispatchTest, AnAnswerAboutThePatchIsNotTakenOverANewerChoiceOfTheEditor)
{
    loadPatch();
    c().setPatchRequestDelayMs(0);
    c().changeCurretIndex(41);
    send(0x90000, i16(162)); // asked about
    c().changeCurretIndex(50);
    // Gives the delayed read for patch 50 time to go out, so that clearing sent removes it and the
    // later check sees only what the answer causes.
    vxtest::spinFor(50);
    sent.clear();
    // The answer names the patch played before the editor's newer choice reached the processor.
    send(0x90000, i16(162));
    // The answer to an overtaken question must neither move the index back to 162 nor request that
    // patch.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(c().curretIndex(), 50);
}

TEST_F(DispatchTest, PatchAnswerMakesANewCurrentPatchAndAsksForTheScene)
{
    // Holding on to the old patch keeps its memory in use, so the new one cannot get the same
    // address and the pointer comparison is meaningful.
    auto old = loadPatch();
    loadList();
    // A scene other than 0 is set so that the return to scene 0 with the new patch can be seen.
    c().setCurretScene(2);
    auto source = std::make_shared<VXModelPreset>();
    source->init();
    source->initSubData();
    source->presetInfo.name = QStringLiteral("Fresh");
    // The stream comes from the model's own writer, so this test depends on writing and reading
    // agreeing with each other.
    const VXByteList stream = source->getStreamBytes();
    ASSERT_FALSE(stream.empty());

    send(0x1000000, concat({ i32(5), stream }));
    ASSERT_NE(c().curretPreset(), nullptr);
    EXPECT_NE(c().curretPreset(), old);
    EXPECT_EQ(c().curretPreset()->presetInfo.name, QStringLiteral("Fresh"));
    EXPECT_EQ(c().curretIndex(), 5);
    EXPECT_EQ(c().curretScene(), 0);
    // The patch answer does not tell which scene is playing, so exactly one request for the scene
    // follows.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x3000001u);
    EXPECT_EQ(sent[0].kind, 17);
}

TEST_F(DispatchTest, MalformedPatchAnswerKeepsTheCurrentPatchAndAsksNothing)
{
    auto old = loadPatch();
    c().setCurretIndex(1);
    // The stream ends inside a section header.
    send(0x1000000, concat({ i32(5), hexBytes("01 02 03") }));
    EXPECT_EQ(c().curretPreset(), old);
    EXPECT_EQ(c().curretIndex(), 1);
    EXPECT_TRUE(sent.empty());

    // Three bytes cannot hold the 32-bit index, and 300 is outside the patches. Both stop before
    // any section is read.
    send(0x1000000, hexBytes("05 00 00"));
    send(0x1000000, concat({ i32(300), i32(0) }));
    EXPECT_EQ(c().curretPreset(), old);
    EXPECT_TRUE(sent.empty());
}

TEST_F(DispatchTest, PatchAnswerWhoseLaterSectionIsDamagedIsTakenWithTheSectionsBeforeIt)
{
    // The processor moved on to patch 5: the sections read before the damaged header make the new
    // current patch (a newer firmware may also append sections this editor does not know).
    auto old = loadPatch();
    auto source = std::make_shared<VXModelPreset>();
    source->init();
    source->initSubData();
    source->presetInfo.name = QStringLiteral("Moved On");
    VXByteList stream = source->getStreamBytes();
    // The sum is header and body of two sections: 8 + 8 and 8 + 101, together 125 bytes. It must
    // be adapted if the size of either section changes, or the damaged header would no longer
    // start at a section boundary.
    stream.resize(8 + 8 + 8 + 101); // sections 0 and 1
    // A header is two 32-bit numbers, section and length. Section 2 announces 5000 bytes but two
    // follow, so reading has to end there.
    stream = concat({ stream, i32(2), i32(5000), hexBytes("01 02") });
    send(0x1000000, concat({ i32(5), stream }));
    ASSERT_NE(c().curretPreset(), old);
    ASSERT_NE(c().curretPreset(), nullptr);
    EXPECT_EQ(c().curretPreset()->presetInfo.name, QStringLiteral("Moved On"));
    EXPECT_EQ(c().curretIndex(), 5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x3000001u);
}

TEST_F(DispatchTest, PatchAnswerWithAnInvalidFirstSectionKeepsThePatchButStillAsksForTheScene)
{
    auto old = loadPatch();
    c().setCurretIndex(1);
    // The header of section 0 is complete but announces 5000 bytes with two present, so no section
    // can be taken. Unlike a stream that ends inside its header, this answer still leads to the
    // scene request.
    send(0x1000000, concat({ i32(5), i32(0), i32(5000), hexBytes("01 02") }));
    EXPECT_EQ(c().curretPreset(), old);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x3000001u);
}

TEST_F(DispatchTest, FirmwareAnswerStoresTheTextForTheFeatureRulesAndReloadsTheCatalogue)
{
    bool reloaded = false;
    QObject::connect(&root->catalogue(), &VXModelManagerCenter::catalogueLoaded,
        [&reloaded](bool) { reloaded = true; });
    send(0x3000005, concat({ text("V1.0.4", 16) }));
    // The 16-byte field is zero-padded, and the stored text must be without the padding. It also
    // replaces the V1.3.5 from the set-up.
    EXPECT_EQ(root->globalSettings().firwareVersion(), QStringLiteral("V1.0.4"));
    EXPECT_EQ(root->connectedDevice().firmwareVersion(), QStringLiteral("V1.0.4"));
    // The reload may finish after send() has returned, so the event loop is run until the signal
    // comes, for at most five seconds.
    EXPECT_TRUE(vxtest::spinUntil([&] { return reloaded; }, 5000));
}

TEST_F(DispatchTest, ThePatchListAnswerBuildsTheStyleListOnce)
{
    // The answer consists of four blocks, together 29700 bytes. The styles are the last one, 10
    // bytes for each of 300 rows, and start at 5700 + 6000 + 15000 = 26700.
    VXByteList list(5700 + 6000 + 15000 + 3000, 0);
    for (int i = 0; i < 300; ++i) {
        // The answer begins with a 16-bit id per row, low byte first: row 299 is written as 2B 01.
        list[size_t(2 * i)] = uint8_t(i & 0xFF);
        list[size_t(2 * i + 1)] = uint8_t(i >> 8);
    }
    const auto style = [&](int row, const char* s) {
        const VXByteList t = text(s, 10);
        std::copy(t.begin(), t.end(), list.begin() + 26700 + 10 * row);
    };
    style(0, "Rock");
    style(1, "Blues");
    style(2, "Rock");
    std::fill(list.begin() + 26700 + 30, list.begin() + 26700 + 40, 0xFF); // row 3 unset
    send(0x1080000, list);
    // Repeated styles appear once, in the order of their first row. Row 3, filled with FF, and the
    // rows left at zero add no entry.
    EXPECT_EQ(lib().styleList(), (QStringList { QStringLiteral("Rock"), QStringLiteral("Blues") }));

    style(4, "Jazz");
    send(0x1080000, list);
    EXPECT_EQ(lib().styleList().size(), 2); // later answers keep the first list
}

TEST_F(DispatchTest, RowsThatNeedTheCurrentPatchDoNothingWithoutOne)
{
    // The control hands out a reference to its own pointer, so resetting it here really leaves the
    // editor without a current patch.
    c().curretPreset().reset();
    for (uint32_t a : { 0x1020001u, 0x1030000u, 0x1030001u, 0x1040001u, 0x1040002u, 0x1040003u, 0x1040004u, 0x1050001u,
             0x1050003u, 0x1050005u, 0x1050007u, 0x1050009u, 0x105000Bu, 0x1060000u, 0x1060002u, 0x1060003u,
             0x1070001u, 0x1090001u, 0x1090002u, 0x1090004u, 0x1090005u, 0x1090007u, 0x1090008u, 0x10A0000u,
             0x10A0001u, 0x10A0002u, 0x10B0000u, 0x10B0001u, 0x10B0002u, 0x2000000u, 0x2000004u, 0x3000003u,
             0x70000u }) {
        SCOPED_TRACE(a);
        // 200 bytes are more than the longest fixed payload used in the tables, 116 bytes, so it
        // is the absent patch and not a short payload that has to stop the handler.
        send(a, repeated("01", 200));
        EXPECT_EQ(c().curretPreset(), nullptr);
    }
    // 0x70000 is among the addresses because its layout depends on a jack count kept in the patch.
    // Without a patch it cannot be read, and the global record must keep its defaults.
    EXPECT_EQ(root->globalSettings().expData(), GlobalDataEXP {});
    EXPECT_TRUE(sent.empty());
}

TEST_F(DispatchTest, GlobalRowsUseTheJackCountOfTheCurrentPatch)
{
    auto p = loadPatch();
    // The count sizes the three lists: with one jack there is one pedal function, 5, one single
    // footswitch function, 6, and two dual ones, 7 and 8.
    p->presetInfo.expPedalCount = 1;
    send(0x70000, hexBytes("05 06 07 08 00 00 00 34 01 78 00"));
    const auto& e = root->globalSettings().expData();
    EXPECT_EQ(e.expFunction, (QList<int64_t> { 5 }));
    EXPECT_EQ(e.singleFsFunction, (QList<int64_t> { 6 }));
    EXPECT_EQ(e.dualFsFunction, (QList<int64_t> { 7, 8 }));
    // 0x34 is 52, the next byte is the tempo switch, and 78 00 is the 16-bit tempo 120.
    EXPECT_EQ(e.patchFsFunction, 52);
    EXPECT_EQ(e.bpmSwitch, 1);
    EXPECT_EQ(e.bpmGlobal, 120);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].address, 0x70000);

    send(0x20001, hexBytes("C3"));
    // The level is a signed byte: 0xC3 is 195, and 195 - 256 = -61.
    EXPECT_EQ(root->globalSettings().usbAudioData().recLevel12, -61);
    EXPECT_TRUE(sent.empty());
}

TEST_F(DispatchTest, UnknownAddressesChangeNothing)
{
    auto p = loadPatch();
    loadList();
    // A copy by value, so the whole patch can be compared afterwards and a change in any compared
    // field is noticed.
    const VXModelPreset before = *p;
    const auto list = lib().presetList();
    for (uint32_t a : { 0x5000005u, 0x70004u, 0x10013u, 0x12345678u, 0u, 0xFFFFFFFFu, 0x2000002u, 0x5000000u,
             0x5000008u, 0x5000010u, 0x500000Fu, 0x3000006u, 0x1060004u, 0x1010003u, 0x2000001u }) {
        send(a, repeated("07", 40));
    }
    EXPECT_EQ(*p, before);
    EXPECT_EQ(lib().presetList(), list);
    EXPECT_EQ(root->globalSettings().ioData(), GlobalDataIO {});
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(DispatchTest, TheEQResetReportIsAnsweredOnceByTheEQModelThroughTheOneOutbox)
{
    // The processor's EQ reset is the one report answered with a write: the EQ model's, through
    // the same outbox as every other write; the echo of that answer is not answered again.
    loadPatch();
    // The report has no payload, so the address alone must set off the answer.
    send(0x30004, {});
    // ... and the block is read again: the processor went back to values of its own.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], write(0x30004, ""));
    EXPECT_EQ(sent[1], request(0x30000, ""));
    // This second report stands for the echo of the write above. If it were answered as well, the
    // editor and the processor would answer each other without end.
    send(0x30004, {});
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(DispatchTest, TheTempoControlUsesTheGlobalTempoOfTheRecord)
{
    auto p = loadPatch();
    auto& exp = root->globalSettings().expData();
    send(0x70006, i32(1)); // the processor turns the global tempo on
    EXPECT_EQ(c().getBpm(), 120);
    c().setBpmWithInt(150);
    // While the global tempo is on, the control edits the record and writes to 0x70007. 150 is
    // 0x96, sent as 32 bits.
    EXPECT_EQ(exp.bpmGlobal, 150);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], write(0x70007, "96 00 00 00"));
    send(0x70007, i32(90));
    // A reported tempo reaches the same record, so the control shows it without being told
    // separately.
    EXPECT_EQ(c().getBpm(), 90);

    // Off again: the patch's own tempo is edited and the record keeps its value.
    sent.clear();
    send(0x70006, i32(0));
    c().setBpmWithInt(100);
    EXPECT_EQ(exp.bpmGlobal, 90);
    EXPECT_EQ(p->scene.patchTempo[0], 100);
    ASSERT_EQ(sent.size(), 1u);
    // With the global tempo off, the same call goes to the address of the scene tempo instead, and
    // the 90 in the record stays for the next time it is switched on.
    EXPECT_EQ(sent[0].address, 0x1090002u);
}

TEST_F(DispatchTest, ChangePresetSelectParamsAndCreateAllModelListType)
{
    auto p = loadPatch();
    QList<double> values;
    for (int i = 0; i < 25; ++i)
        values.append(-i);
    c().changePresetSelectParams(1, 2, values);
    // Scene 1, slot 2 starts at 300 + 50 = 350, so the last of the 25 values is at 374.
    EXPECT_EQ(p->scene.effectSlotAlgroParam[12 * 25 + 2 * 25 + 24], -24.0);
    c().changePresetSelectParams(5, 2, values); // no scene 5
    c().changePresetSelectParams(1, 2, values.mid(0, 24)); // too few values
    // The control lets go of the patch while p keeps it alive, so the values can still be read
    // after the call that finds no current patch.
    c().curretPreset().reset();
    c().changePresetSelectParams(1, 2, values);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[12 * 25 + 2 * 25], 0.0);
}

} // namespace

namespace {

// A scene chosen in the editor counts for the reports once the processor has reported it: the echo
// of a knob turned before the choice is still of the scene the processor was in.
TEST_F(DispatchTest, ReportsBeforeTheProcessorsSceneReportAreOfItsOldScene)
{
    auto p = loadPatch();
    c().setCurretScene(0);
    // setCurretScene also sets the scene that reports are applied to, whereas changeScene changes
    // the one shown and leaves the reports on the old scene until 0x3000001 arrives.
    c().changeScene(2);
    EXPECT_EQ(c().curretScene(), 2);
    // The echo of a knob turned in scene 0 arrives after scene 2 was chosen here.
    send(0x1040003, concat({ i16(4), i16(1), f32(55.0) }));
    EXPECT_EQ(p->scene.effectSlotAlgroParam[4 * 25 + 1], 55.0);
    EXPECT_EQ(p->scene.empty[2], 0); // scene 2 untouched
    EXPECT_EQ(c().curretScene(), 2); // and still the one shown
    // And an emptied slot's echo likewise.
    send(0x1040002, hexBytes("05 FF FF FF FF FF 00"));
    EXPECT_EQ(p->scene.effectSlotState[5], 0);
    // The state is stored in scene 0, which has nothing to follow, so the slot's mask keeps all
    // its bits.
    EXPECT_EQ(p->scene.follow.sta[5], 255);
    // Once the processor reports scene 2, its reports are of scene 2.
    send(0x3000001, concat({ i16(2), i16(0) }));
    send(0x1040003, concat({ i16(4), i16(1), f32(66.0) }));
    // The same knob report now lands at 2 * 300 + 4 * 25 + 1 = 701. The 55 stored in scene 0
    // remains, and scene 2 now counts as having data of its own.
    EXPECT_EQ(p->scene.effectSlotAlgroParam[2 * 12 * 25 + 4 * 25 + 1], 66.0);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[4 * 25 + 1], 55.0);
    EXPECT_EQ(p->scene.empty[2], 1);
}

} // namespace
