// What the catalogue needs of the current-patch controller: the current patch's slots and values,
// and the writes that a parameter change makes. The controller installs its implementation with
// VXModelManagerCenter::setPatchAccess; until then the catalogue behaves as with no current patch.
#pragma once

class VXCataloguePatchAccess {
public:
    virtual ~VXCataloguePatchAccess() = default;

    // False before the first patch answer; every query below then has no answer to give.
    virtual bool hasCurrentPatch() const = 0;
    virtual int slotCount() const = 0;
    virtual int currentScene() const = 0;
    // Slot number at a chain position; -1 without a current patch.
    virtual int slotIdAt(int position) const = 0;
    // Category index and model code stored for a slot.
    virtual int categoryOfSlot(int slot) const = 0;
    virtual int modelCodeOfSlot(int slot) const = 0;
    // The value shown for a slot's parameter in a scene.
    virtual double algParamValue(int scene, int slot, int parameter) const = 0;
    // True when the scene shows scene 0's value (type 3: parameters, index slot * 25 + parameter).
    virtual bool sceneFollow(int scene, int type, int index) const = 0;

    // Stores a parameter value of the selected slot, or of `slot`, in the current scene and writes it.
    virtual void algKnobChangeValue(int parameterId, double value) = 0;
    virtual void algKnobChangeValueInSlot(int slot, int parameterId, double value) = 0;
    // Store a value in the current scene without a message: of the selected slot, or of `slot`.
    virtual void algKnobChangeSyncValue(int categoryIndex, int modelCode, int parameterId, double value) = 0;
    virtual void algKnobChangeSyncValueWithSlotID(int categoryIndex, int slot, int modelCode, int parameterId,
                                                  double value) = 0;
};
