// The bounded JSON parse: what it refuses and why, that it builds what nlohmann's own parser
// builds, and that no text up to a reader's cap makes it take more than bounded time and memory.
#include "json/VXBoundedJson.h"
#include "support/FileCost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <tuple>
#include <vector>

namespace {

using vxjson::Refusal;

// Sets only the two size caps, 1 MiB each by default. The limits on depth, strings, numbers and
// white space keep the defaults of the struct, and the rows below depend on those.
vxjson::Limits limits(size_t maxBytes = 1 << 20, size_t maxTree = 1 << 20)
{
    vxjson::Limits l;
    l.maxBytes = maxBytes;
    l.maxTreeBytes = maxTree;
    return l;
}

// `nested(2)` is [[1]] and `nested(2, '{')` is {"k":{"k":1}}. `inside` is put in as it stands, so
// depths add up when it is nested itself: 33 arrays around 32 objects are 65 deep.
std::string nested(int depth, char open = '[', const std::string& inside = "1")
{
    const char close = open == '[' ? ']' : '}';
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open == '[' ? "[" : "{\"k\":";
    s += inside;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// `list(3, "7")` is [7,7,7] and a count of 0 gives []. With a one-character item the text is 2 *
// count + 1 bytes long.
std::string list(size_t count, const std::string& item)
{
    std::string s = "[";
    for (size_t i = 0; i < count; ++i) {
        if (i)
            s += ',';
        s += item;
    }
    return s + "]";
}

struct Case
{
    const char* what;
    std::string text;
    vxjson::Limits limits;
    Refusal refusal;
};

// Most limits are tested in pairs, one text exactly at the limit and one just past it, so that a
// limit that moves by one fails a row.
TEST(BoundedJson, RefusesEachKindOfExcessByName)
{
    // In the row with the backslash before the closing quote, the text starts ["a\\", where the
    // second backslash is the escaped one. The quote therefore ends the string, and the 64 arrays
    // after it lie inside the outer one, 65 deep. The split white space is 2^19 + 2^19 + 1 bytes,
    // one over 1 MiB only if the bracket between the halves does not restart the count. 1000
    // numbers fit a budget of 17000 but not 16000; empty objects or keyed numbers do not fit
    // 17000.
    const Case cases[] = {
        { "arrays 64 deep", nested(64), limits(), Refusal::none },
        { "arrays 65 deep", nested(65), limits(), Refusal::tooDeep },
        { "objects 64 deep", nested(64, '{'), limits(), Refusal::none },
        { "objects 65 deep", nested(65, '{'), limits(), Refusal::tooDeep },
        { "objects in arrays 65 deep", nested(33, '[', nested(32, '{')), limits(), Refusal::tooDeep },
        { "65 deep without closing", std::string(65, '['), limits(), Refusal::tooDeep },
        { "64 deep without closing", std::string(64, '['), limits(), Refusal::notJson },
        { "brackets inside a string do not nest", "[\"" + std::string(100, '[') + "\"]", limits(), Refusal::none },
        { "an escaped quote does not end the string", "[\"\\\"" + std::string(100, '[') + "\"]", limits(), Refusal::none },
        { "a backslash before the closing quote", "[\"a\\\\\"," + nested(64) + "]", limits(), Refusal::tooDeep },
        { "a lower limit of depth", nested(5), [] { auto l = limits(); l.maxDepth = 4; return l; }(), Refusal::tooDeep },
        { "text at its size cap", nested(1, '[', std::string(98, ' ')), limits(100), Refusal::none },
        { "text one byte past its size cap", nested(1, '[', std::string(99, ' ')), limits(100), Refusal::tooLarge },
        { "a string at its limit", "[\"" + std::string(64 * 1024 - 1, 'a') + "\"]", limits(), Refusal::none },
        { "a string past its limit", "[\"" + std::string(64 * 1024, 'a') + "\"]", limits(), Refusal::tooLong },
        { "a number of 256 digits", "[" + std::string(256, '1') + "]", limits(), Refusal::none },
        { "a number of 257 digits", "[" + std::string(257, '1') + "]", limits(), Refusal::tooLong },
        { "1 MiB of white space", "[" + std::string(1 << 20, ' ') + "1]", limits(2 << 20), Refusal::none },
        { "1 MiB and a byte of white space", "[" + std::string((1 << 20) + 1, ' ') + "1]", limits(2 << 20), Refusal::tooLong },
        { "white space counts until the next value", "[1," + std::string(1 << 19, ' ') + "[" + std::string((1 << 19) + 1, ' ') + "]]", limits(2 << 20), Refusal::tooLong },
        { "1000 numbers within their budget", list(1000, "7"), limits(1 << 20, 16 * 1000 + 1000), Refusal::none },
        { "1000 numbers past their budget", list(1000, "7"), limits(1 << 20, 16 * 1000), Refusal::tooMany },
        { "objects cost more than numbers", list(1000, "{}"), limits(1 << 20, 16 * 1000 + 1000), Refusal::tooMany },
        { "keys are charged too", "{" + [] {
              // Writes "0":0,"1":0 and so on up to 999, with the comma before each entry but the
              // first. The values are 1000 numbers, which fit 17000 as a list, so it is the keys
              // that go over.
              std::string s;
              for (int i = 0; i < 1000; ++i)
                  s += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
              return s;
          }() + "}", limits(1 << 20, 17000), Refusal::tooMany },
        { "not JSON", "not json", limits(), Refusal::notJson },
        { "empty text", "", limits(), Refusal::notJson },
        { "text after the value", "[1] [2]", limits(), Refusal::notJson },
        { "a number beyond double", "[1e999]", limits(), Refusal::notJson },
        { "invalid UTF-8 in a string", "[\"\xC3\x28\"]", limits(), Refusal::notJson },
        { "a byte order mark before the value", "\xEF\xBB\xBF[1]", limits(), Refusal::none },
    };
    for (const Case& c : cases) {
        const auto parsed = vxjson::parse(c.text, c.limits);
        // `why` is printed with a mismatch because the kind of refusal alone does not tell where
        // the parse stopped.
        EXPECT_EQ(parsed.refusal, c.refusal) << c.what << ": " << parsed.why;
        // `ok()` must agree with `refusal` in both directions, since callers may test either one.
        EXPECT_EQ(parsed.ok(), c.refusal == Refusal::none) << c.what;
        if (!parsed.ok()) {
            EXPECT_FALSE(parsed.why.empty()) << c.what;
            EXPECT_TRUE(parsed.value.is_null()) << c.what << ": a refused text leaves no partial value";
        }
    }
}

TEST(BoundedJson, BuildsWhatTheLibrarysOwnParserBuilds)
{
    // Holds the values where parsers tend to differ: 2^64 - 1, which fits only an unsigned
    // integer, -2^63, the lowest signed one, escapes, empty containers and a key that comes twice.
    const std::string text = R"({"b": [1, -2, 18446744073709551615, 2.5e-3, true, false, null, "t\u00e9xt"],
        "a": {"x": {}, "y": [], "z": [[{"deep": "\"quoted\""}]]}, "a": {"last": "wins"}, "n": -9223372036854775808})";
    const auto parsed = vxjson::parse(text, limits());
    ASSERT_TRUE(parsed.ok()) << parsed.why;
    EXPECT_EQ(parsed.value, nlohmann::json::parse(text));
    // Equality in nlohmann compares numbers by value, so 1 equals 1.0. The dumped text tells an
    // integer from a floating-point number, which is why both are compared.
    EXPECT_EQ(parsed.value.dump(), nlohmann::json::parse(text).dump());
    // Signed and unsigned integers are not told apart by the two comparisons above when the values
    // agree, so the type is asked for directly.
    EXPECT_TRUE(parsed.value["b"][2].is_number_unsigned());
    // The later "a" replaces the earlier one whole. Nothing of x, y and z is merged into it. The
    // braces hold one pair that starts with a string, which nlohmann reads as an object.
    EXPECT_EQ(parsed.value["a"], nlohmann::json({ { "last", "wins" } }));
}

