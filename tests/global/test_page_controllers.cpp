// The Global Settings pages without windows: which rows each model and firmware shows, what the
// rows show for the record's values (also values the processor should never send), what a change
// writes, when a page builds again, and the factory reset, help and software settings roads.
#include "GlobalPagesFixture.h"

#include "Views/Global/global_settings_screen.h"
#include "Views/Global/pages/device_pages.h"
#include "Views/Global/pages/other_pages.h"
#include "res/VXBuildSettings.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/vx_functions.h"
#include "utils/sp_utils.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Item = GlobalDataStruct::Item;

TEST_F(GlobalPagesTest, EachModelAndFirmwareShowsItsRows)
{
    loadPatch();
    // Several cases sit on either side of a firmware boundary: 1.0.3 and 1.0.4 for the QX-720
    // inputs, 2.0.0 and 2.0.1 for the QX-510 MIDI rows. When a boundary moves in a controller, the
    // pair around it has to move too.
    const struct {
        const char* what;
        VXDeviceModel model;
        const char* firmware;
        // Each function builds a controller for just one call and returns the rows by value, so
        // the list outlives the controller it came from.
        std::function<QList<VXSettingsRow>(GlobalDataStruct&, const VXConnectedDevice&)> rows;
        QStringList ids;
    } cases[] = {
        {"inputs, QX-720 after 1.0.3", VXDeviceModel::qx720, "V1.0.4",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return InputsOutputsController(r, d).rows(); },
         {"inputModeL", "inputModeR", "v48", "unbalOut", "balOut", "bypassMode", "unbalOutPutSource", "balOutPutSource",
          "fxSndSource", "powerOnMode", "noCabModelL", "noCabModelR"}},
        {"inputs, QX-720 up to 1.0.3", VXDeviceModel::qx720, "V1.0.3",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return InputsOutputsController(r, d).rows(); },
         {"inputModeL", "inputModeR", "v48", "unbalOut", "balOut", "bypassMode", "unbalOutPutSource", "balOutPutSource",
          "fxSndSource", "powerOnMode"}},
        {"inputs, QX-640", VXDeviceModel::qx640, "V1.0.0",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return InputsOutputsController(r, d).rows(); },
         {"inputModeL", "inputModeR", "v48", "unbalOut", "balOut", "groundLift", "bypassMode", "unbalOutPutSource",
          "balOutPutSource", "fxSndSource", "powerOnMode", "noCabModelL", "noCabModelR"}},
        {"inputs, QX-510", VXDeviceModel::qx510, "V2.0.3",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return InputsOutputsController(r, d).rows(); },
         {"inputModeL", "inputModeR", "outputMode", "bypassMode", "outputSource", "fxSndSource", "noCabModelL",
          "noCabModelR"}},
        {"USB audio, QX-510", VXDeviceModel::qx510, "V2.0.3",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return UsbAudioController(r, d).rows(); },
         {"recLevel12", "recLevel34", "recLevel56", "recLevel78", "monitorLevel", "usbOutputSource", "usbFxSndSource"}},
        {"USB audio, QX-720", VXDeviceModel::qx720, "V1.0.4",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return UsbAudioController(r, d).rows(); },
         {"recLevel12", "recLevel34", "recLevel56", "recLevel78", "monitorLevel", "usbUnbalOutPutSource",
          "usbBalOutPutSource", "usbFxSndSource"}},
        {"MIDI, QX-720", VXDeviceModel::qx720, "V1.0.4",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return MidiSettingsController(r, d).rows(); },
         {"midiInSource", "inChannelDin", "inChannelBt", "inChannelUsb", "clockSource", "clockOutDin", "clockOutUsb"}},
        {"MIDI, QX-640", VXDeviceModel::qx640, "V1.0.0",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return MidiSettingsController(r, d).rows(); },
         {"midiInSource", "inChannelDin", "inChannelUsb", "clockSource", "clockOutDin", "clockOutUsb"}},
        {"MIDI, QX-510 2.0.0", VXDeviceModel::qx510, "V2.0.0",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return MidiSettingsController(r, d).rows(); },
         {"midiInSource", "inChannelDin", "inChannelUsb", "outChannelDin", "outChannelUsb", "clockSource", "clockOutDin",
          "clockOutUsb"}},
        {"MIDI, QX-510 2.0.1", VXDeviceModel::qx510, "V2.0.1",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return MidiSettingsController(r, d).rows(); },
         {"midiInSource", "inChannelDin", "inChannelUsb", "clockSource", "clockOutDin", "clockOutUsb"}},
        {"controls, QX-720 1.0.3", VXDeviceModel::qx720, "V1.0.3",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return ControlsController(r, d).rows(); },
         {"unitMode", "bankSelectMode", "autoCabMatch", "expFunction0", "expFunction1"}},
        {"controls, QX-720 1.0.5", VXDeviceModel::qx720, "V1.0.5",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return ControlsController(r, d).rows(); },
         {"patchFsFunction", "bankSelectMode", "autoCabMatch", "expFunction0", "expFunction1", "bpmSwitch"}},
        {"controls, QX-510 2.0.1", VXDeviceModel::qx510, "V2.0.1",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return ControlsController(r, d).rows(); },
         {"patchFsFunction", "bankSelectMode", "autoCabMatch", "expFunction0"}},
        {"display, QX-720", VXDeviceModel::qx720, "V1.0.4",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return DeviceDisplayController(r, d).rows(); },
         {"intro", "modes", "mode1", "mode2", "disFootswitch", "effectChain", "colorIndex", "displayTime", "ledStrip",
          "brightness"}},
        {"display, QX-640", VXDeviceModel::qx640, "V1.0.0",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return DeviceDisplayController(r, d).rows(); },
         {"intro", "modes", "mode1", "mode2", "disFootswitch", "effectChain", "colorIndex", "displayTime", "brightness"}},
        {"display, QX-510", VXDeviceModel::qx510, "V2.0.3",
         [](GlobalDataStruct& r, const VXConnectedDevice& d) { return DeviceDisplayController(r, d).rows(); },
         {"intro", "modes", "mode1", "mode2", "disFootswitch", "effectChain", "colorIndex", "displayTime"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The model and firmware are set before the rows are asked for, because the controller
        // chooses its rows from the connected device. The record stays the same through all the
        // cases.
        setDevice(c.model, QString::fromLatin1(c.firmware));
        // Compares whole lists, so a row in the wrong place fails just as a missing or an extra
        // one does.
        EXPECT_EQ(ids(c.rows(record(), root->connectedDevice())), c.ids);
    }
    // The stomp picture follows the model.
    EXPECT_TRUE(DeviceDisplayController::stompPicture(VXDeviceModel::qx510).endsWith(QLatin1String("stomp_510.png")));
    EXPECT_TRUE(DeviceDisplayController::stompPicture(VXDeviceModel::qx640).endsWith(QLatin1String("stomp_640.png")));
    EXPECT_TRUE(DeviceDisplayController::stompPicture(VXDeviceModel::qx720).endsWith(QLatin1String("display_stomp.png")));
}

