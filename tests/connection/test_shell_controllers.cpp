// The app shell's logic without a window or a processor: the start-up preferences, the display
// settings the connection page applies, the debounced window-size save and the progress mapping.
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"

#include "Views/Connection/connect_page_controller.h"
#include "main/global_preferences.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/look_preferences.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "utils/sp_utils.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using vxtest::spinFor;
using vxtest::spinUntil;

// Preferences, the app model, the font sizes and the accent colour are all static state shared by
// the whole process. SetUp and TearDown both put them back to known values, so no test depends on
// which one ran before it.
class Shell : public ::testing::Test {
protected:
    // Each page controller is handed this object; as a fixture member it outlives the controllers,
    // which are locals of the test bodies.
    vxtest::RecordingInteractions interactions;
    void SetUp() override
    {
        // The store is pointed at a file in the temporary directory before the model is created,
        // so nothing the model reads or saves touches the user's own settings. The shift
        // font_delta is set before setAllFont, which works out the sizes from it.
        PreferenceUtils::initWithFile(QString::fromStdString(dir.file("prefs.ini")));
        VXAppModel::reset();
        VXAppModel::create();
        VXFonts::font_delta = 0;
        VXFonts::setAllFont();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
    }
    void TearDown() override
    {
        // The model goes before the preference store, the reverse of SetUp. The temporary
        // directory is a member, so it is removed only after this has run.
        VXAppModel::reset();
        PreferenceUtils::reset();
        VXFonts::font_delta = 0;
        VXFonts::setAllFont();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
    }
    static void set(const char* key, const QString& text) { PreferenceUtils::setString(QString::fromLatin1(key), text); }
    // The reference belongs to the current model and must not be kept across VXAppModel::reset.
    static GlobalSoftwareSettings& preferences() { return VXAppModel::current().preferences(); }

    vxtest::TempDir dir;
};

TEST_F(Shell, StartupPreferencesAndTheirDefaults)
{
    // Sizes are kept as text so that a row can hold values that are not numbers. A nullptr leaves
    // the key out altogether, which is a different case from the empty string in the "wide" row.
    struct Row {
        const char* width;
        const char* height;
        const char* language; // nullptr: none saved
        const char* system;
        QSizeF size;
        QString code;
    };
    const Row rows[] = {
        {nullptr, nullptr, nullptr, "zh", {1300, 740}, "zh"},      // first run, Chinese system
        {nullptr, nullptr, nullptr, "de", {1300, 740}, "de"},      // any other system language stays as it is
        {"1600", "900", "en", "zh", {1600, 900}, "en"},            // a saved "en" wins over a Chinese system
        {"1600.5", "900.25", "zh", "en", {1600.5, 900.25}, "zh"},
        {nullptr, nullptr, nullptr, "iw", {1300, 740}, "he"},      // a deprecated code in its current form
        {nullptr, nullptr, nullptr, "IN", {1300, 740}, "id"},
        {"wide", "", nullptr, "en", {1300, 740}, "en"},            // not numbers: the defaults
        {"nan", "inf", nullptr, "en", {1300, 740}, "en"},
        {"-1600", "0", nullptr, "en", {1300, 740}, "en"},
    };
    for (const Row& r : rows) {
        // A std::string must not be built from a null pointer, hence the "-" for a missing size.
        SCOPED_TRACE(std::string(r.width ? r.width : "-") + " " + (r.height ? r.height : "-") + " " + r.system);
        // All rows share one store. Without this, the 1600.5 x 900.25 saved by the fourth row
        // would still be there for the fifth, which expects the defaults.
        for (const char* key : {VXPrefKeys::windowWidth, VXPrefKeys::windowHeight, VXPrefKeys::softwareLanguage})
            PreferenceUtils::remove(QString::fromLatin1(key));
        if (r.width)
            set(VXPrefKeys::windowWidth, QString::fromLatin1(r.width));
        if (r.height)
            set(VXPrefKeys::windowHeight, QString::fromLatin1(r.height));
        if (r.language)
            set(VXPrefKeys::softwareLanguage, QString::fromLatin1(r.language));
        // The system language is passed in, so the result does not depend on the locale of the
        // machine running the test.
        const VXStartupPreferences p = getGlobalPreferences(preferences(), QString::fromLatin1(r.system));
        EXPECT_EQ(p.windowSize, r.size);
        EXPECT_EQ(p.languageCode, r.code);
    }
}

