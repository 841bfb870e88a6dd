// The Firmware Settings page's logic, without widgets: the processor's firmware version and the red
// dot of a newer one, "Check Update" (the update check; a downloaded file is checked and, with the
// user's word, written), the picked or typed firmware file with its version, "Update Now", and the
// support page.
//
// No firmware file reaches the processor unchecked: the whole 96-byte header, its mark, its
// payload sum and the connected model's code must hold, and the user must have said "OK" or
// "Update Now". Sending the processor to its update mode shows the busy overlay until the
// processor goes away to restart; when it does not within the restart limit (20 s), the overlay
// closes and the user is told.
#pragma once

#include "Views/Global/update/update_flow.h"
#include "model/VXFirmwareFile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class GlobalDataStruct;
class VXConnectedDevice;
class VXDeviceSession;
class VXInteraction;

class FirmwarePageController : public QObject {
    Q_OBJECT
public:
    struct Services {
        GlobalDataStruct& record;
        const VXConnectedDevice& device;
        VXDeviceSession& session;
        VXUpdateCheck& updates;
        VXInteractions& interactions;
        VXBrowser& browser;
    };

    explicit FirmwarePageController(const Services& services, QObject* parent = nullptr);
    ~FirmwarePageController() override;

    // How long the busy overlay waits for the processor to go away after the jump.
    void setRestartLimitMs(int ms) { _restartLimitMs = ms; }

    // ---- state (read by the view) ------------------------------------------------------------
    // "Current firmware version: " and the processor's version.
    QString currentVersionText() const;
    bool hasNewFirmware() const;
    QString path() const { return _path; }
    // "Firmware Version: " and the picked file's "V 1.2.7" ("" until a file is picked).
    QString pickedVersionText() const;
    QString pickedVersion() const { return _pickedVersion; }
    // The model's instruction picture and step-2 text.
    QString instructionPicture() const;
    QString stepTwoText() const;
    // Percent of the running firmware update (source 2); kept, not shown.
    double progress() const { return _progress; }
    bool waitingForRestart() const { return _restartTimer.isActive(); }
    VXUpdateFlow& flow() { return _flow; }

    // ---- actions ---------------------------------------------------------------------------
    void checkUpdate();
    void browse();
    // The path field as the user typed it.
    void setPathText(const QString& text);
    void updateNow();
    // "Download firmware >".
    void openSupportPage();

    static QString instructionPicture(VXDeviceModel model);
    static QString stepTwoText(VXDeviceModel model);

Q_SIGNALS:
    // Something the page shows changed: the version, the red dot, the path or the picked version.
    void changed();

private:
    void onDownloaded(const QString& path);
    void jump(const QString& path);
    void onRestartTimeout();
    void onProgress(int source, int phase, int done, int total);
    void closeBusy();
    void tip(const QString& text);
    void toast(const QString& text);

    Services _s;
    VXUpdateFlow _flow;
    QString _path;
    QString _pickedVersion;
    double _progress = 0.0;
    int _restartLimitMs = 20000;
    QTimer _restartTimer;
    std::shared_ptr<VXInteraction> _busy;
    std::shared_ptr<VXInteraction> _picker;
};
