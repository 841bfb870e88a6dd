// The editor's picture of the processor against what the emulated processor holds, in the
// processor's own bytes: the current patch as a section stream, the 300 rows of the patch list as
// the texts of the stored patches, and the global blocks item by item.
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

// The first difference between two streams in the sections the processor keeps, described with
// the section, the offset and both bytes; empty when they agree.
QString soakStreamDifference(const emu::Bytes& app, const emu::Bytes& processor, const std::vector<int>& sections);

// The first difference between the app and the processor; empty when they agree.
QString soakDifference(const VXAppModel& app, emu::EmulatedProcessor& processor);