TEST_F(GlobalPagesTest, ChangesStoreThenWriteTheirItem)
{
    loadPatch();
    const struct {
        const char* what;
        VXDeviceModel model;
        const char* firmware;
        int page; // 0 inputs, 1 USB, 2 MIDI, 3 controls, 4 display
        const char* row;
        // What the row hands over: the position in the list for a choice, the level itself for a
        // slider. It need not equal the code on the wire. Position 1 of the combined right input
        // goes out as 3, and position 3 of patchFsFunction as 0x36.
        int value;
        // The single message expected. Plain items carry one byte, so level -3 is FD. A jack item
        // carries two little-endian 16-bit numbers, the index and then the code: 00 00 02 00 sets
        // entry 0 to 2.
        SentMessage wire;
    } cases[] = {
        {"Input Mode (L) Input Line", VXDeviceModel::qx720, "V1.0.4", 0, "inputModeL", 2, write(0x10001, "02")},
        {"QX-640 Ground Lift ON", VXDeviceModel::qx640, "V1.0.0", 0, "groundLift", 1, write(0x10005, "01")},
        {"combo input Input Line is 3", VXDeviceModel::qx720, "V1.0.4", 0, "inputModeR", 1, write(0x10002, "03")},
        {"Rec Level (1/2) -3", VXDeviceModel::qx720, "V1.0.4", 1, "recLevel12", -3, write(0x20001, "FD")},
        {"Monitor Level 6", VXDeviceModel::qx720, "V1.0.4", 1, "monitorLevel", 6, write(0x20005, "06")},
        {"QX-510 Output Source USB Out 3/4", VXDeviceModel::qx510, "V2.0.3", 1, "usbOutputSource", 2, write(0x20009, "02")},
        {"Input Channel (USB) Omni", VXDeviceModel::qx720, "V1.0.4", 2, "inChannelUsb", 16, write(0x60003, "10")},
        {"QX-640 MIDI In Source Mixed", VXDeviceModel::qx640, "V1.0.0", 2, "midiInSource", 3, write(0x60001, "03")},
        {"1.0.3 Unit Mode Stomp Mode", VXDeviceModel::qx720, "V1.0.3", 3, "unitMode", 1, write(0x80003, "01")},
        {"1.0.4 PATCH FS FUNC Patch/Bypass", VXDeviceModel::qx720, "V1.0.4", 3, "patchFsFunction", 3,
         write(0x70005, "36 00 00 00")},
        {"QX-640 jack Dual FS", VXDeviceModel::qx640, "V1.0.0", 3, "expFunction0", 2, write(0x70001, "00 00 02 00")},
        {"Effect Chain", VXDeviceModel::qx720, "V1.0.4", 4, "effectChain", 1, write(0x8000D, "01")},
        {"third swatch", VXDeviceModel::qx720, "V1.0.4", 4, "colorIndex", 2, write(0x80006, "02")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the page is made, since the same row can mean another item on another model
        // or firmware.
        setDevice(c.model, QString::fromLatin1(c.firmware));
        std::unique_ptr<VXSettingsPageController> page;
        auto& d = root->connectedDevice();
        switch (c.page) {
        case 0: page = std::make_unique<InputsOutputsController>(record(), d); break;
        case 1: page = std::make_unique<UsbAudioController>(record(), d); break;
        case 2: page = std::make_unique<MidiSettingsController>(record(), d); break;
        case 3: page = std::make_unique<ControlsController>(record(), d); break;
        default: page = std::make_unique<DeviceDisplayController>(record(), d); break;
        }
        // Cleared after the page is made and right before the change, so exactly one message may
        // follow.
        sent.clear();
        change(page->rows(), c.row, c.value);
        EXPECT_EQ(sent, std::vector<SentMessage>{c.wire});
        // Stored first: the record holds what went out.
        if (c.wire.address != 0x70001 && c.wire.address != 0x70005)
            EXPECT_EQ(record().item(c.wire.address), int64_t(int8_t(c.wire.bytes[0])));
    }
    // 0x36 from the patchFsFunction case is 54. It is kept with the jack data, and the later cases
    // leave it alone.
    EXPECT_EQ(record().expData().patchFsFunction, 54);
}

TEST_F(GlobalPagesTest, JackRowsFollowTheJacksAndTheirLists)
{
    loadPatch();
    auto& d = root->connectedDevice();
    ControlsController controls(record(), d);
    // [2, 1] on a QX-720: EXT FS1 and FS2 under jack 1, one EXT FS3 under jack 2.
    record().setJack(GlobalDataStruct::JackList::expFunction, 0, 2);
    // Code 2 on jack 0 brings the rows dualFs0 and dualFs1, and code 1 on jack 1 brings singleFs1.
    // Each group stands directly below its own expFunction row, so the order of the ids matters
    // here.
    record().setJack(GlobalDataStruct::JackList::expFunction, 1, 1);
    EXPECT_EQ(ids(controls.rows()), (QStringList{"patchFsFunction", "bankSelectMode", "autoCabMatch", "expFunction0",
                                                 "dualFs0", "dualFs1", "expFunction1", "singleFs1", "bpmSwitch"}));
    // "Tap Tempo" for EXT FS2.
    const QList<VXSettingsRow> rows = controls.rows();
    // Looks the option up by its translated text, so the test does not depend on its place in the
    // list. indexOf gives -1 for a missing text, which the next line stops before it is used as a
    // choice.
    const int tap = int(row(rows, "dualFs1")->options.indexOf(vxTr(QStringLiteral("Tap Tempo"))));
    ASSERT_GE(tap, 0);
    sent.clear();
    change(rows, "dualFs1", tap);
    // Entry 1 gets code 13: 01 00 is the index and 0D 00 the code, both little-endian. The code is
    // not the position in the list, which is why the stored value is checked as well.
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0x70003, "01 00 0D 00")});
    EXPECT_EQ(record().expData().dualFsFunction.value(1), 13);

    // A stored code the list does not offer ("FS OFF", -1) shows its first entry.
    report(0x70002, hexBytes("01 00 FF FF"));
    // The report addressed entry 1 with FF FF, which is -1 as a signed 16-bit number. The row
    // still has to select something that exists, so it falls back to position 0.
    EXPECT_EQ(row(controls.rows(), "singleFs1")->selected, 0);
    EXPECT_EQ(row(controls.rows(), "singleFs1")->options.value(0), vxTr(QStringLiteral("Looper Rec/Play")));

    // A patch with one jack: its 0x70000 answer has lists of one entry, and the rows of a second
    // jack are left out instead of reading past the lists.
    report(0x70000, hexBytes("02 01 05 06 00 00 00 33 01 78 00"));
    const GlobalDataEXP& exp = record().expData();
    ASSERT_LE(exp.expFunction.size(), 2);
    // The row dualFs3 reads the fourth entry of the dual list, so it may appear only when the list
    // has at least four.
    for (const VXSettingsRow& r : controls.rows())
        EXPECT_FALSE(r.id == QLatin1String("dualFs3") && exp.dualFsFunction.size() < 4) << r.id.toStdString();
    // A short answer leaves the lists empty: no jack rows at all.
    report(0x70000, hexBytes("01"));
    EXPECT_TRUE(record().expData().expFunction.isEmpty());
    const QStringList shown = ids(controls.rows());
    // Goes through the jack rows of both jacks, single and dual, since each one would index a list
    // that is now empty.
    for (const char* id : {"expFunction0", "expFunction1", "singleFs0", "dualFs0", "dualFs1", "singleFs1", "dualFs2", "dualFs3"})
        EXPECT_FALSE(shown.contains(QLatin1String(id))) << id;
}

