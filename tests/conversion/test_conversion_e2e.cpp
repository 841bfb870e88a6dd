// End to end: the app's helper converts a model file through the real library, connected to the
// emulated processor; the library renders with our engine, and its progress records travel the
// device's progress path to the app. The estimator is a stand-in where a capture must come out.
#include "ConversionFixture.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "res/assets.h"
#include "support/LinkRig.h"
#include "utils/tc_helper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace convtest;

namespace {

struct ConversionRig {
    LinkRig link { 40, LinkRig::Sink::model }; // the app model behind the link: the conversion hears its bus
    emu::EmulatedProcessor proc { *link.ports, "Oriska II Marun" };
    vxtest::TempDir support, assets, models;
    int batchesStarted = 0, batchesEnded = 0;
    std::vector<QString> titles;

    ConversionRig()
    {
        Assets::setSupportFolder(QString::fromStdString(support.path().string()));
        const auto wavs = assets.path() / "assets" / "wavs";
        std::filesystem::create_directories(wavs);
        EXPECT_TRUE(vxtest::writeWav((wavs / "capture_signal.wav").string(), 44100, 24, { ramp(5000) }));
        VXModelManagerCenter::setAssetRoot(QString::fromStdString(assets.path().string()));
        QObject::connect(&helper(), &TcHelper::batchStarted, [this] { ++batchesStarted; });
        QObject::connect(&helper(), &TcHelper::batchEnded, [this] { ++batchesEnded; });
        QObject::connect(&helper(), &TcHelper::progressTitleChanged, [this](const QString& t) { titles.push_back(t); });
        helper().init();
    }
    ~ConversionRig()
    {
        WorkerStandIns::waitIdle();
        Assets::setSupportFolder({});
        VXModelManagerCenter::setAssetRoot({});
    }
    // The root's own helper: its bus and the library over its device link.
    static TcHelper& helper() { return LinkRig::current()->root->captureConversion(); }

    QString model(std::optional<double> rate = 48000.0)
    {
        const auto path = models.path() / "amp.nam";
        namtest::writeText(path, gainModel(1.5f, rate));
        return QString::fromStdString(path.string());
    }
    std::optional<NamConvertResult> convert(const QString& model, int timeoutMs = 20000)
    {
        std::optional<NamConvertResult> result;
        helper().convertNamToClo(model, [&](const NamConvertResult& r) { result = r; });
        vxtest::spinUntil([&] { return result.has_value(); }, timeoutMs);
        return result;
    }
};

TEST(ConversionEndToEnd, AModelFileBecomesTheCaptureTheAppWrites)
{
    ConversionRig rig;
    WorkerStandIns worker(false); // the library's own records, a stand-in capture
    ASSERT_TRUE(rig.link.connect());
    ConversionRig::helper().setFileNum(1);
    const auto result = rig.convert(rig.model());
    ASSERT_TRUE(result.has_value());
    const auto capture = knownCapture();
    EXPECT_EQ(result->bytes, capture);
    QFile clo(ConversionRig::helper().cloPath());
    ASSERT_TRUE(clo.open(QIODevice::ReadOnly));
    EXPECT_EQ(clo.readAll(), QByteArray(reinterpret_cast<const char*>(capture.data()), 8840));
    // 5000 samples at 44.1 kHz are 5442 at the model's 48 kHz: five whole blocks.
    EXPECT_EQ(rig.titles, (std::vector<QString> { "0 / 1", "1 / 1" }));
    EXPECT_EQ(rig.batchesStarted, 1);
    EXPECT_EQ(rig.batchesEnded, 1);
    const auto seen = worker.estimator->seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rate, 48000.0f);
    EXPECT_EQ(seen[0].inputLength, 5442u);
    EXPECT_EQ(vxtest::readWav(ConversionRig::helper().outputWavPath().toStdString()).length(), 5442u);
}

