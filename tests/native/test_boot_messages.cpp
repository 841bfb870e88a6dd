// Boot-loader messages byte for byte, the unlock setting, the wireless-driver records and the
// wireless-driver version check.
#include "VXBoot.h"
#include "VXFirmware.h"

#include "support/EmulatedBootloader.h"
#include "support/FileCost.h"
#include "support/FirmwareBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an image from the spec and parses it back, so a header reaches the tests through the
// parser and not by hand. ASSERT cannot be used in a function that returns a value, so a failed
// parse is recorded by EXPECT and the caller goes on with a default header.
VXFirmwareHeader headerOf(const vxtest::FirmwareSpec& spec)
{
    auto image = VXFirmwareImage::fromBytes(vxtest::buildFirmware(spec));
    EXPECT_TRUE(image.has_value());
    return image ? image->header : VXFirmwareHeader {};
}

TEST(BootMessages, FixedMessages)
{
    // The fourth byte is the command, and 0xF7 closes each frame. The section end carries one
    // fixed data byte, 0x7B, while the queries have none.
    EXPECT_EQ(vxboot::deviceQueryMsg(), (Bytes { 0xF0, 0x7E, 0x56, 0x01, 0xF7 }));
    EXPECT_EQ(vxboot::sectionEndMsg(), (Bytes { 0xF0, 0x7E, 0x56, 0x05, 0x7B, 0xF7 }));
    EXPECT_EQ(vxboot::mcuIdRequestMsg(), (Bytes { 0xF0, 0x7E, 0x56, 0x07, 0xF7 }));
    EXPECT_EQ(vxboot::locationMsg(0), (Bytes { 0xF0, 0x7E, 0x56, 0x7F, 0x00, 0xF7 }));
    // The location is sent as one plain byte: 16 gives 0x10, not the nibble pair 1, 0 that sizes
    // and data use in other messages.
    EXPECT_EQ(vxboot::locationMsg(16), (Bytes { 0xF0, 0x7E, 0x56, 0x7F, 0x10, 0xF7 }));
}

TEST(BootMessages, VersionCheckCarriesLetterAndDigits)
{
    vxtest::FirmwareSpec spec;
    spec.major = 1;
    spec.minor = 2;
    spec.patch = 7;
    // The letter and the digits are ASCII: this kind gives 0x56, 'V', and version 1.2.7 gives
    // 0x31, 0x32, 0x37.
    EXPECT_EQ(vxboot::versionCheckMsg(headerOf(spec)), (Bytes { 0xF0, 0x7E, 0x56, 0x0B, 0x01, 0x56, 0x31, 0x32, 0x37, 0xF7 }));
    // Kind 1 turns the letter into 0x42, 'B'. The spec is reused, so major stays 1 and the digits
    // read 1, 0, 9; the zero in the middle must still be sent as the character 0x30.
    spec.releaseKind = 1;
    spec.minor = 0;
    spec.patch = 9;
    EXPECT_EQ(vxboot::versionCheckMsg(headerOf(spec)), (Bytes { 0xF0, 0x7E, 0x56, 0x0B, 0x01, 0x42, 0x31, 0x30, 0x39, 0xF7 }));
}

TEST(BootMessages, SectionHeaderHoldsSizeAndBlockCountAsNibbles)
{
    // Both numbers take eight nibbles, highest first. 33 is 0x21, so its field ends in 2, 1, and
    // the count 3 ends its own field.
    EXPECT_EQ(vxboot::createHeaderMsg(33, 3),
        (Bytes { 0xF0, 0x7E, 0x56, 0x02, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0xF7 }));
    const Bytes big = vxboot::createHeaderMsg(0x0012ABCD, 0x4AB);
    // The length does not depend on the values: 4 leading bytes, 8 nibbles of size, 8 nibbles of
    // block count and the closing 0xF7 make 21.
    ASSERT_EQ(big.size(), 21u);
    EXPECT_EQ(Bytes(big.begin() + 4, big.begin() + 12), (Bytes { 0, 0, 1, 2, 0xA, 0xB, 0xC, 0xD }));
    EXPECT_EQ(Bytes(big.begin() + 12, big.begin() + 20), (Bytes { 0, 0, 0, 0, 0, 4, 0xA, 0xB }));
}

