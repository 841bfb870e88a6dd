// The five device settings pages as row tables over the global settings record: inputs and
// outputs, USB audio, MIDI, controls (footswitches, jacks, global tempo) and the device display.
// Each decides at every build which rows the connected model and firmware show.
#pragma once

#include "Views/Global/pages/settings_page_controller.h"

class InputsOutputsController : public VXSettingsPageController {
    Q_OBJECT
public:
    InputsOutputsController(GlobalDataStruct& record, const VXConnectedDevice& device, QObject* parent = nullptr);
    QList<VXSettingsRow> rows() const override;
};

class UsbAudioController : public VXSettingsPageController {
    Q_OBJECT
public:
    UsbAudioController(GlobalDataStruct& record, const VXConnectedDevice& device, QObject* parent = nullptr);
    QList<VXSettingsRow> rows() const override;
};

class MidiSettingsController : public VXSettingsPageController {
    Q_OBJECT
public:
    MidiSettingsController(GlobalDataStruct& record, const VXConnectedDevice& device, QObject* parent = nullptr);
    QList<VXSettingsRow> rows() const override;
};

class ControlsController : public VXSettingsPageController {
    Q_OBJECT
public:
    // The display block follows the jack block this long after the page starts.
    static constexpr int kDefaultDisplayDelayMs = 500;
    ControlsController(GlobalDataStruct& record, const VXConnectedDevice& device,
                       int displayDelayMs = kDefaultDisplayDelayMs, QObject* parent = nullptr);
    void start() override;
    QList<VXSettingsRow> rows() const override;

private:
    int _displayDelayMs;
};

class DeviceDisplayController : public VXSettingsPageController {
    Q_OBJECT
public:
    DeviceDisplayController(GlobalDataStruct& record, const VXConnectedDevice& device, QObject* parent = nullptr);
    QList<VXSettingsRow> rows() const override;

    // The pictures of the four display choices for a model.
    static QString patch1Picture();
    static QString patch2Picture();
    static QString stompPicture(VXDeviceModel model);
    static QString fxChainPicture();
};
