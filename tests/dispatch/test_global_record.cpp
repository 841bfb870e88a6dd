// The global settings record and the global EQ model: what each answer of the processor at a
// global address stores, and the exact bytes of every global write.
#include "app/fake_device_lib.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "usb_tools/VXReplyRouter.h"
#include "model/VXGlobalEQModel.h"
#include "support/QtTestHelpers.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes floats(std::initializer_list<float> values)
{
    Bytes out;
    for (float f : values) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Row {
    const char* what;
    uint32_t address;
    Bytes payload;
    std::function<void()> setup; // may be empty
    std::function<void(const GlobalDataStruct&)> expect;
};

// A connected stand-in processor of the given model; what the app sends lands in fake.sentMessages.
// Each test (and each row of a table) gets a fresh app model.
class GlobalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::instance();
        fake.resetDevice();
        fresh();
    }
    void TearDown() override
    {
        root.reset();
        vxtest::drainPosted();
    }
    // A fresh app model: a record and an EQ with their defaults, no processor.
    void fresh()
    {
        _notices.cancel();
        root.reset();
        root = std::make_unique<VXAppModel>();
        _notices = root->eventBus().subscribe<VXMessageNoticeEvent>(
            [this](const VXMessageNoticeEvent& e) { notices.push_back(e); });
    }
    void connect(const std::string& portName = kPortNameQX720)
    {
        fake.inputs[portName] = { 1 };
        fake.outputs[portName] = { 2 };
        root->deviceLink().startScanDevices();
        ASSERT_NE(root->deviceLink().getCurrentDevice(), nullptr);
        fake.sentMessages.clear();
    }
    // The model gate without a device: the record's firmware text stays the version source.
    void pretend(VXDeviceModel model, const QString& firmware)
    {
        root->connectedDevice().setModel(model);
        record().setFirwareVersion(firmware);
    }
    GlobalDataStruct& record() { return root->globalSettings(); }
    VXGlobalEQModel& eq() { return root->globalEQ(); }
    // One answer of the processor, with a current patch of `jacks` jacks (none without); true when
    // the record has a rule for the address or the EQ owns it.
    bool apply(uint32_t address, const Bytes& data, std::optional<int> jacks = 2)
    {
        if (jacks) {
            auto p = std::make_shared<VXModelPreset>();
            p->presetInfo.expPedalCount = *jacks;
            root->currentPatch().setCurretPreset(p);
        } else {
            root->currentPatch().setCurretPreset(nullptr);
        }
        // The record's own answer tells whether it has a rule for the address; the EQ's addresses
        // go through the router like every other message.
        QObject* owner = root->router().ownerOf(address);
        if (owner == &record())
            return record().analysisGlobalData(address, data);
        root->router().analysisData(address, data);
        return owner == &eq();
    }
    std::vector<FakeSent> sentTo(uint32_t address) const
    {
        std::vector<FakeSent> out;
        for (const auto& s : fake.sentMessages)
            if (s.address == address)
                out.push_back(s);
        return out;
    }

    // Each row on a fresh record: its answer is a known row, and the record holds what it expects.
    void runRows(const std::vector<Row>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            fresh();
            if (row.setup)
                row.setup();
            EXPECT_TRUE(apply(row.address, row.payload));
            row.expect(record());
        }
    }

    std::vector<VXMessageNoticeEvent> notices;
    std::unique_ptr<VXAppModel> root;

private:
    EventSubscription _notices;
};

// ---------------------------------------------------------------- the record

TEST_F(GlobalTest, DisplayFieldsKeepTheirDefaultsUntilTheirOwnBlockArrives)
{
    // The pages show the processor's defaults until their block answers: other blocks and other
    // items leave them alone.
    pretend(VXDeviceModel::qx640, QStringLiteral("V1.2.0"));
    apply(0x10000, Bytes(18, 1));
    apply(0x20000, Bytes(9, 2));
    apply(0x60000, Bytes(9, 3));
    apply(0x80004, { 1 });
    const GlobalDataDisplay& d = record().displayData();
    EXPECT_EQ(d.bankSelectMode, 1);
    EXPECT_EQ(d.displayTime, 4);
    EXPECT_EQ(d.brightness, 50);
    EXPECT_EQ(d.colorIndex, 0);
    EXPECT_EQ(record().item(0x8000A), 50);
    EXPECT_EQ(record().drumData().bpm, 40);
    EXPECT_EQ(record().expData().patchFsFunction, 51);
}

TEST_F(GlobalTest, FeatureRulesReadTheFirmwareTextOfTheRecord)
{
    EXPECT_EQ(root->connectedDevice().firmwareVersion(), QStringLiteral("1.0.0"));
    record().setFirwareVersion(QStringLiteral("V1.0.4"));
    EXPECT_EQ(root->connectedDevice().firmwareVersion(), QStringLiteral("V1.0.4"));
}

// ---------------------------------------------------------------- writes, byte for byte