TEST_F(GlobalPagesTest, StoredValuesOutsideTheListsShowTheFirstOptionAndWriteNothing)
{
    loadPatch();
    auto& d = root->connectedDevice();
    sent.clear();
    // Byte n belongs to item 0x10001 + n. Byte 0 gives the left input a 9 and byte 1 the right
    // input a 3. Byte 12, item 0x1000D, is 0, which selects the combined list, where code 3 is
    // position 1. The 07 bytes lie outside their lists.
    record().storeByteBlock(0x10000, hexBytes("09 03 07 07 07 00 07 07 07 07 07 07 00 07 07 07 07 00"), 18);
    const auto io = InputsOutputsController(record(), d).rows();
    for (const VXSettingsRow& r : io)
        EXPECT_EQ(r.selected, r.id == QLatin1String("inputModeR") ? 1 : 0) << r.id.toStdString(); // 3 is "Input Line"
    // The right input's three-mode list: a stored 3 shows the first.
    record().storeByteItem(0x1000D, hexBytes("01"));
    // The same stored 3 now gives position 0, because item 0x1000D has changed which list the row
    // uses. The controller is made anew to read the record as it stands.
    EXPECT_EQ(row(InputsOutputsController(record(), d).rows(), "inputModeR")->selected, 0);
    // Levels beyond their range are shown at its nearer end; -61 is the lowest.
    record().storeByteBlock(0x20000, hexBytes("80 7F C3 C4 14 09 09 09 09"), 9);
    // As signed bytes the levels are -128, 127, -61, -60 and 20. The first is raised to -61 and
    // the second lowered to 20, the third is already at the bottom, and the monitor's 20 is
    // lowered to 6 because its range ends earlier.
    const auto usb = UsbAudioController(record(), d).rows();
    EXPECT_EQ(row(usb, "recLevel12")->value, -61);
    EXPECT_EQ(row(usb, "recLevel34")->value, 20);
    EXPECT_EQ(row(usb, "recLevel56")->value, -61);
    EXPECT_EQ(row(usb, "monitorLevel")->value, 6);
    EXPECT_EQ(row(usb, "usbFxSndSource")->selected, 0);
    // Display: a colour index outside the palette checks no swatch.
    record().storeByteItem(0x80006, hexBytes("09"));
    // Unlike the lists, which fall back to their first entry, the palette answers -1, so no colour
    // is marked as chosen when none matches.
    EXPECT_EQ(row(DeviceDisplayController(record(), d).rows(), "colorIndex")->value, -1);
    // Showing a replacement value must not send it: only a change made by the user writes to the
    // processor.
    EXPECT_TRUE(sent.empty());
}

