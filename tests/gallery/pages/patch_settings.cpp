// The patch settings dialog over a made-up patch: every tab of a QX-720 on newer firmware with
// three pedals, and the footswitch page of a QX-510.
#include "gallery.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"

#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "usb_tools/VXDeviceManager.h"

#include <QFile>

namespace {

// Stages the patch settings dialog for gallery shots by filling the shared VXAppModel and then
// opening the dialog on it. Each page sets the processor model and firmware, installs one common
// patch, and registers an opener that picks a tab and, where needed, a footswitch or pedal target.
// The opener reads the patch, catalogue and device from the shared model when it runs, so they
// must be in place by then. The pages share that one patch, so a change to it can show on several
// of them.
void useProcessor(VXDeviceModel model, const QString& firmware)
{
    // The device manager installs its own model provider when it is made: make it first.
    VXDeviceManager::instance();
    VXAppModel::current().connectedDevice().setModel(model);
    VXAppModel::current().globalSettings().setFirwareVersion(firmware);
    auto& center = VXAppModel::current().catalogue();
    // The catalogue lives in the shared model, so it is loaded just when it has no categories yet.
    // If the asset cannot be opened, it stays empty and the page carries on.
    if (center.categories().isEmpty()) {
        QFile file(VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(kAlgDataPath107)));
        if (file.open(QIODevice::ReadOnly))
            center.loadCatalogueText(file.readAll(), center.currentLoadRules());
    }
}

// A patch with six effects, two footswitches in effect mode and every pedal control in use.
void usePatch()
{
    auto p = std::make_shared<VXModelPreset>();
    p->init();
    p->initSubData();
    const int K = p->presetInfo.slotCount;
    // Slots start in plain order and empty: -1 in mod and alg marks no effect, and slots not named
    // in effects below, such as 4, keep it.
    for (int k = 0; k < K; ++k) {
        p->slot.seq[k] = k;
        p->slot.mod[k] = -1;
        p->slot.alg[k] = -1;
    }
    // Pairs of slot and category. The category also indexes codes, so {3, 9} gives slot 3 category
    // 9 and codes[9], 201326593; a new category must stay within the twelve entries.
    const std::pair<int, int> effects[] = {{0, 3}, {1, 4}, {2, 6}, {3, 9}, {7, 10}, {8, 11}};
    const int codes[] = {0, 0, 0, 100663297, 117440513, 0, 150994945, 0, 0, 201326593, 218103809, 234881025};
    for (const auto& [position, category] : effects) {
        p->slot.mod[position] = category;
        p->slot.alg[position] = codes[category];
        p->scene.effectSlotState[position] = 1;
    }
    // Has to follow the loop, which sets the state of each placed effect to 1.
    p->scene.effectSlotState[7] = 0;
    p->fs.click = {12, 32, 27, 28, 13, 15, -1};
    p->ctrl.ctrlTargetSlot[0] = 1;
    p->ctrl.ctrlTargetSlot[7] = 1;
    p->ctrl.ctrlTargetSlot[K + 3] = 1;
    p->presetInfo.expCount = 3;
    p->presetInfo.fsMidiCount = 3;
    p->presetInfo.patchMidiCount = 4;
    // One flat list with three entries for each footswitch, the same 3 as fsMidiCount above, so
    // the two change together.
    p->fsMidi = QList<VXModelPresetMidi>(p->presetInfo.fsCount * 3);
    p->fsMidi[0].channel = 0;
    p->fsMidi[0].command = 64;
    p->fsMidi[0].data = 127;
    p->fsMidi[1].channel = 16;
    p->fsMidi[1].command = 128;
    p->fsMidi[1].data = 5;
    p->patchMidi = QList<VXModelPresetMidi>(4);
    p->patchMidi[0].channel = 0;
    p->patchMidi[0].command = 128;
    p->patchMidi[0].data = 12;
    p->patchMidi[1].channel = 9;
    p->patchMidi[1].command = 7;
    p->patchMidi[1].data = 100;
    p->qKnob.obj = {0, 13, 7};
    p->qKnob.param = {1, -1, 2};
    auto& e = p->exp;
    // Writes one pedal target across five parallel lists. Each pedal has four consecutive indexes,
    // pedal * 4 + target: 1 is EXP1 Target 2, 4 is the first of EXP2 and 8 the first of EXP3. A
    // max of -1.0, as at index 4, means unset.
    auto set = [&e](int i, int target, int param, double min, double max, double curve) {
        e.expTargetAlgorObjectList[i] = target;
        e.expTargetAlgorEffectNum[i] = param;
        e.expTargetAlgorMin[i] = min;
        e.expTargetAlgorMax[i] = max;
        e.expTargetAlgorCurve[i] = curve;
    };
    set(0, 7, 2, 10, 80, 2);
    set(1, 13, -1, 60, 200, 0);
    set(2, 12, -1, 0, 100, 1);
    set(4, 0, 0, 0, -1.0, 1);
    set(8, 4, 2, 20, 90, 0); // A5 is empty: shown as "FS OFF", kept in the patch
    VXAppModel::current().currentPatch().setCurretPreset(p);
}