TEST_F(GlobalTest, GlobalWritesCarryTheValueAloneLittleEndian)
{
    connect();
    struct Case {
        const char* what;
        std::function<bool()> write;
        uint32_t address;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        { "input mode L 2", [this] { return record().setGlobalControlValue(0x10001, 2); }, 0x10001, { 0x02 } },
        { "USB recording level -61", [this] { return record().setGlobalControlValue(0x20001, -61); }, 0x20001,
            { 0xC3 } },
        { "drum tempo 120", [this] { return record().setGlobalControlValue(0xA0003, 120, 2); }, 0xA0003,
            { 0x78, 0x00 } },
        { "jack 2 single footswitch code 51",
            [this] { return record().setGlobalControlValueExp(0x70002, 1, 51); }, 0x70002,
            { 0x01, 0x00, 0x33, 0x00 } },
        { "patch footswitch function 52", [this] { return record().setGlobalControlValueInt32(52); }, 0x70005,
            { 0x34, 0x00, 0x00, 0x00 } },
        { "global tempo 200 as int32", [this] { return record().setGlobalControlValue(0x70007, 200, 4); },
            0x70007, { 0xC8, 0x00, 0x00, 0x00 } },
        { "jack slot -1 stays two's complement", [this] { return record().setGlobalControlValueExp(0x70003, 3, -1); },
            0x70003, { 0x03, 0x00, 0xFF, 0xFF } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.sentMessages.clear();
        EXPECT_TRUE(c.write());
        ASSERT_EQ(fake.sentMessages.size(), 1u);
        EXPECT_EQ(fake.sentMessages[0].address, c.address);
        EXPECT_EQ(fake.sentMessages[0].bytes, c.bytes);
        EXPECT_EQ(fake.sentMessages[0].kind, 18);
    }
    // The writes leave the record alone: callers store first.
    EXPECT_EQ(record().ioData().inputModeL, 0);
    EXPECT_EQ(record().expData().patchFsFunction, 51);
}

TEST_F(GlobalTest, AWriteWithoutAProcessorIsDroppedNotCrashed)
{
    EXPECT_FALSE(record().setGlobalControlValue(0x10001, 2));
    EXPECT_FALSE(record().setGlobalControlValueExp(0x70001, 0, 1));
    EXPECT_FALSE(record().setGlobalControlValueInt32(52));
    eq().setEQSwitch(1, true);
    eq().reset();
    EXPECT_TRUE(fake.sentMessages.empty());
    EXPECT_EQ(eq().eqSwitch(), 1); // stored even though it could not be written
}

TEST_F(GlobalTest, EQWritesByteForByte)
{
    connect();
    eq().setEQValue(30, 50.0, true);
    eq().setEQValue(8, 120.5, true);
    eq().setEQSwitch(1, true);
    eq().setEQOutput(2, true);
    eq().reset();
    ASSERT_EQ(fake.sentMessages.size(), 5u);
    EXPECT_EQ(fake.sentMessages[0].address, 0x30002u);
    EXPECT_EQ(fake.sentMessages[0].bytes, (Bytes { 0x1E, 0, 0, 0, 0x00, 0x00, 0x48, 0x42 }));
    EXPECT_EQ(fake.sentMessages[1].bytes, (Bytes { 0x08, 0, 0, 0 } + floats({ 120.5f })));
    EXPECT_EQ(fake.sentMessages[2].address, 0x30001u);
    EXPECT_EQ(fake.sentMessages[2].bytes, (Bytes { 1, 0, 0, 0 }));
    EXPECT_EQ(fake.sentMessages[3].address, 0x30003u);
    EXPECT_EQ(fake.sentMessages[3].bytes, (Bytes { 2, 0, 0, 0 }));
    EXPECT_EQ(fake.sentMessages[4].address, 0x30004u);
    EXPECT_TRUE(fake.sentMessages[4].bytes.empty());
    for (const auto& s : fake.sentMessages)
        EXPECT_EQ(s.kind, 18);
    EXPECT_EQ(eq().eqLevel(), 50.0);
    EXPECT_EQ(eq().eqValue(8), 120.5);
    EXPECT_EQ(eq().eqSwitch(), 1);
    EXPECT_EQ(eq().eqOutput(), 2);
}

TEST_F(GlobalTest, EQIndexOutsideTheModelStoresAndSendsNothing)
{
    connect();
    const auto before = eq().params();
    for (int index : { 31, -1, 1000 }) {
        eq().setEQValue(index, 7.0, true);
    }
    EXPECT_EQ(eq().params(), before);
    EXPECT_EQ(eq().eqLevel(), 0.0);
    EXPECT_TRUE(fake.sentMessages.empty());
}

TEST_F(GlobalTest, AShortEQBlockLeavesTheLaterValuesAtTheirInitialValues)
{
    // 31 floats: the switch, parameters 0 to 28 and the output. High Cut Q (29) and the level keep
    // the values the model starts with; so do the untouched filters' frequencies of a 2-float block.
    Bytes block = floats({ 1.0f });
    for (int i = 0; i < 29; ++i)
        block = block + floats({ 1.0f });
    apply(0x30000, block + floats({ 2.0f }));
    EXPECT_EQ(eq().eqValue(highCutOn), 1.0);
    EXPECT_EQ(eq().eqValue(highCutQ), 0.71);
    EXPECT_EQ(eq().eqLevel(), 0.0);
    EXPECT_EQ(eq().eqOutput(), 2);

    fresh();
    apply(0x30000, floats({ 0.0f, 1.0f }));
    EXPECT_EQ(eq().eqSwitch(), 0);
    EXPECT_EQ(eq().eqOutput(), 1);
    const double initial[] = { 20.0, 100.0, 500.0, 1600.0, 5000.0, 20000.0, 20000.0 };
    const int frequencies[] = { lowCutFreq, band1Freq, band2Freq, band3Freq, band4Freq, highShelfFreq, highCutFreq };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(eq().eqValue(frequencies[i]), initial[i]) << frequencies[i];
}

// ---------------------------------------------------------------- answers: one row per rule

TEST_F(GlobalTest, OneByteItemsAndBlocksAreStoredItemByItem)
{
    const std::vector<Row> rows = {
        { "an item is its first byte, signed", 0x10001, { 0xFE, 0x07 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.ioData().inputModeL, -2); } },
        { "a USB level of -61", 0x20001, { 0xC3 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.usbAudioData().recLevel12, -61); } },
        { "last MIDI item", 0x60009, { 16 }, {}, [](const GlobalDataStruct& r) { EXPECT_EQ(r.midiData().inChannelBt, 16); } },
        { "last display item", 0x8000D, { 1 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.displayData().fsModeDisplay, 1); } },
        { "an item the app does not keep", 0x10006, { 9 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.ioData(), GlobalDataIO {}); } },
        { "an empty item answer", 0x80007, {}, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.displayData().displayTime, 4); } },
        { "a display block of 13 bytes: byte 3 is item 4, byte 4 is dropped", 0x80000,
            { 1, 1, 1, 1, 9, 6, 7, 9, 9, 80, 1, 9, 1 }, {},
            [](const GlobalDataStruct& r) {
                EXPECT_EQ(r.displayData().autoCabMatch, 1);
                EXPECT_EQ(r.displayData().bankSelectMode, 1);
                EXPECT_EQ(r.displayData().colorIndex, 6);
                EXPECT_EQ(r.displayData().displayTime, 7);
                EXPECT_EQ(r.displayData().brightness, 80);
                EXPECT_EQ(r.displayData().ledStrip, 1);
                EXPECT_EQ(r.displayData().fsModeDisplay, 1);
            } },
        { "a short block stores what it holds", 0x20000, { 0xC3, 5 }, {},
            [](const GlobalDataStruct& r) {
                EXPECT_EQ(r.usbAudioData().recLevel12, -61);
                EXPECT_EQ(r.usbAudioData().recLevel34, 5);
                EXPECT_EQ(r.usbAudioData().recLevel56, 0);
            } },
        { "a long block ignores the extra bytes", 0x60000, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, {},
            [](const GlobalDataStruct& r) {
                EXPECT_EQ(r.midiData().midiInSource, 1);
                EXPECT_EQ(r.midiData().inChannelBt, 9);
            } },
    };
    runRows(rows);
}

