// What the Global Settings screen binds to in its services: the record's items by name and its
// block announcements, the EQ's opening tries and reset, the session's factory reset and system
// log, the preferences' look and language, and the firmware gates of the connected processor.
#include "control/ControlFixture.h"

#include "model/GlobalSoftwareSettings.h"
#include "model/VXDeviceSession.h"
#include "model/VXGlobalEQModel.h"
#include "res/colors.h"
#include "res/font.h"
#include "support/QtTestHelpers.h"
#include "utils/sp_utils.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Block = GlobalDataStruct::Block;
using Item = GlobalDataStruct::Item;
using JackList = GlobalDataStruct::JackList;

// Runs the services on the app model without a link: what they send is collected in sent, and
// report() plays the processor's side. Since sent keeps growing, tests clear it before a step
// whose messages they compare.
class GlobalServices : public ControlTest {
protected:
    GlobalDataStruct& record() { return root->globalSettings(); }
    VXGlobalEQModel& eq() { return root->globalEQ(); }
    // One message of the processor through the router, as the device link hands it over.
    void report(uint32_t address, const VXByteList& payload) { router().analysisData(address, payload); }
    // Turns the recorded signals into a plain list, so that one comparison checks how many
    // announcements came, for which blocks and in what order.
    std::vector<Block> blocks(const QSignalSpy& spy) const
    {
        std::vector<Block> out;
        for (const auto& args : spy)
            out.push_back(args.at(0).value<Block>());
        return out;
    }
};

TEST_F(GlobalServices, ItemsWrittenByNameGoOutAtTheirAddressesWithTheirWidths)
{
    // The jack lists checked at the end need a current patch.
    loadPatch();
    // Most items are one byte wide, with negative levels in two's complement: -3 leaves as FD. The
    // patch footswitch function takes four bytes, little-endian, so 54 becomes 36 00 00 00.
    const struct {
        Item item;
        int64_t value;
        SentMessage wire;
    } rows[] = {
        {Item::inputModeL, 2, write(0x10001, "02")},
        {Item::groundLift, 1, write(0x10005, "01")},
        {Item::v48, 0, write(0x1000A, "00")},
        {Item::noCabModelR, 3, write(0x10011, "03")},
        {Item::recLevel12, -3, write(0x20001, "FD")},
        {Item::monitorLevel, 6, write(0x20005, "06")},
        {Item::usbOutputSource, 2, write(0x20009, "02")},
        {Item::midiInSource, 3, write(0x60001, "03")},
        {Item::inChannelUsb, 16, write(0x60003, "10")},
        {Item::inChannelBt, 4, write(0x60009, "04")},
        {Item::patchFsFunction, 54, write(0x70005, "36 00 00 00")},
        {Item::bpmSwitch, 1, write(0x70006, "01")},
        {Item::unitMode, 1, write(0x80003, "01")},
        {Item::colorIndex, 2, write(0x80006, "02")},
        {Item::brightness, 100, write(0x8000A, "64")},
        {Item::fsModeDisplay, 1, write(0x8000D, "01")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.item));
        sent.clear();
        EXPECT_TRUE(record().set(r.item, r.value));
        EXPECT_EQ(sent, (std::vector<SentMessage>{r.wire}));
        // Reading back by address shows that the value was stored as well as sent, and that its
        // sign survives: the FD of the record level has to come back as -3, not 253.
        EXPECT_EQ(record().item(r.wire.address), r.value);
        EXPECT_EQ(GlobalDataStruct::blockOf(r.item), *GlobalDataStruct::blockOfAddress(r.wire.address));
    }
    sent.clear();
    EXPECT_TRUE(record().setJack(JackList::dualFsFunction, 1, 13));
    EXPECT_TRUE(record().setJack(JackList::expFunction, 0, 2));
    EXPECT_FALSE(record().setJack(JackList::singleFsFunction, 2, 1)); // no third jack
    // A jack entry is a two-byte index and a two-byte value, so switch 1 with function 13 is 01 00
    // 0D 00. That the list ends after two messages also shows that the refused third jack sent
    // nothing.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x70003, "01 00 0D 00"), write(0x70001, "00 00 02 00")}));
}