TEST_F(Shell, TheEditorsFlagsLoadOnceAndKeepTheirDefaultsWhenMissing)
{
    // These are the values before anything has been loaded; the first load from an empty store
    // then has to leave firstInstallation as it is.
    auto& flags = preferences();
    EXPECT_TRUE(flags.firstInstallation());
    EXPECT_TRUE(flags.modelNoteVisibility());
    EXPECT_FALSE(flags.categoryList());
    getGlobalPreferences(flags, QStringLiteral("en"));
    EXPECT_TRUE(flags.firstInstallation()) << "the very first start";

    set(GlobalSoftwareSettings::kFirstInstallationKey, QStringLiteral("false"));
    set(GlobalSoftwareSettings::kCategoryListKey, QStringLiteral("true"));
    set(GlobalSoftwareSettings::kModelNoteVisibilityKey, QStringLiteral("garbage"));
    // Every call reads the store again: the same object that reported a first installation after
    // the previous call now takes the saved "false".
    getGlobalPreferences(flags, QStringLiteral("en"));
    EXPECT_FALSE(flags.firstInstallation());
    EXPECT_TRUE(flags.categoryList());
    EXPECT_TRUE(flags.modelNoteVisibility()) << "an unreadable flag keeps its default";

    // Dismissing the tips stores the flag for the next start.
    PreferenceUtils::remove(QString::fromLatin1(GlobalSoftwareSettings::kFirstInstallationKey));
    // The model's own object already holds false by now. A new one that has loaded nothing starts
    // at true, so finishing the first installation is a real change and must be announced once.
    GlobalSoftwareSettings fresh(VXAppModel::current().eventBus());
    int changes = 0;
    QObject::connect(&fresh, &GlobalSoftwareSettings::firstInstallationChanged, [&](bool) { ++changes; });
    fresh.finishFirstInstallation();
    EXPECT_FALSE(fresh.firstInstallation());
    EXPECT_EQ(changes, 1);
    // The fallback is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(PreferenceUtils::getBool(QString::fromLatin1(GlobalSoftwareSettings::kFirstInstallationKey), true));
}

TEST_F(Shell, ThePreferencesStoreEachFlagAtOnceAndAnnounceOnlyAChange)
{
    GlobalSoftwareSettings& p = preferences();
    // Pairing each setter with its getter lets one loop check both flags. Their initial values
    // differ, so one is switched on and the other off.
    const struct {
        const char* key;
        std::function<void(bool)> set;
        std::function<bool()> get;
        bool initial;
    } rows[] = {
        {GlobalSoftwareSettings::kCategoryListKey, [&](bool on) { p.setCategoryList(on); }, [&] { return p.categoryList(); }, false},
        {GlobalSoftwareSettings::kModelNoteVisibilityKey, [&](bool on) { p.setModelNoteVisibility(on); },
         [&] { return p.modelNoteVisibility(); }, true},
    };
    int categoryChanges = 0, noteChanges = 0;
    QObject::connect(&p, &GlobalSoftwareSettings::categoryListChanged, [&](bool) { ++categoryChanges; });
    QObject::connect(&p, &GlobalSoftwareSettings::modelNoteVisibilityChanged, [&](bool) { ++noteChanges; });
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.get(), r.initial);
        r.set(!r.initial);
        EXPECT_EQ(r.get(), !r.initial);
        // The initial value is the fallback here, so a key that was never written would give the
        // old value and fail the check.
        EXPECT_EQ(PreferenceUtils::getBool(QString::fromLatin1(r.key), r.initial), !r.initial) << "stored at once";
        r.set(!r.initial); // the same again: nothing to announce
    }
    EXPECT_EQ(categoryChanges, 1);
    EXPECT_EQ(noteChanges, 1);

    // The window size is kept for the next start; a size that is not one is dropped.
    p.saveWindowSize(QSizeF(1450, 810));
    // A default QSizeF is invalid, with both sides at -1. In the next call only the width is
    // unusable, yet the height of 900 is dropped too: the stored height stays 810.
    p.saveWindowSize(QSizeF());
    p.saveWindowSize(QSizeF(0, 900));
    EXPECT_EQ(PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowWidth), 0), 1450.0);
    EXPECT_EQ(PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowHeight), 0), 810.0);
}