TEST_F(GlobalTest, InputsBlockHolds13ItemsOnOlderQX720FirmwareAnd18Otherwise)
{
    Bytes block;
    for (uint8_t i = 1; i <= 18; ++i)
        block.push_back(i);
    struct Case {
        VXDeviceModel model;
        const char* firmware;
        bool all;
    };
    const std::vector<Case> cases = {
        { VXDeviceModel::qx720, "V1.0.3", false },
        { VXDeviceModel::qx720, "V1.0.4", true },
        { VXDeviceModel::qx720, "1.0.0", false }, // before the firmware answer
        { VXDeviceModel::qx720, "garbage", false }, // unreadable counts as older
        { VXDeviceModel::qx720, "B1.1.0", true },
        { VXDeviceModel::qx640, "1.0.0", true },
        { VXDeviceModel::qx510, "2.0.1", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        fresh();
        pretend(c.model, QString::fromLatin1(c.firmware));
        apply(0x10000, block);
        const GlobalDataIO& io = record().ioData();
        EXPECT_EQ(io.inputModeL, 1);
        EXPECT_EQ(io.groundLift, 5);
        EXPECT_EQ(io.unbalOutPutSource, 7); // byte 5 (item 6) is not kept
        EXPECT_EQ(io.kanotrs, 13);
        EXPECT_EQ(io.outputMode, c.all ? 14 : 0);
        EXPECT_EQ(io.outputSource, c.all ? 15 : 0);
        EXPECT_EQ(io.noCabModelL, c.all ? 16 : 0);
        EXPECT_EQ(io.noCabModelR, c.all ? 17 : 0);
    }
}

TEST_F(GlobalTest, AddressesWithoutARuleAreLeftToTheCaller)
{
    for (uint32_t address : { 0x10013u, 0x2000Au, 0x6000Au, 0x8000Eu, 0x70004u, 0x70008u, 0xA0006u, 0x30005u,
             0x40000u, 0x1000000u }) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(apply(address, { 1, 2, 3, 4, 5, 6, 7, 8 }));
    }
    EXPECT_EQ(record().ioData(), GlobalDataIO {});
}

