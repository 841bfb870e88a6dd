#pragma once
// JSON text from outside (model files, patch-file payloads, drum kit descriptions, the unlock
// settings), parsed within limits that the reader chooses for its kind of file. A text is looked
// over once before anything is allocated for it: nesting deeper than the limit, or a string or
// number token longer than the limit, is refused there. The tree is then built under a memory
// budget, so no text up to its reader's size cap can make the parse take more than a bounded
// amount of memory or time. Each reader turns a refusal into its own named error.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vxjson {

inline constexpr int kMaxDepth = 64;

struct Limits
{
    // The text itself, in bytes.
    size_t maxBytes = 0;
    // An estimate of the parsed tree's memory, in bytes: about 16 bytes a number, a string's
    // length and 48 bytes, 96 bytes an object member and 64 a container. A list that grows
    // briefly takes up to three times its share while its storage is moved.
    size_t maxTreeBytes = 0;
    // Arrays and objects inside one another; the outermost is level 1.
    int maxDepth = kMaxDepth;
    // The longest string (raw, escapes included) and the longest number or literal.
    size_t maxStringBytes = 64 * 1024;
    size_t maxScalarBytes = 256;
    // The most white space between one string or number and the next: the parser keeps all the
    // text it reads between them, and white space costs nothing in the tree.
    size_t maxSpaceBytes = 1u << 20;
};

enum class Refusal {
    none,
    tooLarge,  // the text is longer than maxBytes
    tooDeep,   // nesting deeper than maxDepth
    tooLong,   // a string, number or stretch of white space longer than its limit
    tooMany,   // the tree would take more than maxTreeBytes
    notJson,   // not valid JSON text
    unreadable, // a file that cannot be read
};

const char* toString(Refusal refusal);

struct Parsed
{
    nlohmann::json value;
    Refusal refusal = Refusal::none;
    std::string why; // for logs: what was refused, with the limit

    bool ok() const { return refusal == Refusal::none; }
};

// The value of `text`, or the refusal. Strict: one value, optionally after a UTF-8 byte order
// mark and white space, and nothing but white space after it.
Parsed parse(std::string_view text, const Limits& limits);
// The same for the text of a file, read piece by piece: no copy of the file is held in memory,
// and no more of it is parsed than was looked over (a file that grows meanwhile is cut there).
Parsed parseFile(const std::string& path, const Limits& limits);

// The look over the text that comes before the parse: size, nesting and token lengths, with
// nothing allocated. Fed piece by piece; the first refusal sticks.
class Scanner
{
public:
    explicit Scanner(const Limits& limits);
    Refusal feed(std::string_view piece);
    Refusal refusal() const { return _refusal; }
    const std::string& why() const { return _why; }

private:
    Refusal refuse(Refusal r, std::string why);

    const Limits& _limits;
    Refusal _refusal = Refusal::none;
    std::string _why;
    size_t _bytes = 0;
    int _depth = 0;
    bool _inString = false, _escaped = false;
    size_t _token = 0, _space = 0;
};

// The scan of a whole text in one piece.
Refusal scan(std::string_view text, const Limits& limits, std::string* why = nullptr);

// A whole regular file of at most maxBytes bytes. nullopt when it cannot be read or is larger
// (then `tooLarge` is set), without reading more than maxBytes + 1 bytes of it.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes, bool* tooLarge = nullptr);

} // namespace vxjson