TEST(ConversionEndToEnd, AJobWithoutACaptureEndsAtOnce)
{
    ConversionRig rig;
    WorkerStandIns worker(false);
    NamConvertThread::instance().setEstimator({}); // the library's own gives no capture yet
    ASSERT_TRUE(rig.link.connect());
    ConversionRig::helper().setFileNum(2);
    const auto first = rig.convert(rig.model());
    ASSERT_TRUE(first.has_value()) << "ended by its failure record, long before any time-out";
    EXPECT_TRUE(first->bytes.empty());
    // An unsupported model rate is refused the same way.
    const auto second = rig.convert(rig.model(88200.0));
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->bytes.empty());
    EXPECT_EQ(rig.batchesEnded, 1);
}

TEST(ConversionEndToEnd, UnpluggingDuringAJobEndsItInTheApp)
{
    ConversionRig rig;
    WorkerStandIns worker(false);
    worker.estimator->hold();
    ASSERT_TRUE(rig.link.connect());
    ConversionRig::helper().setFileNum(1);
    std::optional<NamConvertResult> result;
    ConversionRig::helper().convertNamToClo(rig.model(), [&](const NamConvertResult& r) { result = r; });
    ASSERT_TRUE(vxtest::spinUntil([&] { return !worker.estimator->seen().empty(); }, 20000));
    rig.proc.unplug();
    ASSERT_TRUE(vxtest::spinUntil([&] { return result.has_value(); }, 5000));
    EXPECT_TRUE(result->bytes.empty());
    EXPECT_EQ(rig.batchesEnded, 1);
    EXPECT_EQ(ConversionRig::helper().keptAllocationCount(), 1u);
    worker.estimator->release();
    ASSERT_TRUE(WorkerStandIns::waitIdle());
}

// The conversions the library cannot start: with no processor the app does not call it, and
// while the library still runs a job the app gave up on (here after an unplug) it refuses the
// new one. Each ends at once, counted as done; the old job's end changes nothing in the app, and
// once it is over the next conversion delivers its capture.
TEST(ConversionEndToEnd, AConversionTheLibraryCannotStartEndsAtOnce)
{
    ConversionRig rig;
    WorkerStandIns worker(false);
    ConversionRig::helper().setFileNum(4);
    std::vector<NamConvertResult> ended;
    auto start = [&] {
        ConversionRig::helper().convertNamToClo(rig.model(), [&](const NamConvertResult& r) { ended.push_back(r); });
    };

    // No processor: ended before convertNamToClo returns, the library untouched.
    start();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].bytes.empty());
    EXPECT_FALSE(NamConvertThread::instance().isBusy());

    // A job the app abandons when the processor goes away keeps the library's worker busy.
    worker.estimator->hold();
    ASSERT_TRUE(rig.link.connect());
    start();
    ASSERT_TRUE(vxtest::spinUntil([&] { return !worker.estimator->seen().empty(); }, 20000));
    rig.proc.unplug();
    ASSERT_TRUE(vxtest::spinUntil([&] { return ended.size() == 2; }, 5000));
    EXPECT_TRUE(ended[1].bytes.empty());

    // Plugged in again while that job still runs: the library refuses, the app ends it at once.
    rig.proc.plug();
    ASSERT_TRUE(rig.link.connect(2));
    ASSERT_TRUE(NamConvertThread::instance().isBusy());
    start();
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_TRUE(ended[2].bytes.empty());
    EXPECT_EQ(ConversionRig::helper().doneCount(), 3);
    EXPECT_EQ(rig.batchesEnded, 0);

    // The abandoned job ends; nothing of it reaches a conversion, and its memory is let go.
    worker.estimator->release();
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    vxtest::spinFor(50);
    EXPECT_EQ(ended.size(), 3u);
    EXPECT_EQ(ConversionRig::helper().doneCount(), 3);

    // The worker is free again: the last file of the batch becomes a capture and the batch ends.
    const auto last = rig.convert(rig.model());
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->bytes, knownCapture());
    EXPECT_EQ(rig.batchesStarted, 1);
    EXPECT_EQ(rig.batchesEnded, 1);
    EXPECT_EQ(ConversionRig::helper().keptAllocationCount(), 0u);
}

} // namespace