TEST_F(GlobalServices, BlocksAreToldOnceForTheirRangeAndNotForAnEcho)
{
    loadPatch();
    QSignalSpy answered(&record(), &GlobalDataStruct::blockAnswered);
    // The rows build on each other, so their order matters: the whole block sets the input mode to
    // 1, the later 2 is a change and is told, and the same 2 again is an echo and is not. A range
    // ends at the block's address plus its length: 18 bytes from 0x10000 make 0x10012 the last
    // item and 0x10013 the first outside.
    const struct {
        const char* what;
        uint32_t address;
        VXByteList payload;
        std::vector<Block> told;
    } rows[] = {
        {"a whole block", 0x10000, VXByteList(18, 1), {Block::inputsAndOutputs}},
        {"the same block again: a page waiting for it learns it came", 0x10000, VXByteList(18, 1),
         {Block::inputsAndOutputs}},
        {"the last item of the range, not kept", 0x10012, {5}, {Block::inputsAndOutputs}},
        {"past the range", 0x10013, {5}, {}},
        {"a kept item that changes", 0x10001, {2}, {Block::inputsAndOutputs}},
        {"the echo of that item", 0x10001, {2}, {}},
        {"USB audio's last item", 0x20009, {3}, {Block::usbAudio}},
        {"past USB audio", 0x2000A, {3}, {}},
        {"MIDI", 0x60000, VXByteList(9, 0), {Block::midi}},
        {"a jack entry", 0x70002, hexBytes("01 00 2A 00"), {Block::expAndTempo}},
        {"its echo", 0x70002, hexBytes("01 00 2A 00"), {}},
        {"an item without a rule in the range", 0x70004, {1}, {Block::expAndTempo}},
        {"the EXP block", 0x70000, VXByteList(18, 0), {Block::expAndTempo}},
        {"display", 0x8000D, {1}, {Block::display}},
        {"past display", 0x8000E, {1}, {}},
        {"the drum machine", 0xA0000, hexBytes("01 02 78 00 03 01"), {Block::drum}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        answered.clear();
        report(r.address, r.payload);
        EXPECT_EQ(blocks(answered), r.told);
    }
}

TEST_F(GlobalServices, TheEQAsksFourTimesTwoSecondsApartUntilAnyValueIsReported)
{
    // A silent processor: the opening and three tries, then nothing (scaled to 40 ms).
    eq().requestBlockUntilAnswered(40);
    // Waits for at least four, then goes on for 250 ms, more than six intervals of 40 ms, so that
    // a fifth request would have time to appear and break the exact comparison.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 4; }, 2000));
    vxtest::spinFor(250);
    EXPECT_EQ(sent, std::vector<SentMessage>(4, request(0x30000, "")));

    // A switch report before the block ends the tries at the next tick.
    sent.clear();
    eq().requestBlockUntilAnswered(60);
    // The first request leaves within the call itself, before any interval has passed.
    EXPECT_EQ(sent.size(), 1u);
    report(0x30001, hexBytes("01 00 00 00"));
    // Five intervals of 60 ms, in which a series of tries still running would have sent more.
    vxtest::spinFor(300);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(eq().eqSwitch(), 1);
}

TEST_F(GlobalServices, TheEQResetWritesFourZeroBytesThenAsksForTheBlock)
{
    EXPECT_TRUE(eq().resetToDefaults());
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x30004, "00 00 00 00"), request(0x30000, "")}));
    // The processor's echo of it is not answered.
    sent.clear();
    QSignalSpy reported(&eq(), &VXGlobalEQModel::resetReported);
    // The same bytes as in the next test, but here they follow a reset of the app's own. That
    // makes them an echo, reported with false and left unanswered.
    report(0x30004, hexBytes("00 00 00 00"));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported.at(0).at(0).toBool());
    EXPECT_TRUE(sent.empty());
}