TEST_F(GlobalTest, ExpBlockFollowsTheJackCount)
{
    // n = 2: 2 + 2 + 4 list bytes, 4 + 2 skipped, then the function, switch and tempo.
    const Bytes full = { 1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 52, 1, 0x2C, 0x01 };
    ASSERT_TRUE(apply(0x70000, full, 2));
    const GlobalDataEXP& e = record().expData();
    EXPECT_EQ(e.expFunction, (QList<int64_t> { 1, 2 }));
    EXPECT_EQ(e.singleFsFunction, (QList<int64_t> { 3, 4 }));
    EXPECT_EQ(e.dualFsFunction, (QList<int64_t> { 5, 6, 7, 8 }));
    EXPECT_EQ(e.patchFsFunction, 52);
    EXPECT_EQ(e.bpmSwitch, 1);
    EXPECT_EQ(e.bpmGlobal, 300);

    // 14 bytes: the optional tail keeps its values.
    fresh();
    apply(0x70000, Bytes(full.begin(), full.begin() + 14), 2);
    EXPECT_EQ(record().expData().dualFsFunction, (QList<int64_t> { 5, 6, 7, 8 }));
    EXPECT_EQ(record().expData().patchFsFunction, 51);
    EXPECT_EQ(record().expData().bpmSwitch, 0);
    EXPECT_EQ(record().expData().bpmGlobal, 120);

    // One jack (an old-form patch): 1 + 1 + 2 + 2 + 1 bytes, then the tail; list bytes are unsigned.
    fresh();
    apply(0x70000, { 0xF0, 3, 4, 5, 9, 9, 9, 0xFF, 0, 40, 0 }, 1);
    EXPECT_EQ(record().expData().expFunction, (QList<int64_t> { 0xF0 }));
    EXPECT_EQ(record().expData().singleFsFunction, (QList<int64_t> { 3 }));
    EXPECT_EQ(record().expData().dualFsFunction, (QList<int64_t> { 4, 5 }));
    EXPECT_EQ(record().expData().patchFsFunction, -1);
    EXPECT_EQ(record().expData().bpmSwitch, 0);
    EXPECT_EQ(record().expData().bpmGlobal, 40);

    // The tempo of the block is taken as it comes, even outside 40..300.
    fresh();
    Bytes odd = full;
    odd[16] = 5;
    odd[17] = 0;
    apply(0x70000, odd, 2);
    EXPECT_EQ(record().expData().bpmGlobal, 5);
}

TEST_F(GlobalTest, ExpBlockPartThatDoesNotFitBecomesEmptyAndTheCursorStays)
{
    // n = 2 and 5 bytes: both 2-byte lists fit, the 4-byte list does not, so it is empty and the
    // fifth byte is read as the patch footswitch function.
    apply(0x70000, { 1, 2, 3, 4, 53 }, 2);
    EXPECT_EQ(record().expData().expFunction, (QList<int64_t> { 1, 2 }));
    EXPECT_EQ(record().expData().singleFsFunction, (QList<int64_t> { 3, 4 }));
    EXPECT_TRUE(record().expData().dualFsFunction.isEmpty());
    EXPECT_EQ(record().expData().patchFsFunction, 53);
}

TEST_F(GlobalTest, ExpBlockIsIgnoredWithoutACurrentPatch)
{
    EXPECT_TRUE(apply(0x70000, { 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 52, 1, 0x2C, 0x01 }, std::nullopt));
    EXPECT_EQ(record().expData(), GlobalDataEXP {});
    vxtest::drainPosted();
    EXPECT_TRUE(notices.empty());
}

TEST_F(GlobalTest, ExpBlockFiresItsOwnNoticeWithoutData)
{
    apply(0x70000, { 1, 2, 3, 4, 5, 6, 7, 8 }, 2);
    vxtest::drainPosted();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].address, 0x70000);
    EXPECT_EQ(notices[0].value, 0);
    EXPECT_TRUE(notices[0].data.empty());
}

TEST_F(GlobalTest, OnAnEarlyQX510TheTempoSwitchStaysOff)
{
    const Bytes full = { 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 52, 1, 0x2C, 0x01 };
    pretend(VXDeviceModel::qx510, QStringLiteral("2.0.1"));
    record().storeExpItem(0x70006, Bytes { 1, 0, 0, 0 });
    apply(0x70000, full, 2);
    EXPECT_EQ(record().expData().bpmSwitch, 0);
    EXPECT_EQ(record().expData().bpmGlobal, 300);

    // Also when the block ends before the switch byte: the switch is cleared first.
    record().storeExpItem(0x70006, Bytes { 1, 0, 0, 0 });
    apply(0x70000, { 1, 2 }, 2);
    EXPECT_EQ(record().expData().bpmSwitch, 0);

    pretend(VXDeviceModel::qx510, QStringLiteral("2.0.2"));
    apply(0x70000, full, 2);
    EXPECT_EQ(record().expData().bpmSwitch, 1);
}