TEST_F(GlobalPagesTest, APageBuildsAgainOnlyForItsOwnRange)
{
    loadPatch();
    auto& d = root->connectedDevice();
    InputsOutputsController io(record(), d);
    ControlsController controls(record(), d);
    // Both controllers watch the same record, so each report reaches both, and the two spies show
    // which of them took it as its own.
    QSignalSpy ioBuilt(&io, &VXSettingsPageController::rowsChanged);
    QSignalSpy controlsBuilt(&controls, &VXSettingsPageController::rowsChanged);
    const struct {
        uint32_t address;
        VXByteList payload;
        // How many times each page is expected to build again for this one report.
        int io, controls;
    } reports[] = {
        {0x10012, {1}, 1, 0},   {0x10013, {1}, 0, 0},       {0x20000, VXByteList(9, 0), 0, 0},
        {0x10001, {2}, 1, 0},   {0x10001, {2}, 0, 0}, // the echo of what the record holds
        {0x80004, {1}, 0, 1},   {0x70006, hexBytes("01 00 00 00"), 0, 1},
        {0x8000E, {1}, 0, 0},
    };
    // The reports run in order on one record and depend on each other. The first 0x10001 stores 2
    // and builds the page again; the second brings the same 2 and must change nothing.
    for (const auto& r : reports) {
        SCOPED_TRACE(r.address);
        // Emptied for each report, so the counts below belong to that report alone.
        ioBuilt.clear();
        controlsBuilt.clear();
        report(r.address, r.payload);
        EXPECT_EQ(ioBuilt.size(), r.io);
        EXPECT_EQ(controlsBuilt.size(), r.controls);
    }
}