TEST(BoundedJson, ScanAllocatesNothingAndReportsTheFirstExcess)
{
    std::string why;
    // The 70 brackets never close, yet the answer is the depth and not bad syntax: the limit is
    // passed at the 65th. The message must name the limit, 64.
    EXPECT_EQ(vxjson::scan(std::string(70, '['), limits(), &why), Refusal::tooDeep);
    EXPECT_NE(why.find("64"), std::string::npos) << why;
    EXPECT_EQ(vxjson::scan("[1,2,3]", limits(), &why), Refusal::none);
}

// Hostile texts at a cap of 32 MiB (the model files' cap) with a tree budget of 16 MiB: each is
// refused or parsed within the bounds of a file read.
TEST(BoundedJson, AnyTextUpToTheCapCostsBoundedTimeAndMemory)
{
    constexpr size_t kCap = 32u << 20;
    struct Hostile
    {
        const char* what;
        // A function and not a string, so that the loop builds one text of up to 32 MiB at a time
        // instead of holding all of them at once.
        std::function<std::string()> text;
        Refusal refusal;
    };
    // Repeats `item` for as long as head, items and tail together stay within the cap, so the
    // result never exceeds it. `item` must not be empty, or the loop would not end.
    auto fill = [](const std::string& head, const std::string& item, const std::string& tail) {
        std::string s = head;
        s.reserve(kCap);
        while (s.size() + item.size() + tail.size() <= kCap)
            s += item;
        // Takes off the comma after the last item, so that "[0,0," and "]" become [0,0] and a row
        // is not refused for its syntax.
        if (s.back() == ',')
            s.pop_back();
        return s + tail;
    };
    // The two white-space rows differ in what stands between the runs. Brackets do not end a run,
    // so lists with 1000 spaces each pass 1 MiB in the 1049th list. A number does end it, so runs
    // of 1000 between numbers are accepted however many there are.
    const Hostile rows[] = {
        { "32 MiB of [", [] { return std::string(kCap, '['); }, Refusal::tooDeep },
        { "32 MiB of {\"a\":", [&] { return fill("", "{\"a\":", ""); }, Refusal::tooDeep },
        { "a list of zeros", [&] { return fill("[", "0,", "]"); }, Refusal::tooMany },
        { "a list of empty objects", [&] { return fill("[", "{},", "]"); }, Refusal::tooMany },
        { "a list of empty lists", [&] { return fill("[", "[],", "]"); }, Refusal::tooMany },
        { "a list of short strings", [&] { return fill("[", "\"abcdefghijklmnopq\",", "]"); }, Refusal::tooMany },
        { "an object of many keys", [&] {
              std::string s = "{";
              s.reserve(kCap);
              // An entry takes at most 12 bytes here: comma, two quotes, up to 7 digits, colon and
              // 0. The margin of 24 leaves room for it and the closing brace.
              for (size_t i = 0; s.size() + 24 < kCap; ++i)
                  s += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
              return s + "}";
          }, Refusal::tooMany },
        { "one string of 32 MiB", [] { return "\"" + std::string(kCap - 2, 'x') + "\""; }, Refusal::tooLong },
        { "one number of 32 MiB", [] { return std::string(kCap, '7'); }, Refusal::tooLong },
        { "32 MiB of white space around []", [] { return std::string(kCap - 2, ' ') + "[]"; }, Refusal::tooLong },
        { "white space between empty lists", [&] { return fill("[", "[" + std::string(1000, ' ') + "],", "]"); }, Refusal::tooLong },
        { "white space between numbers", [&] { return fill("[", "1" + std::string(1000, ' ') + ",", "]"); }, Refusal::none },
        { "a million long numbers", [&] {
              // An entry is 27 bytes, so a million of them make about 27 MB and stay under the cap
              // of 33554432. At 16 bytes a number the tree needs 16000000 of the 16777216 allowed,
              // so this is close to the most that must still be accepted.
              std::string s = "[";
              s.reserve(kCap);
              for (int i = 0; i < 1000000; ++i)
                  s += "-0.0123456789012345678901" + std::to_string(i % 10) + ",";
              // Overwrites the last comma, which saves removing it first.
              s.back() = ']';
              return s;
          }, Refusal::none },
    };
    vxjson::Limits l = limits(kCap, 16u << 20);
    // Raises the string limit to 1 MiB, so the row with a single string of 32 MiB must still be
    // stopped by it.
    l.maxStringBytes = 1u << 20;
    for (const Hostile& row : rows) {
        // Built before the measurement starts, so the cost of making the text is not charged to
        // the parser.
        const std::string text = row.text();
        // A text over the cap would be refused for its size alone, and the row would no longer
        // test the limit it is meant for.
        ASSERT_LE(text.size(), kCap) << row.what;
        vxjson::Parsed parsed;
        const auto cost = vxtest::measureFileCost([&] {
            parsed = vxjson::parse(text, l);
            parsed.value = nlohmann::json(); // what the tree took counts, not what is kept after
        });
        EXPECT_EQ(parsed.refusal, row.refusal) << row.what << ": " << parsed.why;
        EXPECT_FILE_COST_BOUNDED(cost) << row.what;
    }
}

