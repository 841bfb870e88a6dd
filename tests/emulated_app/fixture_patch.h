// Lived-in patches for the emulated processor's current patch (--patch): a full chain of twelve
// models with their catalogue defaults, named scenes, a parallel routing with every level and pan
// set, switched footswitches, quick knobs, pedal targets and MIDI messages, so screenshots show
// the editor as a guitarist's patch fills it.
#pragma once

#include "EmuState.h"

#include <QString>

namespace vxtest {

// "full": every one of the 12 slots holds a model. "gaps": the same chain with positions 1, 10
// and 11 empty. "capture": the full chain with the first capture model at position 10 (B5).
// Returns an empty stream for an unknown name.
emu::Bytes fixturePatch(const QString& which, const QString& name);

// The names fixturePatch knows.
QStringList fixturePatchNames();

} // namespace vxtest