TEST_F(GlobalTest, ExpItems)
{
    const std::vector<Row> rows = {
        { "jack function", 0x70001, { 1, 0, 2, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().expFunction, (QList<int64_t> { 0, 2 })); } },
        { "single footswitch", 0x70002, { 0, 0, 0x33, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().singleFsFunction, (QList<int64_t> { 51, 0 })); } },
        { "dual footswitch, last entry", 0x70003, { 3, 0, 13, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().dualFsFunction, (QList<int64_t> { 0, 0, 0, 13 })); } },
        { "a slot beyond the list", 0x70001, { 2, 0, 9, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData(), GlobalDataEXP {}); } },
        { "a negative slot", 0x70003, { 0xFF, 0xFF, 9, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData(), GlobalDataEXP {}); } },
        { "a short jack item", 0x70002, { 0, 0, 9 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData(), GlobalDataEXP {}); } },
        { "a slot of an emptied list", 0x70003, { 0, 0, 9, 0 },
            [this] { record().readExpBlock({}, 0, false); },
            [](const GlobalDataStruct& r) { EXPECT_TRUE(r.expData().dualFsFunction.isEmpty()); } },
        { "patch footswitch function", 0x70005, { 52, 0, 0, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().patchFsFunction, 52); } },
        { "tempo switch", 0x70006, { 1, 0, 0, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().bpmSwitch, 1); } },
        { "a short tempo switch", 0x70006, { 1 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().bpmSwitch, 0); } },
        { "tempo 300", 0x70007, { 0x2C, 1, 0, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().bpmGlobal, 300); } },
        { "tempo 40", 0x70007, { 40, 0, 0, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().bpmGlobal, 40); } },
        { "tempo 39 is ignored", 0x70007, { 39, 0, 0, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().bpmGlobal, 120); } },
        { "tempo 301 is ignored", 0x70007, { 0x2D, 1, 0, 0 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().bpmGlobal, 120); } },
        { "a negative tempo is ignored", 0x70007, { 0x78, 0, 0, 0x80 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.expData().bpmGlobal, 120); } },
    };
    runRows(rows);
}

TEST_F(GlobalTest, DrumBlockAndItems)
{
    const std::vector<Row> rows = {
        { "six bytes, singles unsigned, tempo int16", 0xA0000, { 1, 200, 0x78, 0, 250, 1 }, {},
            [](const GlobalDataStruct& r) {
                EXPECT_EQ(r.drumData().sync, 1);
                EXPECT_EQ(r.drumData().volume, 200);
                EXPECT_EQ(r.drumData().bpm, 120);
                EXPECT_EQ(r.drumData().pattern, 250);
                EXPECT_EQ(r.drumData().play, 1);
            } },
        { "a five-byte block changes nothing", 0xA0000, { 1, 2, 0x78, 0, 3 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData(), GlobalDataDrum {}); } },
        { "sync", 0xA0001, { 1 }, {}, [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData().sync, 1); } },
        { "volume alone is signed", 0xA0002, { 0xC8 }, {},
            [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData().volume, -56); } },
        { "tempo", 0xA0003, { 0x78, 0 }, {}, [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData().bpm, 120); } },
        { "a one-byte tempo", 0xA0003, { 0x78 }, {}, [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData().bpm, 40); } },
        { "pattern", 0xA0004, { 7 }, {}, [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData().pattern, 7); } },
        { "play", 0xA0005, { 1 }, {}, [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData().play, 1); } },
        { "an empty play", 0xA0005, {}, {}, [](const GlobalDataStruct& r) { EXPECT_EQ(r.drumData().play, 0); } },
    };
    runRows(rows);
}

// ---------------------------------------------------------------- the global EQ answers

TEST_F(GlobalTest, EQBlockSetsSwitchParametersAndOutput)
{
    std::vector<float> values = { 1.0f };
    for (int i = 0; i < 31; ++i)
        values.push_back(static_cast<float>(i) + 0.5f);
    values.push_back(2.9f);
    Bytes block;
    for (float f : values)
        block = block + floats({ f });
    ASSERT_EQ(block.size(), 33u * 4);
    apply(0x30000, block);
    EXPECT_EQ(eq().eqSwitch(), 1);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(eq().eqValue(i), i + 0.5);
    EXPECT_EQ(eq().eqLevel(), 30.5);
    EXPECT_EQ(eq().eqOutput(), 2); // truncated

    // 32 floats: parameters 0 to 29, the level keeps its value; 0.5 is not "on".
    fresh();
    Bytes shorter = floats({ 0.5f });
    for (int i = 0; i < 30; ++i)
        shorter = shorter + floats({ 3.0f });
    shorter = shorter + floats({ 1.0f });
    apply(0x30000, shorter);
    EXPECT_EQ(eq().eqSwitch(), 0);
    EXPECT_EQ(eq().eqValue(29), 3.0);
    EXPECT_EQ(eq().eqLevel(), 0.0);
    EXPECT_EQ(eq().eqOutput(), 1);
}