TEST_F(GlobalPagesTest, SwitchRowsFlipWriteAndBuildAgain)
{
    loadPatch();
    auto& d = root->connectedDevice();
    // Stored before the controller and its spy exist, so the switch starts at 1 and this store is
    // not counted as a rebuild.
    record().storeByteItem(0x1000A, hexBytes("01"));
    InputsOutputsController io(record(), d);
    QSignalSpy built(&io, &VXSettingsPageController::rowsChanged);
    sent.clear();
    const auto rows = io.rows();
    EXPECT_EQ(row(rows, "v48")->value, 1);
    change(rows, "v48", 0);
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0x1000A, "00")});
    // Exactly one rebuild: the change and the write that goes with it must not announce the rows
    // twice.
    EXPECT_EQ(built.size(), 1);
    // The rows are asked for again because the list taken above is a copy from before the change
    // and still holds 1.
    EXPECT_EQ(row(io.rows(), "v48")->value, 0);
    MidiSettingsController midi(record(), d);
    sent.clear();
    change(midi.rows(), "clockOutUsb", 1);
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0x60007, "01")});
    EXPECT_EQ(row(midi.rows(), "clockOutUsb")->value, 1);
}

TEST_F(GlobalPagesTest, TheMenuSendsEachPagesRequestsAnew)
{
    loadPatch();
    auto s = services();
    GlobalSettingsController menu(record(), root->preferences());
    std::unique_ptr<VXSettingsPageController> page;
    // What the screen does with a page when its row is chosen: it is made and started.
    auto open = [&](int r) {
        // Destroys the old page before the next one is made, so two pages never listen to the
        // record at the same time.
        page.reset();
        switch (r) {
        case GlobalSettingsController::midi: page = std::make_unique<MidiSettingsController>(record(), s.device); break;
        case GlobalSettingsController::controls:
            // The delay is passed in because this page sends two requests: 0x70000 when it starts
            // and 0x80000 after the delay.
            page = std::make_unique<ControlsController>(record(), s.device, s.controlsDisplayDelayMs);
            break;
        default: break;
        }
        if (page)
            page->start();
    };
    // The signal calls the function directly, so each page is made and started before select()
    // returns. That is why the requests can be checked right after the calls.
    QObject::connect(&menu, &GlobalSettingsController::selectedChanged, open);
    sent.clear();
    menu.select(GlobalSettingsController::midi);
    menu.select(GlobalSettingsController::midi); // the row that is selected: nothing
    menu.select(GlobalSettingsController::controls);
    // Two requests for three calls: selecting the current row makes no page, and the display
    // request of the Controls page is not due yet.
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x60000, ""), request(0x70000, "")}));
    menu.select(GlobalSettingsController::midi); // the Controls page is gone; its display request is not
    // Waits for the delayed request, the fourth message. The 2000 ms are an upper limit; the wait
    // ends as soon as the message is there. It must arrive although the page that scheduled it has
    // been destroyed.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 4; }, 2000));
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x60000, ""), request(0x70000, ""), request(0x60000, ""),
                                              request(0x80000, "")}));
}

