// Shared tables of footswitch functions, patch styles, import choices and the colour palette, and
// the version comparison every feature rule builds on.
//
// The name tables hold names already translated: each is built once, at its first use, through
// the translation lookup, so lookups by name expect translated names and a change of language
// takes effect after a restart.
#pragma once

#include "model/VXDeviceModel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

// 1 when a is newer than b, -1 when older, 0 when equal or when a part that must be compared does
// not read as a decimal integer. A text holding "B" (else "V") loses its first character first.
int compareVersion(const QString& a, const QString& b);

// An insertion-ordered map from a translated function name to its footswitch function code.
using VXFsFunctionMap = std::vector<std::pair<QString, int>>;

// The 56 footswitch functions (code -1 "FS OFF" to 55 "Func Max"; code 14 has no row).
const VXFsFunctionMap& kFSMapFunc();
// The 25 functions that can carry MIDI messages, with the same codes.
const VXFsFunctionMap& kFSMapFuncMidi();
// The external-footswitch choices of the given model (33, 34 or 33 names), built anew each call.
// A device of no known model gets the QX-720 list.
QStringList kFSTapList(VXDeviceModel model);
// The four modes of the patch footswitch (codes 51 to 54).
const QStringList& patchFsFuncList();
// The ten patch style names as the patch list stores them, untranslated.
const QStringList& listName_en();
// The same ten style names translated for display, in the same order.
const QStringList& listName();
// The patch list's import choices: 0 from the downloads store, 1 from disk.
const QStringList& listImport();
// The accent colour palette as ARGB values; the first is the default accent colour, and device
// colour index i is row i.
const std::vector<uint32_t>& vx_bgColors();

// Drops the cached tables so the next use translates them again (tests).
void resetFunctionTables();
