// Name clean-up for file names the user or the community gave us.
#pragma once

#include <QString>

class ExString {
public:
    // At most 16 characters; anything outside letters, digits, space and the allowed punctuation
    // becomes "X" (so does every character outside ASCII).
    static QString sanitizeFileName(const QString& text);
    // Every / ? \ * : . | " < > becomes "X"; no length limit. Apply it to a name without its
    // extension, since the full stop is replaced too.
    static QString exportSanitizeFileName(const QString& text);
};