TEST_F(GlobalPagesTest, TheMenuShowsTheUpdateDots)
{
    GlobalSettingsController menu(record(), root->preferences());
    QSignalSpy dots(&menu, &GlobalSettingsController::dotsChanged);
    EXPECT_FALSE(menu.menu()[GlobalSettingsController::firmwareSettings].dot);
    record().setUpdateFlags(false, true);
    // Both flags arrive in one call and are announced once.
    EXPECT_EQ(dots.size(), 1);
    EXPECT_TRUE(menu.menu()[GlobalSettingsController::firmwareSettings].dot);
    EXPECT_FALSE(menu.menu()[GlobalSettingsController::softwareSettings].dot);
    // Each call replaces both flags: the software dot comes on, and the firmware dot goes out
    // because its flag is now false. The enumerators double as positions in the menu list.
    record().setUpdateFlags(true, false);
    EXPECT_TRUE(menu.menu()[GlobalSettingsController::softwareSettings].dot);
    EXPECT_FALSE(menu.menu()[GlobalSettingsController::firmwareSettings].dot);
    EXPECT_EQ(menu.menu().size(), 10);
}

// ---- factory reset ------------------------------------------------------------------------------

TEST_F(GlobalPagesTest, FactoryResetTextsFollowTheModel)
{
    const struct {
        VXDeviceModel model;
        const char* range;
    } cases[] = {{VXDeviceModel::qx720, "A01-1~A25-5"}, {VXDeviceModel::qx640, "A01-1~A31-4"}, {VXDeviceModel::qx510, "A00-1~A32-3"}};
    for (const auto& c : cases) {
        setDevice(c.model, QStringLiteral("V1.0.0"));
        // Made inside the loop, after the device is set, so each controller sees the model its
        // text has to name.
        FactoryResetController reset(root->deviceSession(), lib(), root->connectedDevice(), interactions);
        EXPECT_EQ(reset.resetText(), QStringLiteral("This operation will reset %1 to factory patches.").arg(QLatin1String(c.range)));
        EXPECT_EQ(reset.resetTipText(), reset.resetText() + QStringLiteral(" Do you want to continue?"));
    }
}

