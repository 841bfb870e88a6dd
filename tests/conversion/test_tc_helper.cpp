// The app's model-to-capture helper, without the library: a stand-in for the native calls,
// timers driven by hand, and the batch's start and end as the helper reports them.
#include "Views/Editor/capture_manager/conversion_progress_controller.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXAppModel.h"
#include "res/assets.h"
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/tc_helper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <cstring>
#include <optional>

namespace {

// Exercises TcHelper by itself, with a fake native call that only logs its arguments, timers that
// tick when told to, and library records fired as events on the global bus. The fixture builds the
// helper afresh for each case, and start() files each result under its own index. record() and
// libraryEnds() then play the library's worker, writing through the buffer and length pointers
// that the helper passed to the latest call. The later cases attach a ConversionProgressController
// and check its dialog and toasts against the same batch.
constexpr uint64_t kUnset = ~uint64_t(0);

// Remembers its last start so that a case can find it by interval and tick it without waiting.
class ManualTimer final : public TcTimer {
public:
    void start(int intervalMs, bool singleShot, std::function<void()> tick) override
    {
        interval = intervalMs;
        single = singleShot;
        _tick = std::move(tick);
        active = true;
    }
    // Only the flag changes. The interval stays, so a stopped timer can still be looked up and its
    // state checked.
    void stop() override { active = false; }
    void fire()
    {
        // A stopped timer does not tick, so a case may keep firing after the helper has finished.
        if (!active)
            return;
        // Cleared before the tick, not after it, so that a tick which starts the timer again
        // leaves it active.
        if (single)
            active = false;
        // Works on a copy because the tick may call start(), which would replace the stored
        // function while it is still running.
        auto tick = _tick;
        tick();
    }
    int interval = 0;
    bool single = false;
    bool active = false;

private:
    std::function<void()> _tick;
};

// Keeps the raw pointers of one native call. The memory belongs to the helper, so writing through
// them is valid only while the helper holds on to that conversion's allocation.
struct Call {
    void* device;
    QString input, output, model;
    uint8_t* buffer;
    uint64_t* length;
};

class FakeNative final : public TcNative {
public:
    // An address to compare and hand on; nothing in this fake reads through it. A case sets it to
    // null to play a missing processor.
    void* device = reinterpret_cast<void*>(0x1234);
    // 8840 accepts the conversion, and a case sets -1 to have the library refuse it.
    int answer = 8840;
    // Points at the fixture's list, which outlives the fake. It must be set before the first
    // conversion, because the call below uses it unchecked.
    std::vector<Call>* calls = nullptr;

    void* currentDevice() override { return device; }
    int namConvertCloData(void* d, const QString& in, const QString& out, const QString& model, uint8_t* buffer,
                          uint64_t* length) override
    {
        calls->push_back({ d, in, out, model, buffer, length });
        return answer;
    }
};

// The batch as the helper reports it (what a screen opens and closes its progress dialog on).
struct Batches {
    int started = 0;
    int ended = 0;
};

// The bytes run 3, 10, 17 and so on, wrapping at 256: index 36 gives 255 and index 37 gives 6. The
// pattern repeats only every 256 bytes, so a shifted, short or reordered copy does not compare
// equal.
std::vector<uint8_t> knownCapture()
{
    std::vector<uint8_t> c(8840);
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<uint8_t>(i * 7 + 3);
    return c;
}

// The helper under test: built by each case with its stand-ins, dropped at its end.
std::unique_ptr<TcHelper> theHelper;

// The helper owns the fake and the timers; native and timers here are plain pointers that dangle
// once TearDown has dropped it. Cases that rebuild the helper therefore clear the list of timers
// between the two.
class TcHelperTest : public ::testing::Test {
public:
    vxtest::TempDir support, assets;
    std::vector<Call> calls;
    std::vector<ManualTimer*> timers;
    Batches batches;
    FakeNative* native = nullptr;
    std::vector<std::optional<NamConvertResult>> results;