TEST_F(GlobalServices, AResetMadeOnTheProcessorIsAnsweredAndTheBlockReadAgain)
{
    // The false keeps this change from being sent: sent is not cleared afterwards, and the
    // comparison below finds just the two messages of the reset.
    eq().setEQValue(band1Gain, 6.0, false);
    QSignalSpy reported(&eq(), &VXGlobalEQModel::resetReported);
    report(0x30004, hexBytes("00 00 00 00"));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.at(0).at(0).toBool());
    // The answer is a write with an empty payload, unlike the four zero bytes of a reset started
    // by the app.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x30004, ""), request(0x30000, "")}));
    EXPECT_EQ(eq().eqValue(band1Gain), 6.0); // kept until the processor's block says otherwise
}

TEST_F(GlobalServices, TheSessionResetsAndAsksForTheSystemLog)
{
    VXDeviceSession& session = root->deviceSession();
    // The kind is the first of four bytes, the rest being zero.
    for (int kind : {0, 1, 2}) {
        sent.clear();
        EXPECT_TRUE(session.factoryReset(kind));
        EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x5000006, VXByteList{uint8_t(kind), 0, 0, 0})}));
    }
    sent.clear();
    EXPECT_TRUE(session.requestSystemLog());
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x5000010, "")}));

    QSignalSpy reset(&session, &VXDeviceSession::factoryResetAnswered);
    QSignalSpy log(&session, &VXDeviceSession::systemLogAnswered);
    report(0x5000006, hexBytes("01 00 00 00"));
    report(0x5000010, hexBytes("00 00 00 00 41 42"));
    EXPECT_EQ(reset.size(), 1);
    ASSERT_EQ(log.size(), 1);
    // The session passes the log on whole, with its leading bytes; leaving out the head is up to
    // whoever writes the file.
    EXPECT_EQ(log.at(0).at(0).value<VXByteList>(), hexBytes("00 00 00 00 41 42"));
}

TEST_F(GlobalServices, FirmwareGatesCompareTheTextWithoutItsLetters)
{
    // An equal version is not newer, and a text without digits counts as old. The older-QX720 gate
    // still includes 1.0.3 and ends with 1.0.4. It also looks at the model: a QX-640 on 1.0.0 is
    // not caught by it, though its number is lower.
    const struct {
        VXDeviceModel model;
        const char* firmware;
        const char* reference;
        bool newer;
        bool olderQX720;
    } rows[] = {
        {VXDeviceModel::qx720, "V1.0.3", "1.0.3", false, true},
        {VXDeviceModel::qx720, "V1.0.4", "1.0.3", true, false},
        {VXDeviceModel::qx720, "B1.0.4", "1.0.3", true, false},
        {VXDeviceModel::qx720, "garbage", "1.0.3", false, true},
        {VXDeviceModel::qx510, "V2.0.0", "2.0.0", false, false},
        {VXDeviceModel::qx510, "V2.0.1", "2.0.0", true, false},
        {VXDeviceModel::qx640, "V1.0.0", "1.0.3", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.firmware);
        setDevice(r.model, QString::fromLatin1(r.firmware));
        EXPECT_EQ(root->connectedDevice().firmwareNewerThan(QString::fromLatin1(r.reference)), r.newer);
        EXPECT_EQ(root->connectedDevice().isOlderQX720Firmware(), r.olderQX720);
    }
}

