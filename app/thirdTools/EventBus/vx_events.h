// Every typed event that travels on GlobalEventBus. They are plain value holders: the firer
// builds one, fires it and keeps nothing; receivers all see the same object and never change it.
#pragma once

#include "model/VXByteList.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QString>

#include <cstdint>

// Order matters: the connection page compares statuses.
enum class ConnectionStatus { notConnected, connecting, connected, connected_Firmware };

// Something at this address changed: a message from the processor (after the reply dispatcher ran)
// or a local notice of a screen.
struct VXMessageNoticeEvent : VXBusEvent {
    explicit VXMessageNoticeEvent(int64_t address_) : address(address_) {}
    int64_t address = 0; // a message address, 0 to 0xFFFFFFFF
    int64_t value = 0;
    VXByteList data;
};

struct VXDeviceStateChangeEvent : VXBusEvent {
    ConnectionStatus status = ConnectionStatus::notConnected;
};

// Progress of a long native operation. source: 1 wireless-driver transfer, 2 firmware update,
// 111 capture conversion. phase for 1 and 2: 1 progress, 0 finished, -1 failed; for 111:
// 2 progress (last report has done and total -1), 3 finished.
struct VXMessageProcessEvent : VXBusEvent {
    int64_t source = 0;
    int64_t phase = 0;
    int64_t done = 0;
    int64_t total = 0;
};

// An acknowledgement (0x6000000) or a user IR rename answer (0x4000002) with its payload.
struct VXOperateEvent : VXBusEvent {
    VXOperateEvent(VXByteList data_, int64_t address_) : address(address_), data(std::move(data_)) {}
    int64_t address = 0;
    VXByteList data;
};

struct VXSlotTimeEvent : VXBusEvent {
    VXSlotTimeEvent(int64_t slot_, double time_) : slot(slot_), time(time_) {}
    int64_t slot = 0;
    double time = 0.0;
};

struct VXPresetExportEvent : VXBusEvent {
    VXPresetExportEvent(int64_t index_, VXByteList data_) : index(index_), data(std::move(data_)) {}
    int64_t index = 0;
    VXByteList data;
};

struct VXAlgorithmRefreshEvent : VXBusEvent {
    int64_t modelCode = 0;
    int64_t category = 0;
};

struct VXJumpFirmwareEvent : VXBusEvent {
    QString path;
};

struct VXKnobEvent : VXBusEvent {};
struct VXAppMainColorEvent : VXBusEvent {};
struct VXFontSizeEvent : VXBusEvent {};
struct VXloadJsonFinishEvent : VXBusEvent {};
struct LogoutEvent : VXBusEvent {};

// The plain texts of the bus ("SavePatchRefresh", "ChangePatch", "slotTime").
struct TextEvent : VXBusEvent {
    explicit TextEvent(QString text_) : text(std::move(text_)) {}
    QString text;
};