TEST_F(GlobalTest, EQBlockEdges)
{
    // One float sets only the switch; stray bytes after whole floats are ignored.
    apply(0x30000, floats({ 1.0f }) + Bytes { 9, 9 });
    EXPECT_EQ(eq().eqSwitch(), 1);
    EXPECT_EQ(eq().eqOutput(), 0);

    // Shorter than a float: nothing.
    fresh();
    apply(0x30000, { 0, 0, 0x80 });
    EXPECT_EQ(eq().eqSwitch(), 0);

    // FF FF FF FF is the unset value -1.0.
    fresh();
    apply(0x30000, floats({ 1.0f }) + Bytes { 0xFF, 0xFF, 0xFF, 0xFF } + floats({ 0.0f }));
    EXPECT_EQ(eq().eqValue(0), -1.0);

    // More floats than the model has: indices past 30 are not stored.
    fresh();
    Bytes longer = floats({ 1.0f });
    for (int i = 0; i < 40; ++i)
        longer = longer + floats({ 7.0f });
    longer = longer + floats({ 1.0f });
    apply(0x30000, longer);
    EXPECT_EQ(eq().eqLevel(), 7.0);
    EXPECT_EQ(eq().eqOutput(), 1);

    // An output that is no whole number in range is skipped alone: the rest of the block is good.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e9f }) {
        fresh();
        apply(0x30000, floats({ 1.0f, 4.0f, bad }));
        EXPECT_EQ(eq().eqSwitch(), 1);
        EXPECT_EQ(eq().eqValue(0), 4.0);
        EXPECT_EQ(eq().eqOutput(), 0);
    }
}

TEST_F(GlobalTest, EQItemsAreStoredWithoutWritingBack)
{
    connect();
    apply(0x30001, { 1, 0, 0, 0 });
    EXPECT_EQ(eq().eqSwitch(), 1);
    apply(0x30002, Bytes { 30, 0, 0, 0 } + floats({ 50.0f }));
    EXPECT_EQ(eq().eqLevel(), 50.0);
    apply(0x30002, Bytes { 12, 0, 0, 0 } + floats({ 900.0f }));
    EXPECT_EQ(eq().eqValue(12), 900.0);
    apply(0x30003, { 2, 0, 0, 0 });
    EXPECT_EQ(eq().eqOutput(), 2);

    const auto before = eq().params();
    apply(0x30002, Bytes { 31, 0, 0, 0 } + floats({ 1.0f })); // index 31 changes nothing
    apply(0x30002, Bytes { 0xFF, 0xFF, 0xFF, 0xFF } + floats({ 1.0f }));
    apply(0x30002, Bytes { 1, 0, 0, 0, 0, 0, 0x80 }); // short
    apply(0x30001, { 0, 0, 0 });
    apply(0x30003, { 0 });
    EXPECT_EQ(eq().params(), before);
    EXPECT_EQ(eq().eqLevel(), 50.0);
    EXPECT_EQ(eq().eqSwitch(), 1);
    EXPECT_EQ(eq().eqOutput(), 2);
    EXPECT_TRUE(fake.sentMessages.empty());
}

TEST_F(GlobalTest, EQResetReportIsAnsweredOnceAndItsEchoIsNot)
{
    connect();
    // The processor resets on its own: the editor answers with one empty 0x30004 write.
    apply(0x30004, { 0, 0, 0, 0 });
    ASSERT_EQ(sentTo(0x30004).size(), 1u);
    EXPECT_TRUE(sentTo(0x30004)[0].bytes.empty());

    // A processor that echoes every write: feed each 0x30004 we send back as a report, as long as
    // new ones appear. Without the echo rule this never ends.
    size_t fed = 0;
    for (int round = 0; round < 50 && fed < sentTo(0x30004).size(); ++round, ++fed)
        apply(0x30004, sentTo(0x30004)[fed].bytes);
    EXPECT_EQ(fed, 1u);
    EXPECT_EQ(sentTo(0x30004).size(), 1u);

    // A later reset of the processor (after the echo) is answered again.
    apply(0x30004, {});
    EXPECT_EQ(sentTo(0x30004).size(), 2u);
    // The model itself is not reset.
    EXPECT_EQ(eq().eqValue(band1Freq), 100.0);
}

