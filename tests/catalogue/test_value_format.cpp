// Value formatting both ways, by value-format code.
#include "res/VXKnobValueFormat.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "res/VXLocalizations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using C = VXModelManagerCenter;

// Decodes the literal as UTF-8, which the tables need for "90°" and the Chinese words: read as
// Latin-1, the two bytes of the degree sign would become two characters and the comparison would
// fail.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// One row of the display direction: a format code, the raw value and precision handed to the
// formatter, and the exact text expected, unit and blanks included.
struct ToText {
    const char* code;
    double value;
    // Number of decimals, so 1.5 with 2 gives "1.50Hz". Rows with -1 that show a number hold whole
    // values, which then appear without a decimal point. List codes and ValToStr_047 pick their
    // text by position, so precision has no effect there.
    int precision;
    const char* text;
};

// The documented examples and the special values of every rule, as one table.
const ToText kToText[] = {
    {"ValToStr_022", 19, -1, "Off"},
    {"ValToStr_022", 250, 0, "250Hz"},
    {"ValToStr_022", 19.5, 1, "19.5Hz"},
    {"ValToStr_023", 20001, -1, "Off"},
    {"ValToStr_023", 8000, 0, "8000Hz"},
    {"ValToStr_025", 12.5, 1, "12.5ms"},
    {"ValToStr_150", 110, -1, "110ms"},
    {"ValToStr_030", 50, -1, "50%"},
    {"ValToStr_163", 33.3, 1, "33.3%"},
    {"ValToStr_164", 90, -1, "90°"},
    {"ValToStr_165", 45.5, 1, "45.5°"},
    {"ValToStr_032", 1.25, 2, "1.25Hz"},
    {"ValToStr_137", 440, 0, "440Hz"},
    {"ValToStr_039", -3.5, 1, "-3.5dB"},
    {"ValToStr_167", 6, -1, "6dB"},
    {"ValToStr_043", 0, -1, "Off"},
    {"ValToStr_043", 0.7, 1, "Off"},
    {"ValToStr_043", -0.5, 1, "Off"},
    {"ValToStr_043", 3.25, 2, "3.25"},
    {"ValToStr_047", 0, -1, "1"},
    {"ValToStr_047", 2.7, 3, "3"},
    {"ValToStr_047", -0.5, -1, "1"},
    {"ValToStr_059", 20.1, 1, "Limit"},
    {"ValToStr_059", 4, 0, "4:1"},
    {"ValToStr_060", 20.1, -1, "Limit"},
    {"ValToStr_060", 2.5, 1, "2.5:1"},
    {"ValToStr_072", 1200, -1, "1200Hz"},
    {"ValToStr_156", 8000, -1, "8000Hz"},
    {"ValToStr_152", 0.09, 2, "Off"},
    {"ValToStr_152", 1.5, 2, "1.50Hz"},
    {"ValToStr_088", 20, -1, "20 cents"},
    {"ValToStr_088", -12, -1, "-12 cents"},
    {"ValToStr_116", -61, 1, "Mute"},
    {"ValToStr_116", -60.5, 1, "-60.5dB"},
    {"ValToStr_117", -25, -1, "L-25"},
    {"ValToStr_117", 0, -1, "Center"},
    {"ValToStr_117", 30, -1, "R30"},
    {"ValToStr_000", 1.9, -1, "On"},
    {"ValToStr_000", 0, -1, "Off"},
    {"ValToStr_036", 2, -1, "Right"},
    {"ValToStr_173", 30, -1, "+2Oct"},
    {"ValToStr_190", 6, -1, "NAT High"},
    {"0x99999999", 0, -1, "1/1"},
    {"0x99999999", 10, -1, "1/16"},
    {"0x99999999", 4.99, -1, "1/4"},
    {"Channel", 17, -1, "Omni"},
    {"Channel", 0, -1, "OFF"}, // "OFF " as the English table shows it
    {"Channel", 5, -1, "5"},
    {"Command", 128, -1, "PC"},
    {"Command", 7, -1, "CC 7"},
    {"", 3.14159, 2, "3.14"},
    {"SomethingElse", 2, 1, "2.0"},
    {"", -0.0, 1, "0.0"},
    {"", 0.0, 0, "0"},
};

