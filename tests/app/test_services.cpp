/*
 * Exercises small services one at a time: file-backed preferences, path and selection lists,
 * secure stores, throttle and debounce, and coloured log text. Preferences, the path lists and the
 * shared secure store are process-wide state, so the tests that change them also reset or clear
 * them, and a new test must do the same to stay independent of order. Secure stores and debouncers
 * answer later through callbacks, so those tests start an operation, spin the event loop until a
 * captured variable changes, and then check the result. The callbacks capture locals by reference,
 * so these must stay alive until the answer has come.
 */
#include "support/QtTestHelpers.h"
#include "utils/SecureStore.h"
#include "utils/debug_log.h"
#include "utils/fuc_ext.h"
#include "utils/sp_utils.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// ---------------------------------------------------------------- preferences

class PreferencesTest : public ::testing::Test {
protected:
    // Points the process-wide preferences at an ini file in a fresh temporary folder, so a test
    // starts with no stored keys and works apart from the user's own settings.
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(_dir.isValid());
        _path = _dir.filePath(QStringLiteral("prefs/preferences.ini"));
        PreferenceUtils::initWithFile(_path);
    }
    void TearDown() override { PreferenceUtils::reset(); }
    // Drops the loaded state and reads the same file again, so a value seen afterwards must have
    // come from disk and not from memory.
    void reopen()
    {
        PreferenceUtils::reset();
        PreferenceUtils::initWithFile(_path);
    }
    // Deleted from disk with the fixture, which gtest destroys after TearDown, so the preferences
    // have been reset before their folder goes.
    QTemporaryDir _dir;
    QString _path;
};

TEST_F(PreferencesTest, AbsentKeysReadTheirDefaults)
{
    EXPECT_EQ(PreferenceUtils::getDouble(VXPrefKeys::windowWidth, VXPrefKeys::defaultWindowWidth), 1300.0);
    EXPECT_EQ(PreferenceUtils::getDouble(VXPrefKeys::windowHeight, VXPrefKeys::defaultWindowHeight), 740.0);
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::fontSize, VXPrefKeys::defaultFontSize), 1);
    // 0xFFF4B755 is 4294227797, above the largest signed 32-bit value 2147483647, so the default
    // and the returned number both need 64 bits.
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::colorId, VXPrefKeys::defaultColorId), 0xFFF4B755LL);
    EXPECT_TRUE(PreferenceUtils::getBool(VXPrefKeys::modelNoteVisibility, VXPrefKeys::defaultModelNoteVisibility));
    EXPECT_FALSE(PreferenceUtils::getBool(VXPrefKeys::categoryList, VXPrefKeys::defaultCategoryList));
    EXPECT_TRUE(PreferenceUtils::getBool(VXPrefKeys::firstInstallation, VXPrefKeys::defaultFirstInstallation));
    EXPECT_EQ(PreferenceUtils::getString(VXPrefKeys::softwarePath), QString());
    EXPECT_EQ(PreferenceUtils::getString(VXPrefKeys::email), QString());
    EXPECT_FALSE(PreferenceUtils::softwareLanguage().isEmpty()); // the system's language
}

TEST_F(PreferencesTest, ValuesSurviveReopeningTheFile)
{
    PreferenceUtils::setDouble(VXPrefKeys::windowWidth, 1500);
    PreferenceUtils::setDouble(VXPrefKeys::windowHeight, 800.5);
    PreferenceUtils::setInt(VXPrefKeys::colorId, 0xFFF4B755LL);
    // Zero is a stored value like any other: it is read back below with fallback 1, so treating 0
    // as absent would fail the test.
    PreferenceUtils::setInt(VXPrefKeys::fontSize, 0);
    PreferenceUtils::setBool(VXPrefKeys::firstInstallation, false);
    PreferenceUtils::setString(VXPrefKeys::softwareLanguage, QStringLiteral("zh"));
    // The text mixes a non-ASCII letter with the ini format's own marks for assignment, comment
    // and section, so it returns intact only if it is escaped on writing and unescaped on reading.
    PreferenceUtils::setString(VXPrefKeys::nickname, QStringLiteral("Ana \u00e9=;[x]"));
    EXPECT_TRUE(QFile::exists(_path)); // written at once, not at exit

    reopen();
    // The fallbacks from here on differ from the stored values, so a lost key cannot pass by
    // returning its default.
    EXPECT_EQ(PreferenceUtils::getDouble(VXPrefKeys::windowWidth, 0), 1500.0);
    EXPECT_EQ(PreferenceUtils::getDouble(VXPrefKeys::windowHeight, 0), 800.5);
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::colorId, 0), 0xFFF4B755LL); // not truncated to 32 bits
    EXPECT_EQ(static_cast<uint32_t>(PreferenceUtils::getInt(VXPrefKeys::colorId, 0)), 0xFFF4B755u);
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::fontSize, 1), 0);
    EXPECT_FALSE(PreferenceUtils::getBool(VXPrefKeys::firstInstallation, true));
    EXPECT_EQ(PreferenceUtils::softwareLanguage(), QStringLiteral("zh"));
    EXPECT_EQ(PreferenceUtils::getString(VXPrefKeys::nickname), QStringLiteral("Ana \u00e9=;[x]"));

    // Reopening after the removal shows that the key has gone from the file as well as from
    // memory.
    PreferenceUtils::remove(VXPrefKeys::nickname);
    reopen();
    EXPECT_FALSE(PreferenceUtils::contains(VXPrefKeys::nickname));
}

