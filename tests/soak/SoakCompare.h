// The editor's picture of the processor against what the emulated processor holds, in the
// processor's own bytes: the current patch as a section stream (every section, and the scene names
// the processor's scene section ends with), the 300 rows of the patch list against its list answer,
// and every global block the editor keeps (the one-byte blocks item by item, the EXP/CTRL jack
// block, the drum block and the EQ).
#pragma once

#include "EmuState.h"

#include <QString>

#include <map>
#include <vector>

class VXAppModel;
namespace emu {
class EmulatedProcessor;
}

// The sections of a patch stream by type ([type int32][size int32][payload]); a stream that runs
// short ends the walk.
std::map<int, emu::Bytes> soakSections(const emu::Bytes& stream);

// The first difference between the editor's stream and the processor's, section 0 to 9 byte for
// byte, described with the section, the offset and both bytes; empty when they agree. `unwritten`
// holds, by section, what the editor's record keeps beyond its writer's bytes (the MIDI counts of
// section 0, the scene names of section 5): compared where the processor's section carries it.
QString soakStreamDifference(const emu::Bytes& app, const emu::Bytes& processor, const std::map<int, emu::Bytes>& unwritten);

// The first difference between the app and the processor; empty when they agree.
QString soakDifference(const VXAppModel& app, emu::EmulatedProcessor& processor);
