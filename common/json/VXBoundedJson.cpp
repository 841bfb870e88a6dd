/*
 * Parses JSON from text or a file within limits on size, depth, token length and memory. A byte
 * scanner goes first and stops at the first limit broken, without checking grammar; then
 * nlohmann's SAX parser drives a builder that charges each value to a memory budget before storing
 * it. A file is read twice in pieces, the second time no further than the first. A refusal carries
 * a reason and no partial tree. readFile stands apart and loads a whole file under a size cap.
 */
#include "json/VXBoundedJson.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

namespace vxjson {

namespace {

using json = nlohmann::json;

// What the tree is charged for each kind of value (64-bit libstdc++: a value is 16 bytes, a
// string or container object is allocated apart, an object member is a tree node with its key).
constexpr size_t kValue = 16;
constexpr size_t kHeapBlock = 16;
constexpr size_t kInlineString = 15;
constexpr size_t kStringObject = 32 + kHeapBlock;
constexpr size_t kArrayObject = 24 + kHeapBlock + 24;
constexpr size_t kObjectObject = 48 + kHeapBlock;
constexpr size_t kMember = 32 + 32 + kValue + kHeapBlock;

// Text up to 15 bytes costs nothing extra; 16 bytes cost 16 + 1 + 16 = 33, for the characters, the
// terminator and the heap block.
size_t textCost(size_t length)
{
    return length > kInlineString ? length + 1 + kHeapBlock : 0;
}

bool isWhiteSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Builds the tree as nlohmann's own parser would (the last of two equal keys wins), charging
// every value against the budget and refusing when it runs out or the nesting is too deep.
class BoundedBuilder
{
public:
    BoundedBuilder(json& root, const Limits& limits)
        : _root(root)
        , _limits(limits)
    {
    }

    // The parser calls these handlers in document order, and false from one of them stops it.
    // {"a":1} costs 80 for the object, 96 for the member and 16 for the number, 192 in all.
    bool null() { return value(json(nullptr), 0); }
    bool boolean(bool v) { return value(json(v), 0); }
    bool number_integer(json::number_integer_t v) { return value(json(v), 0); }
    bool number_unsigned(json::number_unsigned_t v) { return value(json(v), 0); }
    bool number_float(json::number_float_t v, const json::string_t&) { return value(json(v), 0); }
    bool string(json::string_t& v)
    {
        const size_t cost = kStringObject + textCost(v.size());
        return value(json(std::move(v)), cost);
    }
    bool binary(json::binary_t&) { return refuse(Refusal::notJson, "binary data in JSON text"); }

    bool start_object(std::size_t) { return open(json::object(), kObjectObject); }
    bool key(json::string_t& k)
    {
        // Charged before the key is kept. A repeated key is charged again although its slot is
        // reused.
        if (!charge(kMember + textCost(k.size())))
            return false;
        _key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array(), kArrayObject); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const json::exception& e)
    {
        return refuse(Refusal::notJson, e.what());
    }

    Refusal refusal() const { return _refusal; }
    const std::string& why() const { return _why; }

private:
    bool refuse(Refusal r, std::string why)
    {
        // The first reason stays, so a later report cannot hide the limit that stopped the parse.
        if (_refusal == Refusal::none) {
            _refusal = r;
            _why = std::move(why);
        }
        return false;
    }

    bool charge(size_t bytes)
    {
        _spent += bytes;
        if (_spent > _limits.maxTreeBytes)
            return refuse(Refusal::tooMany,
                "the values would take more than " + std::to_string(_limits.maxTreeBytes) + " bytes of memory");
        return true;
    }

    // Moves the value to the root, the end of the open array or the member named by the last key,
    // and returns its address there. Addresses on the stack stay valid because a container gets no
    // new element while a child of it is open.
    json* place(json&& v)
    {
        if (_stack.empty()) {
            _root = std::move(v);
            return &_root;
        }
        json& parent = *_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // This creates the member or finds the earlier one, so {"a":1,"a":2} ends with 2. The key
        // is used here, before a nested object can overwrite _key.
        json& slot = parent[_key];
        slot = std::move(v);
        return &slot;
    }