    void SetUp() override
    {
        VXAppModel::reset();
        Assets::setSupportFolder(QString::fromStdString(support.path().string()));
        QDir().mkpath(QString::fromStdString((assets.path() / "assets" / "wavs").string()));
        VXModelManagerCenter::setAssetRoot(QString::fromStdString(assets.path().string()));
        // The signal has to be in place before init(), which copies it to the support folder.
        writeFile(assets.path() / "assets" / "wavs" / "capture_signal.v1.wav", "RIFF a test signal");
        auto n = std::make_unique<FakeNative>();
        // The pointer is taken before ownership moves to the helper, so cases can still change the
        // device and the answer.
        native = n.get();
        native->calls = &calls;
        // The helper asks this factory for its timers; each one is noted before it is handed over.
        theHelper = std::make_unique<TcHelper>(GlobalEventBus::sharedInstance().event(), std::move(n), [this] {
            auto t = std::make_unique<ManualTimer>();
            timers.push_back(t.get());
            return std::unique_ptr<TcTimer>(std::move(t));
        });
        // Connected before init() and before the first conversion, so no start or end of a batch
        // is missed.
        QObject::connect(&helper(), &TcHelper::batchStarted, [this] { ++batches.started; });
        QObject::connect(&helper(), &TcHelper::batchEnded, [this] { ++batches.ended; });
        helper().init();
    }
    void TearDown() override
    {
        // The helper goes first, while the folders it was set up with are still configured.
        theHelper.reset();
        Assets::setSupportFolder({});
        VXModelManagerCenter::setAssetRoot({});
        VXAppModel::reset();
    }

