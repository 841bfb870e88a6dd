// What the patch record and the patch files need of the world around them: a way out to the
// processor, the patch list and current patch they update, and a few catalogue lookups. A value
// handed to the routines that need it (the current-patch service makes the app's own; tests make
// theirs), never a global: the record itself stays plain data. Everything runs on the UI thread.
#pragma once

#include "usb_tools/VXMIDIMessage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class VXModelPreset;

// One parameter definition of a catalogue model that drives another (a switch with a sync target).
struct VXPresetSyncSwitch {
    int position = 0; // its position in the model's parameter list
    int id = 0;       // its parameter id inside the slot
};

struct VXPresetLinks {
    // The processor: a write (kind 18) and a read request (kind 17) with the default empty
    // payload; each false when nothing left. `connected` tells whether a processor is there.
    std::function<bool()> connected;
    std::function<bool(uint32_t address, const VXPayloadMap& payload)> writer;
    std::function<bool(uint32_t address)> requester;

    // The patch list: its size and the texts of row `index` (only called for an index inside it).
    std::function<int()> presetListSize;
    std::function<void(int index, const QString& name, const QString& style, const QString& author,
                       const QString& info)>
        setPresetListRow;

    // Catalogue lookups: the switch definitions with a sync target of a model, the position of a
    // parameter id in a model (-1 none), each nullopt when the catalogue has no such model; the
    // state of capture slot c (1 used), nullopt when there is no such slot.
    std::function<std::optional<QList<VXPresetSyncSwitch>>(int category, int code)> syncSwitches;
    std::function<std::optional<int>(int category, int code, int id)> knobIndexWithId;
    std::function<std::optional<int>(int c)> toneCatchState;

    bool hasDevice() const { return connected && connected(); }
    // false without a processor or when the link refused the message.
    bool write(uint32_t address, const VXPayloadMap& payload) const
    {
        return hasDevice() && writer && writer(address, payload);
    }
    bool request(uint32_t address) const { return hasDevice() && requester && requester(address); }
};
