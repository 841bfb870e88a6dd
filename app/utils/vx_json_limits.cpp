/*
 * Scans the raw bytes once for size and bracket depth, and hands only text that passed to the
 * nlohmann parser; parseObject builds on parse, and parse on withinLimits.
 */
#include "utils/vx_json_limits.h"

int VXJsonLimits::nestingDepth(const QByteArray& text, int stopAfter)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With stopAfter 64 the 65th open bracket returns 65 at once; "[[]][{}]" is read to
            // its end and gives 2.
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAfter)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

bool VXJsonLimits::withinLimits(const QByteArray& text)
{
    return text.size() <= kMaxBytes && nestingDepth(text) <= kMaxDepth;
}

std::optional<nlohmann::ordered_json> VXJsonLimits::parse(const QByteArray& text)
{
    if (!withinLimits(text))
        return std::nullopt;
    auto value = nlohmann::ordered_json::parse(text.cbegin(), text.cend(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::ordered_json> VXJsonLimits::parseObject(const QByteArray& text)
{
    auto value = parse(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}