    static TcHelper& helper() { return *theHelper; }
    static void writeFile(const std::filesystem::path& p, const QByteArray& bytes)
    {
        QFile f(QString::fromStdString(p.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // The marker keeps a missing file apart from an empty one, which several checks depend on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Returns the first timer last started with this interval, or null if there is none. The cases
    // use 1000 for the poll and 500 for the reset after a batch.
    ManualTimer* timer(int interval)
    {
        for (auto* t : timers)
            if (t->interval == interval)
                return t;
        return nullptr;
    }
    // Valid only after a conversion has started the poll timer: a timer has no such interval
    // before its first start.
    ManualTimer& poll() { return *timer(1000); }

    void start(const QString& model = QStringLiteral("/models/amp.nam"))
    {
        // The slot is made before the call because the result can arrive within it, as when the
        // library refuses. The callback keeps the index and not a reference, since later starts
        // may move the vector's elements.
        const size_t index = results.size();
        results.emplace_back();
        helper().convertNamToClo(model, [this, index](const NamConvertResult& r) { results[index] = r; });
    }
    // Sends one library record and delivers posted work before returning, so a case can check the
    // effect on the next line. The default source is the one the helper takes as a conversion's.
    static void record(int64_t phase, int64_t done, int64_t total, int64_t source = 111)
    {
        VXMessageProcessEvent e;
        e.source = source;
        e.phase = phase;
        e.done = done;
        e.total = total;
        GlobalEventBus::sharedInstance().event().fire(std::move(e));
        vxtest::drainPosted();
    }
    // What the library's worker does at the end of the latest job.
    void libraryEnds(bool withCapture)
    {
        const Call& c = calls.back();
        if (withCapture) {
            const auto capture = knownCapture();
            // The order is that of a finished job: first the bytes, then the length, then the
            // records. Whoever sees 8840 in the word must find the whole capture in the buffer.
            std::memcpy(c.buffer, capture.data(), capture.size());
            std::atomic_ref<uint64_t>(*c.length).store(8840);
            record(2, -1, -1);
            record(3, 0, 0);
        } else {
            // A failed job sets the word to 0, leaves the buffer alone and sends the single
            // failure record.
            std::atomic_ref<uint64_t>(*c.length).store(0);
            record(-1, 0, 0);
        }
    }
};

TEST_F(TcHelperTest, InitCopiesTheTestSignalAndEmptiesTheOutput)
{
    const QString wavs = QString::fromStdString((support.path() / "wavs").string());
    EXPECT_EQ(helper().inputWavPath(), wavs + "/capture_signal.wav");
    EXPECT_EQ(readFile(helper().inputWavPath()), "RIFF a test signal");
    EXPECT_EQ(helper().outputWavPath(), wavs + "/outputFile.wav");
    // An empty result shows that the file exists with no content; a missing one would read as the
    // marker.
    EXPECT_EQ(readFile(helper().outputWavPath()), "");
}

TEST_F(TcHelperTest, OneConversionDeliversTheCaptureThroughTheCaptureFile)
{
    helper().setFileNum(1);
    QDir().mkpath(QString::fromStdString((support.path() / "clo").string()));
    // An older capture is planted so that the check after the start can show it being emptied.
    writeFile(support.path() / "clo" / "cloFile.clo", "an older capture");
    start();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].device, native->device);
    EXPECT_EQ(calls[0].input, helper().inputWavPath());
    EXPECT_EQ(calls[0].output, helper().outputWavPath());
    EXPECT_EQ(calls[0].model, "/models/amp.nam");
    // The helper has to preset the word, so that it can later tell an untouched word from 0 and
    // from 8840.
    EXPECT_EQ(*calls[0].length, kUnset);
    // Each conversion empties the capture file before it starts.
    EXPECT_EQ(readFile(helper().cloPath()), "");
    EXPECT_EQ(batches.started, 1);
    EXPECT_TRUE(helper().inBatch());

    record(2, 0, 4);
    EXPECT_EQ(helper().progressTitle(), "0 / 1");
    record(2, 2, 4);
    // Two of four blocks of the only file in the batch: 2 / 4 / 1 is 0.5.
    EXPECT_DOUBLE_EQ(helper().totalProgress(), 0.5);
    // A completion after 20 polls: the next tick finds nothing to do.
    for (int i = 0; i < 20; ++i)
        poll().fire();
    libraryEnds(true);
    ASSERT_TRUE(results[0].has_value());
    const auto capture = knownCapture();
    EXPECT_EQ(results[0]->bytes, capture);
    EXPECT_EQ(readFile(helper().cloPath()), QByteArray(reinterpret_cast<const char*>(capture.data()), 8840));
    // The end must stop the poll, or its ticks would go on counting towards a time-out.
    EXPECT_FALSE(poll().active);
    EXPECT_EQ(batches.ended, 1);
    EXPECT_FALSE(helper().inBatch());
    // The finished count stays on view until the reset timer ticks, which the next step does by
    // hand.
    EXPECT_EQ(helper().progressTitle(), "1 / 1");
    timer(500)->fire();
    EXPECT_EQ(helper().doneCount(), 0);
    EXPECT_EQ(helper().totalProgress(), 0.0);
    EXPECT_EQ(helper().progressTitle(), "");
}

TEST_F(TcHelperTest, ABatchOfThreeWhoseSecondNeverEnds)
{
    helper().setFileNum(3);
    std::vector<QString> titles;
    // Collects only changes, so a title sent twice in a row would show as an extra entry in the
    // comparison below.
    QObject::connect(&helper(), &TcHelper::progressTitleChanged, [&](const QString& t) { titles.push_back(t); });

    start(QStringLiteral("/m/1.nam"));
    record(2, 0, 2);
    record(2, 1, 2);
    libraryEnds(true);
    start(QStringLiteral("/m/2.nam"));
    record(2, 0, 2);
    // With an interval of 1000 ms this stands for one minute without an end.
    for (int i = 0; i < 60; ++i)
        poll().fire();
    EXPECT_FALSE(results[1].has_value()) << "60 polls are not yet a time-out";
    EXPECT_EQ(helper().progressTitle(), "1 / 3");
    uint8_t* keptBuffer = calls[1].buffer;
    poll().fire(); // the 61st
    ASSERT_TRUE(results[1].has_value());
    EXPECT_TRUE(results[1]->bytes.empty());
    // The library has not finished with this job and may still write to its buffer, so the helper
    // keeps the memory although it has given up on the result.
    EXPECT_EQ(helper().keptAllocationCount(), 1u);
    // Two of the three files are done, one of them without a capture, so the batch must stay open.
    EXPECT_EQ(batches.ended, 0);

    start(QStringLiteral("/m/3.nam"));
    record(2, 0, 2);
    record(2, 1, 2);
    libraryEnds(true);
    EXPECT_EQ(results[0]->bytes.size(), 8840u);
    EXPECT_EQ(results[2]->bytes.size(), 8840u);
    // The file that timed out counts as done too, which is why the titles reach 3 / 3, with no
    // repeats.
    EXPECT_EQ(titles, (std::vector<QString> { "0 / 3", "1 / 3", "2 / 3", "3 / 3" }));
    EXPECT_EQ(batches.started, 1);
    EXPECT_EQ(batches.ended, 1);

    // The second job ends late in the library: its memory is released then, not before.
    (void)keptBuffer;
    // The word is set before the record, as the worker does it: the record alone does not say
    // which job has ended.
    std::atomic_ref<uint64_t>(*calls[1].length).store(0);
    record(-1, 0, 0);
    EXPECT_EQ(helper().keptAllocationCount(), 0u);
    EXPECT_EQ(results.size(), 3u);
}

TEST_F(TcHelperTest, TheLastProgressRecordCountsTheFileWhole)
{
    helper().setFileNum(3);
    start();
    record(2, 0, 68);
    // Almost half of the blocks are done, yet the title counts whole files only.
    record(2, 33, 68);
    EXPECT_EQ(helper().progressTitle(), "0 / 3");
    // The word has to hold 8840 first. With an untouched word the helper would take the next
    // record for a late one of another job.
    std::atomic_ref<uint64_t>(*calls[0].length).store(8840);
    record(2, -1, -1);
    // One whole file of three. The blocks counted before no longer matter.
    EXPECT_DOUBLE_EQ(helper().totalProgress(), 1.0 / 3.0);
    EXPECT_EQ(helper().progressTitle(), "1 / 3");
    EXPECT_FALSE(results[0].has_value()) << "the file is not done before phase 3";
}

TEST_F(TcHelperTest, RecordsThatAreNotThisConversionsAreIgnored)
{
    helper().setFileNum(2);
    // Before any conversion.
    record(3, 0, 0);
    record(2, 1, 2);
    EXPECT_EQ(helper().doneCount(), 0);
    EXPECT_EQ(helper().progressTitle(), "");

    start();
    // A capture-ready or end record while our length word is untouched: a late one of an earlier
    // job. It neither counts this file whole nor ends it.
    record(2, -1, -1);
    EXPECT_EQ(helper().progressTitle(), "");
    EXPECT_EQ(helper().totalProgress(), 0.0);
    record(3, 0, 0);
    record(-1, 0, 0);
    EXPECT_FALSE(results[0].has_value());
    // Phase -1 of another source is a failed update, not this conversion.
    std::atomic_ref<uint64_t>(*calls[0].length).store(0);
    // The word already says that the job failed, so only the different source keeps this record
    // from ending the conversion.
    record(-1, 0, 0, 2);
    EXPECT_FALSE(results[0].has_value());
    // Progress with no blocks counted, other than the last record, is ignored.
    record(2, 0, 0);
    record(2, 3, -1);
    EXPECT_EQ(helper().progressTitle(), "");
    // The same record from the right source, with the word at 0, does end it, and with an empty
    // result.
    record(-1, 0, 0);
    ASSERT_TRUE(results[0].has_value());
    EXPECT_TRUE(results[0]->bytes.empty());
    // After the end: a phase 3 changes nothing.
    record(3, 0, 0);
    // The count is 1 and not 2, so the late record has not finished the file a second time.
    EXPECT_EQ(helper().doneCount(), 1);
}

TEST_F(TcHelperTest, ProgressWithoutABatchChangesNothing)
{
    // No setFileNum() comes first, so the conversion belongs to no batch and has no total to
    // measure progress against.
    start();
    record(2, 1, 2);
    EXPECT_EQ(helper().totalProgress(), 0.0);
    EXPECT_EQ(helper().progressTitle(), "");
}

TEST_F(TcHelperTest, EveryConversionThatCannotRunIsCountedAsDoneAtOnce)
{
    // before changes the set-up ahead of the start and after plays what follows it; either may be
    // empty. kept is the number of allocations the helper must still hold at the end.
    struct Row {
        const char* name;
        std::function<void(TcHelperTest&)> before;
        std::function<void(TcHelperTest&)> after;
        bool libraryCalled;
        size_t kept;
    };
    const Row rows[] = {
        { "no processor", [](TcHelperTest& t) { t.native->device = nullptr; }, {}, false, 0 },
        { "no test signal at start-up",
            [](TcHelperTest& t) {
                std::filesystem::remove(t.assets.path() / "assets" / "wavs" / "capture_signal.v1.wav");
                // init() runs again because the first run, in SetUp, had already found the signal.
                helper().init();
                ASSERT_TRUE(helper().inputWavPath().isEmpty());
            },
            {}, false, 0 },
        { "the library refuses", [](TcHelperTest& t) { t.native->answer = -1; }, {}, true, 0 },
        { "the library reports no capture", {}, [](TcHelperTest& t) { t.libraryEnds(false); }, true, 0 },
        { "unplugged during the job", {},
            [](TcHelperTest&) {
                // The device is gone but the library's job may not be, so the conversion ends at
                // once while its allocation is kept.
                VXDeviceStateChangeEvent e;
                e.status = ConnectionStatus::notConnected;
                GlobalEventBus::sharedInstance().event().fire(std::move(e));
                vxtest::drainPosted();
            },
            true, 1 },
    };
    for (const auto& row : rows) {
        // Each row gets a fresh helper. The calls stay in pairs: this one closes the set-up made
        // before the loop or by the previous row, and the framework's own TearDown closes the last
        // one.
        TearDown();
        calls.clear();
        results.clear();
        batches = {};
        // These pointers refer to timers of the helper just dropped; left in, they would be the
        // first that timer() looks at.
        timers.clear();
        SetUp();
        if (row.before)
            row.before(*this);
        helper().setFileNum(1);
        start();
        if (row.after)
            row.after(*this);
        ASSERT_TRUE(results[0].has_value()) << row.name;
        EXPECT_TRUE(results[0]->bytes.empty()) << row.name;
        EXPECT_EQ(calls.size(), row.libraryCalled ? 1u : 0u) << row.name;
        EXPECT_EQ(batches.started, 1) << row.name;
        EXPECT_EQ(batches.ended, 1) << row.name << ": the batch is over";
        EXPECT_EQ(helper().keptAllocationCount(), row.kept) << row.name;
        EXPECT_FALSE(helper().isConverting()) << row.name;
    }
}

TEST_F(TcHelperTest, ANewBatchRightAfterTheLastOneStartsFromZero)
{
    // Set once for both batches: the second start finds the first batch over and opens another of
    // the same size.
    helper().setFileNum(1);
    start();
    libraryEnds(true);
    EXPECT_EQ(batches.ended, 1);
    // Within the reset delay.
    start();
    EXPECT_EQ(batches.started, 2) << "a new batch starts";
    // Without a fresh start the count would still be 1, since the reset timer has not ticked.
    EXPECT_EQ(helper().doneCount(), 0);
    libraryEnds(true);
    EXPECT_EQ(batches.ended, 2);
    EXPECT_EQ(results[1]->bytes.size(), 8840u);
}

TEST_F(TcHelperTest, ACaptureFileThatCannotBeWrittenGivesNoResult)
{
    helper().setFileNum(1);
    start();
    // Replace the capture file by a folder: it can no longer be written.
    QFile::remove(helper().cloPath());
    // A folder under the same name makes opening the file for writing fail. The capture goes
    // through that file, so a full buffer in memory still gives an empty result, while the file
    // counts as done.
    QDir().mkpath(helper().cloPath());
    libraryEnds(true);
    ASSERT_TRUE(results[0].has_value());
    EXPECT_TRUE(results[0]->bytes.empty());
    EXPECT_EQ(helper().doneCount(), 1);
}

// ---- the screen's progress dialog -----------------------------------------------------------------

TEST_F(TcHelperTest, TheScreenShowsOneProgressDialogPerBatchFollowingIt)
{
    using Kind = vxtest::RecordingInteractions::Kind;
    vxtest::RecordingInteractions interactions;
    ConversionProgressController screen(helper(), interactions);
    EXPECT_TRUE(interactions.shown.empty()) << "nothing before a batch";

    helper().setFileNum(2);
    start(QStringLiteral("/m/1.nam"));
    ASSERT_EQ(interactions.all(Kind::progress).size(), 1u);
    const auto* shown = interactions.open(Kind::progress);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, QStringLiteral("Converting"));
    EXPECT_EQ(screen.dialog(), shown->progress);
    record(2, 1, 4);
    // A quarter of the first of two files: 1 / 4 / 2 is 0.125.
    EXPECT_DOUBLE_EQ(shown->progress->value(), 0.125);
    EXPECT_EQ(shown->progress->status(), QStringLiteral("0 / 2"));
    libraryEnds(true);
    // The second file keeps the dialog.
    start(QStringLiteral("/m/2.nam"));
    EXPECT_EQ(interactions.all(Kind::progress).size(), 1u);
    record(2, 2, 4);
    // One whole file and half of the second: (1 + 2 / 4) / 2 is 0.75.
    EXPECT_DOUBLE_EQ(shown->progress->value(), 0.75);
    EXPECT_EQ(shown->progress->status(), QStringLiteral("1 / 2"));
    // The last file fails here, which shows that the dialog closes at the batch's end whatever the
    // outcome.
    libraryEnds(false);
    EXPECT_FALSE(shown->isOpen()) << "the batch's end closes it";
    EXPECT_EQ(screen.dialog(), nullptr);

