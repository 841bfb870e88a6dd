#pragma once
// The processor's current patch as the processor keeps it: a section stream holding all ten
// sections, read and changed in place through the section layouts, and the rules by which an edit
// lands in it (which scene values follow scene 0, what a new model brings, what a pasted or
// emptied slot takes). Written from the layouts and the processor's reports, apart from the app's
// record and its readers, so that the app's picture of the patch is checked against a second one.
#include "EmuFrameCodec.h"

#include <cstdint>
#include <string>

namespace emu {

// The counts of section 0.
struct Layout
{
    int fs = 7, comb = 3, slots = 12, exps = 3, ctrls = 5, scenes = 5, byte6 = 2, pedals = 2;
    int fsMidi = 0, patchMidi = 0; // only when section 0 carries bytes 8 and 9
};

class PatchImage
{
public:
    static constexpr int kParams = 25;
    // Follow-mask kinds: scene volume, scene tempo, slot state, parameter.
    enum Follow { Volume = 0, Tempo = 1, State = 2, Parameter = 3 };

    // Completes `stream` in place: every section 0 to 9 present, in type order, at least at its
    // full size (section 5 with the scene names the processor sends); a section the stream lacks
    // gets a fresh patch's values. The stream must outlive the image.
    explicit PatchImage(Bytes& stream);
    // A fresh patch with the given name, every section present.
    static Bytes fresh(const std::string& name);

    const Layout& layout() const { return _l; }
    int slots() const { return _l.slots; }
    int scenes() const { return _l.scenes; }

    // Section 4.
    int seq(int position) const;
    void setSeq(int position, int slot);
    int category(int slot) const;
    int64_t model(int slot) const;
    void setModelRaw(int slot, int category, int64_t code);
    int positionOf(int slot) const; // -1 when no position holds it
    // Section 5.
    float param(int scene, int slot, int p) const;
    void setParamRaw(int scene, int slot, int p, float v);
    int state(int scene, int slot) const;
    void setStateRaw(int scene, int slot, int v);
    int vol(int scene) const;
    int tempo(int scene) const;
    bool ownsData(int scene) const; // empty[scene] == 1
    uint8_t followMask(Follow kind, int index) const;
    void setFollowMask(Follow kind, int index, uint8_t mask);
    std::string sceneName(int scene) const;
    // Sections 2, 3, 7: the quick knobs, the footswitch click functions, the EXP targets.
    int qKnobTarget(int q) const;
    int qKnobParam(int q) const;
    int fsClick(int n) const;
    int expTarget(int entry) const;
    int expParam(int entry) const;

    // The rules of a scene's own data.
    // True when scene s shows scene 0's value of (kind, index).
    bool follows(int scene, Follow kind, int index) const;
    // The first edit of a scene other than 0 gives it a copy of scene 0; then the mask decides.
    void takeOwnData(int scene, Follow kind, int index, bool follow);
    // A value the scene keeps as its own (or follows again): empty[scene] = 1, the bit set/cleared.
    void setFollow(int scene, Follow kind, int index, bool follow);
    void resetSlotFollow(int slot);

    // Edits, as the processor makes them (from a write of the editor or on the unit).
    // A parameter turned in `scene`: the scene stops following scene 0 for it, or follows again
    // when the value is scene 0's.
    void setParameter(int scene, int slot, int p, float v);
    // What the processor does besides storing a switch of a synchronised pair: the driven
    // parameter takes the default of its new definition.
    void applySync(int scene, int slot, int p, float v);
    // The states of one scene's slots, as the processor reports them.
    void setSceneStates(int scene, const int8_t* states);
    // Leaving scene 0: the two-state models' latched parameter goes back.
    void leaveSceneZero();

    // Applies one write of the editor to the current patch in `scene`. False when the address is
    // not an edit of the current patch (the caller handles it).
    bool applyWrite(int scene, int32_t address, const Bytes& in);

private:
    size_t at(int type) const { return _at[size_t(type)]; }
    size_t sceneAt(size_t offset) const { return at(5) + offset; }
    size_t followAt(Follow kind, int index) const;
    int64_t get(size_t at, int bytes) const;
    void put(size_t at, int bytes, int64_t v);
    float getF(size_t at) const;
    void putF(size_t at, float v);
    void setModel(int scene, int slot, int category, int64_t code, int onOff);
    void pasteSlot(int slot, int category, int state, int64_t code, const Bytes& in, size_t paramsAt);
    void applyRouting(const Bytes& block);

    Bytes& _s;
    Layout _l;
    size_t _at[10] {};
};

} // namespace emu