TEST_F(PreferencesTest, UnreadableValuesFallBackToDefaults)
{
    // SetUp has already opened and reset this path once, and the prefs folder must exist by now:
    // QFile creates a missing file but not a missing folder.
    PreferenceUtils::reset();
    {
        // The inner block closes the file, which flushes the text to disk before the preferences
        // read it.
        QFile f(_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three values cannot be read as their type and must give the caller's fallback. The
        // fourth is the counter-case: 4294227797 is 0xFFF4B755 in decimal, so it must be parsed
        // and win over the fallback 0.
        f.write("[General]\nwindow_width=wide\nfont_size=big\nfirstInstallation=perhaps\ncolor_id=4294227797\n");
    }
    PreferenceUtils::initWithFile(_path);
    EXPECT_EQ(PreferenceUtils::getDouble(VXPrefKeys::windowWidth, 1300), 1300.0);
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::fontSize, 1), 1);
    EXPECT_TRUE(PreferenceUtils::getBool(VXPrefKeys::firstInstallation, true));
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::colorId, 0), 0xFFF4B755LL);
}

TEST(PathManagerTest, TicksListsAndPositions)
{
    // The lists are static members, so entries left by earlier code in the process would upset the
    // exact comparisons below.
    PathManager::clearList();
    PathManager::addPath(QStringLiteral("/a"));
    PathManager::addPath(QStringLiteral("/b"));
    // A repeated path is kept as a second list entry, while the tick is looked up by path, so both
    // entries share one tick.
    PathManager::addPath(QStringLiteral("/a"));
    EXPECT_EQ(PathManager::pathList, (QStringList{"/a", "/b", "/a"}));
    EXPECT_TRUE(PathManager::selectedCheckBox.value(QStringLiteral("/a")));
    // Removal takes out the first match and keeps the later one, yet drops the tick that both
    // shared: /a is still listed afterwards but has no tick entry.
    PathManager::removePath(QStringLiteral("/a"));
    EXPECT_EQ(PathManager::pathList, (QStringList{"/b", "/a"}));
    EXPECT_FALSE(PathManager::selectedCheckBox.contains(QStringLiteral("/a")));

    // An empty list means append the single number, so [] becomes [3]. A non-empty list replaces
    // the selection and the number is ignored, so {1, 2} with 9 gives [1, 2]. Appending 4 then
    // gives [1, 2, 4].
    PathManager::addselectedLists({}, 3);
    EXPECT_EQ(PathManager::selectedList, (QList<int>{3}));
    PathManager::addselectedLists({1, 2}, 9);
    EXPECT_EQ(PathManager::selectedList, (QList<int>{1, 2}));
    PathManager::addselectedLists({}, 4);
    EXPECT_EQ(PathManager::selectedList, (QList<int>{1, 2, 4}));

    // Clearing the paths leaves the three selected positions alone; clearList empties the
    // selection and the ticks too.
    PathManager::clearPathList();
    EXPECT_TRUE(PathManager::pathList.isEmpty());
    EXPECT_EQ(PathManager::selectedList.size(), 3);
    PathManager::clearList();
    EXPECT_TRUE(PathManager::selectedList.isEmpty());
    EXPECT_TRUE(PathManager::selectedCheckBox.isEmpty());
}

// ---------------------------------------------------------------- secure store

