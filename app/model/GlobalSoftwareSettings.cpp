/*
 * Keeps three flags in memory in front of the preference store, while font size, accent colour and
 * language are read from the store on each call. Flag setters write the store first and signal
 * only when the value held differs. Look setters emit no signal themselves: they fire a bus event,
 * and the subscriptions made in the constructor turn it into this object's signal, so a look event
 * fired elsewhere on the same bus reaches the screens too. Each store access is guarded by isOpen.
 */
#include "model/GlobalSoftwareSettings.h"

#include "res/colors.h"
#include "res/font.h"
#include "res/look_preferences.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/sp_utils.h"

#include <QLocale>

GlobalSoftwareSettings::GlobalSoftwareSettings(EventBus& bus, QObject* parent)
    : QObject(parent), _bus(bus), _systemLanguage(QLocale::languageToCode(QLocale::system().language()))
{
    // The Software Settings page announces a new look on the bus; the screens bound to this
    // service hear it here, in the bus's order.
    _accent = bus.subscribe<VXAppMainColorEvent>([this](const VXAppMainColorEvent&) { Q_EMIT accentColourChanged(); });
    _fontSize = bus.subscribe<VXFontSizeEvent>([this](const VXFontSizeEvent&) { Q_EMIT fontSizeChanged(); });
}

GlobalSoftwareSettings::~GlobalSoftwareSettings() = default;

bool GlobalSoftwareSettings::isOpen() const { return PreferenceUtils::isInitialized(); }

// The value held is passed as the fallback, so a missing key leaves it alone. The first two flags
// are replaced without a signal, so whatever reads them before this call must read them again.
void GlobalSoftwareSettings::loadFromPreferences()
{
    if (!isOpen())
        return;
    _modelNoteVisibility = PreferenceUtils::getBool(QString::fromLatin1(kModelNoteVisibilityKey), _modelNoteVisibility);
    _categoryList = PreferenceUtils::getBool(QString::fromLatin1(kCategoryListKey), _categoryList);
    const bool first = PreferenceUtils::getBool(QString::fromLatin1(kFirstInstallationKey), _firstInstallation);
    if (first != _firstInstallation) {
        _firstInstallation = first;
        Q_EMIT firstInstallationChanged(first);
    }
}

void GlobalSoftwareSettings::finishFirstInstallation()
{
    // Taken before the flag drops, so a second call writes the preference again but emits nothing.
    const bool changed = _firstInstallation;
    _firstInstallation = false;
    if (isOpen())
        PreferenceUtils::setBool(QString::fromLatin1(kFirstInstallationKey), false);
    if (changed)
        Q_EMIT firstInstallationChanged(false);
}

void GlobalSoftwareSettings::setCategoryList(bool on)
{
    // Written ahead of the equality check, so choosing the value already held still puts the key
    // in the store.
    if (isOpen())
        PreferenceUtils::setBool(QString::fromLatin1(kCategoryListKey), on);
    if (on == _categoryList)
        return;
    _categoryList = on;
    Q_EMIT categoryListChanged(on);
}

void GlobalSoftwareSettings::setModelNoteVisibility(bool on)
{
    if (isOpen())
        PreferenceUtils::setBool(QString::fromLatin1(kModelNoteVisibilityKey), on);
    if (on == _modelNoteVisibility)
        return;
    _modelNoteVisibility = on;
    Q_EMIT modelNoteVisibilityChanged(on);
}

void GlobalSoftwareSettings::saveWindowSize(QSizeF size)
{
    // QSizeF counts a zero width or height as valid, so isEmpty is needed to drop a size such as
    // 800 x 0.
    if (!isOpen() || !size.isValid() || size.isEmpty())
        return;
    PreferenceUtils::setDouble(QString::fromLatin1(VXPrefKeys::windowWidth), size.width());
    PreferenceUtils::setDouble(QString::fromLatin1(VXPrefKeys::windowHeight), size.height());
}

void GlobalSoftwareSettings::applyLook()
{
    // Font size and accent colour before anything is drawn; the defaults when the store is not open.
    if (isOpen())
        VXLook::applyPreferences();
}

int GlobalSoftwareSettings::fontSizeIndex() const
{
    const int64_t stored = isOpen() ? PreferenceUtils::getInt(QString::fromLatin1(VXPrefKeys::fontSize),
                                                              VXPrefKeys::defaultFontSize)
                                    : VXPrefKeys::defaultFontSize;
    // The range is checked on the 64-bit value before narrowing: 4294967297 would become 1 as an
    // int, but here it gives the default.
    return stored >= 0 && stored <= 2 ? int(stored) : int(VXPrefKeys::defaultFontSize);
}

void GlobalSoftwareSettings::setFontSizeIndex(int index)
{
    // A refused step returns before the store, the fonts or the bus are touched.
    if (!VXFonts::setDeltaFromPreference(index))
        return;
    if (isOpen())
        PreferenceUtils::setInt(QString::fromLatin1(VXPrefKeys::fontSize), index);
    VXFonts::setAllFont();
    // Fired last, so listeners that redraw find the new fonts already set.
    _bus.fire(VXFontSizeEvent{});
}

uint32_t GlobalSoftwareSettings::accentColour() const
{
    const int64_t stored = isOpen() ? PreferenceUtils::getInt(QString::fromLatin1(VXPrefKeys::colorId),
                                                              VXPrefKeys::defaultColorId)
                                    : VXPrefKeys::defaultColorId;
    // Keeps the low 32 bits, so opaque black reads as 0xFF000000 whether it was stored as
    // 4278190080 or as -16777216.
    return uint32_t(stored & 0xFFFFFFFFll);
}

void GlobalSoftwareSettings::setAccentColour(uint32_t argb)
{
    if (isOpen())
        PreferenceUtils::setInt(QString::fromLatin1(VXPrefKeys::colorId), int64_t(argb));
    VXColors::setAppMainColor(argb);
    _bus.fire(VXAppMainColorEvent{});
}

QString GlobalSoftwareSettings::language() const
{
    const QString stored =
        isOpen() ? PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::softwareLanguage)) : QString();
    return stored.isEmpty() ? _systemLanguage : stored;
}

void GlobalSoftwareSettings::setLanguage(const QString& code)
{
    if (isOpen())
        PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::softwareLanguage), code);
}
