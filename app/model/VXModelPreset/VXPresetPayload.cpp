/*
 * Builds payload maps field by field and encodes them. The add functions convert their value and
 * hand it to put, which stores it with its length and type name. append merges one map into
 * another, and encode passes the finished map to the message codec.
 */
#include "model/VXModelPreset/VXPresetPayload.h"

#include <vector>

namespace vxpayload {

namespace {

std::vector<int64_t> integers(const QList<int>& list)
{
    return std::vector<int64_t>(list.begin(), list.end());
}

void put(VXPayloadMap& map, const char* key, int length, const char* type, VXFieldValue value)
{
    map.insert(QString::fromLatin1(key), VXMapDataEle(length, QString::fromLatin1(type), std::move(value)));
}

} // namespace

void addInt(VXPayloadMap& map, const char* key, int length, int value)
{
    put(map, key, length, "int", int64_t { value });
}

void addString(VXPayloadMap& map, const char* key, int length, const QString& value)
{
    put(map, key, length, "string", value);
}

void addInt8Array(VXPayloadMap& map, const char* key, int length, const QList<int>& value)
{
    // The three integer array functions store the same int64_t vector; only the type name tells
    // them apart. No value is checked here against the width of its element.
    put(map, key, length, "int8Array", integers(value));
}

void addInt16Array(VXPayloadMap& map, const char* key, int length, const QList<int>& value)
{
    put(map, key, length, "int16Array", integers(value));
}

void addIntArray(VXPayloadMap& map, const char* key, int length, const QList<int>& value)
{
    put(map, key, length, "intArray", integers(value));
}

void addFloatArray(VXPayloadMap& map, const char* key, int length, const QList<double>& value)
{
    put(map, key, length, "floatArray", std::vector<double>(value.begin(), value.end()));
}

void append(VXPayloadMap& map, const VXPayloadMap& part)
{
    for (const auto& [name, field] : part)
        map.insert(name, field);
}

VXByteList encode(const VXPayloadMap& map)
{
    // A rejected map becomes an empty list, so a caller has to test for empty before using the
    // bytes.
    return VXMessageManager::instance().makeDataList(map).value_or(VXByteList {});
}

} // namespace vxpayload