void openAt(GalleryStage& stage, int tab, std::function<void(PatchSettingsDialog&)> then = {})
{
    // The callback keeps its own copies of tab and then, but refers to stage, which must outlive
    // it.
    stage.opener(QStringLiteral("Patch Settings"), [&stage, tab, then] {
        VXAppModel& app = VXAppModel::current();
        const VXOverlayRef handle =
            PatchSettingsDialog::open({app.currentPatch(), app.catalogue(), app.connectedDevice()}, stage.window());
        // A null handle or content of another type gives null here, and the callback ends without
        // selecting anything.
        auto* dialog = handle ? qobject_cast<PatchSettingsDialog*>(handle->content()) : nullptr;
        if (!dialog)
            return;
        // The tab is chosen before then runs, so its selection lands on the open tab. An empty
        // then is skipped, as calling an empty std::function throws.
        dialog->controller()->selectTab(tab);
        if (then)
            then(*dialog);
    });
}

} // namespace

VX_GALLERY_PAGE(ps_footswitch, "Patch settings: footswitch 1 in effect mode with MIDI (QX-720, 1.0.5)")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    openAt(stage, 0);
}

VX_GALLERY_PAGE(ps_footswitch_tap, "Patch settings: a footswitch on Tap Tempo (QX-720)")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    openAt(stage, 0, [](PatchSettingsDialog& d) { d.controller()->selectFootswitch(4); });
}

VX_GALLERY_PAGE(ps_footswitch_510, "Patch settings: footswitch page of a QX-510")
{
    useProcessor(VXDeviceModel::qx510, QStringLiteral("2.0.2"));
    usePatch();
    openAt(stage, 0, [](PatchSettingsDialog& d) { d.controller()->selectFootswitch(2); });
}

VX_GALLERY_PAGE(ps_quick, "Patch settings: quick access, Para 1 on a slot")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    openAt(stage, 1);
}

VX_GALLERY_PAGE(ps_midi, "Patch settings: patch MIDI")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    openAt(stage, 2);
}

VX_GALLERY_PAGE(ps_exp1, "Patch settings: EXP1, a control on a slot with its range and curve")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    openAt(stage, 3);
}

VX_GALLERY_PAGE(ps_exp1_tempo, "Patch settings: EXP1, Target 2 on Patch Tempo")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    // Pedal 0 and target 1, both counted from zero, reach index 1 in usePatch: target 13 with the
    // range 60 to 200.
    openAt(stage, 3, [](PatchSettingsDialog& d) { d.controller()->selectControl(0, 1); });
}

VX_GALLERY_PAGE(ps_exp2, "Patch settings: EXP2, unset maximum shown at the top of the range")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    openAt(stage, 4);
}

VX_GALLERY_PAGE(ps_exp3, "Patch settings: EXP3, a control on an empty slot")
{
    useProcessor(VXDeviceModel::qx720, QStringLiteral("1.0.5"));
    usePatch();
    // Tab 5 shows index 8, which aims at slot 4, one that usePatch leaves at -1.
    openAt(stage, 5);
}