    bool value(json&& v, size_t extra)
    {
        if (!charge(kValue + extra))
            return false;
        place(std::move(v));
        return true;
    }

    bool open(json&& container, size_t extra)
    {
        // The stack holds the open containers, so with maxDepth 2 a third nested bracket is
        // refused.
        if (static_cast<int>(_stack.size()) >= _limits.maxDepth)
            return refuse(Refusal::tooDeep, "nesting deeper than " + std::to_string(_limits.maxDepth) + " levels");
        if (!charge(kValue + extra))
            return false;
        _stack.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        _stack.pop_back();
        return true;
    }

    json& _root;
    const Limits& _limits;
    std::vector<json*> _stack;
    std::string _key;
    size_t _spent = 0;
    Refusal _refusal = Refusal::none;
    std::string _why;
};

} // namespace

const char* toString(Refusal refusal)
{
    switch (refusal) {
    case Refusal::none: return "none";
    case Refusal::tooLarge: return "too large";
    case Refusal::tooDeep: return "nested too deeply";
    case Refusal::tooLong: return "a value too long";
    case Refusal::tooMany: return "too many values";
    case Refusal::notJson: return "not JSON";
    case Refusal::unreadable: return "unreadable";
    }
    return "?";
}

Scanner::Scanner(const Limits& limits)
    : _limits(limits)
{
}

Refusal Scanner::refuse(Refusal r, std::string why)
{
    _refusal = r;
    _why = std::move(why);
    return r;
}

// String, escape, depth and length state lives in members, so a token may be split between two
// pieces. After a refusal, later pieces get the same answer unread.
Refusal Scanner::feed(std::string_view piece)
{
    if (_refusal != Refusal::none)
        return _refusal;
    _bytes += piece.size();
    if (_bytes > _limits.maxBytes)
        return refuse(Refusal::tooLarge, "the text has more than " + std::to_string(_limits.maxBytes) + " bytes");
    // Strings are followed as the parser reads them (a quote ends one unless escaped); any text
    // where this differs from the parser is not JSON, and the parser stops at that point.
    for (const char ch : piece) {
        const auto c = static_cast<unsigned char>(ch);
        if (_inString) {
            if (++_token > _limits.maxStringBytes)
                return refuse(Refusal::tooLong, "a string longer than " + std::to_string(_limits.maxStringBytes) + " bytes");
            if (_escaped) {
                _escaped = false;
            } else if (c == '\\') {
                _escaped = true;
            } else if (c == '"') {
                _inString = false;
                _token = 0;
            }
            continue;
        }
        switch (c) {
        case '"':
            _inString = true;
            _token = 0;
            _space = 0;
            break;
        case '[':
        case '{':
            if (++_depth > _limits.maxDepth)
                return refuse(Refusal::tooDeep, "nesting deeper than " + std::to_string(_limits.maxDepth) + " levels");
            _token = 0;
            break;
        case ']':
        case '}':
            // A stray closing bracket leaves the depth at zero and is left for the parser to
            // reject.
            if (_depth > 0)
                --_depth;
            _token = 0;
            break;
        case ',':
        case ':':
            _token = 0;
            break;
        default:
            if (isWhiteSpace(c)) {
                _token = 0;
                // Brackets, commas and words such as true do not reset this count, so gaps around
                // them add up until a string or number starts.
                if (++_space > _limits.maxSpaceBytes)
                    return refuse(Refusal::tooLong,
                        "more than " + std::to_string(_limits.maxSpaceBytes) + " bytes of white space between two values");
            } else {
                if (c == '-' || (c >= '0' && c <= '9'))
                    _space = 0;
                // A limit of 4 lets null and true through and refuses false at its last byte.
                if (++_token > _limits.maxScalarBytes)
                    return refuse(Refusal::tooLong,
                        "a number or word longer than " + std::to_string(_limits.maxScalarBytes) + " bytes");
            }
        }
    }
    // Within the limits so far, which does not mean valid: [} passes here and fails in the parser.
    return Refusal::none;
}