TEST_F(Shell, ThePreferencesAnnounceTheLookTheSettingsPageChanges)
{
    GlobalSoftwareSettings& p = preferences();
    int accents = 0, sizes = 0;
    QObject::connect(&p, &GlobalSoftwareSettings::accentColourChanged, [&] { ++accents; });
    QObject::connect(&p, &GlobalSoftwareSettings::fontSizeChanged, [&] { ++sizes; });
    p.setAccentColour(0xFF4F78FF);
    // Delivering the posted events first means an announcement that travels through the event loop
    // is counted as well.
    vxtest::drainPosted();
    EXPECT_EQ(accents, 1);
    EXPECT_EQ(sizes, 0);
    EXPECT_EQ(VXColors::app_main, 0xFF4F78FFu);
    p.setFontSizeIndex(0);
    vxtest::drainPosted();
    EXPECT_EQ(accents, 1);
    EXPECT_EQ(sizes, 1);
}

TEST_F(Shell, ASavedWindowSizeStaysWithinTheMinimumAndTheScreen)
{
    // This size is passed twice, as the default and as the lower limit, so a missing width and one
    // that is too small both end at 1300.
    const QSizeF min(1300, 740);
    const QRect screen(0, 0, 1920, 1050);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each side is limited on its own: 1400 x 3000 keeps its width and only the height drops to
    // 1050. On the 1280 x 700 screen the cap alone would give 1280 x 700, but the minimum raises
    // that to 1300 x 740.
    const struct {
        QSizeF saved;
        QRect available;
        QSizeF expected;
    } rows[] = {
        {{1600, 900}, screen, {1600, 900}},
        {{800, 500}, screen, {1300, 740}},          // never below the minimum
        {{5000, 3000}, screen, {1920, 1050}},       // never beyond the screen
        {{1400, 3000}, screen, {1400, 1050}},
        {{1600, 900}, QRect(0, 0, 1280, 700), {1300, 740}}, // a small screen: the minimum wins
        {{nan, 900}, screen, {1300, 900}},          // not a number: the default for that side
        {{1600, -5}, screen, {1600, 740}},
        {{1600, 900}, QRect(), {1600, 900}},        // no screen known
    };
    for (const auto& r : rows)
        EXPECT_EQ(vxUsableWindowSize(r.saved, min, min, r.available), r.expected) << r.saved.width() << "x" << r.saved.height();
}

TEST_F(Shell, ThePageAppliesTheFontSizeAndAccentColourBeforeScanning)
{
    const struct {
        const char* fontSize; // nullptr: none saved
        // The shift is added to the base size of a font: with "0" saved font_14 becomes 16, with
        // "2" it becomes 12.
        double delta;
        int64_t colour; // 0: none saved
        uint32_t accent;
    } rows[] = {
        {nullptr, 0.0, 0, 0xFFF4B755u}, {"0", 2.0, 0xFF4F78FF, 0xFF4F78FFu}, {"1", 0.0, 0, 0xFFF4B755u},
        {"2", -2.0, 0xFFFF4848, 0xFFFF4848u}, {"7", -5.0, 0, 0xFFF4B755u}, // an unknown size keeps the shift
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fontSize ? r.fontSize : "none");
        PreferenceUtils::remove(QString::fromLatin1(VXPrefKeys::fontSize));
        PreferenceUtils::remove(QString::fromLatin1(VXPrefKeys::colorId));
        if (r.fontSize)
            set(VXPrefKeys::fontSize, QString::fromLatin1(r.fontSize));
        if (r.colour)
            PreferenceUtils::setInt(QString::fromLatin1(VXPrefKeys::colorId), r.colour);
        // The look is set wrong on purpose before each row. Otherwise the rows that expect the
        // defaults would pass even if start() applied nothing. The "7" row relies on it too: the
        // shift stays at -5, so font_14 is 9.
        VXFonts::font_delta = -5.0;
        VXFonts::setAllFont();
        VXColors::setAppMainColor(0xFF000000);
        ConnectPageController page(VXAppModel::current().connectionHandshake(), VXAppModel::current().deviceSession(), preferences(),
                               interactions);
        page.start();
        EXPECT_EQ(VXFonts::font_delta, r.delta);
        EXPECT_EQ(VXFonts::font_14, 14 + r.delta) << "every size is recomputed";
        EXPECT_EQ(VXColors::app_main, r.accent);
        // The device manager is a singleton that outlives the page, so its scan timer is stopped
        // here and cannot run on into the next row.
        VXDeviceManager::instance().stopScanTimer();
    }
}

