/*
 * Keeps a patch as a byte stream of sections, each a 4-byte type, a 4-byte size and a payload, and
 * changes it as incoming writes ask. The constructor first rebuilds the stream so that sections 0
 * to 9 are all there at their full size, which lets the accessors work with plain offsets.
 * applyWrite decodes a message and passes it to the setters. A scene other than 0 reads a value
 * from scene 0 while it has no data of its own or while its bit in that value's mask is set, so
 * setters settle ownership and masks before storing.
 */
#include "EmuPatch.h"

#include "EmuCatalogue.h"
#include "EmuState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace emu {

namespace {

void leF(Bytes& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putLE(out, bits, 4);
}

float readF(const Bytes& in, size_t at)
{
    const uint32_t bits = uint32_t(getLE(in, at, 4));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The split node's ten starting values depend on its mode: the first table is for mode 0, the
// second for the other modes. A fresh patch is in mode 0 and uses the first.
constexpr float kSplitMode0[10] = { 100, 100, 46, 0, 0, 0, 0, 0, 0, 0 };
constexpr float kSplitModeOther[10] = { 100, 0, 100, 0, 0, 0, 0, 0, 0, 0 };
constexpr float kMixDefaults[10] = { 100, 0, 100, 0, 0, 100, 0, 0, 0, 0 };

Layout layoutOf(const Bytes& st)
{
    Layout l;
    int* fields[] = { &l.fs, &l.comb, &l.slots, &l.exps, &l.ctrls, &l.scenes, &l.byte6, &l.pedals, &l.fsMidi, &l.patchMidi };
    // Bytes are taken in the order of the pointers above. A shorter section leaves the remaining
    // counts at the Layout defaults.
    for (size_t i = 0; i < st.size() && i < 10; ++i)
        *fields[i] = st[i];
    return l;
}

size_t fullSize(int type, const Layout& l)
{
    const size_t F = size_t(l.fs), C = size_t(l.comb), K = size_t(l.slots), E = size_t(l.exps), L = size_t(l.ctrls),
                 S = size_t(l.scenes);
    switch (type) {
    case 0: return 8;
    case 1: return 101;
    case 2: return 6;
    case 3: return 2 * F + C;
    case 4: return 6 * K;
    // Per scene: 100 bytes of parameters and one state byte for each slot, then volume, tempo and
    // the own-data flag. After the scenes come 26 mask bytes per slot plus two, and 8 name bytes
    // per scene. With 12 slots and 4 scenes that is 4868 + 314 + 32 = 5214.
    case 5: return S * (101 * K + 5) + 26 * K + 2 + 8 * S;
    // 8 bytes of source choices, 112 floats of source parameters (to 456), 4 bytes of node
    // positions and mode (to 460), then ten floats each for the split and mix nodes, ending at
    // 540.
    case 6: return 540;
    // Each pedal has four entries: a target and a parameter byte for each, then three floats (low,
    // high and curve), stored as separate arrays behind a 2-byte head.
    case 7: return 56 * E + 2;
    case 8: return L + L * K;
    case 9: return 3 * (F * size_t(l.fsMidi) + size_t(l.patchMidi));
    default: return 0;
    }
}

// What a patch the processor made itself holds in each section: no models, no assignments, every
// scene following scene 0, the plain routing (both chains from the input to all outputs).
Bytes freshSection(int type, const Layout& l, const std::string& name)
{
    const int K = l.slots, S = l.scenes, E = l.exps;
    Bytes b;
    switch (type) {
    case 0:
        for (int v : { l.fs, l.comb, l.slots, l.exps, l.ctrls, l.scenes, l.byte6, l.pedals })
            b.push_back(uint8_t(v));
        break;
    case 1:
        putLE(b, 0, 4);
        b.resize(101, 0);
        // The field holds 17 characters from byte 4. A name that fills it has no terminating zero,
        // so the constructor also stops at byte 21.
        std::copy_n(name.begin(), std::min<size_t>(17, name.size()), b.begin() + 4);
        break;
    case 2:
    case 3:
        b.assign(fullSize(type, l), 0xFF);
        break;
    case 4:
        for (int i = 0; i < K; ++i)
            b.push_back(uint8_t(i));
        // 0xFF in the category byte and in all four code bytes is -1 in both, which means an empty
        // slot.
        b.insert(b.end(), size_t(K), 0xFF);
        b.insert(b.end(), size_t(4 * K), 0xFF);
        break;
    case 5:
        for (int i = 0; i < S * K * PatchImage::kParams; ++i)
            leF(b, 0.0f);
        b.insert(b.end(), size_t(S * K), 0); // every slot off
        for (int s = 0; s < S; ++s)
            putLE(b, 50, 2);
        for (int s = 0; s < S; ++s)
            putLE(b, 120, 2);
        // Only scene 0 is marked as holding data, so the others read it whatever their own bytes
        // say.
        for (int s = 0; s < S; ++s)
            b.push_back(s == 0 ? 1 : 0);
        // One mask byte each for volume and tempo, one per slot for its state and 25 per slot for
        // its parameters: 314 bytes for 12 slots.
        b.insert(b.end(), size_t(2 + 26 * K), 0xFF); // every value follows scene 0
        b.insert(b.end(), size_t(8 * S), 0);
        break;
    case 6:
        putLE(b, 0, 2), putLE(b, 0, 2), putLE(b, 0, 2), putLE(b, 0, 2);
        for (int i = 0; i < 112; ++i)
            leF(b, 0.0f);
        // Split and mix positions at offsets 456 and 457, then the split mode at 458, where 0
        // matches the table written next.
        b.push_back(0xFF), b.push_back(0xFF), b.push_back(0), b.push_back(0);
        for (float v : kSplitMode0)
            leF(b, v);
        for (float v : kMixDefaults)
            leF(b, v);
        break;
    case 7:
        b.assign(2, 0);
        b.insert(b.end(), size_t(8 * E), 0xFF); // no target, no parameter
        for (int i = 0; i < 4 * E; ++i)
            leF(b, 0.0f);
        for (int i = 0; i < 4 * E; ++i)
            leF(b, 100.0f);
        for (int i = 0; i < 4 * E; ++i)
            leF(b, 0.0f);
        break;
    case 8:
        b.assign(fullSize(type, l), 0);
        break;
    case 9:
        for (size_t i = 0; i < fullSize(type, l) / 3; ++i)
            b.push_back(0xFF), b.push_back(0), b.push_back(0);
        break;
    default:
        break;
    }
    return b;
}

} // namespace

Bytes PatchImage::fresh(const std::string& name)
{
    const Layout l;
    Bytes stream;
    for (int type = 0; type <= 9; ++type) {
        const Bytes payload = freshSection(type, l, name);
        putLE(stream, uint32_t(type), 4);
        putLE(stream, uint32_t(payload.size()), 4);
        stream.insert(stream.end(), payload.begin(), payload.end());
    }
    return stream;
}

PatchImage::PatchImage(Bytes& stream) : _s(stream)
{
    // The sections as they stand; a later section of a type replaces an earlier one.
    std::vector<Bytes> sections(10);
    std::vector<bool> present(10, false);
    for (size_t p = 0; p + 8 <= stream.size();) {
        const int64_t type = getLE(stream, p, 4), size = getLE(stream, p + 4, 4);
        // A size that is negative or reaches past the end stops the walk. The sections found
        // before it are kept and the missing ones are filled in below.
        if (size < 0 || p + 8 + size_t(size) > stream.size())
            break;
        if (type >= 0 && type <= 9) {
            sections[size_t(type)].assign(stream.begin() + std::ptrdiff_t(p + 8), stream.begin() + std::ptrdiff_t(p + 8 + size_t(size)));
            present[size_t(type)] = true;
        }
        // Unknown types are stepped over here and are not written to the rebuilt stream.
        p += 8 + size_t(size);
    }
    // The layout has to be known before the other sections are rebuilt, since their full sizes are
    // computed from its counts.
    _l = layoutOf(present[0] ? sections[0] : Bytes {});
    std::string name;
    if (present[1])
        for (size_t i = 4; i < 21 && i < sections[1].size() && sections[1][i] != 0; ++i)
            name.push_back(char(sections[1][i]));
    Bytes rebuilt;
    rebuilt.reserve(stream.size() + 8000);
    for (int type = 0; type <= 9; ++type) {
        Bytes payload = freshSection(type, _l, name);
        if (present[size_t(type)]) {
            // A section that is too short keeps its bytes and gets the fresh tail: 4 bytes of
            // section 2 are followed by two 0xFF. One that is longer than expected is kept whole.
            const Bytes& had = sections[size_t(type)];
            if (had.size() >= payload.size())
                payload = had;
            else
                std::copy(had.begin(), had.end(), payload.begin());
        }
        putLE(rebuilt, uint32_t(type), 4);
        putLE(rebuilt, uint32_t(payload.size()), 4);
        // Points at the payload, past the 8-byte head. The setters overwrite bytes in place and do
        // not change the length, so these offsets stay valid.
        _at[size_t(type)] = rebuilt.size();
        rebuilt.insert(rebuilt.end(), payload.begin(), payload.end());
    }
    _s = std::move(rebuilt);
}

int64_t PatchImage::get(size_t at, int bytes) const { return getLE(_s, at, bytes); }

void PatchImage::put(size_t at, int bytes, int64_t v)
{
    // Bytes that would land past the end are dropped. Negative values are stored in two's
    // complement, so -1 in one byte becomes 0xFF.
    for (int i = 0; i < bytes && at + size_t(i) < _s.size(); ++i)
        _s[at + size_t(i)] = uint8_t(uint64_t(v) >> (8 * i));
}

float PatchImage::getF(size_t at) const { return readF(_s, at); }

void PatchImage::putF(size_t at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put(at, 4, bits);
}

int PatchImage::seq(int position) const { return int(get(at(4) + size_t(position), 1)); }
void PatchImage::setSeq(int position, int slot) { put(at(4) + size_t(position), 1, slot); }
int PatchImage::category(int slot) const { return int(get(at(4) + size_t(_l.slots + slot), 1)); }
int64_t PatchImage::model(int slot) const { return get(at(4) + size_t(2 * _l.slots + 4 * slot), 4); }

void PatchImage::setModelRaw(int slot, int category, int64_t code)
{
    put(at(4) + size_t(_l.slots + slot), 1, category);
    put(at(4) + size_t(2 * _l.slots + 4 * slot), 4, code);
}

// The reverse of seq(): searches the chain order for the slot, and returns -1 when no position
// holds it. Knob and pedal targets name positions, not slots.
int PatchImage::positionOf(int slot) const
{
    for (int p = 0; p < _l.slots; ++p)
        if (seq(p) == slot)
            return p;
    return -1;
}

float PatchImage::param(int scene, int slot, int p) const
{
    // Scenes are outermost, then slots, then parameters. With 12 slots, scene 1, slot 2, parameter
    // 3 is float (12 + 2) * 25 + 3 = 353, at byte 1412. The indices are not checked here, so
    // callers must do it.
    return getF(sceneAt(4 * size_t((scene * _l.slots + slot) * kParams + p)));
}

void PatchImage::setParamRaw(int scene, int slot, int p, float v)
{
    putF(sceneAt(4 * size_t((scene * _l.slots + slot) * kParams + p)), v);
}

int PatchImage::state(int scene, int slot) const
{
    // The states follow all scenes' parameters, which take 25 floats, or 100 bytes, per slot and
    // scene.
    return int(get(sceneAt(size_t(100 * _l.scenes * _l.slots + scene * _l.slots + slot)), 1));
}

void PatchImage::setStateRaw(int scene, int slot, int v)
{
    put(sceneAt(size_t(100 * _l.scenes * _l.slots + scene * _l.slots + slot)), 1, v);
}

namespace {
// These offsets must agree with the order in freshSection and the size in fullSize. With 12 slots
// and 4 scenes: volumes at 4848, tempos at 4856, own-data flags at 4864, masks from 4868 and names
// at 5182.
size_t volAt(const Layout& l, int s) { return size_t(101 * l.scenes * l.slots + 2 * s); }
size_t tempoAt(const Layout& l, int s) { return size_t(101 * l.scenes * l.slots + 2 * l.scenes + 2 * s); }
size_t emptyAt(const Layout& l, int s) { return size_t(101 * l.scenes * l.slots + 4 * l.scenes + s); }
size_t namesAt(const Layout& l) { return size_t(101 * l.scenes * l.slots + 5 * l.scenes + 2 + 26 * l.slots); }
} // namespace

int PatchImage::vol(int scene) const { return int(get(sceneAt(volAt(_l, scene)), 2)); }
int PatchImage::tempo(int scene) const { return int(get(sceneAt(tempoAt(_l, scene)), 2)); }
bool PatchImage::ownsData(int scene) const { return _s[sceneAt(emptyAt(_l, scene))] == 1; }

// Finds the mask byte of a value. Volume and tempo have one mask for the whole patch and ignore
// `index`; a state uses the slot number, a parameter uses slot * 25 + parameter.
size_t PatchImage::followAt(Follow kind, int index) const
{
    const size_t base = size_t(101 * _l.scenes * _l.slots + 5 * _l.scenes);
    switch (kind) {
    case Volume: return sceneAt(base);
    case Tempo: return sceneAt(base + 1);
    case State: return sceneAt(base + 2 + size_t(index));
    case Parameter: return sceneAt(base + 2 + size_t(_l.slots) + size_t(index));
    }
    return sceneAt(base);
}

uint8_t PatchImage::followMask(Follow kind, int index) const { return _s[followAt(kind, index)]; }
void PatchImage::setFollowMask(Follow kind, int index, uint8_t mask) { _s[followAt(kind, index)] = mask; }

std::string PatchImage::sceneName(int scene) const
{
    std::string out;
    // A name of eight characters has no terminating zero, so the count ends the loop as well.
    for (size_t i = sceneAt(namesAt(_l) + 8 * size_t(scene)), n = 0; n < 8 && _s[i] != 0; ++i, ++n)
        out.push_back(char(_s[i]));
    return out;
}

int PatchImage::qKnobTarget(int q) const { return int(get(at(2) + size_t(q), 1)); }
int PatchImage::qKnobParam(int q) const { return int(get(at(2) + 3 + size_t(q), 1)); }
int PatchImage::fsClick(int n) const { return int(get(at(3) + size_t(n), 1)); }
int PatchImage::expTarget(int entry) const { return int(get(at(7) + 2 + size_t(entry), 1)); }
int PatchImage::expParam(int entry) const { return int(get(at(7) + 2 + size_t(4 * _l.exps + entry), 1)); }

bool PatchImage::follows(int scene, Follow kind, int index) const
{
    // Without data of its own a scene follows scene 0 even where the mask bit is clear.
    if (!ownsData(scene))
        return true;
    // The bit number is the scene number, so scene 2 is mask 4 and one byte covers scenes 0 to 7.
    const uint8_t m = uint8_t(1u << scene);
    return (followMask(kind, index) & m) == m;
}

void PatchImage::setFollow(int scene, Follow kind, int index, bool follow)
{
    const uint8_t m = uint8_t(1u << scene);
    if (follow) {
        setFollowMask(kind, index, uint8_t(followMask(kind, index) | m));
        return;
    }
    // A scene that stops following must count as holding data, or follows() would go on answering
    // true. Nothing is copied here; takeOwnData does that before it calls this.
    _s[sceneAt(emptyAt(_l, scene))] = 1;
    setFollowMask(kind, index, uint8_t(followMask(kind, index) & ~m));
}

void PatchImage::takeOwnData(int scene, Follow kind, int index, bool follow)
{
    // Scene 0 is the one the others read from, so it has nothing to take over.
    if (scene <= 0 || scene >= _l.scenes)
        return;
    // On the first change the scene receives scene 0's volume, tempo, states and parameters, so
    // the values not being changed stay as they sounded. Once it has its own data, a second copy
    // would wipe its edits, so only the mask bit changes.
    if (!ownsData(scene)) {
        put(sceneAt(volAt(_l, scene)), 2, vol(0));
        put(sceneAt(tempoAt(_l, scene)), 2, tempo(0));
        for (int k = 0; k < _l.slots; ++k) {
            setStateRaw(scene, k, state(0, k));
            for (int p = 0; p < kParams; ++p)
                setParamRaw(scene, k, p, param(0, k, p));
        }
        _s[sceneAt(emptyAt(_l, scene))] = 1;
    }
    setFollow(scene, kind, index, follow);
}

void PatchImage::resetSlotFollow(int slot)
{
    setFollowMask(State, slot, 0xFF);
    for (int p = 0; p < kParams; ++p)
        setFollowMask(Parameter, slot * kParams + p, 0xFF);
}

void PatchImage::setParameter(int scene, int slot, int p, float v)
{
    if (slot < 0 || slot >= _l.slots || p < 0 || p >= kParams || scene < 0 || scene >= _l.scenes)
        return;
    const int i = slot * kParams + p;
    // Must come before the write: the first-time copy from scene 0 would overwrite the new value.
    // A value exactly equal to scene 0's sets the follow bit, a different one clears it. Writing
    // in scene 0 changes no masks, so following scenes pick up the new value.
    takeOwnData(scene, Parameter, i, v == param(0, slot, p));
    setParamRaw(scene, slot, p, v);
}

void PatchImage::applySync(int scene, int slot, int p, float v)
{
    const auto& params = Catalogue::builtIn().parameters(category(slot), model(slot));
    // The switch is looked up by id, but its `sync` is a position in the list, so it is checked
    // against the list's length.
    const auto it = std::find_if(params.begin(), params.end(), [p](const EmuParameter& d) { return d.id == p; });
    if (it == params.end() || it->type != 3 || it->sync < 0 || size_t(it->sync) >= params.size())
        return;
    const EmuParameter& driven = params[size_t(it->sync)];
    // The driven parameter is kept under its position in the model's parameter list.
    setParameter(scene, slot, it->sync, float(v == 1.0f ? driven.syncDefault : driven.defaultValue));
}

void PatchImage::setSceneStates(int scene, const int8_t* states)
{
    if (scene < 0 || scene >= _l.scenes)
        return;
    for (int k = 0; k < _l.slots; ++k) {
        // A scene without data of its own shows scene 0's states, whatever its own bytes hold.
        const int h = states[k], z = state(0, k), l = ownsData(scene) ? state(scene, k) : z;
        if (h != l || l != z)
            takeOwnData(scene, State, k, false);
        // Stored after takeOwnData, whose copy would otherwise replace it.
        setStateRaw(scene, k, h);
    }
}

void PatchImage::leaveSceneZero()
{
    for (int k = 0; k < _l.slots; ++k) {
        // Acts only on slots holding this model with parameter 3 at 1 in scene 0.
        if (model(k) != 0x4000034 || param(0, k, 3) != 1.0f)
            continue;
        setParamRaw(0, k, 3, 0.0f);
        const int i = k * kParams + 3;
        // Scenes that were reading the parameter from scene 0 stop following it, so each reads its
        // own stored value from here on. Scenes that had already left scene 0 for it are not
        // touched.
        for (int j = 1; j < _l.scenes; ++j)
            if (!ownsData(j) || (followMask(Parameter, i) & (1u << j)))
                setFollow(j, Parameter, i, false);
    }
}

void PatchImage::setModel(int scene, int slot, int category, int64_t code, int onOff)
{
    if (slot < 0 || slot >= _l.slots)
        return;
    // The knob targets cleared below hold chain positions, so the slot is translated first; -1
    // matches none of them.
    const int position = positionOf(slot);
    if (code == -1 || category == -1 || category == 0xFF) {
        // Emptied: the slot's state goes off where the scene reads it.
        setModelRaw(slot, -1, -1);
        // Looks up the mask before resetSlotFollow changes it: a following scene has its state in
        // scene 0's byte.
        setStateRaw(follows(scene, State, slot) ? 0 : scene, slot, 0);
        for (int q = 0; q < 3; ++q)
            if (position >= 0 && qKnobTarget(q) == position)
                put(at(2) + size_t(q), 1, -1);
    } else {
        setModelRaw(slot, category, code);
        // The new model starts at its defaults in the scene it was placed in.
        for (const auto& d : Catalogue::builtIn().parameters(category, code))
            setParameter(scene, slot, d.id, float(d.defaultValue));
        // A knob aimed at this slot through position 1 or higher keeps its target but goes back to
        // parameter 0, because its old index belonged to the previous model. The pedal entries
        // below are treated the same way.
        for (int q = 0; q < 3; ++q) {
            const int t = qKnobTarget(q);
            if (t >= 1 && t < _l.slots && seq(t) == slot)
                put(at(2) + 3 + size_t(q), 1, 0);
        }
        for (int e = 0; e < _l.slots && e < 4 * _l.exps; ++e) {
            const int t = expTarget(e);
            if (t >= 1 && t < _l.slots && seq(t) == slot)
                put(at(7) + 2 + size_t(4 * _l.exps + e), 1, 0);
        }
    }
    // Runs after the defaults are stored, so the mask bits they cleared are set again. It also has
    // to come before takeOwnData, or it would undo the state bit cleared there.
    resetSlotFollow(slot);
    // Then the slot's state in the scene, which the scene keeps as its own.
    takeOwnData(scene, State, slot, false);
    // In a scene other than 0 the follow bit is now clear, so this byte is the one the scene
    // reads.
    setStateRaw(scene, slot, onOff);
}

// `in` must hold 25 floats from `paramsAt` on; applyWrite checks the length before calling.
void PatchImage::pasteSlot(int slot, int category, int state, int64_t code, const Bytes& in, size_t paramsAt)
{
    if (slot < 0 || slot >= _l.slots)
        return;
    setModelRaw(slot, category, code);
    // The state goes where each scene reads it before the slot's masks are reset, and to scene 0,
    // which every scene follows afterwards.
    for (int i = 0; i < _l.scenes; ++i)
        setStateRaw(follows(i, State, slot) ? 0 : i, slot, state);
    setStateRaw(0, slot, state);
    // Written to every scene, so a scene that later stops following the slot finds the pasted
    // values and not those of the old model.
    for (int i = 0; i < _l.scenes; ++i)
        for (int j = 0; j < kParams; ++j)
            setParamRaw(i, slot, j, readF(in, paramsAt + 4 * size_t(j)));
    resetSlotFollow(slot);
}

// The block is shorter than the section: it has only the four parameters of each chain's chosen
// input and output, while the section keeps four for each of seven sources per chain. Sizes are 8
// + 64 + 84 = 156 bytes.
void PatchImage::applyRouting(const Bytes& b)
{
    if (b.size() < 156)
        return;
    const size_t t = at(6);
    std::copy_n(b.begin(), 8, _s.begin() + std::ptrdiff_t(t));
    for (int c = 0; c < 2; ++c) {
        const int64_t in = getLE(b, 2 * size_t(c), 2), out = getLE(b, 4 + 2 * size_t(c), 2);
        for (int n = 0; n < 4; ++n) {
            // Puts the values in the chosen source's row. Chain 1 with input source 2 starts at
            // float 28 + 8 = 36, byte 8 + 144 = 152 of the section. A source outside 0 to 6 has no
            // row, so its parameters are skipped.
            if (in >= 0 && in <= 6)
                put(t + 8 + 4 * size_t(c * 28 + in * 4 + n), 4, getLE(b, 8 + 16 * size_t(c) + 4 * size_t(n), 4));
            if (out >= 0 && out <= 6)
                put(t + 232 + 4 * size_t(c * 28 + out * 4 + n), 4, getLE(b, 40 + 16 * size_t(c) + 4 * size_t(n), 4));
        }
    }
    // The last 84 bytes are the node positions, the split mode and both nodes' parameters, which
    // have the same form in the section.
    std::copy(b.begin() + 72, b.begin() + 156, _s.begin() + std::ptrdiff_t(t + 456));
}

// Applies one write message to the patch. True means the address is handled here, even when the
// payload is too short or out of range and nothing changes; false means the address is not one of
// these.
bool PatchImage::applyWrite(int scene, int32_t address, const Bytes& in)
{
    const int K = _l.slots, E = _l.exps;
    auto need = [&](size_t n) { return in.size() >= n; };
    switch (address) {
    case 0x1040001: // the chain order
        if (need(size_t(K)))
            std::copy_n(in.begin(), K, _s.begin() + std::ptrdiff_t(at(4)));
        return true;
    case 0x1040002: // a model placed in a slot, or the slot emptied
        // Read as signed bytes, so 0xFF for category becomes -1 and takes setModel's branch for an
        // emptied slot.
        if (need(7))
            setModel(scene, int8_t(in[0]), int8_t(in[1]), int32_t(getLE(in, 2, 4)), int8_t(in[6]));
        return true;
    case 0x1040003: { // one parameter in the current scene
        if (!need(8))
            return true;
        const int slot = int(getLE(in, 0, 2)), p = int(getLE(in, 2, 2));
        const float v = readF(in, 4);
        setParameter(scene, slot, p, v);
        // setParameter rejects a bad slot by itself, but applySync reads the slot's model without
        // checking, so the range is tested here.
        if (slot >= 0 && slot < K)
            applySync(scene, slot, p, v);
        return true;
    }
    case 0x1090001: // scene volume
    case 0x1090002: { // scene tempo
        const int s = int(getLE(in, 0, 2));
        const int v = int(getLE(in, 2, 2));
        // A tempo outside 40 to 300 is dropped, not clamped.
        if (!need(4) || s < 0 || s >= _l.scenes || (address == 0x1090002 && (v < 40 || v > 300)))
            return true;
        const Follow kind = address == 0x1090001 ? Volume : Tempo;
        takeOwnData(s, kind, s, false);
        // takeOwnData returns at once for scene 0, so this call is what clears scene 0's bit and
        // marks its data. For other scenes it repeats what was just done.
        setFollow(s, kind, s, false);
        put(sceneAt(address == 0x1090001 ? volAt(_l, s) : tempoAt(_l, s)), 2, v);
        return true;
    }
    case 0x1090004: { // the slot states of one scene
        if (!need(1 + size_t(K)))
            return true;
        std::vector<int8_t> states(static_cast<size_t>(K), 0);
        for (int k = 0; k < K; ++k)
            states[size_t(k)] = int8_t(in[1 + size_t(k)]);
        // Byte 0 is the scene and the states follow, one per slot. The length check above
        // guarantees that setSceneStates can read an entry for each slot.
        setSceneStates(in[0], states.data());
        return true;
    }
    case 0x1090005: { // one slot's 25 parameters in a scene, stored as they come
        const int s = int(getLE(in, 0, 2)), slot = int(getLE(in, 2, 2));
        // Neither masks nor the own-data flag change, so a scene that follows scene 0 for these
        // parameters goes on showing scene 0's values.
        if (need(4 + 4 * kParams) && s >= 0 && s < _l.scenes && slot >= 0 && slot < K)
            for (int j = 0; j < kParams; ++j)
                setParamRaw(s, slot, j, readF(in, 4 + 4 * size_t(j)));
        return true;
    }
    case 0x1090007: { // a scene name
        const int64_t s = getLE(in, 0, 4);
        if (need(4) && s >= 0 && s < _l.scenes)
            for (size_t i = 0; i < 8; ++i)
                _s[sceneAt(namesAt(_l) + 8 * size_t(s) + i)] = 4 + i < in.size() ? in[4 + i] : 0;
        return true;
    }
    case 0x10A0002: // a copied slot pasted
        if (need(8 + 4 * kParams))
            pasteSlot(int(getLE(in, 0, 2)), int8_t(in[2]), in[3] > 0 ? 1 : 0, int32_t(getLE(in, 4, 4)), in, 8);
        return true;
    case 0x1020001: { // a quick-access knob: target and parameter
        const int q = int8_t(in.empty() ? -1 : in[0]);
        if (need(8) && q >= 0 && q < 3) {
            put(at(2) + size_t(q), 1, int8_t(in[1]));
            put(at(2) + 3 + size_t(q), 1, int8_t(in[7]));
        }
        return true;
    }
    case 0x1030001: // every footswitch's click function
        // A short payload changes only the first footswitches, and extra bytes are ignored.
        for (size_t n = 0; n < in.size() && n < size_t(_l.fs); ++n)
            _s[at(3) + n] = in[n];
        return true;
    case 0x1060002: { // an EXP target
        if (!need(9))
            return true;
        const int e = int8_t(in[0]), c = int8_t(in[1]), t = int8_t(in[2]), p = int8_t(in[8]);
        if (e < 0 || e >= E || c < 0 || c > 3)
            return true;
        // Four entries per pedal, so entry 2 of pedal 1 has index 6 in each of the arrays.
        const size_t i = size_t(c + 4 * e);
        put(at(7) + 2 + i, 1, t);
        put(at(7) + 2 + size_t(4 * E) + i, 1, p);
        if (t >= 0) {
            // A new target starts with its range: the effect parameter's display range, the tempo's
            // for "Tap Tempo", 0 to 100 otherwise.
            double low = 0, high = t == 13 ? 300 : 100;
            if (t == 13)
                low = 40;
            if (t <= 11) {
                // Targets up to 11 are effects, and the message names the model itself, so the
                // slot isn't consulted. `p` is a position in the model's list; an unknown model or
                // position leaves the range at 0 to 100.
                const auto& params = Catalogue::builtIn().parameters(int8_t(in[3]), int32_t(getLE(in, 4, 4)));
                if (p >= 0 && size_t(p) < params.size())
                    low = params[size_t(p)].displayMin, high = params[size_t(p)].displayMax;
            }
            putF(at(7) + 2 + size_t(8 * E) + 4 * i, float(low));
            putF(at(7) + 2 + size_t(24 * E) + 4 * i, float(high));
        }
        return true;
    }
    case 0x1060003: { // an EXP range and curve
        const int e = int(getLE(in, 0, 2)), c = int(getLE(in, 2, 2));
        if (!need(16) || e < 0 || e >= E || c < 0 || c > 3)
            return true;
        const size_t i = size_t(c + 4 * e);
        // Low, high and curve are copied as raw 4-byte values, so the float bits arrive unchanged.
        put(at(7) + 2 + size_t(8 * E) + 4 * i, 4, getLE(in, 4, 4));
        put(at(7) + 2 + size_t(24 * E) + 4 * i, 4, getLE(in, 8, 4));
        put(at(7) + 2 + size_t(40 * E) + 4 * i, 4, getLE(in, 12, 4));
        return true;
    }
    case 0x1070001: { // the slots a ctrl switch toggles
        const int n = int8_t(in.empty() ? -1 : in[0]);
        // One byte per switch comes first, then a row of slot bytes for each. With 2 switches and
        // 12 slots, the row of switch 1 starts at 2 + 12 = 14.
        if (need(1 + size_t(K)) && n >= 0 && n < _l.ctrls)
            std::copy_n(in.begin() + 1, K, _s.begin() + std::ptrdiff_t(at(8) + size_t(_l.ctrls + n * K)));
        return true;
    }
    case 0x10B0001: // a footswitch's MIDI entry
    case 0x10B0002: { // a patch MIDI entry
        const bool fs = address == 0x10B0001;
        const int64_t a = getLE(in, 0, 4), b = fs ? getLE(in, 4, 4) : 0;
        const size_t head = fs ? 8 : 4;
        // Footswitch entries come first, grouped by switch, and the patch entries follow them.
        // With 4 entries per switch, entry 1 of switch 2 is 1 + 2 * 4 = 9. Each entry takes three
        // bytes.
        const int64_t entry = fs ? b + a * _l.fsMidi : int64_t(_l.fs) * _l.fsMidi + a;
        const bool inRange = fs ? (a >= 0 && a < _l.fs && b >= 0 && b < _l.fsMidi) : (a >= 0 && a < _l.patchMidi);
        if (need(head + 3) && inRange)
            std::copy_n(in.begin() + std::ptrdiff_t(head), 3, _s.begin() + std::ptrdiff_t(at(9) + 3 * size_t(entry)));
        return true;
    }
    case 0x1050001: // a chain's input source
    case 0x1050002: { // a chain's output source
        const int64_t chain = getLE(in, 0, 2);
        if (need(4) && chain >= 0 && chain < 2)
            put(at(6) + (address == 0x1050001 ? 0 : 4) + 2 * size_t(chain), 2, getLE(in, 2, 2));
        return true;
    }
    case 0x1050003: // an input source parameter
    case 0x1050004: { // an output source parameter
        const bool input = address == 0x1050003;
        const int64_t chain = getLE(in, 0, 2), n = getLE(in, 2, 2);
        if (!need(8) || chain < 0 || chain > 1)
            return true;
        // The message doesn't name the source, so the value goes to the row of the one the chain
        // has now. A change of source must therefore be applied before its parameters.
        const int64_t source = get(at(6) + (input ? 0 : 4) + 2 * size_t(chain), 2);
        const int64_t index = chain * 28 + source * 4 + n;
        // Two chains of seven sources with four parameters make 56 floats; an index outside them
        // is dropped.
        if (index >= 0 && index < 56)
            put(at(6) + (input ? 8 : 232) + 4 * size_t(index), 4, getLE(in, 4, 4));
        return true;
    }
    case 0x1050005: // split node position
    case 0x1050006: // mix node position
        if (need(4))
            put(at(6) + (address == 0x1050005 ? 456 : 457), 1, getLE(in, 0, 4));
        return true;
    case 0x1050007: { // split mode, with that mode's node parameters
        if (!need(4))
            return true;
        const int64_t mode = getLE(in, 0, 4);
        put(at(6) + 458, 1, mode);
        // Changing the mode replaces all ten split values, so parameters meant for the new mode
        // have to be sent after it.
        for (size_t n = 0; n < 10; ++n)
            putF(at(6) + 460 + 4 * n, mode == 0 ? kSplitMode0[n] : kSplitModeOther[n]);
        return true;
    }
    case 0x1050009: // a split node parameter
    case 0x105000A: { // a mix node parameter
        const int64_t n = getLE(in, 0, 4);
        // The split node's ten floats start at 460 and the mix node's at 500, so `n` below 10
        // keeps a write inside its own table.
        if (need(8) && n >= 0 && n < 10)
            put(at(6) + (address == 0x1050009 ? 460 : 500) + 4 * size_t(n), 4, getLE(in, 4, 4));
        return true;
    }
    case 0x2000000: // a template's routing, applied (the block after the 16-byte head)
        if (need(16 + 156))
            applyRouting(Bytes(in.begin() + 16, in.end()));
        return true;
    default:
        return false;
    }
}

} // namespace emu
