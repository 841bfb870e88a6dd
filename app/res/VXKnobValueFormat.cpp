/*
 * Converts knob values to the text shown and typed text back to values, with a code string
 * choosing the format. The code is looked up in one index that merges the unit rules with the list
 * tables; a code found there goes to a switch, and one without a rule goes to the general
 * functions, which know two codes by name and treat the rest as plain numbers. A new rule needs a
 * branch in both switches, or it falls through to the general functions. The indexes are built on
 * first use and do not change afterwards.
 */
#include "res/VXKnobValueFormat.h"

#include "res/VXLocalizations.h"
#include "utils/ex_string.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

// The QtInfoMsg threshold keeps this category's debug lines silent unless logging rules turn them
// on.
Q_LOGGING_CATEGORY(lcKnobFormat, "vx.catalogue.format", QtInfoMsg)

namespace VXKnobValueFormat {
namespace {

// What a code does with a value, besides the plain number.
enum class Rule {
    offAt19Hz,      // "Off" at 19, else N Hz
    offAt20001Hz,   // "Off" at 20001, else N Hz
    ms,
    percent,
    degree,
    hz,
    dB,
    offAtZero,      // "Off" when the whole part is 0, else the general rule
    plusOne,        // whole part + 1
    limitAt20_1,    // "Limit" at 20.1, else N:1
    offAt0_09Hz,    // "Off" at 0.09, else N Hz
    cents,
    muteAtMinus61,  // translated "Mute" at -61, else N dB
    pan,            // "Center", "L" N, "R" N
    list,
};

struct ListEntry {
    const char* code;
    QStringList items;
};

const std::vector<ListEntry>& listTable()
{
    // The entries come from the included file, one initialiser per code. The vector is const and
    // static, so the addresses of its lists stay valid and can be kept by listIndex() and handed
    // out by listFor().
    static const std::vector<ListEntry> table = {
#include "res/VXKnobValueLists.inc"
    };
    return table;
}

const QHash<QString, const QStringList*>& listIndex()
{
    static const QHash<QString, const QStringList*> index = [] {
        QHash<QString, const QStringList*> h;
        for (const auto& e : listTable())
            h.insert(QString::fromLatin1(e.code), &e.items);
        return h;
    }();
    return index;
}

const QHash<QString, Rule>& ruleIndex()
{
    static const QHash<QString, Rule> index = [] {
        QHash<QString, Rule> h;
        auto add = [&h](std::initializer_list<int> numbers, Rule rule) {
            // Codes carry the number padded to three digits, so 22 is stored as "ValToStr_022"; an
            // unpadded code would not be found and would be shown as a plain number.
            for (int n : numbers)
                h.insert(QStringLiteral("ValToStr_%1").arg(n, 3, 10, QLatin1Char('0')), rule);
        };
        add({22}, Rule::offAt19Hz);
        add({23}, Rule::offAt20001Hz);
        add({25, 40, 63, 64, 65, 66, 115, 130, 136, 150}, Rule::ms);
        add({30, 163}, Rule::percent);
        add({164, 165}, Rule::degree);
        add({32, 33, 34, 35, 137, 72, 78, 105, 106, 107, 108, 142, 144, 147, 156}, Rule::hz);
        add({39, 57, 58, 61, 62, 70, 101, 126, 140, 167}, Rule::dB);
        add({43}, Rule::offAtZero);
        add({47}, Rule::plusOne);
        add({59, 60}, Rule::limitAt20_1);
        add({152}, Rule::offAt0_09Hz);
        add({88}, Rule::cents);
        add({116}, Rule::muteAtMinus61);
        add({117}, Rule::pan);
        // Lists go in last and insert() replaces, so a code that has both a unit rule and a list
        // is treated as a list.
        for (auto it = listIndex().cbegin(); it != listIndex().cend(); ++it)
            h.insert(it.key(), Rule::list);
        return h;
    }();
    return index;
}

std::optional<Rule> ruleFor(const QString& code)
{
    const auto& index = ruleIndex();
    auto it = index.constFind(code);
    if (it == index.cend())
        return std::nullopt;
    return *it;
}

QString withoutAll(QString text, const QString& part)
{
    return text.remove(part);
}

double readOrZero(const QString& text)
{
    // Unreadable text counts as 0 and gives the caller no sign of it; use readNumber() where the
    // difference matters.
    return readNumber(text).value_or(0.0);
}

QString beforeFirst(const QString& text, const QString& mark)
{
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.left(at);
}

// "Mute" and "OFF " are shown, and so typed back, in the user's language.
QString translate(const QString& key)
{
    return vxTr(key);
}

} // namespace

// Rounds halves away from zero on the exact binary value, without relying on printf's own
// rounding: 2.5 at precision 0 gives "3", but 1.005 at precision 2 gives "1.00", because the
// double lies just below 1.005. The precision is held to 0 to 20, so the -1 of precisionOfStep()
// means no decimals.
QString plainNumber(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const int n = std::clamp(precision, 0, 20);
    const double magnitude = std::fabs(value);
    // Enough digits to hold the exact binary value: a double has at most 53 - exponent binary
    // fraction digits, and each needs one decimal digit. printf writes them exactly.
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    // For 2.5 the exponent is 2, which gives 51 digits. Very large values need none, so the next
    // line still asks for n + 1 to make sure the digit that decides the rounding exists.
    const int exactDigits = std::max(0, 53 - exponent);
    const int digits = std::max(exactDigits, n + 1);
    // The 400 spare characters cover the whole part, which can reach 309 digits for the largest
    // double, with the point and the closing zero.
    std::vector<char> buf(static_cast<size_t>(digits) + 400);
    std::snprintf(buf.data(), buf.size(), "%.*f", digits, magnitude);
    std::string text(buf.data());
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    fraction.resize(static_cast<size_t>(digits), '0');
    // Looking at one digit is enough because the expansion is exact and not already rounded; a
    // digit of 5 or more means half or above.
    const bool roundUp = fraction[static_cast<size_t>(n)] >= '5';
    std::string kept = whole + fraction.substr(0, static_cast<size_t>(n));
    // The carry runs over whole and fraction digits together, with the point left out. 9.96 at
    // precision 1 is kept as "99", turns into "00", and gets a leading 1 to become "100".
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<size_t>(i)] == '9') {
                kept[static_cast<size_t>(i)] = '0';
            } else {
                ++kept[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    // Measured from the right, because the carry may have lengthened the whole part: "100" with
    // one decimal splits into "10" and "0", giving "10.0".
    const size_t wholeLength = kept.size() - static_cast<size_t>(n);
    std::string result = kept.substr(0, wholeLength);
    if (n > 0)
        result += "." + kept.substr(wholeLength);
    // Exactly zero carries no sign; anything below zero keeps its minus even when it rounds to 0.
    if (value < 0)
        result.insert(result.begin(), '-');
    return QString::fromLatin1(result.c_str());
}

// Writes the fewest digits that read back as the same double, and keeps ".0" on whole numbers
// outside exponent form. precisionOfStep() counts the decimals of this text, so its layout matters
// beyond display.
QString shortestText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buf[64];
    // Scientific form without a precision gives the shortest digits in one fixed layout, which the
    // code below then arranges itself. The sign is left out here and put back at the end.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci is d[.ddd]e±xx: split into significant digits and the decimal exponent.
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exp10 = std::stoi(sci.substr(e + 1));
    std::string out;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        // Places the point among the digits. 0.05 has digits "5" and pointAt -1, giving "0.05";
        // 12.5 has "125" and 2, giving "12.5"; 250 has "25" and 3, so one zero is filled in before
        // ".0".
        const int pointAt = exp10 + 1; // digits before the point
        if (pointAt <= 0) {
            out = "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
        } else if (pointAt >= static_cast<int>(digits.size())) {
            out = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
        }
    } else {
        // Outside 1e-6 up to 1e21 the exponent form is used, with a sign and no padding: "1e-7",
        // "1e+21".
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "e" + std::string(exp10 < 0 ? "-" : "+") + std::to_string(std::abs(exp10));
    }
    if (value < 0)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.c_str());
}

