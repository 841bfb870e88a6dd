// Firmware files of any shape, each taken through everything the library does with one: the
// header, the validity test and the image check, the wireless-driver version check, the boot-
// loader dialogue against the emulated boot-loader and the wireless-driver transfer against the
// emulated module. Whatever the file holds, nothing reads past it; a dialogue or transfer that
// finishes has delivered exactly the file's sections, with no message the other side found wrong.
//
// Input: one byte of choices, two bytes for the boot-loader's block size, then the file. The
// choices can mend the magic and the payload length and sum, so that most inputs get past the
// validity test and on to the sending code.
#include "VXBoot.h"
#include "VXFirmware.h"
#include "VXMIDIMessage.h"
#include "VXWirelessTransfer.h"

#include "support/EmulatedBootloader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct DialogueLink : VXFirmwareLink
{
    std::deque<Bytes> outbox;
    bool sendBootMessage(const Bytes& m) override
    {
        outbox.push_back(m);
        return true;
    }
    void pause(int) override {}
    void startDialogueTimer(int) override {}
    void stopDialogueTimer() override {}
    void log(const std::string&) override {}
};

// Frames each record as the device would and answers it as the module does once it is whole.
struct TransferLink : VXWirelessLink
{
    vxtest::EmulatedWirelessReceiver module;
    std::deque<std::pair<int, int>> answers;
    Bytes packet;

    uint16_t sendMessage(VXMIDIMessage& m) override
    {
        uint8_t frame[vxconst::kMaxFrameBytes];
        if (m.buildNextFrame(frame) > 0 && m.status == VXMIDIMessage::Sent) {
            const Bytes payload(m.packet.begin() + vxconst::kPacketHeaderBytes, m.packet.end());
            if (auto a = module.handle(m.address, payload)) {
                const uint32_t v = uint32_t(a->payload[0]) | uint32_t(a->payload[1]) << 8 | uint32_t(a->payload[2]) << 16
                    | uint32_t(a->payload[3]) << 24;
                answers.emplace_back(int(v & 0xFFFF), int(v >> 16));
            }
        }
        return m.status;
    }
    void progress(int, int, int) override {}
    void log(const std::string&) override {}
};

void runDialogue(const VXFirmwareImage& image, uint16_t blockSize, uint8_t choices)
{
    DialogueLink link;
    VXFirmware firmware(link);
    vxtest::EmulatedBootloader emu;
    emu.blockSize = blockSize;
    if (choices & 0x10)
        emu.nakBlock[1] = 2;
    firmware.setUnlockSource([&](std::string*) { return vxboot::VXUnlockSettings::parse(emu.recipe.json()); });
    firmware.start(image);
    for (int tick = 0; tick < 400 && firmware.isRunning(); ++tick) {
        firmware.timerCallback(VXFirmware::kTimerId);
        for (int step = 0; step < 20000 && !link.outbox.empty(); ++step) {
            const Bytes m = link.outbox.front();
            link.outbox.pop_front();
            for (const Bytes& answer : emu.handle(m))
                firmware.handleMessage(answer.data(), answer.size());
        }
    }
    if (!emu.jumped)
        return;
    if (!emu.errors.empty())
        std::abort();
    // Section codes 0, 1, 2 and 16 carry file entries 0, 2, 3 and 1.
    const std::pair<int, int> codes[] = { { 0, 0 }, { 1, 2 }, { 2, 3 }, { 16, 1 } };
    for (const auto& [code, entry] : codes) {
        const auto it = emu.sections.find(code);
        if (it != emu.sections.end() && it->second != image.section(entry))
            std::abort();
    }
}

void runTransfer(const VXFirmwareImage& image)
{
    TransferLink link;
    VXWirelessTransfer transfer(link);
    if (transfer.queue(image) <= 0)
        return;
    auto outcome = VXWirelessTransfer::Outcome::Running;
    for (int tick = 0; tick < 2000 && outcome == VXWirelessTransfer::Outcome::Running; ++tick) {
        outcome = transfer.tick();
        while (outcome == VXWirelessTransfer::Outcome::Running && !link.answers.empty()) {
            const auto [code, status] = link.answers.front();
            link.answers.pop_front();
            outcome = transfer.handleACK(code, status);
        }
    }
    if (outcome != VXWirelessTransfer::Outcome::Finished)
        return;
    if (!link.module.errors.empty())
        std::abort();
    if ((image.header.sections[4].size > 0 && link.module.sections[128] != image.section(4))
        || (image.header.sections[5].size > 0 && link.module.sections[129] != image.section(5)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t choices = data[0];
    // 16 to 1024 bytes per block, the range a boot-loader's query reply can give.
    const auto blockSize = static_cast<uint16_t>(16 * (1 + (data[1] | data[2] << 8) % 64));
    Bytes file(data + 3, data + size);

    if ((choices & 0x01) && file.size() >= 4) {
        const char magic[] = "FRMW";
        std::copy(magic, magic + 4, file.begin());
    }
    if ((choices & 0x02) && file.size() >= VXFirmwareHeader::kHeaderBytes) {
        const auto length = static_cast<uint32_t>(file.size() - VXFirmwareHeader::kPayloadStart);
        for (int i = 0; i < 4; ++i)
            file[4 + i] = static_cast<uint8_t>(length >> (8 * i));
        uint8_t sum = 0;
        for (size_t i = VXFirmwareHeader::kPayloadStart; i < file.size(); ++i)
            sum = static_cast<uint8_t>(sum + file[i]);
        file[14] = sum;
    }

    const VXFirmwareHeader header = firmwareHeaderFromBytes(file.data(), file.size());
    (void)header.versionText();
    (void)header.modelText();
    std::istringstream stream(std::string(file.begin(), file.end()));
    VXFirmwareHeader streamed;
    streamGetFirmwareHeader(streamed, stream);
    if (streamed.magic != header.magic || streamed.payloadLength != header.payloadLength)
        std::abort();

    const auto image = VXFirmwareImage::fromBytes(file);
    if (!image)
        return 0;
    for (int i = 0; i < 6; ++i)
        (void)image->section(i);
    (void)vxboot::needUpdateBoot(image->header, { choices & 0x04 ? 66 : 3, { 1, 2, 3 }, choices & 0x08 ? 66 : 3, { -1, 0, 1 } });
    if (choices & 0x20)
        runDialogue(*image, blockSize, choices);
    if (choices & 0x40)
        runTransfer(*image);
    return 0;
}
