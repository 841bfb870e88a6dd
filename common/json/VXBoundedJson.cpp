#include "json/VXBoundedJson.h"

#include <filesystem>
#include <fstream>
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
    }
    return "?";
}

Refusal scan(std::string_view text, const Limits& limits, std::string* why)
{
    auto refuse = [&](Refusal r, std::string text) {
        if (why)
            *why = std::move(text);
        return r;
    };
    if (text.size() > limits.maxBytes)
        return refuse(Refusal::tooLarge,
            "the text has " + std::to_string(text.size()) + " bytes, at most " + std::to_string(limits.maxBytes));
    // Strings are followed as the parser reads them (a quote ends one unless escaped); any text
    // where this differs from the parser is not JSON, and the parser stops at that point.
    int depth = 0;
    bool inString = false, escaped = false;
    size_t token = 0, space = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (inString) {
            if (++token > limits.maxStringBytes)
                return refuse(Refusal::tooLong, "a string longer than " + std::to_string(limits.maxStringBytes) + " bytes");
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                token = 0;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            token = 0;
            space = 0;
            break;
        case '[':
        case '{':
            if (++depth > limits.maxDepth)
                return refuse(Refusal::tooDeep, "nesting deeper than " + std::to_string(limits.maxDepth) + " levels");
            token = 0;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            token = 0;
            break;
        case ',':
        case ':':
            token = 0;
            break;
        default:
            if (isWhiteSpace(c)) {
                token = 0;
                if (++space > limits.maxSpaceBytes)
                    return refuse(Refusal::tooLong,
                        "more than " + std::to_string(limits.maxSpaceBytes) + " bytes of white space between two values");
            } else {
                if (c == '-' || (c >= '0' && c <= '9'))
                    space = 0;
                if (++token > limits.maxScalarBytes)
                    return refuse(Refusal::tooLong,
                        "a number or word longer than " + std::to_string(limits.maxScalarBytes) + " bytes");
            }
        }
    }
    return Refusal::none;
}

Parsed parse(std::string_view text, const Limits& limits)
{
    Parsed out;
    out.refusal = scan(text, limits, &out.why);
    if (!out.ok())
        return out;
    BoundedBuilder builder(out.value, limits);
    bool parsed = false;
    try {
        parsed = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& e) {
        out.value = json();
        out.refusal = Refusal::notJson;
        out.why = e.what();
        return out;
    }
    if (!parsed || builder.refusal() != Refusal::none) {
        out.value = json();
        out.refusal = builder.refusal() != Refusal::none ? builder.refusal() : Refusal::notJson;
        out.why = builder.why().empty() ? std::string("not JSON") : builder.why();
    }
    return out;
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes, bool* tooLarge)
{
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
    if (in.bad() || static_cast<size_t>(in.gcount()) > size)
        return std::nullopt;
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

} // namespace vxjson