    // The next batch has a dialog of its own.
    timer(500)->fire();
    helper().setFileNum(1);
    start();
    // The recording keeps closed dialogs as well, so the second batch shows as a second entry and
    // not as a replacement.
    ASSERT_EQ(interactions.all(Kind::progress).size(), 2u);
    EXPECT_TRUE(interactions.all(Kind::progress)[1]->isOpen());
    libraryEnds(true);
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);
}

TEST_F(TcHelperTest, AScreenOpenedDuringABatchShowsItAtOnceAndClosesItWhenItGoes)
{
    using Kind = vxtest::RecordingInteractions::Kind;
    vxtest::RecordingInteractions interactions;
    helper().setFileNum(3);
    start();
    record(2, 1, 2);
    // Built after the progress record, so it has to read the helper's current state; waiting for
    // the next change would leave the dialog blank.
    auto screen = std::make_unique<ConversionProgressController>(helper(), interactions);
    const auto* shown = interactions.open(Kind::progress);
    ASSERT_NE(shown, nullptr);
    // Half of the first of three files: 1 / 2 / 3.
    EXPECT_DOUBLE_EQ(shown->progress->value(), 1.0 / 6.0);
    EXPECT_EQ(shown->progress->status(), QStringLiteral("0 / 3"));
    // Dropping the controller must close its dialog but leave the helper's batch alone.
    screen.reset();
    EXPECT_FALSE(shown->isOpen());
    // The batch goes on without a screen.
    libraryEnds(true);
    EXPECT_EQ(helper().doneCount(), 1);
}