TEST(BootMessages, DataBlocksArePaddedAndSummed)
{
    // 33 bytes make two full blocks of 16 and one block with a single byte, so the same section
    // covers both the unpadded and the padded case.
    Bytes section(33);
    for (size_t i = 0; i < section.size(); ++i)
        section[i] = static_cast<uint8_t>(i);
    // The whole section is turned into nibbles once, and createDataMsg then cuts block after block
    // out of that array. Its block size still counts bytes, so block 2 of size 16 starts at nibble
    // 2 * 2 * 16 = 64.
    const Bytes nibbles = vxboot::encodeToSysEx(section);
    EXPECT_EQ(vxboot::blockCount(33, 16), 3u);

    // First block: bytes 0..15, no padding. Sum of nibbles of 0..15 = 0 + (0+1+...+15) = 120.
    const Bytes first = vxboot::createDataMsg(nibbles, 0, 16);
    // 4 leading bytes, the block index, 32 nibbles, two checksum nibbles and 0xF7 make 40.
    ASSERT_EQ(first.size(), 40u);
    EXPECT_EQ(first[4], 0x00);
    EXPECT_EQ(first[5], 0x0);
    EXPECT_EQ(first[6], 0x0);
    // Byte 15 is the last of the block and sits at 5 + 2 * 15 = 35 as the nibbles 0 and F.
    EXPECT_EQ(first[35], 0x0);
    EXPECT_EQ(first[36], 0xF);
    // The sum 120 is 0x78, sent as 7 and then 8.
    EXPECT_EQ(first[37], 0x7);
    EXPECT_EQ(first[38], 0x8);
    EXPECT_EQ(first[39], 0xF7);

    // Third block: byte 32 = 0x20 as 2, 0, then 30 padding nibbles 0x0F; 2 + 450 = 452 -> 0xC4.
    Bytes expected = { 0xF0, 0x7E, 0x56, 0x04, 0x02, 0x02, 0x00 };
    // A short block is filled up to the full 32 nibbles, so two data nibbles leave 30. The padding
    // is part of the checksum too, so both sides must pad with the same value.
    expected.insert(expected.end(), 30, 0x0F);
    // 452 is 0x1C4; only the low eight bits are kept, which leaves the nibbles C and 4.
    expected.insert(expected.end(), { 0x0C, 0x04, 0xF7 });
    EXPECT_EQ(vxboot::createDataMsg(nibbles, 2, 16), expected);

    // The index byte keeps 7 bits: block 130 says 0x02.
    EXPECT_EQ(vxboot::createDataMsg(Bytes(2 * 131 * 4, 1), 130, 4)[4], 0x02);
}

TEST(BootMessages, BlockCounts)
{
    // The count rounds up, so 17 bytes in blocks of 16 need 2, while 0 bytes need none. A block
    // size of 0 gives 0 blocks instead of a division by zero.
    struct Case { uint32_t bytes; uint16_t blockSize; uint32_t blocks; };
    for (const Case& c : { Case { 0, 16, 0 }, Case { 1, 16, 1 }, Case { 16, 16, 1 }, Case { 17, 16, 2 },
                           Case { 33, 16, 3 }, Case { 1u << 20, 256, 4096 }, Case { 100, 0, 0 } })
        EXPECT_EQ(vxboot::blockCount(c.bytes, c.blockSize), c.blocks) << c.bytes << "/" << c.blockSize;
}

TEST(BootMessages, BootDataFrames)
{
    // The 8-bit sum of (byte + 1) over bytes 1..12: 0x1E7 + 12 = 0x1F3 -> 0F 03.
    EXPECT_EQ(vxboot::createMIDIDataMsg(0x3A00, nullptr, 0, true),
        (Bytes { 0xF0, 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C, 0x12, 0x00, 0x00, 0x3A, 0x00, 0x0F, 0x03, 0xF7 }));
    // The probe: type 17; 0x1E4 + 12 = 0x1F0 -> 0F 00.
    EXPECT_EQ(vxboot::createMIDIDataMsg(0x3800, nullptr, 0, false),
        (Bytes { 0xF0, 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C, 0x11, 0x00, 0x00, 0x38, 0x00, 0x0F, 0x00, 0xF7 }));
    // With data: 2n + 16 bytes, data as nibbles after the big-endian address.
    const uint8_t data[] = { 0xAB, 0x01 };
    const Bytes f = vxboot::createMIDIDataMsg(0x01020304, data, 2, false);
    // With n = 2 the frame has 2 * 2 + 16 = 20 bytes. The fixed 16 are 9 bytes up to and including
    // the type, 4 of address, 2 of checksum and 0xF7.
    ASSERT_EQ(f.size(), 20u);
    // Address bytes go out whole at 9 to 12, and only the data that follows is split: 0xAB becomes
    // 0A, 0B and 0x01 becomes 00, 01.
    EXPECT_EQ(Bytes(f.begin() + 9, f.begin() + 17), (Bytes { 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x00, 0x01 }));
    // The test fixture's independent encoder agrees.
    EXPECT_EQ(f, emu::bootDataFrame(0x01020304, { 0xAB, 0x01 }, false));
}

