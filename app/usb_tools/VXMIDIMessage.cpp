/*
 * Turns a payload map into the bytes a message carries, and a field into text for diagnostics.
 * makeDataList walks the map in insertion order, chooses an encoding by the field's type name and
 * appends the result to one list, with coverIntToList and coverFloatTocharList producing the bytes
 * of a number. The kind of the stored value is checked against the type name: some mismatches skip
 * the field, others reject the whole payload, so the caller gets one list or nothing.
 */
#include "usb_tools/VXMIDIMessage.h"

#include "model/VXBaseDefine.h"

#include <QStringList>
#include <QtDebug>

#include <algorithm>

namespace {

QString numberText(double v)
{
    // 17 significant digits are enough to tell any two doubles apart.
    QString s = QString::number(v, 'g', 17);
    // A whole number gets a ".0" so that it doesn't read like an integer: 3 prints as "3.0". The
    // "n" test leaves "nan" and "inf" as they are.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1String("n")))
        s += QLatin1String(".0");
    return s;
}

QString valueText(const VXFieldValue& value)
{
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(int64_t v) const { return QString::number(v); }
        QString operator()(double v) const { return numberText(v); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const std::vector<int64_t>& v) const
        {
            QStringList parts;
            for (auto x : v)
                parts << QString::number(x);
            return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
        }
        QString operator()(const std::vector<double>& v) const
        {
            QStringList parts;
            for (auto x : v)
                parts << numberText(x);
            return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
        }
    };
    return std::visit(Visitor{}, value);
}

// Appends `count` integers of `width` bytes each; false when the list lacks integers.
bool appendIntArray(VXByteList& out, const VXFieldValue& value, int64_t count, int width)
{
    // Nothing is asked for, so the kind of the value isn't checked either: a zero-length array
    // field passes whatever it holds.
    if (count <= 0)
        return true;
    const auto* items = std::get_if<std::vector<int64_t>>(&value);
    // Checked before the first append, so a failure leaves out untouched. Items beyond count are
    // ignored.
    if (!items || static_cast<int64_t>(items->size()) < count)
        return false;
    for (int64_t i = 0; i < count; ++i) {
        const VXByteList bytes = VXMessageManager::coverIntToList((*items)[static_cast<size_t>(i)], width);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return true;
}

// Rounds up to whole items: 6 bytes of width 4 give (6 + 3) / 4 = 2 items. The sum is done in 64
// bits so that a length near the int limit can't overflow.
int64_t itemCount(int length, int width) { return length <= 0 ? 0 : (int64_t{length} + width - 1) / width; }

} // namespace

QString VXMapDataEle::toString() const
{
    // The two-argument arg() fills both places in one pass, so a "%3" inside the type text isn't
    // taken for a placeholder.
    return QStringLiteral("length: %1 --- type: %2 --- value: %3").arg(length).arg(type, valueText(value));
}

VXPayloadMap::VXPayloadMap(std::initializer_list<Entry> entries)
{
    for (const auto& e : entries)
        insert(e.first, e.second);
}

void VXPayloadMap::insert(const QString& name, VXMapDataEle field)
{
    for (auto& e : _entries) {
        if (e.first == name) {
            e.second = std::move(field);
            return;
        }
    }
    _entries.emplace_back(name, std::move(field));
}

bool VXPayloadMap::contains(const QString& name) const { return find(name) != nullptr; }

// The pointer goes into the entry vector: inserting a new name can move the entries and leave it
// dangling.
const VXMapDataEle* VXPayloadMap::find(const QString& name) const
{
    for (const auto& e : _entries)
        if (e.first == name)
            return &e.second;
    return nullptr;
}

VXMessageManager& VXMessageManager::instance()
{
    static VXMessageManager manager;
    return manager;
}

