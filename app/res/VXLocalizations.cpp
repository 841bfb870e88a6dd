#include "res/VXLocalizations.h"

#include <memory>

namespace {
std::unique_ptr<VXLocalizations>& slot()
{
    static std::unique_ptr<VXLocalizations> instance;
    return instance;
}
} // namespace

VXLocalizations::VXLocalizations() : _locale(QStringLiteral("en_US"))
{
    // The one English wording the footswitch tables rely on; everything else maps to itself
    // until the UI kit loads the full tables.
    _tables[QStringLiteral("en_US")].insert(QStringLiteral("FS OFF"), QStringLiteral("OFF"));
}

VXLocalizations& VXLocalizations::sharedInstance()
{
    auto& s = slot();
    if (!s)
        s.reset(new VXLocalizations());
    return *s;
}

void VXLocalizations::resetSharedInstance() { slot().reset(); }

void VXLocalizations::setLocale(const QString& locale) { _locale = locale; }

void VXLocalizations::addTranslations(const QString& locale, const QHash<QString, QString>& entries)
{
    auto& table = _tables[locale];
    for (auto it = entries.begin(); it != entries.end(); ++it)
        table.insert(it.key(), it.value());
}

QString VXLocalizations::translate(const QString& key) const
{
    const auto table = _tables.constFind(_locale);
    if (table == _tables.constEnd())
        return key;
    return table->value(key, key);
}

QString vxTr(const QString& key) { return VXLocalizations::sharedInstance().translate(key); }
