// The controller and the effect catalogue see each other through small interfaces: the
// controller asks for model definitions, the catalogue reads the current patch and stores the
// values its synchronised switches drive.
#include "model/VXModelManager/VXCataloguePatchAccess.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

namespace {

// Two adapters join the preset control and the model manager centre without either depending on
// the other's full class. Questions about models and knobs go from the control through the
// catalogue adapter to the shared centre; questions about the current patch, and the values that
// synchronised switches drive, come back through the patch adapter to one control instance.
// Neither adapter keeps patch or model data, so every answer reflects the state at the time of the
// call. The patch adapter works only between the install and uninstall calls at the end.
class ManagerCenterCatalogue : public VXControlCatalogue {
public:
    static VXModelManagerCenter& center() { return VXModelManagerCenter::sharedInstance(); }

    // An unknown model gives nullopt, while a known model without usable knobs gives an empty
    // list, so callers can tell the two apart.
    std::optional<QList<VXControlKnobDef>> modelKnobs(int category, int64_t code) const override
    {
        const auto model = center().getModel(category, code);
        if (!model)
            return std::nullopt;
        QList<VXControlKnobDef> knobs;
        // Null entries are dropped and the rest close up: knobs A, null, B come back as A at 0 and
        // B at 1. A position in this list is therefore not always the position in the model's own
        // list.
        for (const auto& k : model->knobs) {
            if (!k)
                continue;
            knobs.append({k->id, k->type, k->sync, k->defaultValue, k->displayMin, k->displayMax});
        }
        return knobs;
    }
    int knobIndex(int category, int64_t code, int parameterId) const override
    {
        return center().getKnobIndex(category, code, parameterId);
    }
    void restoreSyncTargets(int category, int64_t code) override { center().restoreSyncTargets(category, code); }
    std::optional<QString> categoryName(int categoryIndex) const override
    {
        return center().getCategoryName(categoryIndex);
    }
    void setAlgTimes(const QHash<QString, QList<int>>& tables) override { center().setAlgTimes(tables); }
    void machineChangeSync(int slot, int position, bool on, bool store) override
    {
        center().machineChangeSyncModelWithSyncIndex(slot, position, on, store);
    }
    void setToneCatchList(const QList<VXToneCatch>& list) override { center().setToneCatchList(list); }
};

class ControlPatchAccess : public VXCataloguePatchAccess {
public:
    explicit ControlPatchAccess(VXModelPresetControl& control) : _c(control) {}

    bool hasCurrentPatch() const override { return _c.curretPreset() != nullptr; }
    int slotCount() const override { return _c.slotCount(); }
    int currentScene() const override { return _c.curretScene(); }
    // Position and slot id are different numbers: with a chain order of 2, 0, 1, slot 2 stands at
    // position 0. The slot arguments below take the id.
    int slotIdAt(int position) const override { return _c.getSlotID(position); }
    int categoryOfSlot(int slot) const override { return _c.getCategoryIDWithSlotID(slot); }
    int modelCodeOfSlot(int slot) const override { return _c.getAlgIDWithSlotID(slot); }
    double algParamValue(int scene, int slot, int parameter) const override
    {
        return _c.getAlgParamValue(scene, slot, parameter);
    }
    bool sceneFollow(int scene, int type, int index) const override { return _c.getSceneFollow(scene, type, index); }
    void algKnobChangeValue(int parameterId, double value) override { _c.algKnobChangeValue(parameterId, value); }
    void algKnobChangeValueInSlot(int slot, int parameterId, double value) override
    {
        _c.algKnobChangeValueInSlot(slot, parameterId, value);
    }
    void algKnobChangeSyncValue(int categoryIndex, int modelCode, int parameterId, double value) override
    {
        _c.algKnobChangeSyncValue(categoryIndex, modelCode, parameterId, value);
    }
    void algKnobChangeSyncValueWithSlotID(int categoryIndex, int slot, int modelCode, int parameterId,
                                          double value) override
    {
        _c.algKnobChangeSyncValueWithSlotID(categoryIndex, slot, modelCode, parameterId, value);
    }

private:
    // A plain reference, which does not keep the control alive; the adapter must not be used after
    // the control is gone.
    VXModelPresetControl& _c;
};

} // namespace

std::shared_ptr<VXControlCatalogue> VXModelPresetControl::makeManagerCenterCatalogue()
{
    return std::make_shared<ManagerCenterCatalogue>();
}

void VXModelPresetControl::installCataloguePatchAccess()
{
    // Kept as a member because uninstalling compares this pointer with the centre's to recognise
    // its own adapter.
    _patchAccess = std::make_shared<ControlPatchAccess>(*this);
    VXModelManagerCenter::setPatchAccess(_patchAccess);
}

void VXModelPresetControl::uninstallCataloguePatchAccess()
{
    // A test may have put its own in place since; leave that one alone.
    if (VXModelManagerCenter::patchAccess() == _patchAccess.get())
        VXModelManagerCenter::setPatchAccess(nullptr);
    // Released last: resetting before the comparison would leave a null pointer there, and the
    // centre's entry for this control would not be recognised.
    _patchAccess.reset();
}
