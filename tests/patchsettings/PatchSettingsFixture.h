// A QX-720 patch with a drive at A1, a two-state modulation at A2 and a delay at B2 (the others
// empty), a small catalogue of those three models, and the controller's recording sender.
#pragma once

#include "catalogue/CatalogueTestSupport.h"
#include "control/ControlFixture.h"
#include "Views/Editor/PatchSettings/patch_settings_logic.h"
#include "model/VXModelManager/VXModelManagerCenter.h"

namespace vxtest {

class PatchSettingsTest : public ControlTest {
protected:
    static constexpr int kDrv = 3, kMod = 9, kDly = 10;
    static constexpr int kDrvCode = 0x300, kModCode = 0x4000034, kDlyCode = 0x1000;

    // The current patch reads the app's own catalogue, loaded with the three models below.
    bool useFakeCatalogue() const override { return false; }

    void SetUp() override
    {
        ControlTest::SetUp();
        ojson sync = knobJson("Sync", 3, 3, "", 0, 1, 0);
        sync["Sync"] = "1";
        const QByteArray text = catalogueText(ojson::array({
            categoryJson("DRV", kDrv,
                         ojson::array({modelJson("Tube Drive", "DRV", kDrvCode,
                                                 ojson::array({knobJson("Gain", 0, 0, "", 0, 10, 5),
                                                               knobJson("Tone", 1, 0, "", 0, 10, 5)}))})),
            categoryJson("MOD", kMod,
                         ojson::array({modelJson("Trem", "MOD", kModCode,
                                                 ojson::array({knobJson("Rate", 0, 0, "", 0, 100, 5),
                                                               knobJson("Depth", 1, 0, "", 0, 100, 5),
                                                               knobJson("Wave", 2, 0, "", 0, 3, 0),
                                                               knobJson("On", 3, 0, "", 0, 1, 0),
                                                               knobJson("Resolution", 4, 0, "", 1, 8, 1),
                                                               knobJson("Spare", 5, 0, "", 0, 50, 0)}))})),
            categoryJson("DLY", kDly,
                         ojson::array({modelJson("Analog Dly", "DLY", kDlyCode,
                                                 ojson::array({knobJson("Time", 0, 0, "", 20, 2000, 300),
                                                               knobJson("Mix", 1, 0, "", 0, 100, 50),
                                                               knobJson("Feedback", 2, 0, "", 0, 100, 50),
                                                               sync}))})),
        }));
        const auto result = root->catalogue().loadCatalogueText(text, everythingRules());
        (void)result;
    }

    // What the dialog and its controller are handed: this test's root's services.
    VXPatchSettingsServices services() { return {c(), root->catalogue(), root->connectedDevice()}; }
    const VXModelManagerCenter& catalogue() { return root->catalogue(); }

    // Positions 0 (DRV, on), 1 (MOD, on) and 7 (DLY, off in scene 0); every other slot empty.
    std::shared_ptr<VXModelPreset> loadSettingsPatch()
    {
        auto p = loadPatch();
        for (int k = 0; k < K; ++k) {
            p->slot.mod[k] = -1;
            p->slot.alg[k] = -1;
        }
        p->slot.mod[0] = kDrv;
        p->slot.alg[0] = kDrvCode;
        p->slot.mod[1] = kMod;
        p->slot.alg[1] = kModCode;
        p->slot.mod[7] = kDly;
        p->slot.alg[7] = kDlyCode;
        p->scene.effectSlotState[7] = 0;
        p->fs.click = {27, 28, 13, 13, -1, -1, -1};
        p->presetInfo.fsMidiCount = 3;
        p->presetInfo.patchMidiCount = 2;
        p->fsMidi = QList<VXModelPresetMidi>(7 * 3);
        p->patchMidi = QList<VXModelPresetMidi>(2);
        return p;
    }
};

} // namespace vxtest