TEST(SecureStoreTest, InMemoryStoreAnswersLaterAndKeepsSecrets)
{
    InMemorySecureStore store;
    bool wrote = false;
    store.write(VXSecureKeys::token, QStringLiteral("abc"), [&](bool ok, QString) { wrote = ok; });
    EXPECT_FALSE(wrote); // never inside the call
    ASSERT_TRUE(vxtest::spinUntil([&] { return wrote; }));

    std::optional<QString> value;
    // A separate flag is needed because an empty optional is itself a valid answer and could not
    // be told from no answer yet.
    bool answered = false;
    store.read(VXSecureKeys::token, [&](std::optional<QString> v, QString) {
        value = v;
        answered = true;
    });
    ASSERT_TRUE(vxtest::spinUntil([&] { return answered; }));
    EXPECT_EQ(value, QStringLiteral("abc"));

    // Without this reset the flag from the previous read would end the next wait before its
    // callback had run.
    answered = false;
    store.read(VXSecureKeys::password, [&](std::optional<QString> v, QString error) {
        EXPECT_FALSE(v.has_value());
        EXPECT_TRUE(error.isEmpty()); // absent is not an error
        answered = true;
    });
    ASSERT_TRUE(vxtest::spinUntil([&] { return answered; }));

    bool removed = false;
    store.remove(VXSecureKeys::token, [&](bool ok, QString) { removed = ok; });
    ASSERT_TRUE(vxtest::spinUntil([&] { return removed; }));
    EXPECT_FALSE(store.contains(VXSecureKeys::token));

    // From here on the store reports failure. The wait below ends on a non-empty error text, so a
    // failure without a message would time out.
    store.setFailing(true);
    QString failure;
    store.write(VXSecureKeys::token, QStringLiteral("secret-value"), [&](bool ok, QString error) {
        EXPECT_FALSE(ok);
        failure = error;
    });
    ASSERT_TRUE(vxtest::spinUntil([&] { return !failure.isEmpty(); }));
    // The error text must not repeat the value that was being written.
    EXPECT_FALSE(failure.contains(QStringLiteral("secret-value")));
}

TEST(SecureStoreTest, SharedInstanceCanBeReplacedByTests)
{
    // Ownership of the replacement moves to the shared holder. The cast gives null for any other
    // store type, so it proves which one is in use.
    SecureStore::setSharedInstance(std::make_unique<InMemorySecureStore>());
    EXPECT_NE(dynamic_cast<InMemorySecureStore*>(&SecureStore::sharedInstance()), nullptr);
    SecureStore::resetSharedInstance();
}

// Without a credential service (as on a build machine) the keychain store must report failure and
// must not have written the secret anywhere in plain text.
TEST(SecureStoreTest, KeychainStoreNeverFallsBackToPlainText)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("vx-test-org"));
    QCoreApplication::setApplicationName(QStringLiteral("vx-keychain-test"));
    // Sends user settings of both formats to the temporary folder, so a store that fell back to
    // QSettings would leave its file where the scan below looks. It must come before the store is
    // built, because setPath affects only QSettings objects created later.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());

    // The process id makes the text differ between runs, so a match found on disk comes from this
    // run.
    const QString secret = QStringLiteral("never-in-plain-text-%1").arg(QCoreApplication::applicationPid());
    bool done = false;
    bool ok = false;
    {
        // The store is destroyed at the end of this block, so anything it writes while closing is
        // on disk before the scan starts.
        KeychainSecureStore store(QStringLiteral("vx-keychain-test"));
        // Either outcome is accepted, since it depends on the machine. It is recorded as a test
        // property, and done is kept apart from ok so that a failure also ends the wait.
        store.write(QStringLiteral("probe"), secret, [&](bool success, QString error) {
            ok = success;
            done = true;
            EXPECT_FALSE(error.contains(secret));
            ::testing::Test::RecordProperty("keychain", success ? "available" : error.toStdString());
        });
        ASSERT_TRUE(vxtest::spinUntil([&] { return done; }, 30000));
        if (ok) { // a real credential store is present: clean up after ourselves
            bool removed = false;
            store.remove(QStringLiteral("probe"), [&](bool, QString) { removed = true; });
            vxtest::spinUntil([&] { return removed; }, 30000);
        }
    }
    // Nothing under the test's settings folder holds the secret.
    QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
    // Files are compared as raw bytes with the UTF-8 form of the secret, whatever their format or
    // name.
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(secret.toUtf8())) << f.fileName().toStdString();
    }
}

// ---------------------------------------------------------------- throttle and debounce

