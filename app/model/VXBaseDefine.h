// Byte codecs shared by every reader and writer of device payloads, patch sections and capture
// records: little-endian integers, two's complement signed values, IEEE-754 singles (FF FF FF FF
// reads as -1.0, the "unset" mark), fixed-length texts, a cursor read, the tempo range test, the
// 16-bit byte sum and the name escaping used in stored file names.
//
// The readers never read past the list they are given: bytes a list lacks count as absent (zero),
// so a short payload reads as a smaller value instead of touching foreign memory. Callers still
// check lengths where a short payload means a malformed message.
#pragma once

#include "model/VXByteList.h"
#include "model/VXDeviceModel.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using VXByteSpan = std::span<const uint8_t>;

// The first n bytes (1 to 8) as an n-byte little-endian two's complement integer.
int64_t CoverCharListToInt(VXByteSpan bytes, int n);
// The same rule for a list of integers of any kind (each item taken by its low 8 bits).
int64_t coverCharListToInt(std::span<const int> items, int n);
inline int64_t coverCharListToInt(VXByteSpan bytes, int n) { return CoverCharListToInt(bytes, n); }
// The list split into consecutive groups of n, each read as above; a trailing partial group is
// dropped.
std::vector<int64_t> coverIntListToSigned(VXByteSpan bytes, int n);

// A float from the first 4 bytes; FF FF FF FF gives -1.0.
double coverCharListToFloat(VXByteSpan bytes);
inline double CoverCharListToFloat(VXByteSpan bytes) { return coverCharListToFloat(bytes); }
// count floats from bytes 4i to 4i + 3.
std::vector<double> coverCharListToFloatList(VXByteSpan bytes, int count);

// Removes the first n items from the list and returns them; when the list is shorter, returns an
// empty list and leaves the list as it was.
VXByteList readDataWithLength(VXByteList& list, int n);

// The text of a zero-padded field: bytes 0 and 32 to 127 are kept up to the first other byte,
// the text ends at the first zero (unless the field starts with one), and an all-zero text is "".
QString getDataString(VXByteSpan bytes);

VXByteList coverIntToList1(int64_t value);
VXByteList coverIntToList2(int64_t value);
VXByteList coverIntToList4(int64_t value);
VXByteList coverIntToList8(int64_t value);
// The value rounded to single precision (an infinity beyond its range).
float toSingle(double value);
// The IEEE-754 single-precision bits of the value, little-endian.
VXByteList coverFloatTocharList(double value);
// Exactly 20 bytes: the UTF-8 encoding cut at 20 bytes or zero-padded to 20.
VXByteList stringToCharList(const QString& text);

// The valid tempo range, 40 to 300.
bool isRealBpm(int64_t value);
// 16-bit byte sum: the sum of all bytes AND 0xFFFF.
int calcCRC(VXByteSpan bytes);

// Escapes the twelve characters that cannot appear in stored file names. The table (including
// "(" -> "%25" and ")" -> "%26") is part of stored names and must never change.
QString strPathToUrlPath(const QString& text);
// The inverse replacement, in the same row order.
QString urlNameToStrName(const QString& text);

// Footswitch function lookups over the tables of vx_functions. Names are translated names.
// The code of a function name in kFSMapFunc, or -2 when the name is not a key.
int getFsValueWithName(const QString& name);
// The first name in kFSMapFunc's order with this code, or "error" when no row has it.
QString getFsFuncNameWithValue(int code);
// The position of a name in the external-footswitch list of the model, or -2 when the list does
// not offer it.
int getFSTapListIndexWithName(const QString& name, VXDeviceModel model);
// The position of a name in patchFsFuncList, or -2.
int getPatchFsFuncListIndexWithName(const QString& name);
// Whether a footswitch with this function code can carry MIDI messages; false for none.
bool fsControlHasMidi(std::optional<int> code);
