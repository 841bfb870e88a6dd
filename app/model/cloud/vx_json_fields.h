// Strict field readers shared by the community records. A reader that meets a missing required
// key, or a value of another type than the record allows, throws VXRecordError; each record's
// fromJson catches it at its edge, so no exception leaves a reader.
#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxjson {

using ojson = nlohmann::ordered_json;

struct VXRecordError {
    std::string what;
};

[[noreturn]] void fail(const char* key, const char* why);

// The value of a key, or null when the key is missing or its value is null.
const ojson* find(const ojson& object, const char* key);
void requireObject(const ojson& value, const char* what);

bool isInteger(const ojson& value);
int64_t toInteger(const ojson& value, const char* key);
QString toText(const ojson& value, const char* key);

int64_t requiredInt(const ojson& object, const char* key);
std::optional<int64_t> optionalInt(const ojson& object, const char* key);
int64_t intOr(const ojson& object, const char* key, int64_t fallback);

QString requiredText(const ojson& object, const char* key);
std::optional<QString> optionalText(const ojson& object, const char* key);
QString textOr(const ojson& object, const char* key, const QString& fallback);

bool requiredBool(const ojson& object, const char* key);
bool boolOr(const ojson& object, const char* key, bool fallback);

// A list whose elements are all texts.
QStringList textList(const ojson& value, const char* key);
// A list of texts, or none when the key is missing or null.
std::optional<QStringList> optionalTextList(const ojson& object, const char* key);
// The value of a key as received; null when missing.
ojson anyValue(const ojson& object, const char* key);
const ojson& requiredList(const ojson& object, const char* key); // a list value, missing or null fails

ojson text(const QString& value);
ojson text(const std::optional<QString>& value);
ojson integer(const std::optional<int64_t>& value);
ojson texts(const QStringList& values);
ojson texts(const std::optional<QStringList>& values);

// Runs a reader, turning its failure into nothing (and the reason into `error` when given).
template <typename T, typename Reader>
std::optional<T> guarded(Reader&& reader, QString* error)
{
    try {
        return reader();
    } catch (const VXRecordError& e) {
        if (error)
            *error = QString::fromStdString(e.what);
        return std::nullopt;
    }
}

// A nested record read by its own reader; its failure fails the record that holds it.
template <typename T, typename Reader>
T nested(Reader&& reader, const ojson& value, const char* key)
{
    QString why;
    std::optional<T> record = reader(value, &why);
    if (!record)
        throw VXRecordError{std::string(key) + " > " + why.toStdString()};
    return std::move(*record);
}

// The elements of a list, each read by `reader`; one that fails fails the list. A null element is
// kept as none.
template <typename T, typename Reader>
std::vector<std::optional<T>> recordsOrNull(const ojson& list, const char* key, Reader reader)
{
    std::vector<std::optional<T>> out;
    for (const ojson& element : list) {
        if (element.is_null())
            out.emplace_back(std::nullopt);
        else
            out.emplace_back(nested<T>(reader, element, key));
    }
    return out;
}

// The elements of a list, each an object read by `reader`; one that fails fails the list.
template <typename T, typename Reader>
std::vector<T> records(const ojson& list, const char* key, Reader reader)
{
    std::vector<T> out;
    for (const ojson& element : list) {
        requireObject(element, key);
        out.push_back(nested<T>(reader, element, key));
    }
    return out;
}

// Records written one by one by `writer` (an optional one that is none as null).
template <typename Range, typename Writer>
ojson writeList(const Range& items, Writer writer)
{
    ojson out = ojson::array();
    for (const auto& item : items) {
        if constexpr (requires { item.has_value(); })
            out.push_back(item ? writer(*item) : ojson(nullptr));
        else
            out.push_back(writer(item));
    }
    return out;
}

} // namespace vxjson