TEST_F(GlobalTest, EQEchoIsForgottenAfterItsWindow)
{
    connect();
    eq().setResetEchoWindowMs(0);
    eq().reset(); // our write, whose echo never comes
    vxtest::spinFor(5);
    apply(0x30004, {}); // a genuine reset of the processor much later
    EXPECT_EQ(sentTo(0x30004).size(), 2u);

    // Within the window, the page's own reset write (int32 0) is recognised too.
    eq().setResetEchoWindowMs(60000);
    VXPayloadMap zero;
    zero.insert(QStringLiteral("value"), VXMapDataEle(4, QStringLiteral("int"), int64_t { 0 }));
    EXPECT_TRUE(eq().writeReset(zero));
    apply(0x30004, { 0, 0, 0, 0 });
    EXPECT_EQ(sentTo(0x30004).size(), 3u); // the page's write, no answer to its echo
    EXPECT_EQ(sentTo(0x30004)[2].bytes, (Bytes { 0, 0, 0, 0 }));
}

TEST_F(GlobalTest, EQResetReportWithoutAProcessorSendsNothingAndRemembersNothing)
{
    apply(0x30004, {});
    EXPECT_TRUE(fake.sentMessages.empty());
    connect();
    apply(0x30004, {});
    EXPECT_EQ(sentTo(0x30004).size(), 1u); // the earlier unsent answer left no echo to wait for
}

// ---- what views bind to ----------------------------------------------------------------------

TEST_F(GlobalTest, SetItemStoresWritesAndAnnouncesInOneCall)
{
    connect();
    std::vector<uint32_t> changed;
    QObject context;
    QObject::connect(&record(), &GlobalDataStruct::itemChanged, &context, [&](uint32_t a) { changed.push_back(a); });
    const struct {
        uint32_t address;
        int64_t value;
        Bytes wire;
    } items[] = {
        { 0x10001, 2, { 0x02 } },                 // input mode left: one byte
        { 0x20001, -61, { 0xC3 } },               // a USB recording level of -61: two's complement
        { 0x80006, 3, { 0x03 } },                 // the device colour
        { 0xA0003, 120, { 0x78, 0x00 } },         // the drum tempo: two bytes
        { 0x70005, 52, { 0x34, 0, 0, 0 } },       // the patch footswitch function: int32
        { 0x70007, 120, { 0x78, 0, 0, 0 } },      // the global tempo: int32
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.address);
        fake.sentMessages.clear();
        changed.clear();
        EXPECT_TRUE(record().setItem(item.address, item.value));
        EXPECT_EQ(record().item(item.address), item.value);
        ASSERT_EQ(fake.sentMessages.size(), 1u);
        EXPECT_EQ(fake.sentMessages[0].address, item.address);
        EXPECT_EQ(fake.sentMessages[0].bytes, item.wire);
        EXPECT_EQ(changed, (std::vector<uint32_t> { item.address }));
    }
    EXPECT_EQ(record().ioData().inputModeL, 2);
    EXPECT_EQ(record().usbAudioData().recLevel12, -61);

    // The external footswitch of jack 2 to code 51.
    fake.sentMessages.clear();
    changed.clear();
    EXPECT_TRUE(record().setJackItem(0x70002, 1, 51));
    EXPECT_EQ(record().expData().singleFsFunction, (QList<int64_t> { 0, 51 }));
    ASSERT_EQ(fake.sentMessages.size(), 1u);
    EXPECT_EQ(fake.sentMessages[0].bytes, (Bytes { 0x01, 0x00, 0x33, 0x00 }));
    EXPECT_EQ(changed, (std::vector<uint32_t> { 0x70002 }));

    // No such item: nothing stored, sent or announced.
    fake.sentMessages.clear();
    changed.clear();
    for (uint32_t address : { 0x10006u, 0x30001u, 0x70004u, 0x90000u })
        EXPECT_FALSE(record().setItem(address, 1)) << address;
    EXPECT_FALSE(record().setJackItem(0x70001, 2, 1));
    EXPECT_TRUE(fake.sentMessages.empty());
    EXPECT_TRUE(changed.empty());

    // Unplugged: the page's choice is stored and announced; the write is dropped.
    root->deviceLink().disConnectDevice(root->deviceLink().getCurrentDevice());
    EXPECT_FALSE(record().setItem(0x60002, 16));
    EXPECT_EQ(record().midiData().inChannelDin, 16);
    EXPECT_EQ(changed, (std::vector<uint32_t> { 0x60002 }));
}

