/*
 * Cleans file names by replacing unwanted characters one for one with "X", and checks typed
 * numbers and file extensions. The functions keep no state between calls beyond constant character
 * tables.
 */
#include "utils/ex_string.h"

#include <QFileInfo>

namespace {

bool allowedInName(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u' ')
        return true;
    static const QString punctuation = QStringLiteral("~!@#%.&^*,?_+-\\'();:<=>[]{}|$`");
    return punctuation.contains(c);
}

} // namespace

QString ExString::sanitizeFileName(const QString& text)
{
    // Counts UTF-16 units, so an emoji stored as a surrogate pair uses two of the 16 and becomes
    // "XX".
    QString out = text.left(16);
    for (QChar& c : out)
        if (!allowedInName(c))
            c = QLatin1Char('X');
    return out;
}

QString ExString::exportSanitizeFileName(const QString& text)
{
    static const QString replaced = QStringLiteral("/?\\*:.|\"<>");
    QString out = text;
    for (QChar& c : out)
        if (replaced.contains(c))
            c = QLatin1Char('X');
    return out;
}

std::optional<qint64> ExString::readDecimalInteger(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Checked by hand so that just ASCII digits and a leading sign pass; "12a" and "1 2" stop
    // here.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    // Still rejects what the loop lets through: a lone "-", or 9223372036854775808, one above the
    // largest 64-bit value.
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

bool ExString::extensionsAmong(const QStringList& paths, const QStringList& extensions)
{
    QStringList allowed;
    for (const QString& e : extensions)
        allowed << e.toLower();
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // "song.tar.GZ" gives "gz", "README" gives "readme", and "song." gives an empty extension.
        const QString extension = (dot < 0 ? name : name.mid(dot + 1)).toLower();
        if (!allowed.contains(extension))
            return false;
    }
    return true;
}
