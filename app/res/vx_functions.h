// Shared tables of footswitch functions, patch styles, import choices and the colour palette, and
// the version comparison every feature rule builds on.
#pragma once

#include <QString>

// 1 when a is newer than b, -1 when older, 0 when equal or when a part that must be compared does
// not read as a decimal integer. A text holding "B" (else "V") loses its first character first.
int compareVersion(const QString& a, const QString& b);