TEST(BoundedJson, ReadsAFileUpToItsCapAndNoFurther)
{
    vxtest::TempDir dir;
    const std::string path = dir.file("settings.json");
    // The stream is a temporary that closes at the end of the statement, so the 100 bytes are in
    // the file before it is read.
    std::ofstream(path) << std::string(100, 'x');
    // Starts as true so that the check for false below passes only if `readFile` sets the flag
    // itself on success. The missing file, read while the flag is true again, tests the same on
    // failure.
    bool tooLarge = true;
    EXPECT_EQ(vxjson::readFile(path, 100, &tooLarge), std::string(100, 'x'));
    EXPECT_FALSE(tooLarge);
    EXPECT_FALSE(vxjson::readFile(path, 99, &tooLarge).has_value());
    EXPECT_TRUE(tooLarge);
    EXPECT_FALSE(vxjson::readFile(dir.file("missing.json"), 100, &tooLarge).has_value());
    EXPECT_FALSE(tooLarge);
    EXPECT_FALSE(vxjson::readFile(dir.path().string(), 100, &tooLarge).has_value()) << "a folder is no file";
}

TEST(BoundedJson, AFileParsedPieceByPieceGivesWhatItsTextGives)
{
    vxtest::TempDir dir;
    const std::string path = dir.file("text.json");
    // Longer than one piece of the file read, with strings and nesting across the pieces' seams.
    std::string text = "{\"a\": [";
    // Each entry is a list of a string and a number, and the string holds i % 7 pairs of
    // backslashes. Pairs keep the closing quote a real one: for i = 3, six backslashes stand for
    // three. The changing length shifts the entries against the pieces of the read, so the seams
    // fall at different places in them, escapes included.
    for (int i = 0; i < 20000; ++i)
        text += (i ? ",[\"" : "[\"") + std::string(size_t(i % 7), '\\') + std::string(size_t(i % 7), '\\') + "\"," + std::to_string(i) + "]";
    text += "]}";
    ASSERT_GT(text.size(), 128u * 1024);
    std::ofstream(path, std::ios::binary) << text;
    // The tree budget is 16 MiB here because 20000 small lists cost far more as a tree than as
    // text, while the text itself stays under 1 MiB.
    const auto fromFile = vxjson::parseFile(path, limits(1 << 20, 16 << 20));
    ASSERT_TRUE(fromFile.ok()) << fromFile.why;
    EXPECT_EQ(fromFile.value, vxjson::parse(text, limits(1 << 20, 16 << 20)).value);

    // With a cap of 150 bytes, the 65 nested arrays take 65 + 1 + 65 = 131 and are refused for
    // their depth, while the last text has 202 and is refused for its size.
    for (const auto& [what, body, refusal] : std::vector<std::tuple<const char*, std::string, Refusal>> {
             { "deep", nested(65), Refusal::tooDeep },
             { "not JSON", "[1,", Refusal::notJson },
             { "text after the value", "[1] x", Refusal::notJson },
             { "over the cap", nested(1, '[', std::string(200, ' ')), Refusal::tooLarge } }) {
        // Truncates, so nothing of the longer text written before is left behind the new one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
        EXPECT_EQ(vxjson::parseFile(path, limits(150)).refusal, refusal) << what;
    }
    // A file that cannot be opened has its own refusal, so a caller can tell it from a file with
    // bad content.
    EXPECT_EQ(vxjson::parseFile(dir.file("missing.json"), limits()).refusal, Refusal::unreadable);
}

} // namespace