TEST(BootMessages, AcknowledgementAndQueryReply)
{
    const Bytes ack = { 0xF0, 0x7E, 0x56, 0x03, 0x7F, 0xF7 };
    const Bytes nak = { 0xF0, 0x7E, 0x56, 0x03, 0x7E, 0xF7 };
    // An acknowledgement needs both the command 0x03 and the value 0x7F. The two refused messages
    // each change one of them.
    EXPECT_TRUE(vxboot::isAck(ack.data(), ack.size()));
    EXPECT_FALSE(vxboot::isAck(nak.data(), nak.size()));
    const Bytes other = { 0xF0, 0x7E, 0x56, 0x04, 0x7F, 0xF7 };
    EXPECT_FALSE(vxboot::isAck(other.data(), other.size()));

    // The length needed depends on byte 3: with 0x01 a reply is taken from 24 bytes on, while 0x02
    // is still refused at 26 and taken at 27. Another value, such as 0x05, is no reply even at a
    // length that would do for 0x01.
    struct Case { size_t size; uint8_t byte3; bool reply; };
    for (const Case& c : { Case { 26, 0x02, false }, Case { 26, 0x01, true }, Case { 27, 0x02, true },
                           Case { 23, 0x01, false }, Case { 24, 0x01, true }, Case { 24, 0x05, false } }) {
        // Only the first byte and byte 3 are set and the rest stays zero, so the result can come
        // from nothing but those two and the length.
        Bytes m(c.size, 0);
        m[0] = 0xF0;
        m[3] = c.byte3;
        EXPECT_EQ(vxboot::isQueryReply(m.data(), m.size()), c.reply) << c.size << " bytes, byte 3 " << int(c.byte3);
    }
    Bytes reply(28, 0);
    reply[22] = 0x10;
    reply[23] = 0x00;
    // Bytes 22 and 23 combine as high * 16 + low: 0x10 * 16 + 0 = 256. The high byte may exceed
    // one nibble, without which 256 could not be expressed. The second pair gives 1 * 16 + 15 =
    // 31.
    EXPECT_EQ(vxboot::queryReplyBlockSize(reply.data(), reply.size()), 256);
    reply[22] = 0x01;
    reply[23] = 0x0F;
    EXPECT_EQ(vxboot::queryReplyBlockSize(reply.data(), reply.size()), 31);
}

TEST(BootMessages, McuIdentifierIsDecodedWithinItsBound)
{
    const Bytes m = { 0xF0, 0x7E, 0x56, 0x07, 0x01, 0x02, 0x0A, 0x0F, 0x03, 0xF7 };
    // (10 - 5) / 2 = 2 bytes; the odd nibble is dropped.
    EXPECT_EQ(vxboot::decodeMcuId(m.data(), m.size()), (Bytes { 0x12, 0xAF }));

    // Makes an identifier message of the given number of bytes, two nibbles for each, so 255 bytes
    // give 4 + 510 + 1 = 515 bytes of message.
    auto idMessage = [](size_t bytes) {
        Bytes r = { 0xF0, 0x7E, 0x56, 0x07 };
        r.insert(r.end(), bytes * 2, 0x05);
        r.push_back(0xF7);
        return r;
    };
    EXPECT_EQ(vxboot::decodeMcuId(idMessage(255).data(), idMessage(255).size())->size(), 255u);
    // One byte past the bound the whole identifier is refused; it is not cut down to 255. An empty
    // identifier is refused as well, so a caller that gets a value has at least one byte to work
    // with.
    EXPECT_FALSE(vxboot::decodeMcuId(idMessage(256).data(), idMessage(256).size()).has_value());
    EXPECT_FALSE(vxboot::decodeMcuId(idMessage(0).data(), idMessage(0).size()).has_value());
    // The nibbles 1, 2 would decode well enough; the message is refused because its command is
    // 0x03 and not 0x07.
    const Bytes wrong = { 0xF0, 0x7E, 0x56, 0x03, 0x01, 0x02, 0xF7 };
    EXPECT_FALSE(vxboot::decodeMcuId(wrong.data(), wrong.size()).has_value());
}