TEST_F(TcHelperTest, AConversionThatCannotStartClosesItsDialogAndSaysWhyOnceABatch)
{
    using Kind = vxtest::RecordingInteractions::Kind;
    struct Row {
        const char* name;
        std::function<void(TcHelperTest&)> before;
        QString toast;
    };
    const Row rows[] = {
        { "no processor", [](TcHelperTest& t) { t.native->device = nullptr; },
            QStringLiteral("The device is not connected. The model file cannot be converted.") },
        { "no test signal",
            [](TcHelperTest& t) {
                std::filesystem::remove(t.assets.path() / "assets" / "wavs" / "capture_signal.v1.wav");
                helper().init();
            },
            QStringLiteral("The conversion's test signal is missing. The model file cannot be converted.") },
        { "the library refuses", [](TcHelperTest& t) { t.native->answer = -1; },
            QStringLiteral("The device did not start the conversion. Please try again.") },
    };
    for (const auto& row : rows) {
        TearDown();
        calls.clear();
        results.clear();
        batches = {};
        timers.clear();
        SetUp();
        vxtest::RecordingInteractions interactions;
        // Created after SetUp because it refers to the new helper, and gone at the end of the row,
        // before the next TearDown drops that helper.
        ConversionProgressController screen(helper(), interactions);
        int why = 0;
        QObject::connect(&helper(), &TcHelper::notStarted, [&why] { ++why; });
        // Runs with the screen already attached, so the failure reaches it in the way a running
        // app would see it.
        row.before(*this);
        helper().setFileNum(2);
        start(QStringLiteral("/m/1.nam"));
        // The dialog has been shown and closed within the start: it is in the record but no longer
        // open.
        ASSERT_EQ(interactions.all(Kind::progress).size(), 1u) << row.name;
        EXPECT_FALSE(interactions.all(Kind::progress)[0]->isOpen()) << row.name << ": the dialog closes at once";
        EXPECT_EQ(screen.dialog(), nullptr) << row.name;
        ASSERT_EQ(interactions.all(Kind::toast).size(), 1u) << row.name;
        EXPECT_EQ(interactions.all(Kind::toast)[0]->text, row.toast) << row.name;
        EXPECT_EQ(interactions.all(Kind::toast)[0]->toastKind, VXToastKind::error) << row.name;
        // The batch's second file meets the same cause: no second dialog, no second toast.
        start(QStringLiteral("/m/2.nam"));
        EXPECT_EQ(interactions.all(Kind::progress).size(), 1u) << row.name;
        EXPECT_EQ(interactions.all(Kind::toast).size(), 1u) << row.name;
        // The helper reports each file that cannot start, so there are two signals; holding it to
        // one toast per batch is left to the screen.
        EXPECT_EQ(why, 2) << row.name;
        // The batch ends with the first failure's dialog already closed and must not be reported
        // as ended again for the second file.
        EXPECT_EQ(batches.ended, 1) << row.name;
        ASSERT_TRUE(results[1].has_value()) << row.name;
        EXPECT_TRUE(results[1]->bytes.empty()) << row.name;
    }
}

TEST(Assets, NoTestSignalGivesNoPath)
{
    vxtest::TempDir support, assets;
    Assets::setSupportFolder(QString::fromStdString(support.path().string()));
    // An asset folder without a WAV (an empty root would fall through to the build's own asset).
    QDir().mkpath(QString::fromStdString((assets.path() / "assets" / "wavs").string()));
    VXModelManagerCenter::setAssetRoot(QString::fromStdString(assets.path().string()));
    EXPECT_EQ(Assets::getNamInputWavPath(), "");
    // Both settings are shared by the whole program, so they are put back for the cases that
    // follow.
    Assets::setSupportFolder({});
    VXModelManagerCenter::setAssetRoot({});
}

} // namespace