VXByteList VXMessageManager::coverIntToList(int64_t value, int count)
{
    VXByteList out;
    if (count <= 0)
        return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Capped because shifting a 64-bit value by 64 or more is undefined; at 63 only copies of
        // the sign bit remain. With count 2, 300 gives 2C 01 and -2 gives FE FF.
        const int shift = std::min(8 * i, 63);
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
    }
    return out;
}

// The leading :: selects the free function; without it this method would call itself forever.
VXByteList VXMessageManager::coverFloatTocharList(double value) { return ::coverFloatTocharList(value); }

std::optional<VXByteList> VXMessageManager::makeDataList(const VXPayloadMap& payload) const
{
    VXByteList out;
    for (const auto& [name, field] : payload) {
        const QString& type = field.type;
        const int n = field.length;
        bool ok = true;
        if (type == QLatin1String("int")) {
            // On a mismatch ok stays true and no bytes are added, so the fields after this one
            // move forward in the message.
            if (const auto* v = std::get_if<int64_t>(&field.value)) {
                const VXByteList bytes = coverIntToList(*v, n);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        } else if (type == QLatin1String("string")) {
            if (const auto* v = std::get_if<QString>(&field.value)) {
                const QByteArray utf8 = v->toUtf8();
                // n counts UTF-8 bytes, not characters. Longer text is cut and shorter text is
                // filled with zeros: "ab" with n = 4 gives 61 62 00 00. Text that fills the field
                // has no terminating zero.
                for (int i = 0; i < n; ++i)
                    out.push_back(i < utf8.size() ? static_cast<uint8_t>(utf8[i]) : 0);
            }
        } else if (type == QLatin1String("charArray")) {
            if (n > 0) {
                const auto* items = std::get_if<std::vector<int64_t>>(&field.value);
                const auto* reals = std::get_if<std::vector<double>>(&field.value);
                // An empty list has no kind of its own; anything else must hold integers.
                if (!items && !(reals && reals->empty())) {
                    ok = false;
                } else {
                    for (int i = 0; i < n; ++i) {
                        // A short list is filled up with zeros here, whereas the int8, int16, int
                        // and float arrays reject one.
                        const bool has = items && static_cast<size_t>(i) < items->size();
                        out.push_back(has ? static_cast<uint8_t>((*items)[static_cast<size_t>(i)] & 0xFF) : 0);
                    }
                }
            }
        } else if (type == QLatin1String("float")) {
            // The field's length isn't consulted for a float. An integer value is rejected even if
            // it is whole, so callers must store 3.0, not 3.
            const auto* v = std::get_if<double>(&field.value);
            if (!v) {
                ok = false;
            } else {
                const VXByteList bytes = coverFloatTocharList(*v);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        } else if (type == QLatin1String("int8Array")) {
            ok = appendIntArray(out, field.value, itemCount(n, 1), 1);
        } else if (type == QLatin1String("int16Array")) {
            // The length is in bytes: 6 means three 16-bit items.
            ok = appendIntArray(out, field.value, itemCount(n, 2), 2);
        } else if (type == QLatin1String("intArray")) {
            ok = appendIntArray(out, field.value, itemCount(n, 4), 4);
        } else if (type == QLatin1String("floatArray")) {
            const int64_t count = itemCount(n, 4);
            if (count > 0) {
                const auto* items = std::get_if<std::vector<double>>(&field.value);
                if (!items || static_cast<int64_t>(items->size()) < count) {
                    ok = false;
                } else {
                    for (int64_t i = 0; i < count; ++i) {
                        const VXByteList bytes = coverFloatTocharList((*items)[static_cast<size_t>(i)]);
                        out.insert(out.end(), bytes.begin(), bytes.end());
                    }
                }
            }
        }
        // any other type name: nothing is appended for the field
        if (!ok) {
            qWarning().noquote() << "payload rejected at field" << name << ":" << field.toString();
            // The first bad field ends the encoding, and the bytes gathered so far are discarded
            // with out.
            return std::nullopt;
        }
    }
    return out;
}