// The rows pin how each rule picks between a word and a number. Positions are truncated, not
// rounded: 4.99 in the note list is position 4, "1/4". ValToStr_047 truncates and then counts from
// one, so 2.7 becomes 2 and shows "3", while -0.5 becomes 0 and shows "1".
TEST(ValueToText, DocumentedExamplesAndSpecialValues)
{
    for (const auto& c : kToText)
        EXPECT_EQ(C::getControlsConversionValue(q(c.code), c.value, c.precision), q(c.text))
            << c.code << " " << c.value << " precision " << c.precision;
}

// Rounding from the exact binary value, halves away from zero, and the sign of zero.
TEST(ValueToText, PlainNumberRounding)
{
    // 1.005 gives "1.00" because the nearest double lies just below 1.005, whereas 0.125 is exact
    // in binary, a true half, and goes up to "0.13". A negative value that rounds to zero keeps
    // its sign (-0.04 gives "-0.0"), but negative zero itself shows none. Asking for 40 decimals
    // gives the same text as 20, so the precision is capped there.
    struct Case {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {5.0, -1, "5"},       {5.0, 1, "5.0"},      {0.5, 0, "1"},        {1.5, 0, "2"},
        {2.5, 0, "3"},        {-2.5, 0, "-3"},      {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"},
        {1.005, 2, "1.00"},   {9.995, 2, "9.99"},   {9.9951, 2, "10.00"}, {99.5, 0, "100"},
        {-0.04, 1, "-0.0"},   {-0.0, 0, "0"},       {0.0, 3, "0.000"},    {1e-320, 2, "0.00"},
        {123456789.0, 0, "123456789"}, {0.1, 20, "0.10000000000000000555"}, {0.1, 40, "0.10000000000000000555"},
        {1e21, 0, "1000000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::setValuePrecision(c.value, c.precision), q(c.text)) << c.value << " " << c.precision;
}

TEST(ValueToText, NonFiniteValuesNeverBreakFormatting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(C::setValuePrecision(nan, 2), q("NaN"));
    EXPECT_EQ(C::setValuePrecision(-inf, 2), q("-Infinity"));
    // A list code needs an integer position. Converting NaN or infinity to an integer is undefined
    // in C++, so such values have to be caught before the conversion; the result is an empty text.
    EXPECT_EQ(C::getControlsConversionValue(q("ValToStr_000"), nan), QString());
    EXPECT_EQ(C::getControlsConversionValue(q("ValToStr_047"), inf), QString());
    // This code shows a number rather than a position, so NaN comes out as plain number text and
    // is not taken for "Off".
    EXPECT_EQ(C::getControlsConversionValue(q("ValToStr_043"), nan, 1), q("NaN"));
}

// A list value whose truncated position lies outside its list has no text.
TEST(ValueToText, ListPositionOutsideItsListGivesNoText)
{
    // The rows lie just past either end or far away. -0.5 - 1 is -1.5, which truncates to -1, and
    // 31 follows the last position, 30, of ValToStr_173. 1e300 fits no integer type, so the range
    // has to be checked on the double, before the cast.
    struct Case {
        const char* code;
        double value;
    } cases[] = {
        {"ValToStr_000", 2},   {"ValToStr_000", -1},    {"ValToStr_000", -0.5 - 1}, {"ValToStr_173", 31},
        {"0x99999999", 11},    {"ValToStr_190", 1e300}, {"ValToStr_190", -1e300},   {"ValToStr_016", 5.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::getControlsConversionValue(q(c.code), c.value), QString()) << c.code << " " << c.value;
    // -0.5 truncates to position 0, which is inside the list.
    EXPECT_EQ(C::getControlsConversionValue(q("ValToStr_000"), -0.5), q("Off"));
}

// One row of the reading direction: the text as shown or typed, and the raw value it must give
// under that code.
struct ToValue {
    const char* code;
    const char* text;
    double value;
};

// A word that covers a special case reads back as one fixed value, such as 19 for "Off" under
// ValToStr_022 and 20001 under ValToStr_023. Units are cut at their first occurrence, so "12%34%"
// gives 12. In a list code, text that is no item is tried as a number ("3" gives 3) and otherwise
// gives 0. ValToStr_047 subtracts the one added for display, and text that is no whole number
// gives -1.
const ToValue kToValue[] = {
    {"ValToStr_022", "Off", 19},
    {"ValToStr_022", "250Hz", 250},
    {"ValToStr_023", "Off", 20001},
    {"ValToStr_023", "1200 Hz", 1200},
    {"ValToStr_025", "12.5ms", 12.5},
    {"ValToStr_030", "50%", 50},
    {"ValToStr_163", "12%34%", 12},
    {"ValToStr_163", "7", 7},
    {"ValToStr_164", "90°", 90},
    {"ValToStr_137", "440Hz", 440},
    {"ValToStr_039", "-3.5dB", -3.5},
    {"ValToStr_043", "Off", 0},
    {"ValToStr_043", "3.25", 3.25},
    {"ValToStr_047", "3", 2},
    {"ValToStr_047", " 1 ", 0},
    {"ValToStr_047", "2.5", -1},
    {"ValToStr_047", "abc", -1},
    {"ValToStr_059", "Limit", 20.1},
    {"ValToStr_059", "4:1", 4},
    {"ValToStr_152", "Off", 0.09},
    {"ValToStr_152", "1.50Hz", 1.5},
    {"ValToStr_088", "20 cents", 20},
    {"ValToStr_116", "Mute", -61},
    {"ValToStr_116", "-60.5dB", -60.5},
    {"ValToStr_117", "Center", 0},
    {"ValToStr_117", "L-25", -25},
    {"ValToStr_117", "R30", 30},
    {"ValToStr_036", "Right", 2},
    {"ValToStr_036", "3", 3},
    {"ValToStr_036", "Upward", 0},
    {"0x99999999", "1/8D", 8},
    {"Channel", "Omni", 17},
    {"Channel", "OFF", 0},
    {"Channel", "5", 4},
    {"Channel", "five", 0},
    {"Command", "PC", 128},
    {"Command", "CC 7", 0},
    {"Command", "7", 7},
    {"", " 1.5e1 ", 15},
    {"", "abc", 0},
    {"ValToStr_039", "loud", 0},
};

TEST(TextToValue, DocumentedExamplesAndSpecialWords)
{
    // Compares within a few units in the last place, since the values come from parsed decimals
    // such as 20.1.
    for (const auto& c : kToValue)
        EXPECT_DOUBLE_EQ(C::getControlsConversionValueNumber(q(c.code), q(c.text)), c.value) << c.code << " '" << c.text << "'";
}

// Every one of the 138 codes: a value shown with its code reads back as the same value.
TEST(TextToValue, EveryCodeRoundTrips)
{
    const QStringList codes = VXKnobValueFormat::valToStrCodes();
    // Stops the test on a changed count, so a code added or removed must be matched here.
    ASSERT_EQ(codes.size(), 138);
    for (const QString& code : codes) {
        // A null result means the code formats numbers instead of picking from a list; the two
        // kinds need different round trips.
        if (const QStringList* items = VXKnobValueFormat::listFor(code)) {
            for (qsizetype i = 0; i < items->size(); ++i) {
                const QString text = C::getControlsConversionValue(code, static_cast<double>(i));
                // Holds only while no translation replaces the items, so a test that sets a locale
                // must undo it.
                EXPECT_EQ(text, items->at(i));
                // Reading back finds the position by its text, so this also requires the items
                // within one list to differ from each other.
                EXPECT_EQ(C::getControlsConversionValueNumber(code, text), static_cast<double>(i)) << code.toStdString() << " " << i;
            }
            continue;
        }
        // One decimal shows all three values exactly, so the text loses nothing. None of them is a
        // special value from the tables above, such as 19, 20.1 or -61, which would turn into a
        // word.
        for (double v : {1.0, 7.5, 40.0}) {
            const QString text = C::getControlsConversionValue(code, v, 1);
            const double back = C::getControlsConversionValueNumber(code, text);
            // This code keeps only the whole position: 7.5 truncates to 7, shows "8" and reads
            // back as 7.
            if (code == QLatin1String("ValToStr_047"))
                EXPECT_EQ(back, std::trunc(v)) << code.toStdString();
            else if (code == QLatin1String("ValToStr_043") && v < 1)
                EXPECT_EQ(back, 0);
            else
                EXPECT_DOUBLE_EQ(back, v) << code.toStdString() << " " << text.toStdString();
        }
    }
    // Eleven note values, positions 0 to 10, in line with "1/16" at 10 and no text at 11 in the
    // tests above.
    EXPECT_EQ(VXKnobValueFormat::listFor(QStringLiteral("0x99999999"))->size(), 11);
    EXPECT_EQ(VXKnobValueFormat::listFor(QStringLiteral("ValToStr_039")), nullptr);
}

TEST(TextToValue, TranslatedWordsFollowTheTranslationTable)
{
    // The keys are the untranslated words exactly as the formatter looks them up, including the
    // trailing blank of "OFF ".
    VXLocalizations::sharedInstance().addTranslations(QStringLiteral("zh_CN"),
                                                      {{QStringLiteral("Mute"), QStringLiteral("静音")},
                                                       {QStringLiteral("OFF "), QStringLiteral("关")}});
    VXLocalizations::sharedInstance().setLocale(QStringLiteral("zh_CN"));
    EXPECT_EQ(C::getControlsConversionValue(q("ValToStr_116"), -61), q("静音"));
    // Reading compares with the word in the current language, so display and reading must use the
    // same locale.
    EXPECT_EQ(C::getControlsConversionValueNumber(q("ValToStr_116"), q("静音")), -61);
    EXPECT_EQ(C::getControlsConversionValue(q("Channel"), 0), q("关"));
    EXPECT_EQ(C::getControlsConversionValueNumber(q("Channel"), q("关")), 0);
    EXPECT_EQ(C::getControlsConversionValueNumber(q("ValToStr_116"), q("Mute")), 0); // untranslated word is no number
    // The shared instance outlives this test; without the reset, later tests in the same process
    // would still see Chinese words.
    VXLocalizations::resetSharedInstance();
    EXPECT_EQ(C::getControlsConversionValue(q("ValToStr_116"), -61), q("Mute"));
}

// The decimals match the digits after the point in the step's shortest text: 0.25 gives 2, and 2
// or 10, written "2.0" and "10.0", give 1. A step of exactly 1 is the exception and gives -1, so
// whole-step parameters show no decimal point.
TEST(Precision, OfAStep)
{
    struct Case {
        double step;
        int precision;
    } cases[] = {{1, -1}, {2, 1}, {0.5, 1}, {0.01, 2}, {0.25, 2}, {10, 1}, {0, 1}, {1e-7, -1}, {1.5e-7, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(C::getValuePrecision(c.step), c.precision) << c.step;
    EXPECT_EQ(C::getControlsConversionValue(q(""), 5.0, C::getValuePrecision(1)), q("5"));
    EXPECT_EQ(C::getControlsConversionValue(q(""), 5.0, C::getValuePrecision(0.5)), q("5.0"));
}

// The text has just enough digits to identify the double. Whole numbers gain ".0", while very
// small and very large values switch to an exponent: 0.000001 is still written out, 1.5e-7 is not.
TEST(Precision, ShortestText)
{
    EXPECT_EQ(VXKnobValueFormat::shortestText(1), q("1.0"));
    EXPECT_EQ(VXKnobValueFormat::shortestText(0.1), q("0.1"));
    EXPECT_EQ(VXKnobValueFormat::shortestText(123.456), q("123.456"));
    EXPECT_EQ(VXKnobValueFormat::shortestText(0.000001), q("0.000001"));
    EXPECT_EQ(VXKnobValueFormat::shortestText(1.5e-7), q("1.5e-7"));
    EXPECT_EQ(VXKnobValueFormat::shortestText(-2e21), q("-2e+21"));
}

// Surrounding blanks are accepted, but a comma, hexadecimal, "inf" and non-ASCII digits are not.
// The two range errors differ: 1e-400 underflows to a valid 0, while 1e400 overflows and is
// refused.
TEST(NumberText, DecimalSyntaxOnly)
{
    struct Case {
        const char* text;
        bool reads;
        double value;
    } cases[] = {
        {" 1.5 ", true, 1.5}, {"+2", true, 2},      {"-.5", true, -0.5}, {"1.", true, 1},    {"1e3", true, 1000},
        {"2E-2", true, 0.02}, {"1e-400", true, 0},  {"0", true, 0},      {"1e", false, 0},   {"inf", false, 0},
        {"nan", false, 0},    {"0x10", false, 0},   {"", false, 0},      {" ", false, 0},    {"1e400", false, 0},
        {"1 2", false, 0},    {".", false, 0},      {"--1", false, 0},   {"1,5", false, 0},  {"١", false, 0},
    };
    for (const auto& c : cases) {
        const auto v = VXKnobValueFormat::readNumber(q(c.text));
        EXPECT_EQ(v.has_value(), c.reads) << c.text;
        // The optional may be read only when it holds a value; a wrong acceptance or refusal has
        // already been reported by the check above.
        if (v && c.reads) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    EXPECT_EQ(VXKnobValueFormat::readInteger(q(" -12 ")), -12);
    EXPECT_FALSE(VXKnobValueFormat::readInteger(q("1.0")));
    // Beyond the range of a 64-bit integer, the text is refused rather than clamped or wrapped.
    EXPECT_FALSE(VXKnobValueFormat::readInteger(q("99999999999999999999")));
}

} // namespace
