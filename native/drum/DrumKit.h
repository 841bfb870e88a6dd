#pragma once
// The drum kits: the fixed default kit of 13 samples and the kit a "sounds.json" describes.
#include <string>
#include <string_view>
#include <vector>

namespace vxdrum {

struct KitEntry
{
    std::string fileName; // relative to the kit directory, extension included
    std::string soundName;
    int note = 0; // the one MIDI note that plays it, also its root note
};

// The default kit in load order (General MIDI percussion notes).
const std::vector<KitEntry>& defaultKit();

// The largest "sounds.json" read; a kit of 128 sounds takes a few kilobytes.
inline constexpr size_t kMaxKitDescriptionBytes = 1u << 20;
// One sound per MIDI note.
inline constexpr size_t kMaxKitEntries = 128;

// The entries of a "sounds.json" text in array order: {"wavs": [{"wavName": ..., "note": ...}]}.
// A missing "wavName" is "", a missing "note" 0. Text that is not a JSON object with a "wavs"
// array gives no entry; elements that are not objects, whose "wavName" is not text (or holds a
// zero character) or whose "note" is not an integer from 0 to 127 are skipped, and so is an
// entry for a note that an earlier entry plays. Text beyond the size cap, nested deeper than 64
// levels or holding more than a kit description can, gives no entry and says why.
std::vector<KitEntry> parseKitDescription(std::string_view text, std::string* why = nullptr);

} // namespace vxdrum
