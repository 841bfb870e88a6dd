// Name clean-up for file names the user or the community gave us.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ExString {
public:
    // At most 16 characters; anything outside letters, digits, space and the allowed punctuation
    // becomes "X" (so does every character outside ASCII).
    static QString sanitizeFileName(const QString& text);
    // Every / ? \ * : . | " < > becomes "X"; no length limit. Apply it to a name without its
    // extension, since the full stop is replaced too.
    static QString exportSanitizeFileName(const QString& text);
    // A decimal integer with optional surrounding blanks and one leading sign; nothing else
    // reads (no hex, no exponent, no trailing text), and a value beyond 64 bits does not either.
    static std::optional<qint64> readDecimalInteger(const QString& text);
    // Every path's extension (the last "."-part of its file name, any case; a name without a dot
    // is its own extension) is one of `extensions` (given without the dot). No paths pass.
    static bool extensionsAmong(const QStringList& paths, const QStringList& extensions);
};
