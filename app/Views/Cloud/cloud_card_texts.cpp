#include "Views/Cloud/cloud_card_texts.h"

#include "res/VXLocalizations.h"

#include <QRegularExpression>

namespace CloudCardTexts {

namespace {

QString partOrDash(const QString& text) { return text.isEmpty() ? QStringLiteral("-") : QStringLiteral("/ ") + text; }

} // namespace

QString credits(const QString& song, const QString& band, const QString& musicians)
{
    return (song.isEmpty() ? QStringLiteral("-") : song) + QLatin1Char(' ') + partOrDash(band) + QLatin1Char(' ') +
           partOrDash(musicians);
}

QString productLine(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry)) {
        const QString product =
            patch->product_id && !patch->product_id->name.isEmpty() ? patch->product_id->name : patch->product_name;
        return product + QStringLiteral(" (") + patch->version_no + QLatin1Char(')');
    }
    return std::get<ToneListElement>(entry).product_name.value_or(QString());
}

QString filesText(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return QString::number(patch->preset_num) + QLatin1Char(' ') + vxTr(QStringLiteral("file(s)"));
    return QString::number(std::get<ToneListElement>(entry).file_url.size()) + vxTr(QStringLiteral("file(s)"));
}

std::optional<QColor> fontColour(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return QColor::fromRgba(0xFF000000u | m.captured(1).toUInt(nullptr, 16));
}

std::optional<QColor> rgbaColour(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^rgba\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d+(?:\.\d+)?|\.\d+)\s*\)$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int r = m.captured(1).toInt();
    const int g = m.captured(2).toInt();
    const int b = m.captured(3).toInt();
    const double a = m.captured(4).toDouble();
    if (r > 255 || g > 255 || b > 255 || a > 1.0)
        return std::nullopt;
    return QColor(r, g, b, static_cast<int>(a * 255.0));
}

int64_t idOf(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return patch->id;
    return std::get<ToneListElement>(entry).id.value_or(0);
}

QString nameOf(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return patch->name;
    return std::get<ToneListElement>(entry).name.value_or(QString());
}

bool isTone(const CloudEntry& entry) { return std::holds_alternative<ToneListElement>(entry); }

QString authorOf(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return patch->author;
    return std::get<ToneListElement>(entry).nickname;
}

QString initialOf(const CloudEntry& entry)
{
    const QString author = authorOf(entry);
    if (author.isEmpty())
        return {};
    // A character outside the basic plane is two units: keep it whole.
    return author.left(author.at(0).isHighSurrogate() && author.size() > 1 ? 2 : 1);
}

QString avatarAddress(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return patch->avatar_url.is_string() ? QString::fromStdString(patch->avatar_url.get<std::string>()) : QString();
    return std::get<ToneListElement>(entry).avatar_url.value_or(QString());
}

QString categoryIconAddress(const CloudEntry& entry)
{
    if (const auto* tone = std::get_if<ToneListElement>(&entry))
        return tone->category_icon.value_or(QString());
    return {};
}

bool isLiked(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return patch->is_praise != 0;
    return std::get<ToneListElement>(entry).is_praise.value_or(0) != 0;
}

int64_t likes(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return patch->praise_num;
    return std::get<ToneListElement>(entry).praise_num.value_or(0);
}

int64_t downloads(const CloudEntry& entry)
{
    if (const auto* patch = std::get_if<VXModelCloudPreset>(&entry))
        return patch->download_num;
    return std::get<ToneListElement>(entry).download_num.value_or(0);
}

QString webLink(const QString& webBase, const CloudEntry& entry)
{
    return webBase + (isTone(entry) ? QStringLiteral("/toneInfo") : QStringLiteral("/presetInfo")) +
           QStringLiteral("?id=") + QString::number(idOf(entry));
}

} // namespace CloudCardTexts
