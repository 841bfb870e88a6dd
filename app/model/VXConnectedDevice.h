// What the feature rules and tables need to know about the connected processor: its model (from
// the port name the device link found it by) and its firmware text (from the processor's answer to
// the firmware-version request). The composition root keeps it current; services and screens are
// handed it and ask it, instead of reaching into the device link or the global settings record.
#pragma once

#include "model/VXDeviceModel.h"

#include <QObject>
#include <QString>

class VXConnectedDevice : public QObject {
    Q_OBJECT
public:
    explicit VXConnectedDevice(QObject* parent = nullptr);

    // none without a processor.
    VXDeviceModel model() const { return _model; }
    // The firmware text; "1.0.0" until the processor has answered.
    const QString& firmwareVersion() const { return _firmware; }

    void setModel(VXDeviceModel model);
    void setFirmwareVersion(const QString& version);

    // The feature rules for this processor (VXCompatible.h).
    QString algPath() const;
    bool isRenameToneCatch() const;
    bool isAfterTime1() const;
    bool isQX510AndAfterTime1OrNotQx510() const;
    bool canUseToneCatch() const;
    bool canUseCommunityAlg() const;
    // The firmware gate of the global pages: the firmware text without its "V"s and "B"s is newer
    // than `reference`. Equal, older and unreadable texts are not newer.
    bool firmwareNewerThan(const QString& reference) const;
    // A QX-720 whose firmware is up to 1.0.3 (its inputs-and-outputs block is the short one).
    bool isOlderQX720Firmware() const;
    // Capture slots: 30 with the catalogue that names them "Dodod Evuda" n, else 10.
    int captureSlotCount() const { return isRenameToneCatch() ? 30 : 10; }

Q_SIGNALS:
    // The model or the firmware text changed.
    void changed();

private:
    VXDeviceModel _model = VXDeviceModel::none;
    QString _firmware = QStringLiteral("1.0.0");
};