Refusal scan(std::string_view text, const Limits& limits, std::string* why)
{
    Scanner scanner(limits);
    const Refusal r = scanner.feed(text);
    if (why)
        *why = scanner.why();
    return r;
}

namespace {

// Builds the tree once the scan has passed; `run` hands the builder to nlohmann's parser.
template <typename Run>
void build(Parsed& out, const Limits& limits, Run&& run)
{
    BoundedBuilder builder(out.value, limits);
    bool parsed = false;
    try {
        parsed = run(builder);
    } catch (const json::exception& e) {
        out.value = json();
        out.refusal = Refusal::notJson;
        out.why = e.what();
        return;
    }
    // A refusal by the builder also makes the parser return false, so the builder's reason is
    // preferred; otherwise a text over budget would be reported as not JSON.
    if (!parsed || builder.refusal() != Refusal::none) {
        out.value = json();
        out.refusal = builder.refusal() != Refusal::none ? builder.refusal() : Refusal::notJson;
        out.why = builder.why().empty() ? std::string("not JSON") : builder.why();
    }
}

// A file read through a buffer of its own, ending after `limit` bytes whatever the file holds
// by then: the parse reads no more than the scan looked at.
class BoundedFileBuffer : public std::streambuf
{
public:
    BoundedFileBuffer(std::FILE* file, size_t limit)
        : _file(file)
        , _left(limit)
    {
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (_left == 0)
            return traits_type::eof();
        // With 100000 bytes allowed and present, full reads take 65536 and 34464, then the stream
        // ends. Reading nothing ends it too, be it the file's end or an error.
        const size_t n = std::fread(_buffer, 1, std::min(sizeof _buffer, _left), _file);
        if (n == 0)
            return traits_type::eof();
        _left -= n;
        setg(_buffer, _buffer, _buffer + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::FILE* _file;
    size_t _left;
    char _buffer[64 * 1024];
};

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

Parsed parse(std::string_view text, const Limits& limits)
{
    Parsed out;
    // The scan comes first, so the parser is only given text whose size, depth and token lengths
    // are already bounded.
    out.refusal = scan(text, limits, &out.why);
    if (out.ok())
        build(out, limits, [&](BoundedBuilder& b) { return json::sax_parse(text.begin(), text.end(), &b); });
    return out;
}

Parsed parseFile(const std::string& path, const Limits& limits)
{
    Parsed out;
    auto unreadable = [&] {
        out.refusal = Refusal::unreadable;
        out.why = "the file cannot be read";
        return out;
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return unreadable();
    // The text is looked over piece by piece, and then parsed from the file a second time: a
    // large file never needs a copy of itself in memory.
    Scanner scanner(limits);
    std::vector<char> piece(64 * 1024);
    size_t total = 0;
    for (;;) {
        // fread returns 0 both at the end and on an error, so ferror is asked after the loop.
        const size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
        if (n == 0)
            break;
        total += n;
        if (scanner.feed({ piece.data(), n }) != Refusal::none) {
            out.refusal = scanner.refusal();
            out.why = scanner.why();
            return out;
        }
    }
    if (std::ferror(file.get()) || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return unreadable();
    // For an empty file `total` is 0: it passes the scan, and the parser then refuses it as not
    // JSON.
    BoundedFileBuffer buffer(file.get(), total);
    std::istream in(&buffer);
    build(out, limits, [&](BoundedBuilder& b) { return json::sax_parse(in, &b); });
    return out;
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes, bool* tooLarge)
{
    // Cleared first, so true means the measured size was over the limit; other failures leave it
    // false.
    if (tooLarge)
        *tooLarge = false;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    if (size > maxBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte more than measured is asked for: a file that grew meanwhile is not read whole,
    // and is refused rather than taken in part.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early sets failbit in the normal case, so bad() is tested instead. With 10
    // bytes measured, 11 are asked for: getting 11 is refused, getting 7 gives a text of 7.
    if (in.bad() || static_cast<size_t>(in.gcount()) > size)
        return std::nullopt;
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

} // namespace vxjson
