// Reading JSON that comes from outside (server replies): a reply that is too big or nested too
// deep is refused before the parser sees it, so a hostile or broken server costs neither memory
// nor stack.
#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

struct VXJsonLimits {
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    // The deepest nesting of arrays and objects in the text (brackets inside strings do not
    // count); stops counting once past `stopAfter`.
    static int nestingDepth(const QByteArray& text, int stopAfter = kMaxDepth);
    // Whether a reply of this size and nesting may be read.
    static bool withinLimits(const QByteArray& text);
    // The text as JSON (key order kept), or nothing when it is over the limits or not JSON.
    static std::optional<nlohmann::ordered_json> parse(const QByteArray& text);
    // As parse(), but only a JSON object is accepted.
    static std::optional<nlohmann::ordered_json> parseObject(const QByteArray& text);
};
