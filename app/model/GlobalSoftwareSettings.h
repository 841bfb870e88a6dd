// The preferences service: the editor's own flags (show the category list, show the model notes,
// first installation), the window size it reopens at and the look (accent colour and font size)
// over the one preference store. The composition root builds it once; screens are handed it and
// bind to its signals instead of reaching the store themselves.
//
// The flags are read from the store once at start-up (loadFromPreferences) and written back by
// their setters, so what a screen reads is what the store holds. Without an open store (tests that
// do not set one up) every value keeps its default and nothing is written.
#pragma once

#include <QObject>
#include <QSizeF>

#include "thirdTools/EventBus/global_event_bus.h"

class EventBus;

class GlobalSoftwareSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCategoryListKey = "CategoryList";
    static constexpr const char* kModelNoteVisibilityKey = "ModelNoteVisibility";
    static constexpr const char* kFirstInstallationKey = "firstInstallation";

    // `bus` carries the look's announcements (the accent colour and the font size), which are
    // handed on as this service's signals.
    explicit GlobalSoftwareSettings(EventBus& bus, QObject* parent = nullptr);
    ~GlobalSoftwareSettings() override;

    // Whether the preference store is open (the app opens it before building the root).
    bool isOpen() const;

    bool categoryList() const { return _categoryList; }
    bool modelNoteVisibility() const { return _modelNoteVisibility; }
    bool firstInstallation() const { return _firstInstallation; }

    // Start-up reading only: a missing or unreadable key keeps the value held.
    void loadFromPreferences();
    // The first-run tips were dismissed: the flag drops and the preference remembers it.
    void finishFirstInstallation();
    // The model browser's list or grid, and the model notes shown or hidden: stored at once.
    void setCategoryList(bool on);
    void setModelNoteVisibility(bool on);

    // The window's size after a resize, for the next start (a size that is not valid is dropped).
    void saveWindowSize(QSizeF size);

    // The stored accent colour and font size take effect (before the first screen is drawn);
    // nothing without an open store.
    void applyLook();

    // ---- the look and the language, as the Software Settings page changes them ---------------
    // The stored font size step: 0 large, 1 normal, 2 small; 1 when it is missing or none of them.
    int fontSizeIndex() const;
    // Stores the step, shifts every font size and announces it (fontSizeChanged, and on the bus
    // the VXFontSizeEvent that screens not yet handed this service listen to). Another step than
    // the three changes nothing.
    void setFontSizeIndex(int index);
    // The stored accent colour (ARGB); the default when missing.
    uint32_t accentColour() const;
    // Stores it, makes it the accent colour and announces it (accentColourChanged, and on the bus
    // VXAppMainColorEvent).
    void setAccentColour(uint32_t argb);
    // The editor's language: the stored "software_language", else the system's language code.
    // A new choice is stored only; it takes effect at the next start.
    QString language() const;
    void setLanguage(const QString& code);
    // The system's language code that stands in when none is stored (the start-up's).
    void setSystemLanguage(const QString& code) { _systemLanguage = code; }

Q_SIGNALS:
    void firstInstallationChanged(bool firstInstallation);
    void categoryListChanged(bool on);
    void modelNoteVisibilityChanged(bool on);
    // The accent colour or the font size changed (the Software Settings page): what is painted
    // with it is drawn again.
    void accentColourChanged();
    void fontSizeChanged();

private:
    bool _categoryList = false;
    bool _modelNoteVisibility = true;
    bool _firstInstallation = true;
    EventBus& _bus;
    QString _systemLanguage;
    EventSubscription _accent;
    EventSubscription _fontSize;
};