TEST_F(Shell, ResizeBurstsSaveTheSizeOnceAfterTheLastEvent)
{
    ConnectPageController page(VXAppModel::current().connectionHandshake(), VXAppModel::current().deviceSession(), preferences(),
                               interactions);
    // This is a copy; the shorter delay counts only once it is handed back through setTiming.
    auto timing = page.timing();
    timing.resizeDebounceMs = 150;
    page.setTiming(timing);
    int reads = 0;
    QSizeF size(1400, 800);
    // The reader is asked for the size when the save happens, not at each event, so the number of
    // reads is also the number of saves.
    page.setWindowSizeReader([&] {
        ++reads;
        return size;
    });
    QElapsedTimer clock;
    clock.start();
    qint64 lastEvent = 0;
    // Ten events 30 ms apart last about 300 ms, twice the delay. A timer that was not restarted by
    // each event would fire inside this loop.
    for (int i = 0; i < 10; ++i) {
        size = QSizeF(1400 + 10 * i, 800 + i);
        page.onWindowResize();
        // Timed at the event itself: a loaded machine may spin longer than asked.
        lastEvent = clock.elapsed();
        spinFor(30);
    }
    EXPECT_EQ(reads, 0) << "nothing is saved while the resizing goes on";
    ASSERT_TRUE(spinUntil([&] { return reads > 0; }, 3000));
    // The 10 ms below the delay of 150 allow for timer inaccuracy and for the clock being read
    // just after the event.
    EXPECT_GE(clock.elapsed() - lastEvent, 140);
    // Waiting two more delays would bring a second save to light.
    spinFor(300);
    EXPECT_EQ(reads, 1);
    // The last event had i = 9, which gives 1400 + 90 and 800 + 9.
    EXPECT_EQ(PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowWidth), 0), 1490.0);
    EXPECT_EQ(PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowHeight), 0), 809.0);
}

TEST_F(Shell, TwoSecondsOfResizingSaveOnceHalfASecondAfterTheLastEvent)
{
    ConnectPageController page(VXAppModel::current().connectionHandshake(), VXAppModel::current().deviceSession(), preferences(),
                               interactions); // the real 500 ms
    std::vector<qint64> saves;
    QElapsedTimer clock;
    clock.start();
    page.setWindowSizeReader([&] {
        saves.push_back(clock.elapsed());
        return QSizeF(1500, 820);
    });
    qint64 lastEvent = 0;
    // Events come about every 40 ms, far closer than the delay, so each one should push the save
    // back again.
    while (clock.elapsed() < 2000) {
        page.onWindowResize();
        // Timed at the event itself: a loaded machine may spin longer than asked.
        lastEvent = clock.elapsed();
        spinFor(40);
    }
    ASSERT_TRUE(spinUntil([&] { return !saves.empty(); }, 5000));
    spinFor(700);
    // A save during the loop would make this two, so the single entry also shows that nothing was
    // saved while the events kept coming. The check must stop the test, as the next line reads the
    // first entry.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_GE(saves[0] - lastEvent, 450);
}

TEST_F(Shell, ProgressOfAFirmwareUpdateInPercent)
{
    ConnectPageController page(VXAppModel::current().connectionHandshake(), VXAppModel::current().deviceSession(), preferences(),
                               interactions);
    page.start();
    VXDeviceManager::instance().stopScanTimer();
    auto& bus = GlobalEventBus::sharedInstance().event();
    // The order of the rows matters, because the progress carries over: the second and third rows
    // expect the 25 left by the first. Only phase 1 with a total above 0 computes a percentage,
    // such as 7 of 8 giving 87.5; phase 2 gives 0 even with 5 of 10 done.
    const struct {
        int64_t phase, done, total;
        double expected;
    } rows[] = {
        {1, 50, 200, 25.0}, {1, 3, 0, 25.0},      // total 0 leaves it
        {0, 200, 200, 25.0},                        // finished leaves it
        {1, 1, 3, 100.0 / 3.0}, {-1, 0, 0, 0.0},    // ended or failed: back to 0
        {1, 7, 8, 87.5}, {2, 5, 10, 0.0},           // the capture conversion's phases too
        {1, 2, 4, 50.0}, {3, 0, 0, 0.0},
    };
    for (const auto& r : rows) {
        VXMessageProcessEvent e;
        e.source = 2;
        e.phase = r.phase;
        e.done = r.done;
        e.total = r.total;
        bus.fire(e);
        // The posted events are delivered before the progress is read, so the page has had its
        // chance to handle this row's event.
        vxtest::drainPosted();
        EXPECT_DOUBLE_EQ(page.progress(), r.expected) << r.phase << " " << r.done << "/" << r.total;
    }
}

} // namespace
