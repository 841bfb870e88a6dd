/*
 * Supplies the drum kits as lists of file, sound name and note: one fixed list, and one read from
 * JSON text. Parsing works under size limits, then walks the array once, keeping an element only
 * after its name, its note and that note's first use have been checked. A bad element costs only
 * itself, while text without the expected outer shape gives an empty list.
 */
#include "DrumKit.h"

#include "json/VXBoundedJson.h"

#include <bitset>

namespace vxdrum {

const std::vector<KitEntry>& defaultKit()
{
    static const std::vector<KitEntry> kit = [] {
        const std::pair<const char*, int> rows[] = {
            { "909 Kick", 35 }, { "Kick", 36 }, { "Rim", 37 }, { "909 Snare", 38 }, { "Clap", 39 },
            { "Snare", 40 }, { "HH Closed", 42 }, { "909 HH Open", 44 }, { "HH Open", 46 }, { "Ride", 51 },
            { "Tambourine", 54 }, { "Cowbell", 56 }, { "Cabasa", 69 },
        };
        std::vector<KitEntry> out;
        for (const auto& [name, note] : rows)
            out.push_back({ std::string(name) + ".wav", name, note });
        return out;
    }();
    return kit;
}

std::vector<KitEntry> parseKitDescription(std::string_view text, std::string* why)
{
    std::vector<KitEntry> out;
    vxjson::Limits limits;
    limits.maxBytes = kMaxKitDescriptionBytes;
    // Whatever a description up to its cap holds fits this (about 30 MB at the most).
    limits.maxTreeBytes = 32u << 20;
    limits.maxStringBytes = 4096;
    const auto parsed = vxjson::parse(text, limits);
    if (!parsed.ok() && why)
        *why = parsed.why;
    const auto& root = parsed.value;
    if (!root.is_object())
        return out;
    const auto wavs = root.find("wavs");
    if (wavs == root.end() || !wavs->is_array())
        return out;
    // One bit per MIDI note. Indexing relies on the range check below and on the default note
    // being 0.
    std::bitset<128> played;
    for (const auto& e : *wavs) {
        if (out.size() == kMaxKitEntries)
            break;
        if (!e.is_object())
            continue;
        // An element with neither key passes as an empty name on note 0, and so claims that note.
        KitEntry entry;
        if (const auto name = e.find("wavName"); name != e.end()) {
            if (!name->is_string())
                continue;
            entry.fileName = name->get<std::string>();
            if (entry.fileName.find('\0') != std::string::npos)
                continue;
        }
        if (const auto note = e.find("note"); note != e.end()) {
            if (!note->is_number_integer())
                continue;
            // Compared at full width, so a huge value is out of range rather than wrapped into it.
            const bool inRange = note->is_number_unsigned() ? note->get<uint64_t>() <= 127
                                                            : note->get<int64_t>() >= 0 && note->get<int64_t>() <= 127;
            if (!inRange)
                continue;
            // Narrowing loses nothing, as the value is known to lie within 0..127.
            entry.note = note->get<int>();
        }
        if (played.test(static_cast<size_t>(entry.note)))
            continue;
        // Set only once the other checks have passed, so a rejected element doesn't block a later
        // one for the same note.
        played.set(static_cast<size_t>(entry.note));
        entry.soundName = entry.fileName;
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace vxdrum