TEST_F(GlobalPagesTest, FactoryResetWaitsForItsOwnAnswer)
{
    // The kind goes out as a little-endian 32-bit number, 0, 1 or 2. The two kinds that reset
    // patches must also load the patch list again afterwards; resetting the global settings alone
    // must not.
    const struct {
        FactoryResetController::Kind kind;
        const char* payload;
        bool reloads;
    } cases[] = {{FactoryResetController::resetGlobal, "00 00 00 00", false},
                 {FactoryResetController::resetPatches, "01 00 00 00", true},
                 {FactoryResetController::resetAll, "02 00 00 00", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // A timeout of 5000 ms is far longer than this exchange takes, so the overlay closes
        // because of the answer and not because time ran out.
        FactoryResetController reset(root->deviceSession(), lib(), root->connectedDevice(), interactions, 5000);
        interactions.shown.clear();
        sent.clear();
        reset.ask(c.kind);
        ASSERT_EQ(interactions.shown.size(), 1u);
        // Asking only opens the dialog. Confirming it sends the write and opens the busy overlay,
        // which therefore is the second entry.
        interactions.shown[0].confirm();
        EXPECT_EQ(sent, std::vector<SentMessage>{write(0x5000006, c.payload)});
        ASSERT_EQ(interactions.shown.size(), 2u);
        // Taken by value, since entries added later may move the list's storage. The copy still
        // follows the overlay: it reports it closed once the answer is in.
        const auto busy = interactions.shown[1];
        EXPECT_EQ(busy.kind, vxtest::RecordingInteractions::Kind::busy);
        EXPECT_TRUE(busy.isOpen());
        // Cleared after the write was checked, so the reload found below can only have been caused
        // by the answer.
        sent.clear();
        report(0x5000007, hexBytes("00"));
        EXPECT_TRUE(busy.isOpen());
        // The answer is recognised by its address. The same four zero bytes finish all three
        // kinds, so the reload depends on what was asked and not on what the answer holds.
        report(0x5000006, hexBytes("00 00 00 00"));
        EXPECT_FALSE(busy.isOpen());
        EXPECT_EQ(sent, c.reloads ? std::vector<SentMessage>{request(0x1080000, "")} : std::vector<SentMessage>{});
        // A second answer asks for nothing more.
        report(0x5000006, hexBytes("00 00 00 00"));
        EXPECT_EQ(sent.size(), c.reloads ? 1u : 0u);
    }
    // Cancel sends nothing and opens nothing more.
    FactoryResetController reset(root->deviceSession(), lib(), root->connectedDevice(), interactions);
    interactions.shown.clear();
    sent.clear();
    reset.ask(FactoryResetController::resetAll);
    // Dismissing takes the other way out of the dialog: no write goes out, and the overlay that
    // confirming would open does not appear.
    interactions.shown[0].dismiss();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(interactions.shown.size(), 1u);
}

TEST_F(GlobalPagesTest, AnUnaskedResetAnswerClosesNothingAndASilentProcessorTimesOut)
{
    // A short timeout of 150 ms lets the silent case below run out quickly.
    FactoryResetController reset(root->deviceSession(), lib(), root->connectedDevice(), interactions, 150);
    // Another screen's overlay is on top: an answer nobody here waits for leaves it alone.
    const auto other = interactions.busy();
    report(0x5000006, hexBytes("00 00 00 00"));
    EXPECT_TRUE(other->isOpen());
    // Closed by its owner before the second half, so that only the reset's own overlay is open
    // from here on.
    other->close();

    QSignalSpy timedOut(&reset, &FactoryResetController::resetTimedOut);
    interactions.shown.clear();
    // Calls the reset itself without the question before it, so the busy overlay is the first
    // entry here and not the second.
    reset.reset(FactoryResetController::resetPatches);
    ASSERT_EQ(interactions.shown.size(), 1u);
    const auto busy = interactions.shown[0];
    // The 3000 ms only limit the wait; the signal is due after about 150. By then the overlay is
    // closed and the message is shown.
    ASSERT_TRUE(timedOut.wait(3000));
    EXPECT_FALSE(busy.isOpen());
    ASSERT_EQ(interactions.shown.size(), 2u);
    EXPECT_EQ(interactions.shown[1].kind, vxtest::RecordingInteractions::Kind::toast);
    EXPECT_EQ(interactions.shown[1].text, QStringLiteral("The device did not confirm the reset."));
    // A late answer reloads nothing.
    sent.clear();
    // The payload would fit a patch reset, but the timeout has ended the wait, so the answer
    // counts as one nobody asked for.
    report(0x5000006, hexBytes("01 00 00 00"));
    EXPECT_TRUE(sent.empty());
}

// ---- help -------------------------------------------------------------------------------------

TEST_F(GlobalPagesTest, HelpOpensTheMakersPagesAndCopiesTheAddressOfTheLanguage)
{
    HelpController help(root->deviceSession(), desktop, interactions);
    help.openWebsite();
    help.openManual();
    EXPECT_EQ(desktop.opened, (QList<QUrl>{QUrl(VXBuildSettings::makerWebBase()),
                                          QUrl(VXBuildSettings::makerWebBase() + QStringLiteral("support/1"))}));
    help.copySupportAddress();
    VXLocalizations::sharedInstance().setLocale(QStringLiteral("zh_CN"));
    help.copySupportAddress();
    // The locale is shared by the whole process. It is put back before the checks, so a failing
    // check cannot leave the other tests in Chinese.
    VXLocalizations::sharedInstance().setLocale(QStringLiteral("en_US"));
    EXPECT_EQ(desktop.copied, (QStringList{VXBuildSettings::supportEmail(), VXBuildSettings::supportEmailZh()}));
    ASSERT_EQ(interactions.shown.size(), 2u);
    EXPECT_EQ(interactions.shown[0].text, QStringLiteral("Copy Success"));
}

TEST_F(GlobalPagesTest, OnlyTheAnswerToExportOpensOneFolderPicker)
{
    HelpController help(root->deviceSession(), desktop, interactions);
    // A log nobody asked for: no picker.
    report(0x5000010, hexBytes("00 00 00 00 41 42"));
    EXPECT_EQ(desktop.pickers, 0);
    sent.clear();
    // Sends a request without payload and makes the controller ready for one answer. Without this
    // step the same report was ignored above.
    help.exportLog();
    EXPECT_EQ(sent, std::vector<SentMessage>{request(0x5000010, "")});
    // The user cancels the picker: nothing is written or said.
    desktop.folders.push_back(QString());
    // The empty folder name queued above is what the picker returns when it is cancelled. In the
    // payload, four bytes are the head and 41 42 is the log itself.
    report(0x5000010, hexBytes("00 00 00 00 41 42"));
    EXPECT_EQ(desktop.pickers, 1);
    EXPECT_TRUE(interactions.shown.empty());
    // A second answer to the same request opens no second picker.
    report(0x5000010, hexBytes("00 00 00 00 41 42"));
    EXPECT_EQ(desktop.pickers, 1);
    // An answer without the four-byte head holds no log.
    help.exportLog();
    // Three bytes are one short of the head. The request was open, so the user is told about the
    // error, but no folder is asked for because there is nothing to save.
    report(0x5000010, hexBytes("00 00 01"));
    EXPECT_EQ(desktop.pickers, 1);
    ASSERT_EQ(interactions.shown.size(), 1u);
    EXPECT_EQ(interactions.shown[0].text, QStringLiteral("Export error. "));
}

// ---- software settings ------------------------------------------------------------------------

class SoftwareSettingsTest : public GlobalPagesTest {
protected:
    void SetUp() override
    {
        GlobalPagesTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Every test here starts from an empty preference file of its own, so values stored by one
        // test cannot reach the next.
        PreferenceUtils::initWithFile(dir.filePath(QStringLiteral("preferences.ini")));
    }
    void TearDown() override
    {
        PreferenceUtils::reset();
        // Fonts and accent colour are static, like the preferences, and would carry over into
        // later tests. The 1 is the index of the middle size, the one shown when nothing is
        // stored.
        VXFonts::setDeltaFromPreference(1);
        VXFonts::setAllFont();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        GlobalPagesTest::TearDown();
    }
    // A member, so it is removed only after TearDown has let go of the preference file inside it.
    QTemporaryDir dir;
};

TEST_F(SoftwareSettingsTest, FontSizeColourAndLanguageAreStoredAndAnnounced)
{
    SoftwareSettingsController page(root->preferences(), record(), desktop, interactions);
    QSignalSpy changed(&page, &SoftwareSettingsController::changed);
    EXPECT_EQ(page.fontSizeIndex(), 1);
    EXPECT_EQ(SoftwareSettingsController::fontSizeTexts(),
              (QStringList{"Font Size(Max)", "Font Size(Middle)", "Font Size(Min)"}));
    page.chooseFontSize(0);
    // The fallback of -1 is none of the valid sizes, so a key that was never written cannot pass
    // for the 0 expected here.
    EXPECT_EQ(PreferenceUtils::getInt(QStringLiteral("font_size"), -1), 0);
    ASSERT_TRUE(vxtest::spinUntil([&] { return changed.size() >= 1; }));
    page.chooseFontSize(2);
    EXPECT_EQ(PreferenceUtils::getInt(QStringLiteral("font_size"), -1), 2);
    EXPECT_EQ(page.fontSizeIndex(), 2);

    const uint32_t third = vx_bgColors()[2];
    page.chooseAccentColour(third);
    // The colour is widened from unsigned. An opaque one such as 0xFF4F78FF is 4283398399, which
    // does not fit a signed 32-bit number and would compare as negative.
    EXPECT_EQ(PreferenceUtils::getInt(QStringLiteral("color_id"), 0), int64_t(third));
    EXPECT_EQ(VXColors::appMain().rgba(), third);

    // Position 1 is stored as "zh". The running program keeps its language, so a notice asks for a
    // restart, and it offers no cancel because the choice is already stored.
    page.chooseLanguage(1);
    EXPECT_EQ(PreferenceUtils::getString(QStringLiteral("software_language")), QStringLiteral("zh"));
    ASSERT_EQ(interactions.shown.size(), 1u);
    EXPECT_EQ(interactions.shown[0].title, QStringLiteral("Language"));
    EXPECT_EQ(interactions.shown[0].text, QStringLiteral("Please restart this app to change language."));
    EXPECT_FALSE(interactions.shown[0].cancellable);
    EXPECT_EQ(page.versionText(), QStringLiteral("Current software version: V 1.3.0"));
}

TEST_F(SoftwareSettingsTest, OnlyChineseShowsChinese)
{
    SoftwareSettingsController page(root->preferences(), record(), desktop, interactions);
    // A stored language wins over the system's, which counts only while nothing is stored. With
    // "fr" stored and "zh" as the system language the answer is 0: an unlisted language shows as
    // the first entry and does not fall through to the system.
    const struct {
        const char* stored;
        const char* system;
        int shown;
    } cases[] = {{"", "de", 0}, {"", "zh", 1}, {"en", "zh", 0}, {"zh", "en", 1}, {"fr", "zh", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + "/" + c.system);
        PreferenceUtils::setString(QStringLiteral("software_language"), QString::fromLatin1(c.stored));
        root->preferences().setSystemLanguage(QString::fromLatin1(c.system));
        // One page object serves all the cases, so the index has to be worked out from the
        // preferences at each call and not kept from the start.
        EXPECT_EQ(page.languageIndex(), c.shown);
    }
    // A stored font size that is none of the three reads as the middle one.
    PreferenceUtils::setInt(QStringLiteral("font_size"), 7);
    EXPECT_EQ(page.fontSizeIndex(), 1);
}

} // namespace