// ---- The unlock setting ----

class UnlockSettings : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so every test has its own folder and
    // may reuse a file name such as unlock.json.
    vxtest::TempDir dir;
    std::optional<vxboot::VXUnlockSettings> parse(const std::string& json, std::string* why = nullptr)
    {
        return vxboot::VXUnlockSettings::parse(json, why);
    }
};

TEST_F(UnlockSettings, ReplyMatchesTheProcessorsOwnComputation)
{
    // Three ways to combine times two body encodings, each checked against the reply that the
    // fixture works out for itself from the same recipe.
    for (auto combine : { "xor", "add", "none" }) {
        for (bool nibbles : { true, false }) {
            auto recipe = vxtest::UnlockRecipe::sample();
            recipe.combine = combine;
            recipe.nibbles = nibbles;
            recipe.a = -7; // negative factors wrap into the table too
            const auto settings = parse(recipe.json());
            ASSERT_TRUE(settings.has_value()) << recipe.json();
            // The lengths are 1, 12 and 255, the last being the longest identifier that
            // decodeMcuId lets through.
            for (const Bytes& id : { Bytes { 0x42 }, Bytes { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, Bytes(255, 0xEE) }) {
                const auto reply = vxboot::createSoftwareDecodeMsg(id, *settings);
                ASSERT_TRUE(reply.has_value());
                // 4 leading bytes, a body of 144 and 0xF7. The body has the same length in both
                // encodings.
                ASSERT_EQ(reply->size(), 149u);
                EXPECT_EQ(Bytes(reply->begin(), reply->begin() + 4), (Bytes { 0xF0, 0x7E, 0x56, 0x08 }));
                EXPECT_EQ(reply->back(), 0xF7);
                EXPECT_EQ(Bytes(reply->begin() + 4, reply->end() - 1), recipe.expectedBody(id)) << combine << nibbles;
                // Starts after 0xF0 and stops before 0xF7, the two bytes that may have the top bit
                // set.
                for (size_t i = 1; i + 1 < reply->size(); ++i)
                    ASSERT_LT((*reply)[i], 0x80) << "a System Exclusive data byte must have 7 bits";
            }
        }
    }
}

TEST_F(UnlockSettings, AHandWorkedReply)
{
    vxtest::UnlockRecipe recipe;
    // With table[k] = k each looked-up value is its own index, so the expected bytes can be worked
    // out on paper.
    for (size_t i = 0; i < 128; ++i)
        recipe.table[i] = static_cast<uint8_t>(i);
    // With the factors 1, 0, 0 the table index is simply k, and neither the identifier nor a
    // constant shifts it.
    recipe.a = 1;
    recipe.b = 0;
    recipe.c = 0;
    const auto settings = parse(recipe.json());
    ASSERT_TRUE(settings);
    // v_k = table[k] xor 0x01 = k xor 1, as nibble pairs.
    const auto body = settings->derive({ 0x01 });
    ASSERT_TRUE(body);
    // 72 values, k = 0 to 71, give two nibbles each. The last is 71 xor 1 = 70 = 0x46, hence 4, 6.
    ASSERT_EQ(body->size(), 144u);
    EXPECT_EQ(Bytes(body->begin(), body->begin() + 8), (Bytes { 0, 1, 0, 0, 0, 3, 0, 2 }));
    EXPECT_EQ(Bytes(body->end() - 2, body->end()), (Bytes { 4, 6 })); // k = 71 -> 70
    // An empty identifier has no byte to combine with the table, so derive gives no body at all.
    EXPECT_FALSE(settings->derive({}).has_value());
}

TEST_F(UnlockSettings, BadSettingsAreRefusedWithAReason)
{
    const std::string goodTable = vxtest::UnlockRecipe::sample().json();
    struct Case { std::string json; std::string reason; };
    // A valid derivation shared by the table cases, so that in each of them only the table can be
    // the cause of the refusal.
    const std::string derivation = R"("unlockDerivation": {"tableIndex": [1, 0, 0], "combine": "xor", "bodyEncoding": "nibbles"})";
    // Two hex digits make a byte: 254 digits are 127 bytes and 258 are 129, one on each side of
    // the 128 that are needed. The cases also try an odd 255 digits, and 256 digits of which two
    // are not hex.
    const std::string table127 = std::string(254, 'a');
    const std::string table129 = std::string(258, 'a');
    for (const Case& c : {
             Case { "not json", "JSON" },
             Case { "{" + derivation + "}", "unlockTable" },
             Case { R"({"unlockTable": ")" + table127 + "\", " + derivation + "}", "128 bytes" },
             Case { R"({"unlockTable": ")" + table129 + "\", " + derivation + "}", "128 bytes" },
             Case { R"({"unlockTable": ")" + std::string(255, 'a') + "\", " + derivation + "}", "128 bytes" },
             Case { R"({"unlockTable": ")" + std::string(254, 'a') + "zz\", " + derivation + "}", "128 bytes" },
             Case { R"({"unlockTable": ")" + std::string(256, 'a') + "\"}", "unlockDerivation" },
             Case { R"({"unlockTable": ")" + std::string(256, 'a') + R"(", "unlockDerivation": {"tableIndex": [1, 0], "combine": "xor", "bodyEncoding": "nibbles"}})", "tableIndex" },
             Case { R"({"unlockTable": ")" + std::string(256, 'a') + R"(", "unlockDerivation": {"tableIndex": [1, 0, 0], "combine": "or", "bodyEncoding": "nibbles"}})", "combine" },
             Case { R"({"unlockTable": ")" + std::string(256, 'a') + R"(", "unlockDerivation": {"tableIndex": [1, 0, 0], "combine": "xor", "bodyEncoding": "hex"}})", "bodyEncoding" },
             // Names of another type are wrong names, not a reason to throw.
             Case { R"({"unlockTable": ")" + std::string(256, 'a') + R"(", "unlockDerivation": {"tableIndex": [1, 0, 0], "combine": 5, "bodyEncoding": "nibbles"}})", "combine" },
             Case { R"({"unlockTable": ")" + std::string(256, 'a') + R"(", "unlockDerivation": {"tableIndex": [1, 0, 0], "combine": "xor", "bodyEncoding": ["7bit"]}})", "bodyEncoding" },
         }) {
        // Declared anew for each case; a reason left over from the case before could otherwise
        // satisfy the search below.
        std::string why;
        EXPECT_FALSE(parse(c.json, &why).has_value()) << c.json;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // The counterpart to the refusals: the unchanged sample parses, so the cases above fail for
    // what they alter.
    EXPECT_TRUE(parse(goodTable).has_value());
}

