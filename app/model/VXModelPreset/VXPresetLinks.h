// What the patch record and the patch files need of the device link, the current-patch
// controller and the catalogue. Writes go through the controller to the device manager's current
// device unless a test installs its own processor. The controller and the catalogue install their
// parts when they are made, which the app model's composition root (VXAppModel) does before
// anything else runs. Everything runs on the UI thread.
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

class VXPresetLinks {
public:
    // Device link: a write (kind 18) to the connected processor; false when none is connected or
    // the payload could not be sent.
    using Writer = std::function<bool(uint32_t address, const VXPayloadMap& payload)>;
    // A read request (kind 17) with the default empty payload; false when none is connected.
    using Requester = std::function<bool(uint32_t address)>;
    // A stand-in processor (tests): all three replace the device manager's current device.
    static void setWriter(Writer writer);
    static void setRequester(Requester requester);
    static void setConnected(std::function<bool()> connected);
    static bool hasDevice();
    static bool write(uint32_t address, const VXPayloadMap& payload);
    static bool request(uint32_t address);

    // Current-patch controller.
    struct Control {
        std::function<int()> presetListSize;
        // Row index takes these texts; only called for an index inside the list.
        std::function<void(int index, const QString& name, const QString& style, const QString& author,
            const QString& info)>
            setPresetListRow;
        std::function<void(int index, const QString& name)> setPresetListName;
        std::function<std::shared_ptr<VXModelPreset>()> currentPreset;
        std::function<void(int index)> setCurrentIndex;
        std::function<void()> resetScene;
        std::function<void(std::shared_ptr<VXModelPreset>)> setCurrentPreset;
        std::function<double(int scene, int slot, int parameter)> getAlgParamValue;
        std::function<void(int slot, int position, double value, bool store)> searchSync;
        // The controller's way out to the device (kind 17 request, 18 write): writes of the patch
        // record go out in order with the controller's own; false when nothing was sent.
        std::function<bool(uint32_t address, const VXPayloadMap& payload, int kind)> send;
    };
    static void setControl(Control control);
    static const Control& control();

    // Catalogue.
    struct Catalogue {
        // The switch definitions with a sync target of the model with that category and code;
        // nullopt when the catalogue has no such model.
        std::function<std::optional<QList<VXPresetSyncSwitch>>(int category, int code)> syncSwitches;
        // Position of the parameter with that id in that model (-1 when it has none); nullopt
        // when the catalogue has no such model.
        std::function<std::optional<int>(int category, int code, int id)> knobIndexWithId;
        // State of capture slot c (1 used); nullopt when the list has no such slot.
        std::function<std::optional<int>(int c)> toneCatchState;
    };
    static void setCatalogue(Catalogue catalogue);
    static const Catalogue& catalogue();

    // Back to nothing installed (tests).
    static void reset();
};