TEST(ThrottleTest, FirstCallRunsAtOnceAndCallsInsideTheWindowAreDropped)
{
    // A window given by the test; the 500 ms default is the debounce test's real case below.
    constexpr int kWindowMs = 200;
    int runs = 0;
    auto tap = FunctionExt::throttleWithTimeout([&] { ++runs; }, kWindowMs);
    tap();
    EXPECT_EQ(runs, 1); // before returning
    tap();
    tap();
    EXPECT_EQ(runs, 1); // inside the window
    QElapsedTimer clock;
    clock.start();
    // The clock starts after the dropped taps, so 220 ms on it means at least that long since the
    // accepted one.
    ASSERT_TRUE(vxtest::spinUntil([&] { return clock.elapsed() > kWindowMs + 20; }, 3000));
    tap();
    // Exactly two runs also shows that the dropped taps were not saved up and replayed when the
    // window ended.
    EXPECT_EQ(runs, 2); // the window has passed
}

TEST(ThrottleTest, EachWrappingGetsItsOwnWindow)
{
    int runs = 0;
    auto first = FunctionExt::throttleWithTimeout([&] { ++runs; }, 200);
    auto second = FunctionExt::throttleWithTimeout([&] { ++runs; }, 200);
    first();
    first();
    second(); // a rebuilt screen wraps again: not blocked by the old wrapper
    // One run from each wrapper, with the repeat on the first dropped; a window shared by both
    // would give 1.
    EXPECT_EQ(runs, 2);
}

TEST(DebounceTest, OnlyTheLastOfABurstRunsHalfASecondAfterIt)
{
    Debouncer debouncer;
    std::vector<int> ran;
    QElapsedTimer clock;
    qint64 lastCallAt = 0;
    qint64 ranAt = 0;
    clock.start();
    for (int i = 0; i < 5; ++i) {
        // The calls fall at about 0, 100, 200, 300 and 400 ms, each well inside the delay started
        // by the one before. The index is captured by value because the loop has ended before the
        // timers fire.
        QTimer::singleShot(i * 100, [&, i] {
            lastCallAt = clock.elapsed();
            debouncer.call([&, i] {
                ran.push_back(i);
                ranAt = clock.elapsed();
            });
        });
    }
    ASSERT_TRUE(vxtest::spinUntil([&] { return !ran.empty(); }, 3000));
    // Spins a little longer so that a stray second action would show up in the list.
    vxtest::spinFor(100);
    EXPECT_EQ(ran, std::vector<int>{4});
    // Only the lower bound is strict, with 5 ms allowed for timer and clock rounding; the 3000 ms
    // wait above is the upper bound.
    EXPECT_GE(ranAt - lastCallAt, 495);
    EXPECT_FALSE(debouncer.isPending());
}

TEST(DebounceTest, DestroyingOrCancellingDropsThePendingAction)
{
    int runs = 0;
    {
        // Leaving this block destroys the debouncer with its action still pending, as no events
        // are processed inside it.
        Debouncer debouncer(20);
        debouncer.call([&] { ++runs; });
        EXPECT_TRUE(debouncer.isPending());
    }
    Debouncer cancelled(20);
    cancelled.call([&] { ++runs; });
    cancelled.cancel();
    // Four times the 20 ms delay, enough for either dropped action to have shown itself.
    vxtest::spinFor(80);
    EXPECT_EQ(runs, 0);

    Debouncer again(20); // an action may call its own debouncer again
    again.call([&] {
        ++runs;
        // The condition ends the chain at two runs. The inner call arms the debouncer while its
        // outer action is still running, so the new action must survive the outer one's return.
        if (runs == 1)
            again.call([&] { ++runs; });
    });
    ASSERT_TRUE(vxtest::spinUntil([&] { return runs == 2; }, 1000));
}

// ---------------------------------------------------------------- debug log

TEST(DebugLogTest, WrapsTextInItsLevelColour)
{
    // These are the standard ANSI terminal codes: 34 is blue, 32 green, 33 yellow and 31 red, and
    // the closing 0 restores the terminal's normal style so that the colour does not run into
    // later output.
    EXPECT_EQ(debugLog(QStringLiteral("x"), DebugLogLevel::info), QStringLiteral("\033[34mx\033[0m"));
    EXPECT_EQ(debugLog(QStringLiteral("x"), DebugLogLevel::success), QStringLiteral("\033[32mx\033[0m"));
    EXPECT_EQ(debugLog(QStringLiteral("x"), DebugLogLevel::warning), QStringLiteral("\033[33mx\033[0m"));
    EXPECT_EQ(debugLog(QStringLiteral("x"), DebugLogLevel::error), QStringLiteral("\033[31mx\033[0m"));
    debugInfoLog(QStringLiteral("nothing is printed"));
    debugSuccessLog(QStringLiteral("nothing is printed"));
    debugErrorLog(QStringLiteral("nothing is printed"));
}

} // namespace