TEST_F(UnlockSettings, LoadedFromAFileThatNamesItselfWhenMissing)
{
    std::string why;
    EXPECT_FALSE(vxboot::VXUnlockSettings::load(dir.file("absent.json"), &why).has_value());
    EXPECT_NE(why.find("absent.json"), std::string::npos);
    EXPECT_FALSE(vxboot::VXUnlockSettings::load(dir.path().string(), &why).has_value()) << "a folder is no file";

    const std::string path = dir.file("unlock.json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // load opens the file.
    std::ofstream(path) << vxtest::UnlockRecipe::sample().json();
    EXPECT_TRUE(vxboot::VXUnlockSettings::load(path).has_value());
}

// Hostile settings files: each is refused with a reason, or read, within the bounds of a file
// read. The real file is under half a kilobyte; the cap is 64 KiB.
TEST_F(UnlockSettings, AnyFileIsRefusedOrReadWithinBounds)
{
    const std::string good = vxtest::UnlockRecipe::sample().json();
    // Drops the closing brace of the sample and adds one more member before a new brace. This
    // relies on the sample's JSON ending in its brace, with no newline after it.
    auto withExtra = [&](const std::string& extra) { return good.substr(0, good.size() - 1) + ", \"extra\": " + extra + "}"; };
    auto lists = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    // Gives a text of exactly the requested size: good.size() - 1, then the blanks, then the
    // brace. Blanks before a brace are valid JSON, so only the size can decide. The size must not
    // be below that of the sample, or the unsigned subtraction wraps.
    auto padded = [&](size_t bytes) { return good.substr(0, good.size() - 1) + std::string(bytes - good.size(), ' ') + "}"; };
    struct Row
    {
        const char* what;
        std::string text;
        const char* reason; // empty: the settings are read
    };
    // The outer object counts as a level, so 63 nested lists make 64 in all. The row of brackets
    // is exactly as large as the cap allows, so it passes the size check and must be stopped by
    // its depth.
    const Row rows[] = {
        { "nested to 64 levels in all", withExtra(lists(63)), "" },
        { "nested to 65 levels in all", withExtra(lists(64)), "nesting deeper than 64" },
        { "64 KiB of [", std::string(vxboot::kMaxUnlockSettingsBytes, '['), "nesting deeper than 64" },
        { "a file at the cap", padded(vxboot::kMaxUnlockSettingsBytes), "" },
        { "a file one byte past the cap", padded(vxboot::kMaxUnlockSettingsBytes + 1), "larger than 64 KiB" },
        { "a million bytes of table", padded(1u << 20), "larger than 64 KiB" },
    };
    for (const Row& row : rows) {
        const std::string path = dir.file("unlock.json");
        // Truncates what the row before wrote, and binary mode keeps the byte count exact, which
        // the rows around the cap depend on.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.text;
        std::string why;
        std::optional<vxboot::VXUnlockSettings> settings;
        // The load runs inside the measurement, and its result and reason come out through the
        // captured references for the checks below.
        const auto cost = vxtest::measureFileCost([&] { settings = vxboot::VXUnlockSettings::load(path, &why); });
        EXPECT_FILE_COST_BOUNDED(cost) << row.what;
        EXPECT_EQ(settings.has_value(), *row.reason == 0) << row.what << ": " << why;
        if (*row.reason)
            EXPECT_NE(why.find(row.reason), std::string::npos) << row.what << ": " << why;
    }
}

TEST_F(UnlockSettings, DefaultLocation)
{
    ::setenv("QX720_UNLOCK_SETTINGS", "/somewhere/unlock.json", 1);
    // The variable that names the file wins and is used as it stands, with nothing appended. Each
    // step removes the source it has tested before it sets the next, because the earlier one would
    // hide it.
    EXPECT_EQ(vxboot::VXUnlockSettings::defaultPath(), "/somewhere/unlock.json");
    ::unsetenv("QX720_UNLOCK_SETTINGS");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(vxboot::VXUnlockSettings::defaultPath(), "/cfg/qx720/bootloader-unlock.json");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/guitarist", 1);
    // With neither of the other two set the path is built from HOME, and here .config has to be
    // added as well.
    EXPECT_EQ(vxboot::VXUnlockSettings::defaultPath(), "/home/guitarist/.config/qx720/bootloader-unlock.json");
}

// ---- Wireless-driver records ----

TEST(WirelessRecords, InfoRecord)
{
    // One byte more than a block of 1024, so the record must announce 2 blocks.
    Bytes section(1025);
    for (size_t i = 0; i < section.size(); ++i)
        section[i] = static_cast<uint8_t>(i * 7);
    // 1024 bytes of i * 7 run through all 256 values four times and the last byte is 0, so the sum
    // is 4 * 32640 = 130560 = 0x1FE00. The record has room for 0xFE00 only, which makes the mask
    // matter.
    uint32_t dataSum = 0;
    for (uint8_t b : section)
        dataSum += b;
    const Bytes info = vxboot::wirelessInfoRecord(129, section);
    ASSERT_EQ(info.size(), 16u);
    // Fields are little-endian: 129 as 81 00, the block count as 02 00, the size 1025 = 0x401 as
    // 01 04 00 00, then four zero bytes.
    EXPECT_EQ(Bytes(info.begin(), info.begin() + 12), (Bytes { 0x81, 0x00, 0x02, 0x00, 0x01, 0x04, 0x00, 0x00, 0, 0, 0, 0 }));
    EXPECT_EQ(info[12] | info[13] << 8, int(dataSum & 0xFFFF));
    uint32_t infoSum = 0;
    // The second checksum covers the first 14 bytes, the data checksum among them, so that one
    // must be in place before this one is computed.
    for (size_t i = 0; i < 14; ++i)
        infoSum += info[i];
    EXPECT_EQ(info[14] | info[15] << 8, int(infoSum & 0xFFFF));
}

TEST(WirelessRecords, BlockAndEndRecords)
{
    // Counts round up to whole blocks of 1024: 70000 / 1024 is a little over 68, so 69 are needed.
    struct Case { size_t bytes; uint16_t blocks; };
    for (const Case& c : { Case { 1, 1 }, Case { 1024, 1 }, Case { 1025, 2 }, Case { 2048, 2 }, Case { 70000, 69 } })
        EXPECT_EQ(vxboot::wirelessBlockCount(c.bytes), c.blocks) << c.bytes;

    const Bytes tail = { 0xFF, 0xFF, 0x01 };
    const Bytes block = vxboot::wirelessBlockRecord(tail.data(), tail.size());
    // A record has one length whatever the input: 1024 data bytes and a two-byte sum. Zero padding
    // leaves the sum alone, here 255 + 255 + 1 = 511 = 0x1FF.
    ASSERT_EQ(block.size(), 1026u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 3), tail);
    for (size_t i = 3; i < 1024; ++i)
        ASSERT_EQ(block[i], 0) << "padding at " << i;
    EXPECT_EQ(block[1024], 0xFF); // 0x1FF little-endian
    EXPECT_EQ(block[1025], 0x01);

    const Bytes full(1024, 0xFF); // 1024 * 255 = 0x3FC00, wraps to 0xFC00
    const Bytes wrapped = vxboot::wirelessBlockRecord(full.data(), full.size());
    EXPECT_EQ(wrapped[1024], 0x00);
    EXPECT_EQ(wrapped[1025], 0xFC);

    // The number goes low byte first, so 0x0102 becomes 02 01, followed by the fixed pair 55 55.
    EXPECT_EQ(vxboot::wirelessEndRecord(0x0102), (Bytes { 0x02, 0x01, 0x55, 0x55 }));
}

