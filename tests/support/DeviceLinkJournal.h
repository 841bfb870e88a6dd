// Stands in for the model behind the device link and listens on the event bus, writing down in
// one journal the order in which the sink and the bus's subscribers hear about things.
#pragma once

#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceMessageSink.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DeviceLinkJournal : VXDeviceMessageSink {
    std::vector<std::string> lines; // "sink <address>", "notice <address>", "reset", "connecting", "not connected"
    std::vector<std::pair<uint32_t, VXByteList>> analysed;
    std::vector<std::pair<int64_t, VXByteList>> notices;
    std::vector<ConnectionStatus> states;
    std::vector<std::vector<int64_t>> progress; // phase, done, total, source
    std::vector<EventSubscription> subscriptions;

    void analysisData(uint32_t address, const VXByteList& data) override
    {
        lines.push_back("sink " + std::to_string(address));
        analysed.emplace_back(address, data);
    }
    void resetCurrentPatch() override { lines.push_back("reset"); }

    void listen(EventBus& bus)
    {
        subscriptions.push_back(bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) {
            lines.push_back("notice " + std::to_string(e.address));
            notices.emplace_back(e.address, e.data);
        }));
        subscriptions.push_back(bus.subscribe<VXDeviceStateChangeEvent>([this](const VXDeviceStateChangeEvent& e) {
            lines.push_back(e.status == ConnectionStatus::connecting ? "connecting" : "not connected");
            states.push_back(e.status);
        }));
        subscriptions.push_back(bus.subscribe<VXMessageProcessEvent>([this](const VXMessageProcessEvent& e) {
            progress.push_back({e.phase, e.done, e.total, e.source});
        }));
    }

    // The sink and notice lines only, in order.
    std::vector<std::string> messageOrder() const
    {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind("sink", 0) == 0 || l.rfind("notice", 0) == 0)
                out.push_back(l);
        return out;
    }
    size_t count(ConnectionStatus status) const
    {
        size_t n = 0;
        for (auto s : states)
            n += s == status ? 1 : 0;
        return n;
    }
    bool hasNotice(int64_t address) const
    {
        for (const auto& n : notices)
            if (n.first == address)
                return true;
        return false;
    }
};