TEST_F(GlobalTest, EachAnswerAnnouncesOnceWhatItStored)
{
    std::vector<uint32_t> changed;
    QObject context;
    QObject::connect(&record(), &GlobalDataStruct::itemChanged, &context, [&](uint32_t a) { changed.push_back(a); });
    const struct {
        uint32_t address;
        Bytes payload;
        std::vector<uint32_t> announced;
    } answers[] = {
        { 0x80000, Bytes(13, 1), { 0x80000 } },     // a block: once, by its group address
        { 0x20003, { 0xF0 }, { 0x20003 } },          // an item alone
        { 0x80005, { 1 }, {} },                      // an item that is not kept
        { 0x20003, {}, {} },                         // an empty item
        { 0x70000, Bytes(18, 1), { 0x70000 } },
        { 0x70002, { 1, 0, 9, 0 }, { 0x70002 } },
        { 0x70007, { 20, 0, 0, 0 }, {} },            // a tempo outside 40..300 is not kept
        { 0xA0000, { 1, 2, 120, 0, 3, 1 }, { 0xA0000 } },
        { 0xA0004, { 7 }, { 0xA0004 } },
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.address);
        changed.clear();
        apply(a.address, a.payload);
        EXPECT_EQ(changed, a.announced);
    }

    int firmware = 0;
    int flags = 0;
    QObject::connect(&record(), &GlobalDataStruct::firmwareVersionChanged, &context, [&] { ++firmware; });
    QObject::connect(&record(), &GlobalDataStruct::updateFlagsChanged, &context, [&] { ++flags; });
    record().setFirwareVersion(QStringLiteral("V1.1.0"));
    record().setFirwareVersion(QStringLiteral("V1.1.0"));
    record().setUpdateFlags(true, false);
    record().setUpdateFlags(true, false);
    record().setUpdateFlags(true, true);
    EXPECT_EQ(firmware, 1);
    EXPECT_EQ(flags, 2);
    EXPECT_TRUE(record().hasNewSoftware());
    EXPECT_TRUE(record().hasNewFirmware());
}

TEST_F(GlobalTest, TheGlobalTempoIsAnnouncedOnceWhenItChangesAndNotForAnEcho)
{
    std::vector<std::pair<bool, int>> heard;
    QObject context;
    QObject::connect(&record(), &GlobalDataStruct::globalTempoChanged, &context,
                     [&](bool on, int bpm) { heard.emplace_back(on, bpm); });
    using Heard = std::vector<std::pair<bool, int>>;
    // n = 2: the lists, the footswitch function, then the switch and the tempo.
    const Bytes block = { 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 52, 1, 0x2C, 0x01 };
    const struct {
        const char* what;
        uint32_t address;
        Bytes payload;
        Heard expected;
    } answers[] = {
        { "the block turns the switch on at 300", 0x70000, block, { { true, 300 } } },
        { "the same block again", 0x70000, block, {} },
        { "the tempo alone", 0x70007, { 90, 0, 0, 0 }, { { true, 90 } } },
        { "the same tempo again (an echo)", 0x70007, { 90, 0, 0, 0 }, {} },
        { "a tempo outside 40..300 is not kept", 0x70007, { 20, 0, 0, 0 }, {} },
        { "the switch alone turns it off", 0x70006, { 0, 0, 0, 0 }, { { false, 90 } } },
        { "the same switch again", 0x70006, { 0, 0, 0, 0 }, {} },
        { "another item of the block leaves the tempo alone", 0x70002, { 1, 0, 9, 0 }, {} },
        { "a block with both as held", 0x70000, Bytes { 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 52, 0, 90, 0 }, {} },
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        heard.clear();
        apply(a.address, a.payload);
        EXPECT_EQ(heard, a.expected);
    }
    // The editor's own tempo control and a settings page announce the same way.
    heard.clear();
    record().storeGlobalTempo(120);
    record().storeGlobalTempo(120);
    record().setItem(0x70006, 1);
    EXPECT_EQ(heard, (Heard { { false, 120 }, { true, 120 } }));
}

TEST_F(GlobalTest, TheEQAnnouncesValuesBlocksAndResetReports)
{
    connect();
    std::vector<std::string> log;
    QObject context;
    QObject::connect(&eq(), &VXGlobalEQModel::valueChanged, &context, [&](int i) { log.push_back("value " + std::to_string(i)); });
    QObject::connect(&eq(), &VXGlobalEQModel::switchChanged, &context, [&](int v) { log.push_back("switch " + std::to_string(v)); });
    QObject::connect(&eq(), &VXGlobalEQModel::outputChanged, &context, [&](int v) { log.push_back("output " + std::to_string(v)); });
    QObject::connect(&eq(), &VXGlobalEQModel::blockChanged, &context, [&] { log.push_back("block"); });
    QObject::connect(&eq(), &VXGlobalEQModel::resetReported, &context,
                     [&](bool answered) { log.push_back(answered ? "reset answered" : "reset not answered"); });

    eq().setEQValue(band1Freq, 120.5, true);
    eq().setEQSwitch(1, true);
    eq().setEQOutput(2, true);
    apply(0x30002, Bytes { 30, 0, 0, 0 } + floats({ 40.0f })); // the processor's item: stored, announced
    Bytes block = floats({ 1.0f });
    for (int i = 0; i < 31; ++i)
        block = block + floats({ float(i) });
    apply(0x30000, block + floats({ 1.0f }));
    apply(0x30004, {});
    apply(0x30004, {}); // the echo of the answer
    EXPECT_EQ(log, (std::vector<std::string> { "value 8", "switch 1", "output 2", "value 30", "block", "reset answered",
                                               "reset not answered" }));
    EXPECT_EQ(eq().eqLevel(), 30.0);
}

} // namespace