// ---- Whether the wireless driver needs an update ----

TEST(WirelessVersionCheck, ComparisonTable)
{
    vxtest::FirmwareSpec spec;
    spec.wirelessBootKind = 3;
    spec.wirelessBootVersion = { 1, 2, 3 };
    spec.wirelessAppKind = 3;
    spec.wirelessAppVersion = { 2, 0, -2 };
    const VXFirmwareHeader release = headerOf(spec);
    // Only the kinds change, so both headers hold the same versions and a different answer between
    // them can come only from the kind.
    spec.wirelessBootKind = 0;
    spec.wirelessAppKind = 0;
    const VXFirmwareHeader beta = headerOf(spec);

    using V = std::array<int32_t, 3>;
    // Versions compare from the first number on, and a later number counts only when those before
    // it are equal. Kind 66 in the module against the release file forces an update even at 9.9.9.
    // The module's numbers are plain integers: 200 beats the file's -2, which it would not if it
    // were read as a signed byte, -56.
    struct Case { const char* what; const VXFirmwareHeader* header; int32_t bootKind; V boot; int32_t appKind; V app; bool need; };
    const Case cases[] = {
        { "equal versions", &release, 3, { 1, 2, 3 }, 3, { 2, 0, -2 }, false },
        { "module boot older in the last number", &release, 3, { 1, 2, 2 }, 3, { 2, 0, -2 }, true },
        { "module boot older in the middle number", &release, 3, { 1, 1, 9 }, 3, { 2, 0, -2 }, true },
        { "module boot newer, app equal", &release, 3, { 1, 3, 0 }, 3, { 2, 0, -2 }, false },
        { "module boot newer in the first number, older after", &release, 3, { 2, 0, 0 }, 3, { 2, 0, -2 }, false },
        { "module app older (signed byte -2 beats -3)", &release, 3, { 1, 2, 3 }, 3, { 2, 0, -3 }, true },
        { "module app newer than a negative byte", &release, 3, { 1, 2, 3 }, 3, { 2, 0, 200 }, false },
        { "beta module boot against a release file", &release, 66, { 9, 9, 9 }, 3, { 9, 9, 9 }, true },
        { "beta module app against a release file", &release, 3, { 9, 9, 9 }, 66, { 9, 9, 9 }, true },
        { "beta module against a beta file: versions decide", &beta, 66, { 9, 9, 9 }, 66, { 9, 9, 9 }, false },
        { "beta file, module older", &beta, 66, { 1, 2, 3 }, 66, { 1, 0, 0 }, true },
        { "another kind than 66 is not beta", &release, 65, { 1, 2, 3 }, 67, { 2, 0, -2 }, false },
    };
    for (const Case& c : cases) {
        vxboot::VXWirelessVersions module { c.bootKind, c.boot, c.appKind, c.app };
        EXPECT_EQ(vxboot::needUpdateBoot(*c.header, module), c.need) << c.what;
    }
}

} // namespace