// Counts the decimals a step needs: 0.05 gives 2 and 0.5 gives 1. A step of 1 gives -1, as does a
// text without a point such as "1e-7", while other whole steps such as 2 give 1 because their text
// ends in ".0".
int precisionOfStep(double step)
{
    QString text = shortestText(step);
    if (text == QLatin1String("1.0"))
        text = QStringLiteral("1");
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return -1;
    return static_cast<int>(text.size()) - point - 1;
}

std::optional<double> readNumber(const QString& text)
{
    // Catalogue loading reads thousands of these, so the common case stays off the heap.
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    std::string body;
    body.reserve(static_cast<size_t>(t.size()) + 4);
    qsizetype i = 0;
    const auto at = [&t](qsizetype k) { return t.at(k).unicode(); };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    bool negative = false;
    // The sign is kept apart and applied at the end, since from_chars does not accept a leading
    // plus.
    if (at(0) == u'+' || at(0) == u'-') {
        negative = at(0) == u'-';
        ++i;
    }
    // Check the shape ourselves: from_chars alone would also take "inf", "nan" and hex forms.
    const qsizetype intStart = i;
    while (i < t.size() && isDigit(at(i)))
        body += static_cast<char>(at(i++));
    // Missing parts are filled with a zero, so ".5" becomes "0.5" and "5." becomes "5.0". A lone
    // "." or sign is refused further down, because no real digit was seen on either side.
    const bool hasInt = i > intStart;
    if (!hasInt)
        body += '0';
    bool hasFrac = false;
    if (i < t.size() && at(i) == u'.') {
        ++i;
        body += '.';
        while (i < t.size() && isDigit(at(i))) {
            body += static_cast<char>(at(i++));
            hasFrac = true;
        }
        if (!hasFrac)
            body += '0';
    }
    if (!hasInt && !hasFrac)
        return std::nullopt;
    // Taken before the exponent is added, so that its digits do not count. The range check below
    // needs it to tell a zero with a huge exponent from a number that is too large.
    const bool zeroMantissa = body.find_first_not_of("0.") == std::string::npos;
    bool negativeExponent = false;
    if (i < t.size() && (at(i) == u'e' || at(i) == u'E')) {
        ++i;
        body += 'e';
        if (i < t.size() && (at(i) == u'+' || at(i) == u'-')) {
            negativeExponent = at(i) == u'-';
            if (negativeExponent)
                body += '-';
            ++i;
        }
        const qsizetype expStart = i;
        while (i < t.size() && isDigit(at(i)))
            body += static_cast<char>(at(i++));
        if (i == expStart)
            return std::nullopt;
    }
    // Anything left over refuses the whole text, so "12 Hz" has no value here; units have to be
    // stripped by the caller. The space that remains after stripping is trimmed.
    if (i != t.size())
        return std::nullopt;
    double value = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    // So "1e-400" reads as 0 and "1e400" has no value.
    if (res.ec == std::errc::result_out_of_range) {
        // Too small reads as zero, as any decimal reader would round it; too large has no value.
        if (!(zeroMantissa || negativeExponent))
            return std::nullopt;
        value = 0;
    } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<qint64> readInteger(const QString& text)
{
    return ExString::readDecimalInteger(text);
}

// Returns null for a code without a list. The pointer goes into the static table, so the caller
// neither owns nor frees it.
const QStringList* listFor(const QString& code)
{
    const auto& index = listIndex();
    auto it = index.constFind(code);
    return it == index.cend() ? nullptr : *it;
}

QStringList valToStrCodes()
{
    QStringList codes;
    for (auto it = ruleIndex().cbegin(); it != ruleIndex().cend(); ++it)
        if (it.key().startsWith(QLatin1String("ValToStr_")))
            codes.append(it.key());
    // QHash gives its keys in no fixed order, so they are sorted to make the result repeatable.
    codes.sort();
    return codes;
}

QString valueToTextGeneral(const QString& code, double value, int precision)
{
    if (code == QLatin1String("Channel")) {
        if (value == 17)
            return QStringLiteral("Omni");
        if (value == 0)
            return translate(QStringLiteral("OFF "));
        return plainNumber(value, precision);
    }
    if (code == QLatin1String("Command")) {
        if (value == 128)
            return QStringLiteral("PC");
        return QStringLiteral("CC ") + plainNumber(value, precision);
    }
    return plainNumber(value, precision);
}

// Special values are compared exactly and before the unit is added, so 19 shows "Off" under its
// rule while 20 shows "20Hz". Codes without a rule take the general path.
QString valueToText(const QString& code, double value, int precision)
{
    const auto rule = ruleFor(code);
    if (!rule)
        return valueToTextGeneral(code, value, precision);
    const auto N = [&] { return plainNumber(value, precision); };
    switch (*rule) {
    case Rule::offAt19Hz:
        return value == 19 ? QStringLiteral("Off") : N() + QStringLiteral("Hz");
    case Rule::offAt20001Hz:
        return value == 20001 ? QStringLiteral("Off") : N() + QStringLiteral("Hz");
    case Rule::ms:
        return N() + QStringLiteral("ms");
    case Rule::percent:
        return N() + QStringLiteral("%");
    case Rule::degree:
        return N() + QStringLiteral("°");
    case Rule::hz:
        return N() + QStringLiteral("Hz");
    case Rule::dB:
        qCDebug(lcKnobFormat) << "value:" << value;
        return N() + QStringLiteral("dB");
    case Rule::offAtZero:
        // Truncation sends everything between -1 and 1 to "Off", so 0.9 is off and 1 is shown as a
        // number.
        if (std::isfinite(value) && std::trunc(value) == 0)
            return QStringLiteral("Off");
        return valueToTextGeneral(code, value, precision);
    case Rule::plusOne: {
        if (!std::isfinite(value))
            return QString();
        // Whole part plus one; saturate rather than overflow on absurd values.
        const double whole = std::trunc(value) + 1;
        // Casting a double beyond the range of qint64 is undefined, so such values are printed by
        // plainNumber(). An ordinary 4.7 is cut to 4 and shown as "5".
        if (std::fabs(whole) >= 9.0e18)
            return plainNumber(whole, 0);
        return QString::number(static_cast<qint64>(whole));
    }
    case Rule::limitAt20_1:
        // Only the double nearest to 20.1 matches, which is the same one that textToValue()
        // returns for "Limit".
        return value == 20.1 ? QStringLiteral("Limit") : N() + QStringLiteral(":1");
    case Rule::offAt0_09Hz:
        return value == 0.09 ? QStringLiteral("Off") : N() + QStringLiteral("Hz");
    case Rule::cents:
        return N() + QStringLiteral(" cents");
    case Rule::muteAtMinus61:
        return value == -61 ? translate(QStringLiteral("Mute")) : N() + QStringLiteral("dB");
    case Rule::pan:
        if (value == 0)
            return QStringLiteral("Center");
        // The number keeps its minus, so -10 shows as "L-10"; textToValue() strips the letter and
        // gets -10 back.
        return (value < 0 ? QStringLiteral("L") : QStringLiteral("R")) + N();
    case Rule::list: {
        // A position outside the list (or a value that is no number) has no text.
        const QStringList* items = listFor(code);
        if (!items || !std::isfinite(value))
            return QString();
        // The range is checked while the position is still a double, so the cast below cannot
        // overflow. A value of 2.9 picks the item at index 2.
        const double position = std::trunc(value);
        if (position < 0 || position >= static_cast<double>(items->size()))
            return QString();
        return items->at(static_cast<qsizetype>(position));
    }
    }
    return valueToTextGeneral(code, value, precision);
}

double textToValueGeneral(const QString& code, const QString& text)
{
    if (code == QLatin1String("Channel")) {
        if (text == QLatin1String("Omni"))
            return 17;
        if (text == translate(QStringLiteral("OFF ")))
            return 0;
        const auto v = readNumber(text);
        return v ? *v - 1 : 0;
    }
    if (code == QLatin1String("Command")) {
        if (text == QLatin1String("PC"))
            return 128;
        return readOrZero(text);
    }
    return readOrZero(text);
}

// Special words must match exactly, including case and spaces. Otherwise the unit is removed and
// the rest is read as a number, so text that is just a number works without its unit, and
// unreadable text gives 0 under most rules.
double textToValue(const QString& code, const QString& text)
{
    const auto rule = ruleFor(code);
    if (!rule)
        return textToValueGeneral(code, text);
    const QString hz = QStringLiteral("Hz");
    switch (*rule) {
    case Rule::offAt19Hz:
        return text == QLatin1String("Off") ? 19 : readOrZero(withoutAll(text, hz));
    case Rule::offAt20001Hz:
        return text == QLatin1String("Off") ? 20001 : readOrZero(withoutAll(text, hz));
    case Rule::ms:
        return readOrZero(withoutAll(text, QStringLiteral("ms")));
    case Rule::percent:
        // The text is cut at the first mark, so what follows is ignored: "50% wet" reads as 50.
        // Rules that remove the unit instead would be left with "50 wet", which reads as 0.
        return readOrZero(beforeFirst(text, QStringLiteral("%")));
    case Rule::degree:
        return readOrZero(beforeFirst(text, QStringLiteral("°")));
    case Rule::hz:
        return readOrZero(withoutAll(text, hz));
    case Rule::dB:
        return readOrZero(withoutAll(text, QStringLiteral("dB")));
    case Rule::offAtZero:
        return text == QLatin1String("Off") ? 0 : textToValueGeneral(code, text);
    case Rule::plusOne: {
        const auto v = readInteger(text);
        // Subtracting 1 from the smallest qint64 would overflow, so it gives -1, as does text that
        // is no whole number. "5" gives 4, the reverse of the display.
        if (!v || *v == std::numeric_limits<qint64>::min())
            return -1;
        return static_cast<double>(*v - 1);
    }
    case Rule::limitAt20_1:
        return text == QLatin1String("Limit") ? 20.1 : readOrZero(withoutAll(text, QStringLiteral(":1")));
    case Rule::offAt0_09Hz:
        return text == QLatin1String("Off") ? 0.09 : readOrZero(withoutAll(text, hz));
    case Rule::cents:
        return readOrZero(withoutAll(text, QStringLiteral("cents")));
    case Rule::muteAtMinus61:
        return text == translate(QStringLiteral("Mute")) ? -61 : readOrZero(withoutAll(text, QStringLiteral("dB")));
    case Rule::pan:
        if (text == QLatin1String("Center"))
            return 0;
        return readOrZero(withoutAll(withoutAll(text, QStringLiteral("L")), QStringLiteral("R")));
    case Rule::list: {
        const QStringList* items = listFor(code);
        // The first match wins if a list holds a text twice. Text that is not in the list is read
        // as a number, so a typed position also works unless it is itself an item.
        const qsizetype at = items ? items->indexOf(text) : -1;
        return at >= 0 ? static_cast<double>(at) : textToValueGeneral(code, text);
    }
    }
    return textToValueGeneral(code, text);
}

} // namespace VXKnobValueFormat
