// The capture manager as the knob panel opens it (a free slot's menu open, grey; select mode with
// a tick), and the capture import dialog's overwrite warning and partial-failure prompt, driven by
// answers handed to the router as the processor would send them.
#include "gallery.h"

#include "Views/Editor/tone_catch_manage/capture_import_dialog_controller.h"
#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"
#include "Views/Editor/tone_catch_manage/vx_tone_catch_manage.h"
#include "capture/CaptureRecord.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/VXAppModel.h"
#include "model/VXBaseDefine.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "usb_tools/VXReplyRouter.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The port is static so that it outlives the page function that asked for it. A further call
// builds a new port and then destroys the old one, so a returned reference is good only until that
// call.
VXOverlayInteractions& ports(QWidget* window)
{
    static std::unique_ptr<VXOverlayInteractions> p;
    p = std::make_unique<VXOverlayInteractions>(window);
    return *p;
}

// Thirty slots, four of them used and named as a guitarist would.
VXAppModel& rootWithCaptures(VXAppModel& root = VXAppModel::current())
{
    root.connectedDevice().setModel(VXDeviceModel::qx720);
    root.connectedDevice().setFirmwareVersion(QStringLiteral("V1.1.1"));
    // 540 bytes: 30 names of 17 bytes each, then one flag byte per slot from offset 510. Zero
    // bytes leave a slot unnamed and its flag clear.
    VXByteList list(30 * 18, 0);
    const std::pair<int, const char*> named[] = {{0, "Plexi Crunch"}, {1, "Tweed Deluxe"}, {3, "Recto Modern"},
                                                 {6, "AC30 Top Boost"}};
    for (const auto& [slot, name] : named) {
        for (size_t k = 0; name[k]; ++k)
            list[size_t(slot) * 17 + k] = uint8_t(name[k]);
        // Slot 3 has its name at offset 51 and its flag at 513. A name must stay within its 17
        // bytes or it would run into the next slot; the longest here has 14 letters.
        list[30 * 17 + size_t(slot)] = 1;
    }
    root.captures().readToneCatchList(list);
    return root;
}

// Refills the shared model's capture list first, so a manager page starts from the same four used
// slots (0, 1, 3 and 6) whatever was shown before.
ToneCatchManageController* manager(QWidget* window)
{
    VXAppModel& r = rootWithCaptures();
    ToneCatchManageController::Services s{
        r.captures(), r.connectedDevice(),
        VXOperateServices{r.presetLibrary(), r.captures(), r.userIRs(), r.presetLinks(), r.deviceSession(),
                          r.connectedDevice()},
        ports(window), [] {}};
    return new ToneCatchManageController(s);
}

// Builds one record in memory: zeros, then the part from kOffExtend to the end set to the fill
// value, then the two lengths. Different fill values give files with different contents.
VXByteList capture(uint8_t fill)
{
    VXByteList c(vxcapture::kRecordSize, 0);
    std::fill(c.begin() + vxcapture::kOffExtend, c.end(), fill);
    const VXByteList size = coverIntToList4(8840), ext = coverIntToList4(8704);
    std::copy(size.begin(), size.end(), c.begin() + 4);
    std::copy(ext.begin(), ext.end(), c.begin() + vxcapture::kOffExtLength);
    // Stored last, because a checksum has to be worked out over the finished bytes.
    vxcapture::storeCaptureCrc(c.data(), c.size());
    return c;
}

// Writes one file per name, hands the paths to a new controller and then ticks the slots. List the
// slots in the order of the files: the partial import page counts on the second file, the broken
// one, going with the second slot.
CaptureImportDialogController* importing(QWidget* window, const QStringList& files, QList<int> slots,
                                         VXAppModel& root = VXAppModel::current())
{
    // Static, so the files stay on disk after this function returns and are removed at exit.
    // Showing the page again overwrites files of the same name.
    static QTemporaryDir dir;
    VXAppModel& r = rootWithCaptures(root);
    QStringList paths;
    uint8_t fill = 1;
    for (const QString& name : files) {
        VXByteList bytes = capture(fill++);
        // Flips a single bit after the checksum was stored, so the record no longer matches it.
        if (name.startsWith(QLatin1String("Broken")))
            bytes[700] ^= 0x10;
        paths << dir.filePath(name);
        // The file object closes at the end of each pass, which flushes the bytes to disk before
        // takeFiles() gets the paths.
        QFile f(paths.back());
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    auto* c = new CaptureImportDialogController(
        CaptureImportDialogController::Services{r.captures(), r.deviceSession(), ports(window), {}},
        CaptureImportDialogController::Mode::pickLocal);
    c->takeFiles(paths);
    for (int s : slots)
        c->tick(s, true);
    return c;
}

} // namespace

