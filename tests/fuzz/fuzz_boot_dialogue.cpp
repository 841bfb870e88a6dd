// Arbitrary boot-loader answers, in any order and at any point of the dialogue: the dialogue
// never reads past a message, never divides by a block size of 0 and never writes past the
// identifier's buffer. Input: messages, each a length byte followed by that many bytes; a
// length byte of 0 stands for one timer tick.
#include "VXBoot.h"
#include "VXFirmware.h"

#include "support/FirmwareBuilder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct NullLink : VXFirmwareLink
{
    bool sendBootMessage(const std::vector<uint8_t>&) override { return true; }
    void pause(int) override {}
    void startDialogueTimer(int) override {}
    void stopDialogueTimer() override {}
    void log(const std::string&) override {}
};

const VXFirmwareImage& image()
{
    static const VXFirmwareImage made = [] {
        vxtest::FirmwareSpec spec;
        for (size_t s = 0; s < 4; ++s)
            spec.sections[s].assign(40 + 13 * s, static_cast<uint8_t>(s));
        return *VXFirmwareImage::fromBytes(vxtest::buildFirmware(spec));
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NullLink link;
    VXFirmware firmware(link);
    const auto settings = [] {
        vxboot::VXUnlockSettings s;
        for (size_t i = 0; i < s.table.size(); ++i)
            s.table[i] = static_cast<uint8_t>(i * 5);
        return s;
    }();
    firmware.setUnlockSource([&](std::string*) { return std::optional<vxboot::VXUnlockSettings>(settings); });
    firmware.start(image());
    size_t at = 0;
    while (at < size) {
        const size_t n = data[at++];
        if (n == 0) {
            firmware.timerCallback(VXFirmware::kTimerId);
            continue;
        }
        const size_t take = n < size - at ? n : size - at;
        // Every message the device hands over starts F0 7E 56 (or F0 21 56).
        std::vector<uint8_t> m(take + 3);
        m[0] = 0xF0;
        m[1] = 0x7E;
        m[2] = 0x56;
        for (size_t i = 0; i < take; ++i)
            m[3 + i] = data[at + i];
        at += take;
        firmware.handleMessage(m.data(), m.size());
    }
    return 0;
}
