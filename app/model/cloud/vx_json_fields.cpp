/*
 * Reads typed values out of ordered JSON objects and turns Qt values back into JSON. Apart from
 * anyValue, lookups by key go through find, so a missing key and a null value count as the same
 * absence: the required readers then fail, the others give nothing or the caller's fallback. A
 * value that is present with the wrong type fails in both families. Failures leave through fail as
 * an exception, so the code after a check can rely on the type.
 */
#include "model/cloud/vx_json_fields.h"

#include <limits>

namespace vxjson {

void fail(const char* key, const char* why) { throw VXRecordError{std::string("\"") + key + "\": " + why}; }

// The pointer refers into the object, so it holds only while that object lives unchanged. A value
// that is not an object behaves like one without keys, since the library's find then gives end().
const ojson* find(const ojson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireObject(const ojson& value, const char* what)
{
    if (!value.is_object())
        fail(what, "not an object");
}

bool isInteger(const ojson& value)
{
    // Unsigned values are tested first because is_number_integer accepts them too:
    // 9223372036854775808 would pass there and turn negative when read as int64_t.
    if (value.is_number_unsigned())
        return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return value.is_number_integer();
}

int64_t toInteger(const ojson& value, const char* key)
{
    if (!isInteger(value))
        fail(key, "not an integer");
    return value.get<int64_t>();
}

QString toText(const ojson& value, const char* key)
{
    if (!value.is_string())
        fail(key, "not a text");
    return QString::fromStdString(value.get_ref<const std::string&>());
}

int64_t requiredInt(const ojson& object, const char* key)
{
    const ojson* v = find(object, key);
    if (!v)
        fail(key, "missing");
    return toInteger(*v, key);
}

std::optional<int64_t> optionalInt(const ojson& object, const char* key)
{
    const ojson* v = find(object, key);
    if (!v)
        return std::nullopt;
    return toInteger(*v, key);
}

// The fallback stands in for absence alone: with a fallback of 0, null gives 0, while the text "7"
// fails.
int64_t intOr(const ojson& object, const char* key, int64_t fallback)
{
    return optionalInt(object, key).value_or(fallback);
}

QString requiredText(const ojson& object, const char* key)
{
    const ojson* v = find(object, key);
    if (!v)
        fail(key, "missing");
    return toText(*v, key);
}

std::optional<QString> optionalText(const ojson& object, const char* key)
{
    const ojson* v = find(object, key);
    if (!v)
        return std::nullopt;
    return toText(*v, key);
}

QString textOr(const ojson& object, const char* key, const QString& fallback)
{
    return optionalText(object, key).value_or(fallback);
}

bool requiredBool(const ojson& object, const char* key)
{
    const ojson* v = find(object, key);
    if (!v)
        fail(key, "missing");
    if (!v->is_boolean())
        fail(key, "not a boolean");
    return v->get<bool>();
}

bool boolOr(const ojson& object, const char* key, bool fallback)
{
    const ojson* v = find(object, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        fail(key, "not a boolean");
    return v->get<bool>();
}

QStringList textList(const ojson& value, const char* key)
{
    if (!value.is_array())
        fail(key, "not a list");
    QStringList out;
    out.reserve(static_cast<qsizetype>(value.size()));
    // Elements are reported under the list's key, without their position, and a null element fails
    // like any other non-text.
    for (const ojson& element : value)
        out << toText(element, key);
    return out;
}

std::optional<QStringList> optionalTextList(const ojson& object, const char* key)
{
    const ojson* v = find(object, key);
    if (!v)
        return std::nullopt;
    return textList(*v, key);
}

ojson anyValue(const ojson& object, const char* key)
{
    // A copy is returned, so unlike the result of requiredList it does not depend on the object
    // staying alive.
    const auto it = object.find(key);
    return it == object.end() ? ojson(nullptr) : *it;
}

const ojson& requiredList(const ojson& object, const char* key)
{
    const ojson* v = find(object, key);
    if (!v)
        fail(key, "missing");
    if (!v->is_array())
        fail(key, "not a list");
    return *v;
}

ojson text(const QString& value) { return value.toStdString(); }

ojson text(const std::optional<QString>& value) { return value ? ojson(value->toStdString()) : ojson(nullptr); }

ojson integer(const std::optional<int64_t>& value) { return value ? ojson(*value) : ojson(nullptr); }

ojson texts(const QStringList& values)
{
    ojson out = ojson::array();
    for (const QString& v : values)
        out.push_back(v.toStdString());
    return out;
}

// None is written as null rather than left out, and optionalTextList reads it back as none; an
// empty list stays an empty list.
ojson texts(const std::optional<QStringList>& values) { return values ? texts(*values) : ojson(nullptr); }

} // namespace vxjson
