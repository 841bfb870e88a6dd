// End to end: the connection page's controller with the real library and the real app model
// against the emulated processor: the handshake trace and its timing, the update mode, the
// processor's locks, unplugging, and the handshake's time-outs.
#include "ConnectionRig.h"

#include "FirmwareBuilder.h"
#include "Views/AppBar/vx_app_bar.h"
#include "main/main_page_controller.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "usb_tools/VXDeviceManager.h"

#include <QElapsedTimer>

namespace {

using namespace vxtest;
using Step = ConnectPageController::Step;
using Timing = ConnectPageController::Timing;

constexpr int32_t kProbe = 0x3800;
constexpr int32_t kLockQuery = 0x5000017;

const std::vector<int32_t> kChainWithCaptures = {0x5000017, kProbe,    kProbe,    kProbe,    kProbe,    kProbe,
                                                 0x90000,   0x1000000, 0x3000001, 0x1080000, 0x3000005, 0xA0000,
                                                 0x3000003, 0x4000003, 0x300000A, 0x7000003, 0x5000013};

Timing fastSteps(int stepMs = 250)
{
    Timing t;
    t.stepTimeoutMs = stepMs;
    return t;
}

// What the processor received against the chain's order. The lock query leaves through the
// library's send queue (one frame per 33 ms tick of its message thread) while each probe goes out
// at once on its own road: on a loaded machine the lock query asked at 100 ms can reach the
// processor after the probe asked at 200 ms (seen once in twelve runs beside other builds). The
// queue keeps its own order, so the lock query still comes before the current patch index asked
// through it at 1000 ms, and everything else arrives in the chain's order.
void expectChainTrace(const std::vector<int32_t>& trace, std::vector<int32_t> expected)
{
    ASSERT_EQ(expected.front(), kLockQuery);
    ASSERT_EQ(std::count(trace.begin(), trace.end(), kLockQuery), 1) << "one lock query";
    const auto lock = std::find(trace.begin(), trace.end(), kLockQuery);
    EXPECT_LT(lock, std::find(trace.begin(), trace.end(), 0x90000))
        << "the lock query leaves the queue before the current patch index";
    std::vector<int32_t> chain = trace;
    chain.erase(chain.begin() + (lock - trace.begin()));
    expected.erase(expected.begin());
    EXPECT_EQ(chain, expected);
}

class ConnectionPageE2E : public ConnectionRig {};

TEST_F(ConnectionPageE2E, HandshakeTraceAndItsTimes)
{
    plugIn("V1.1.1");
    startPage();
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(waitRequest(0x5000013));
    spinFor(150);

    const std::vector<int32_t> trace = addresses();
    expectChainTrace(trace, kChainWithCaptures);
    const size_t lock = size_t(std::find(trace.begin(), trace.end(), kLockQuery) - trace.begin());
    const size_t index = size_t(std::find(trace.begin(), trace.end(), 0x90000) - trace.begin());
    ASSERT_LT(lock, trace.size());
    ASSERT_LT(index, trace.size());

    // The probe phase runs on the clock: the lock query at 100 ms, a probe every 200 ms, and the
    // busy overlay with the current patch index at the fifth. The times are counted from when the
    // test saw "connecting", which can itself be some tens of ms late; and on a loaded machine (the
    // sanitizer suite runs beside the signal-processing tests) each packet can arrive a few
    // hundred ms late. So every time is bounded below as before and above loosely, and the probe
    // interval is checked as the mean over the four gaps, where a late start and a late end
    // largely cancel.
    constexpr double kEarly = 60, kLate = 500;
    const std::vector<double> at = arrivalMs();
    ASSERT_EQ(at.size(), trace.size());
    std::vector<std::pair<size_t, double>> timed = {{lock, 100}, {index, 1000}};
    std::vector<double> probeAt;
    for (size_t i = 0; i < trace.size() && probeAt.size() < 5; ++i)
        if (trace[i] == kProbe) {
            timed.emplace_back(i, 200.0 * double(probeAt.size() + 1));
            probeAt.push_back(at[i]);
        }
    ASSERT_EQ(probeAt.size(), 5u);
    for (const auto& [i, expected] : timed) {
        SCOPED_TRACE(testing::Message() << "packet " << i << " 0x" << std::hex << trace[i]);
        EXPECT_GE(at[i], expected - kEarly);
        EXPECT_LE(at[i], expected + kLate);
    }
    EXPECT_NEAR((probeAt[4] - probeAt[0]) / 4, 200.0, 60.0) << "mean probe interval";
    ASSERT_EQ(busyAt.size(), 1u);
    const double busyMs = std::chrono::duration<double, std::milli>(busyAt[0] - connectings.back()).count();
    EXPECT_GE(busyMs, 1000.0 - kEarly);
    EXPECT_LE(busyMs, 1000.0 + kLate);
    EXPECT_FALSE(page->busy());
    // The busy overlay opened once through the port and closed at the end of the chain.
    ASSERT_EQ(interactions.all(Shown::busy).size(), 1u);
    EXPECT_FALSE(interactions.all(Shown::busy)[0]->isOpen());
    EXPECT_EQ(page->busyOverlay(), nullptr);

    // The model holds what the processor has.
    EXPECT_EQ(library().presetList().size(), 300);
    ASSERT_TRUE(control().curretPreset());
    EXPECT_EQ(control().curretPreset()->presetInfo.name, QStringLiteral("Clean Start"));
    EXPECT_EQ(VXAppModel::current().globalSettings().firwareVersion(), QStringLiteral("V1.1.1"));
    EXPECT_EQ(VXAppBar::getNavLogoPath(VXAppModel::current().connectedDevice().model()), QStringLiteral("assets/image/Nav/nav_logo_marun.png"));
}

TEST_F(ConnectionPageE2E, FirmwareWithoutCapturesEndsAfterTheCostTables)
{
    plugIn("V1.0.4");
    startPage();
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(waitRequest(0x5000013));
    spinFor(150);
    auto expected = kChainWithCaptures;
    expected.erase(std::find(expected.begin(), expected.end(), 0x7000003));
    expectChainTrace(addresses(), expected);
}

TEST_F(ConnectionPageE2E, EachModelShowsItsLogo)
{
    const struct {
        const char* port;
        const char* firmware;
        const char* logo;
    } rows[] = {{"Oriska II Kelvo", "V2.3.0", "assets/image/Nav/nav_logo_kelvo.png"},
                {"Oriska II MIDI", "V1.2.0", "assets/image/Nav/nav_logo_640.png"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.port);
        plugIn(r.firmware, r.port);
        if (!page)
            startPage();
        ASSERT_TRUE(waitConnected());
        EXPECT_EQ(VXAppBar::getNavLogoPath(VXAppModel::current().connectedDevice().model()), QString::fromLatin1(r.logo));
        proc->unplug();
        ASSERT_TRUE(waitStatus(ConnectionStatus::notConnected));
        proc.reset();
    }
}

TEST_F(ConnectionPageE2E, UpdateModeAnsweringTheThirdProbeStartsThePendingUpdate)
{
    plugIn();
    FirmwareSpec spec;
    for (auto& s : spec.sections)
        s.assign(300, 0x5A);
    const std::string path = dir.file("QX-720.bin");
    writeFile(path, buildFirmware(spec));
    proc->setUpdateModeAtProbe(3);
    startPage();
    VXJumpFirmwareEvent jump;
    jump.path = QString::fromStdString(path);
    GlobalEventBus::sharedInstance().event().fire(jump);

    ASSERT_TRUE(waitStatus(ConnectionStatus::connected_Firmware));
    EXPECT_EQ(VXDeviceManager::instance().firmwarePath, QString::fromStdString(path));
    // The boot-loader hears the update start with its device query (F0 7E 56 01 ...).
    ASSERT_TRUE(spinUntil(
        [&] {
            return proc->withBootloader([](auto& b) {
                return std::any_of(b.received.begin(), b.received.end(),
                                   [](const emu::Bytes& m) { return m.size() > 3 && m[1] == 0x7E && m[3] == 0x01; });
            });
        },
        5000));
    EXPECT_TRUE(page->pendingFirmwarePath().isEmpty()) << "the path starts one update and is forgotten";
    spinFor(700);
    EXPECT_EQ(requests(kProbe), 2u) << "two probes in normal mode";
    EXPECT_EQ(proc->withBootloader([](auto& b) { return b.probes; }), 1) << "no probe after the answer";
    EXPECT_TRUE(busyAt.empty()) << "no busy overlay in update mode";
    EXPECT_TRUE(interactions.all(Shown::busy).empty());
    EXPECT_EQ(requests(0x90000), 0u);
}

TEST_F(ConnectionPageE2E, ProbeAnsweredWithoutAPendingPathOnlyShowsTheUpdatePage)
{
    plugIn();
    proc->setUpdateModeAtProbe(1);
    startPage();
    ASSERT_TRUE(waitStatus(ConnectionStatus::connected_Firmware));
    spinFor(400);
    EXPECT_EQ(proc->withBootloader([](auto& b) { return b.probes; }), 1);
    EXPECT_FALSE(proc->withBootloader([](auto& b) {
        return std::any_of(b.received.begin(), b.received.end(), [](const emu::Bytes& m) { return m.size() > 3 && m[1] == 0x7E; });
    }));
}

// ---- locks ---------------------------------------------------------------------------------

struct LockRow {
    const char* name;
    std::vector<int32_t> notices; // sent 100 ms apart right after "connecting"
    bool unplugAfter;
    bool shown;
    const char* title;
};

class LocksBeforeTheEnd : public ConnectionRig, public ::testing::WithParamInterface<LockRow> {};

TEST_P(LocksBeforeTheEnd, ShowOnlyAfterTheirWaitUnlessUnlocked)
{
    const LockRow& row = GetParam();
    plugIn();
    // The chain stalls, so the handshake is still running when the wait ends.
    proc->setAnswerFault(0x3000005, {emu::AnswerFault::Late, 1, 0});
    Timing t;
    t.lockDelayMs = 500;
    t.stepTimeoutMs = 20000;
    startPage(t);
    ASSERT_TRUE(spinUntil([&] { return !connectings.empty(); }, 5000));
    for (int32_t n : row.notices) {
        proc->sendPacket(n, {});
        spinFor(100);
    }
    if (row.unplugAfter) {
        proc->unplug();
        ASSERT_TRUE(waitStatus(ConnectionStatus::notConnected));
    }
    EXPECT_FALSE(page->lockShown()) << "nothing before the wait ends";
    spinFor(900);
    EXPECT_EQ(page->lockShown(), row.shown);
    EXPECT_EQ(interactions.openCount(Shown::lock), row.shown ? 1u : 0u);
    if (row.shown) {
        EXPECT_EQ(page->lockTitle(), QString::fromLatin1(row.title));
        EXPECT_EQ(interactions.open(Shown::lock)->title, QString::fromLatin1(row.title));
    }
    EXPECT_FALSE(page->isConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LocksBeforeTheEnd,
    ::testing::Values(LockRow{"InternetLockThenUnlock", {0x5000014, 0x5000015}, false, false, ""},
                      LockRow{"CaptureLockThenUnlock", {0x5000011, 0x5000012}, false, false, ""},
                      LockRow{"CaptureLockThenUnplug", {0x5000011}, true, false, ""},
                      LockRow{"InternetLockThenUnplug", {0x5000014}, true, false, ""},
                      LockRow{"CaptureLockStays", {0x5000011}, false, true, "Dodod Evuda is in progress."},
                      LockRow{"InternetLockStays", {0x5000014}, false, true, "Internet function is in progress."},
                      // One unlock cancels its own lock's wait only.
                      LockRow{"CaptureUnlockLeavesTheInternetLock",
                              {0x5000014, 0x5000012},
                              false,
                              true,
                              "Internet function is in progress."}),
    [](const ::testing::TestParamInfo<LockRow>& info) { return std::string(info.param.name); });

TEST_F(ConnectionPageE2E, WhileConnectedLocksShowAtOnceAndASecondKeepsTheFirstText)
{
    plugIn();
    startPage();
    ASSERT_TRUE(waitConnected());
    proc->sendPacket(0x5000014, {});
    ASSERT_TRUE(spinUntil([&] { return page->lockShown(); }, 2000));
    proc->sendPacket(0x5000011, {});
    spinFor(200);
    EXPECT_EQ(page->lockTitle(), QStringLiteral("Internet function is in progress."));
    // One lock on screen, with the first lock's title.
    ASSERT_EQ(interactions.all(Shown::lock).size(), 1u);
    EXPECT_EQ(interactions.all(Shown::lock)[0]->title, QStringLiteral("Internet function is in progress."));
    proc->sendPacket(0x5000012, {});
    ASSERT_TRUE(spinUntil([&] { return !page->lockShown(); }, 2000)) << "either unlock hides the lock shown";
    EXPECT_EQ(interactions.openCount(Shown::lock), 0u);
    proc->sendPacket(0x5000011, {});
    ASSERT_TRUE(spinUntil([&] { return page->lockShown(); }, 2000));
    EXPECT_EQ(page->lockTitle(), QStringLiteral("Dodod Evuda is in progress."));
    ASSERT_NE(interactions.open(Shown::lock), nullptr);
    EXPECT_EQ(interactions.open(Shown::lock)->title, QStringLiteral("Dodod Evuda is in progress."));
    proc->unplug();
    ASSERT_TRUE(waitStatus(ConnectionStatus::notConnected));
    EXPECT_FALSE(page->lockShown());
    EXPECT_EQ(interactions.openCount(Shown::lock), 0u);
}

TEST_F(ConnectionPageE2E, ALockBeforeTheEndWaitsTheRealFiveSeconds)
{
    plugIn();
    proc->setAnswerFault(0x3000005, {emu::AnswerFault::Late, 1, 0});
    Timing t;
    t.stepTimeoutMs = 60000;
    startPage(t);
    ASSERT_TRUE(spinUntil([&] { return !connectings.empty(); }, 5000));
    proc->sendPacket(0x5000011, {});
    QElapsedTimer clock;
    clock.start();
    spinFor(3000);
    EXPECT_FALSE(page->lockShown());
    ASSERT_TRUE(spinUntil([&] { return page->lockShown(); }, 6000));
    EXPECT_GE(clock.elapsed(), 4500);
}

// ---- unplugging ------------------------------------------------------------------------------

TEST_F(ConnectionPageE2E, UnplugMidChainForgetsEverythingAndAReplugStartsOnEdit)
{
    plugIn();
    proc->setAnswerFault(0x3000005, {emu::AnswerFault::Late, 1, 0}); // the chain waits here
    Timing t;
    t.stepTimeoutMs = 20000;
    startPage(t);
    ASSERT_TRUE(waitStep(Step::firmware));
    ASSERT_TRUE(waitRequest(0x3000005)); // its answer is held back
    EXPECT_TRUE(page->busy());
    ASSERT_NE(interactions.open(Shown::busy), nullptr);
    EXPECT_EQ(library().presetList().size(), 300);
    page->tabController().setTabIndex(3);
    library().setCopyIndex(12);
    // The Edit page's chain state, as the root view holds it, with a slot copied.
    EffectChainProvider chain(VXAppModel::current().currentPatch(), VXAppModel::current().eventBus());
    chain.setCopyData(VXCopiedSlot{2, 1, 1, 0x100, {0.5}});

    proc->unplug();
    ASSERT_TRUE(waitStatus(ConnectionStatus::notConnected));
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(page->step(), Step::none);
    EXPECT_TRUE(library().presetList().isEmpty());
    EXPECT_EQ(library().copyIndex(), -1);
    EXPECT_FALSE(chain.copyData().has_value()) << "the copied slot belonged to the processor's patches";
    // The processor went away: every dialog of the window closes, the busy overlay first.
    EXPECT_EQ(interactions.closeAllCount, 1);
    EXPECT_EQ(interactions.openCount(Shown::busy), 0u);
    EXPECT_FALSE(page->handshakeFailed());

    proc->plug();
    ASSERT_TRUE(waitStatus(ConnectionStatus::connecting));
    EXPECT_EQ(page->tabController().tabIndex(), 0);
    EXPECT_TRUE(page->probing());
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(library().presetList().size(), 300);
}

// ---- time-outs ---------------------------------------------------------------------------------

struct DropRow {
    const char* name;
    int32_t address; // its first answer is lost
};

class OneLostAnswer : public ConnectionRig, public ::testing::WithParamInterface<DropRow> {};

TEST_P(OneLostAnswer, IsAskedForAgainAndTheChainGoesOn)
{
    plugIn();
    proc->setAnswerFault(GetParam().address, {emu::AnswerFault::Silent, 1, 0});
    // A step wait long enough that a slow answer under a sanitizer on a loaded machine is not
    // taken as lost too: only the silenced first answer may be asked for again.
    startPage(fastSteps(1000));
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(requests(GetParam().address), 2u);
    EXPECT_FALSE(page->handshakeFailed());
}

INSTANTIATE_TEST_SUITE_P(Rows, OneLostAnswer,
                         ::testing::Values(DropRow{"AskedByThePage", 0x3000003},
                                           DropRow{"AskedByTheDispatcher", 0x1000000},
                                           DropRow{"CurrentIndex", 0x90000}),
                         [](const ::testing::TestParamInfo<DropRow>& info) { return std::string(info.param.name); });

TEST_F(ConnectionPageE2E, ASilentStepFailsAfterThreeResendsAndTryAgainStartsOver)
{
    plugIn();
    proc->setAnswerFault(0xA0000, {emu::AnswerFault::Silent, -1, 0});
    startPage(fastSteps(250));
    ASSERT_TRUE(waitRequest(0xA0000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(spinUntil([&] { return page->handshakeFailed(); }, 8000));
    // Four waits of 250 ms from the page's request; the clock started when the processor had it.
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_EQ(requests(0xA0000), 4u) << "the request and three resends";
    EXPECT_EQ(handshake().failedAddress(), 0xA0000u);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(page->status(), ConnectionStatus::connecting);
    spinFor(400);
    EXPECT_EQ(requests(0xA0000), 4u) << "nothing more after the failure";

    // The retry runs with the real waits: 250 ms per step is too short for every answer of a
    // whole handshake on a loaded machine.
    proc->setAnswerFault(0xA0000, {});
    page->setTiming(Timing{});
    page->retryHandshake();
    EXPECT_FALSE(page->handshakeFailed());
    ASSERT_TRUE(waitConnected(15000));
    EXPECT_GE(requests(kProbe), 10u) << "the probe ran again";
}

TEST_F(ConnectionPageE2E, ASilentStepFailsAtEightSecondsWithTheRealWaits)
{
    plugIn();
    proc->setAnswerFault(0x3000003, {emu::AnswerFault::Silent, -1, 0});
    startPage();
    ASSERT_TRUE(waitRequest(0x3000003));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(spinUntil([&] { return page->handshakeFailed(); }, 14000));
    EXPECT_GE(clock.elapsed(), 7500);
    EXPECT_EQ(requests(0x3000003), 4u);
}

TEST_F(ConnectionPageE2E, AnEmptyPatchListIsAskedForAgainAndThenFails)
{
    plugIn();
    proc->setCannedAnswer(0x1080000, {});
    startPage(fastSteps(250));
    ASSERT_TRUE(waitRequest(0x7000003));
    ASSERT_TRUE(spinUntil([&] { return page->handshakeFailed(); }, 8000));
    EXPECT_EQ(handshake().failedAddress(), 0x1080000u);
    EXPECT_EQ(requests(0x1080000), 5u) << "once in the chain, then the request and three resends";
    EXPECT_EQ(requests(0x5000013), 0u);
    EXPECT_FALSE(page->busy());
}

TEST_F(ConnectionPageE2E, AnEmptyPatchListAnsweredLaterEndsTheHandshake)
{
    plugIn();
    int lists = 0;
    proc->setHandler(0x1080000, [&lists](emu::EmulatedProcessor& p, const emu::Packet&) {
        const emu::Bytes answer = lists++ == 0 ? emu::Bytes{} : p.withState([](emu::State& s) { return s.patchListAnswer(); });
        p.sendPacket(0x1080000, answer);
    });
    startPage(fastSteps(1000));
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(requests(0x1080000), 2u);
    EXPECT_EQ(library().presetList().size(), 300);
}

// ---- the chain's own rules ---------------------------------------------------------------------

TEST_F(ConnectionPageE2E, AReportOfAChainAddressStartsNoSecondChain)
{
    plugIn();
    // The processor reports a scene change of its own while the page waits for the firmware text.
    proc->setHandler(0x3000005, [](emu::EmulatedProcessor& p, const emu::Packet&) {
        p.sendPacket(0x3000001, {1, 0, 0, 0});
        p.sendPacket(0x3000005, p.withState([](emu::State& s) { return emu::fixedText(s.firmwareVersion, 16); }));
    });
    startPage();
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(waitRequest(0x5000013));
    spinFor(300);
    EXPECT_EQ(requests(0x1080000), 1u);
    EXPECT_EQ(requests(0x3000005), 1u);
    expectChainTrace(addresses(), kChainWithCaptures);
}

TEST_F(ConnectionPageE2E, AfterTheEndOnlyUserIrNamesAskForTheCostTables)
{
    plugIn();
    startPage();
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(waitRequest(0x5000013));
    library().startLoadPresetList();
    ASSERT_TRUE(waitRequest(0x1080000, 2));
    spinFor(400);
    EXPECT_EQ(requests(0x3000005), 1u) << "a later list answer requests nothing";
    VXAppModel::current().userIRs().requestNames();
    ASSERT_TRUE(waitRequest(0x300000A, 2));
    spinFor(300);
    EXPECT_EQ(requests(0x7000003), 1u);
}

} // namespace
