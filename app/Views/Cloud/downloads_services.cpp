/*
 * Builds the bundle of references and callbacks the Downloads pages work with, all taken from the
 * app object, which has to outlive the bundle and its copies.
 */
#include "Views/Cloud/downloads_services.h"

#include "model/PreListenerManage.h"
#include "model/VXAppModel.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"

DownloadsServices downloadsServices(VXAppModel& app, VXInteractions& interactions)
{
    return DownloadsServices{
        app.downloadsStore(), app.userProvider(), interactions,
        VXOperateServices{app.presetLibrary(), app.captures(), app.userIRs(), app.presetLinks(), app.deviceSession(),
                          app.connectedDevice()},
        app.currentPatch(),
        [&app] {
            // Model and firmware are read at each call, so the answer follows the device connected
            // then.
            return currentFWIsRenameToneCatch(app.connectedDevice().model(), app.connectedDevice().firmwareVersion());
        },
        [&app] { app.preListen().cancelListener(); }, &app.preListen()};
}
