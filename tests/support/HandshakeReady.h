#pragma once
// An emulated processor ready for the connection page's whole handshake, with a firmware text of
// the caller's choice ("V1.1.1" has captures on a QX-720, "V1.0.4" has none) and a current patch
// written by the app's own patch writer, so that the app reads back what it would write itself.
// Programs that use it link the app core.
#include "EmulatedProcessor.h"

#include "model/VXModelPreset/VXModelPreset.h"

#include <string>

namespace vxtest {

// A patch stream from the app's writer: default contents under the given name, every scene at the
// given tempo.
inline emu::Bytes appWrittenPatch(const QString& name, const QString& author = QString(), int tempo = 96)
{
    VXModelPreset patch;
    patch.init();
    patch.initSubData();
    patch.presetInfo.name = name;
    patch.presetInfo.patchAuthorInfo = author;
    for (auto& t : patch.scene.patchTempo)
        t = tempo;
    const VXByteList bytes = patch.getStreamBytes();
    return emu::Bytes(bytes.begin(), bytes.end());
}

struct HandshakeReady {
    std::string firmware = "V1.1.1";
    int currentPatch = 0;
    // Named user IRs and used capture slots make the lists look lived-in on screenshots.
    bool lived = true;
};

inline void makeHandshakeReady(emu::EmulatedProcessor& proc, const HandshakeReady& how = {})
{
    proc.withState([&](emu::State& s) {
        s.firmwareVersion = how.firmware;
        s.currentPatch = how.currentPatch;
        s.patches[size_t(how.currentPatch)] = appWrittenPatch(QStringLiteral("Clean Start"), QStringLiteral("Velmora"));
        if (how.lived) {
            s.userIrNames[0] = "Open Back 2x12";
            s.userIrNames[1] = "Room Mic";
            s.captures[0] = emu::Bytes(8840, 0);
            s.captureNames[0] = "Plexi Crunch";
        }
    });
}

} // namespace vxtest