// Preferences, fonts and colours are static and shared by the whole test process, so this fixture
// points the preferences at a temporary file and puts the look back afterwards.
class LookPreferences : public GlobalServices {
protected:
    void SetUp() override
    {
        GlobalServices::SetUp();
        ASSERT_TRUE(dir.isValid());
        PreferenceUtils::initWithFile(dir.filePath(QStringLiteral("preferences.ini")));
    }
    void TearDown() override
    {
        PreferenceUtils::reset();
        // Step 1 is what an unset preference reads as. The delta is set first, and setAllFont()
        // then works out the sizes from it; without both, later tests would run with the sizes
        // left by this one.
        VXFonts::setDeltaFromPreference(1);
        VXFonts::setAllFont();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        GlobalServices::TearDown();
    }
    GlobalSoftwareSettings& prefs() { return root->preferences(); }
    QTemporaryDir dir;
};

TEST_F(LookPreferences, FontSizeStepsReadOneWhenStoredOutsideTheThree)
{
    const struct {
        const char* stored; // null: nothing stored
        int shown;
    } rows[] = {{nullptr, 1}, {"0", 0}, {"2", 2}, {"3", 1}, {"-1", 1}, {"big", 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored ? r.stored : "(none)");
        // Removed for each row, so that the null row really finds nothing stored and not the text
        // of the row before.
        PreferenceUtils::remove(QString::fromLatin1(VXPrefKeys::fontSize));
        if (r.stored)
            PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::fontSize), QString::fromLatin1(r.stored));
        EXPECT_EQ(prefs().fontSizeIndex(), r.shown);
    }
}

TEST_F(LookPreferences, ALookChangeIsStoredAppliedAndAnnouncedOnce)
{
    QSignalSpy fonts(&prefs(), &GlobalSoftwareSettings::fontSizeChanged);
    QSignalSpy accents(&prefs(), &GlobalSoftwareSettings::accentColourChanged);
    prefs().setFontSizeIndex(0);
    // The fallback of -9 tells a stored 0 from a missing entry.
    EXPECT_EQ(PreferenceUtils::getInt(QString::fromLatin1(VXPrefKeys::fontSize), -9), 0);
    // The steps run from large to small: index 0 makes this font 16, index 2 makes it 12.
    EXPECT_EQ(VXFonts::font_14, 16);
    prefs().setFontSizeIndex(2);
    EXPECT_EQ(VXFonts::font_14, 12);
    prefs().setFontSizeIndex(7); // no such step: nothing
    EXPECT_EQ(prefs().fontSizeIndex(), 2);
    prefs().setAccentColour(0xFF4F78FF);
    // With its alpha of FF the colour is larger than a signed 32-bit number can hold, so the
    // comparison is made in 64 bits; a value cut to 32 would read back negative.
    EXPECT_EQ(PreferenceUtils::getInt(QString::fromLatin1(VXPrefKeys::colorId), 0), 0xFF4F78FFll);
    EXPECT_EQ(prefs().accentColour(), 0xFF4F78FFu);
    EXPECT_EQ(VXColors::appMain(), QColor::fromRgba(0xFF4F78FF));
    // The signals may come through the event loop, so the test waits for them, then drains what is
    // left and counts again to catch a repeat. Three font calls give two signals, as the step 7 is
    // refused.
    ASSERT_TRUE(vxtest::spinUntil([&] { return fonts.size() == 2 && accents.size() == 1; }));
    vxtest::drainPosted();
    EXPECT_EQ(fonts.size(), 2);
    EXPECT_EQ(accents.size(), 1);
}

TEST_F(LookPreferences, TheLanguageIsTheStoredOneElseTheSystems)
{
    // Nothing is stored yet in this test's fresh file, so the system's language shows through.
    // Once a language is set it takes precedence, though the system's is still de.
    prefs().setSystemLanguage(QStringLiteral("de"));
    EXPECT_EQ(prefs().language(), QStringLiteral("de"));
    prefs().setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(prefs().language(), QStringLiteral("zh"));
    EXPECT_EQ(PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::softwareLanguage)), QStringLiteral("zh"));
}

} // namespace