VX_GALLERY_PAGE(k_capture_manager, "Capture manager, a free slot's menu (grey)")
{
    stage.afterShow([&stage] {
        QWidget* window = stage.host()->window();
        VXOverlayRef shown = VXToneCatchManage::show(window, manager(window));
        // The layer's content may be the manager itself or a widget that holds it, so the cast is
        // tried first and then a search among the children.
        auto* m = qobject_cast<VXToneCatchManage*>(shown->content());
        if (!m)
            m = shown->content()->findChild<VXToneCatchManage*>();
        // Slot 2 is not among the four filled slots, so this opens the menu of a free one. click()
        // goes the same way as a user's tap.
        if (m && m->moreButton(2))
            m->moreButton(2)->click();
    });
}

VX_GALLERY_PAGE(k_capture_manager_used_menu, "Capture manager, a used slot's menu")
{
    stage.afterShow([&stage] {
        QWidget* window = stage.host()->window();
        VXOverlayRef shown = VXToneCatchManage::show(window, manager(window));
        auto* m = shown->content()->findChild<VXToneCatchManage*>();
        if (!m)
            m = qobject_cast<VXToneCatchManage*>(shown->content());
        // Slot 3 holds "Recto Modern", so this is the menu of a used slot.
        if (m && m->moreButton(3))
            m->moreButton(3)->click();
    });
}

VX_GALLERY_PAGE(k_capture_manager_select, "Capture manager in select mode, one slot ticked")
{
    stage.afterShow([&stage] {
        QWidget* window = stage.host()->window();
        auto* c = manager(window);
        // Mode and tick are set on the controller before show(), so the dialog is built from that
        // state and needs no clicks.
        c->setSelectMode(true);
        c->tick(3, true);
        VXToneCatchManage::show(window, c);
    });
}

VX_GALLERY_PAGE(k_capture_import_overwrite, "Capture import: an occupied slot is confirmed")
{
    stage.afterShow([&stage] {
        QWidget* window = stage.host()->window();
        // Slot 1 already holds "Tweed Deluxe" while slot 2 is free, so one of the two targets
        // needs confirming.
        auto* c = importing(window, {QStringLiteral("Blues Lead.clo"), QStringLiteral("Jazz Clean.tone")}, {1, 2});
        VXCaptureImportDialog::show(window, c);
        c->import();
    });
}

VX_GALLERY_PAGE(k_capture_import_partial, "Capture import: two of three written, one listed")
{
    stage.afterShow([&stage] {
        QWidget* window = stage.host()->window();
        // A processor that takes every message (the gallery's own root has none), answered below.
        static std::unique_ptr<VXAppModel> processor;
        // Built on the first visit and kept for later ones. Its transport reports success for any
        // message but sends nothing, so the import goes ahead and waits for the answers given
        // below.
        if (!processor) {
            VXAppModelOptions o;
            o.transport = [](uint32_t, const std::optional<VXPayloadMap>&, int) { return true; };
            processor = std::make_unique<VXAppModel>(std::move(o));
        }
        auto* c = importing(window,
                            {QStringLiteral("Blues Lead.clo"), QStringLiteral("Broken Fuzz.clo"),
                             QStringLiteral("Jazz Clean.clo")},
                            {2, 5, 9}, *processor);
        VXCaptureImportDialog::show(window, c);
        c->import();
        // The processor acknowledges the two captures that were sent.
        for (int slot : {2, 9}) {
            // The answer is three numbers in a row: 0x7000000, then 1, then the slot.
            VXByteList ack = coverIntToList4(0x7000000);
            for (const VXByteList& part : {coverIntToList4(1), coverIntToList4(slot)})
                ack.insert(ack.end(), part.begin(), part.end());
            // Fed in after import(), since there is nothing to acknowledge before the captures are
            // sent. Slot 5 gets no answer, because its file is the broken one.
            processor->router().analysisData(0x6000000, ack);
        }
    });
}
