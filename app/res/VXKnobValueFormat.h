// How a parameter value is shown as text and how a shown or typed text is read back, by the
// parameter's value-format code. Pure functions: the only outside input is the translation of the
// two words "Mute" and "OFF ".
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace VXKnobValueFormat {

// The code a synchronised parameter takes: its value is a note length of the tempo.
inline constexpr const char* kSyncCode = "0x99999999";

// N(v, n): v with n digits after the point (none for n <= 0), rounded from the exact binary value
// with an exact half away from zero. Zero is written unsigned; a negative value that rounds to
// zero keeps its minus. Precisions above 20 are taken as 20.
QString plainNumber(double value, int precision);

// Digits after the point implied by a step: the step's shortest round-trip text ("1.0", "0.25",
// "1e-7"), "1.0" counted as "1"; -1 when the text has no point.
int precisionOfStep(double step);
// The shortest round-trip text of a real, whole numbers with ".0", exponent form below 1e-6 and
// from 1e21 on ("1e-7", "1.5e+21").
QString shortestText(double value);

// A decimal number with optional sign, fraction and exponent; surrounding blanks allowed. No
// value for anything else, including infinities, NaN and numbers outside the range of a double.
std::optional<double> readNumber(const QString& text);
// A whole decimal number (optional sign, surrounding blanks) that fits 64 bits.
std::optional<qint64> readInteger(const QString& text);

QString valueToText(const QString& code, double value, int precision = -1);
QString valueToTextGeneral(const QString& code, double value, int precision);
double textToValue(const QString& code, const QString& text);
double textToValueGeneral(const QString& code, const QString& text);

// The fixed list of a list code (or of the synchronised code); nullptr for every other code.
const QStringList* listFor(const QString& code);
// Every code with a rule of its own of the "ValToStr_" kind (138 codes).
QStringList valToStrCodes();

} // namespace VXKnobValueFormat
