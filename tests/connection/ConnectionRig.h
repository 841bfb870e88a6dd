/*
 * Runs the connection page against an emulated processor and records when things happen, so tests
 * can check both the order and the timing of a handshake. A test calls plugIn, then startPage,
 * then one of the waits, and finally reads what the processor received. The waits and the request
 * queries use the page and the processor without checking that they exist, so that order matters.
 */
#pragma once
// The connection page's controller against the real library and the emulated processor, with the
// processor's arrival times measured from the moment the page hears "connecting".
#include "AppRig.h"
#include "HandshakeReady.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"

#include "Views/Connection/connect_page_controller.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "dialog/vx_AlertWidget.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "utils/sp_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace vxtest {

using Clock = std::chrono::steady_clock;

class ConnectionRig : public ::testing::Test {
public:
protected:
    void SetUp() override
    {
        // The preferences are pointed at the temporary file before the rig is built, so that
        // nothing starts on another file.
        PreferenceUtils::initWithFile(QString::fromStdString(dir.file("prefs.ini")));
        rig = std::make_unique<AppRig>(40);
    }
    void TearDown() override
    {
        // The page goes first because it holds references into the app model, then the
        // subscription, whose handler uses this fixture. The processor was built on the rig's
        // ports, so it goes before the rig.
        page.reset();
        stateSubscription = {};
        proc.reset();
        rig.reset();
        PreferenceUtils::reset();
    }
    // A processor on the ports, ready for the handshake.
    void plugIn(const std::string& firmware = "V1.1.1", const std::string& port = "Oriska II Marun")
    {
        // The new processor is built before the assignment destroys an old one. A test that plugs
        // in a second one resets proc first, or both would exist for a moment.
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, port);
        HandshakeReady ready;
        ready.firmware = firmware;
        makeHandshakeReady(*proc, ready);
    }
    // The page starts scanning; "connecting" times are noted as the page hears them.
    void startPage(const ConnectPageController::Timing& timing = {})
    {
        // Subscribed before the page exists, so the first "connecting" cannot be missed.
        stateSubscription = GlobalEventBus::sharedInstance().event().subscribe<VXDeviceStateChangeEvent>(
            [this](const VXDeviceStateChangeEvent& e) {
                if (e.status == ConnectionStatus::connecting)
                    connectings.push_back(Clock::now());
            });
        page = std::make_unique<ConnectPageController>(VXAppModel::current().connectionHandshake(),
                                                       VXAppModel::current().deviceSession(), VXAppModel::current().preferences(), interactions);
        // Set before start, so that the first handshake already runs with these waits.
        page->setTiming(timing);
        QObject::connect(page.get(), &ConnectPageController::busyChanged, [this](bool busy) {
            // Only openings are noted; the signal also reports the closing.
            if (busy)
                busyAt.push_back(Clock::now());
        });
        page->start();
    }
    bool waitStatus(ConnectionStatus status, int ms = 8000)
    {
        // False means that the time ran out; nothing is recorded as a failure here, so the caller
        // has to assert the result.
        return spinUntil([&] { return page->status() == status; }, ms);
    }
    bool waitConnected(int ms = 8000) { return waitStatus(ConnectionStatus::connected, ms); }
    bool waitStep(ConnectPageController::Step step, int ms = 8000)
    {
        return spinUntil([&] { return page->step() == step; }, ms);
    }
    bool waitRequest(int32_t address, size_t count = 1, int ms = 8000)
    {
        // The count covers everything this processor has received, not just what came after the
        // call: to wait for a repeat of a request already made once, pass 2.
        return spinUntil([&] { return requests(address) >= count; }, ms);
    }

    std::vector<int32_t> addresses() const
    {
        std::vector<int32_t> out;
        for (const auto& p : proc->received())
            out.push_back(p.address);
        return out;
    }
    size_t requests(int32_t address) const
    {
        const auto a = addresses();
        return size_t(std::count(a.begin(), a.end(), address));
    }
    // The payloads the processor received at an address, in order.
    std::vector<emu::Bytes> payloads(int32_t address) const
    {
        std::vector<emu::Bytes> out;
        for (const auto& p : proc->received())
            if (p.address == address)
                out.push_back(p.payload);
        return out;
    }
    // Milliseconds from the last "connecting" to the arrival of each packet.
    std::vector<double> arrivalMs() const
    {
        std::vector<double> out;
        for (const auto& t : proc->receivedTimes())
            out.push_back(std::chrono::duration<double, std::milli>(t - connectings.back()).count());
        return out;
    }

    static VXModelPresetControl& control() { return VXAppModel::current().currentPatch(); }
    static VXConnectionHandshake& handshake() { return VXAppModel::current().connectionHandshake(); }
    static VXPresetLibrary& library() { return VXAppModel::current().presetLibrary(); }

    // Declared first and so destroyed last, after everything that may still use its files.
    TempDir dir;
    // What the page put in front of the user (it outlives the page).
    RecordingInteractions interactions;
    using Shown = RecordingInteractions::Kind;
    // Held by pointers so that TearDown can choose the order of destruction.
    std::unique_ptr<AppRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::unique_ptr<ConnectPageController> page;
    EventSubscription stateSubscription;
    // One entry for each "connecting", so a replug adds another and arrivalMs counts from the
    // newest.
    std::vector<Clock::time_point> connectings;
    std::vector<Clock::time_point> busyAt;
};

} // namespace vxtest
