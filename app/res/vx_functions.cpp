#include "res/vx_functions.h"

#include <QStringList>

#include <optional>

namespace {

QString prepareVersion(const QString& text)
{
    // Release texts are "V1.3.0"; beta texts carry a "B" somewhere. Only the first character goes,
    // whatever it is, because that is how stored thresholds were written.
    if (text.contains(QLatin1Char('B')) || text.contains(QLatin1Char('V')))
        return text.mid(1);
    return text;
}

// A decimal integer with optional surrounding blanks and sign; nothing else reads.
std::optional<qlonglong> readPart(const QString& part)
{
    const QString t = part.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        i = 1;
    if (i >= t.size())
        return std::nullopt;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

int compareVersion(const QString& a, const QString& b)
{
    const QStringList pa = prepareVersion(a).split(QLatin1Char('.'));
    const QStringList pb = prepareVersion(b).split(QLatin1Char('.'));
    const qsizetype common = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < common; ++i) {
        const auto x = readPart(pa[i]);
        const auto y = readPart(pb[i]);
        if (!x || !y)
            return 0;
        if (*x > *y)
            return 1;
        if (*x < *y)
            return -1;
    }
    const QStringList& longer = pa.size() > pb.size() ? pa : pb;
    const int sign = pa.size() > pb.size() ? 1 : -1;
    for (qsizetype i = common; i < longer.size(); ++i) {
        const auto x = readPart(longer[i]);
        if (!x)
            return 0;
        if (*x > 0)
            return sign;
    }
    return 0;
}
