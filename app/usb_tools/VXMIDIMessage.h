// The payload of one message to the processor: an insertion-ordered map of typed fields
// (VXPayloadMap of VXMapDataEle) and the encoder that turns it into little-endian bytes.
// Field names are labels for the programmer and are never sent; insertion order is byte order.
#pragma once

#include "model/VXByteList.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// What a field can hold. The encoder checks the kind against the type name.
using VXFieldValue = std::variant<std::monostate, int64_t, double, QString, std::vector<int64_t>, std::vector<double>>;

class VXMapDataEle {
public:
    VXMapDataEle() = default;
    VXMapDataEle(int length_, QString type_, VXFieldValue value_)
        : length(length_), type(std::move(type_)), value(std::move(value_))
    {
    }
    // "length: <n> --- type: <type> --- value: <value>", for diagnostics.
    QString toString() const;

    int length = 0; // bytes of the field; for the array types the bytes of the whole array
    QString type;   // "int", "string", "charArray", "float", "int8Array", "int16Array", "intArray", "floatArray"
    VXFieldValue value;
};

class VXPayloadMap {
public:
    using Entry = std::pair<QString, VXMapDataEle>;

    VXPayloadMap() = default;
    VXPayloadMap(std::initializer_list<Entry> entries);

    // A new name goes to the end; an existing name keeps its place and gets the new field.
    void insert(const QString& name, VXMapDataEle field);
    bool contains(const QString& name) const;
    const VXMapDataEle* find(const QString& name) const;
    bool isEmpty() const { return _entries.empty(); }
    size_t size() const { return _entries.size(); }

    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
};

class VXMessageManager {
public:
    static VXMessageManager& instance();

    // The fields' encodings concatenated in map order, or nothing when the payload is rejected:
    // a float field holding no floating-point number, an array field with items of the wrong kind
    // or fewer items than its length asks for. Fields of an unknown type, an "int" without an
    // integer and a "string" without a text are skipped. Each value is kept to its low 8 bits.
    std::optional<VXByteList> makeDataList(const VXPayloadMap& payload) const;

    // count bytes of the value, little-endian; from the ninth byte on each byte is the sign.
    static VXByteList coverIntToList(int64_t value, int count);
    // The 4 bytes of the value rounded to single precision.
    static VXByteList coverFloatTocharList(double value);

private:
    VXMessageManager() = default;
};
