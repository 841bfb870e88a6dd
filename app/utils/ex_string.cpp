#include "utils/ex_string.h"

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
