// A fresh composition root whose outbox records what leaves, with the pieces the Global Settings
// pages are handed: a recording interactions port and a scripted desktop (folder picker,
// clipboard, browser).
#pragma once

#include "control/ControlFixture.h"

#include "Views/Global/global_pages.h"
#include "Views/Global/pages/settings_page_controller.h"
#include "main/vx_desktop.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXDeviceSession.h"
#include "model/VXGlobalEQModel.h"
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"

#include <deque>

namespace vxtest {

class ScriptedDesktop final : public VXDesktop {
public:
    // What the next pickers answer, in order; a picker with nothing scripted stays open (its
    // answer is held in `open`).
    std::deque<QString> folders;
    std::vector<std::function<void(const QString&)>> open;
    int pickers = 0;
    QStringList copied;
    QList<QUrl> opened;
    bool canOpen = true;

    void pickFolder(const QString&, std::function<void(const QString&)> done) override
    {
        ++pickers;
        if (folders.empty()) {
            open.push_back(std::move(done));
            return;
        }
        const QString folder = folders.front();
        folders.pop_front();
        done(folder);
    }
    void copyText(const QString& text) override { copied << text; }
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return canOpen;
    }
};

} // namespace vxtest

class GlobalPagesTest : public ControlTest {
protected:
    GlobalDataStruct& record() { return root->globalSettings(); }
    VXGlobalEQModel& eq() { return root->globalEQ(); }
    // One message of the processor through the router, as the device link hands it over.
    void report(uint32_t address, const VXByteList& payload) { router().analysisData(address, payload); }
    VXGlobalPageServices services()
    {
        VXGlobalPageServices s{record(), eq(), root->connectedDevice(), root->deviceSession(), lib(),
                               root->preferences(), interactions, desktop};
        s.controlsDisplayDelayMs = 30;
        s.eqRetryMs = 40;
        s.resetTimeoutMs = 200;
        return s;
    }
    static const VXSettingsRow* row(const QList<VXSettingsRow>& rows, const char* id)
    {
        for (const VXSettingsRow& r : rows)
            if (r.id == QLatin1String(id))
                return &r;
        return nullptr;
    }
    static QStringList ids(const QList<VXSettingsRow>& rows)
    {
        QStringList out;
        for (const VXSettingsRow& r : rows)
            out << r.id;
        return out;
    }
    // The user's change of a row, as its control reports it.
    static void change(const QList<VXSettingsRow>& rows, const char* id, int value)
    {
        const VXSettingsRow* r = row(rows, id);
        ASSERT_NE(r, nullptr) << id;
        r->onChange(value);
    }

    vxtest::RecordingInteractions interactions;
    vxtest::ScriptedDesktop desktop;
};
