// The Global Settings pages that are not a device block: the factory reset, the help page with the
// system-log export, and the editor's own software settings. Each is a controller (no widgets)
// and a view bound to it.
#pragma once

#include "main/vx_interactions.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class GlobalDataStruct;
class GlobalSoftwareSettings;
class VXConnectedDevice;
class VXDesktop;
class VXDeviceSession;
class VXPresetLibrary;

// ---- factory reset ----------------------------------------------------------------------------

class FactoryResetController : public QObject {
    Q_OBJECT
public:
    enum Kind { resetGlobal = 0, resetPatches = 1, resetAll = 2 };
    // How long the busy overlay waits for the processor's answer before it gives up.
    static constexpr int kDefaultTimeoutMs = 30000;
    FactoryResetController(VXDeviceSession& session, VXPresetLibrary& patches, const VXConnectedDevice& device,
                           VXInteractions& interactions, int timeoutMs = kDefaultTimeoutMs, QObject* parent = nullptr);

    // The "Reset Patches" description and its confirmation, by model.
    QString resetText() const;
    QString resetTipText() const;
    // A button: its confirmation; OK resets, Cancel sends nothing.
    void ask(Kind kind);
    // The reset itself: the busy overlay, then the write; the answer (or the time-out) closes it.
    void reset(Kind kind);
    bool waiting() const { return _busy && _busy->isOpen(); }

Q_SIGNALS:
    // The processor answered the page's reset (after the patch list was asked for again).
    void resetAnswered();
    // No answer came in time; the overlay was closed and the user told.
    void resetTimedOut();

private:
    void onAnswer();
    void finish();
    VXDeviceSession& _session;
    VXPresetLibrary& _patches;
    const VXConnectedDevice& _device;
    VXInteractions& _interactions;
    VXInteractionRef _busy;
    QTimer _timeout;
    bool _needReloadPatches = false;
};

class FactoryResetPage : public QWidget {
    Q_OBJECT
public:
    explicit FactoryResetPage(FactoryResetController& controller, QWidget* parent = nullptr);
    // The three buttons, in page order.
    QList<QAbstractButton*> buttons() const { return _buttons; }

private:
    QList<QAbstractButton*> _buttons;
};

// ---- help -------------------------------------------------------------------------------------

class HelpController : public QObject {
    Q_OBJECT
public:
    // `language` is the editor's language code ("zh" for the Chinese address).
    HelpController(VXDeviceSession& session, VXDesktop& desktop, VXInteractions& interactions, QObject* parent = nullptr);

    static QString websiteAddress();
    static QString manualAddress();
    // The support address in the editor's language.
    static QString supportAddress();
    void openWebsite();
    void openManual();
    // Copies the support address and says so.
    void copySupportAddress();
    // Asks the processor for its log; its answer asks for a folder once and writes Syslog.log.
    void exportLog();
    bool exportPending() const { return _pending; }

Q_SIGNALS:
    // The export ended: the file written, or empty when it failed (cancelled pickers end nothing).
    void exportFinished(const QString& file);

private:
    void onLog(const std::vector<uint8_t>& log);
    VXDeviceSession& _session;
    VXDesktop& _desktop;
    VXInteractions& _interactions;
    bool _pending = false;
};

class HelpPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpPage(HelpController& controller, QWidget* parent = nullptr);
    QAbstractButton* websiteButton() const { return _website; }
    QAbstractButton* manualButton() const { return _manual; }
    QAbstractButton* copyButton() const { return _copy; }
    QAbstractButton* exportButton() const { return _export; }

private:
    QAbstractButton* _website;
    QAbstractButton* _manual;
    QAbstractButton* _copy;
    QAbstractButton* _export;
};

// ---- software settings ------------------------------------------------------------------------

class SoftwareSettingsController : public QObject {
    Q_OBJECT
public:
    SoftwareSettingsController(GlobalSoftwareSettings& preferences, GlobalDataStruct& record, VXDesktop& desktop,
                               VXInteractions& interactions, QObject* parent = nullptr);

    // "Font Size(Max)", "Font Size(Middle)", "Font Size(Min)".
    static QStringList fontSizeTexts();
    int fontSizeIndex() const;
    void chooseFontSize(int index);
    uint32_t accentColour() const;
    void chooseAccentColour(uint32_t argb);
    // "English" and "中文"; 中文 is shown only for "zh".
    static QStringList languageTexts();
    int languageIndex() const;
    void chooseLanguage(int index);
    QString versionText() const;
    bool hasNewSoftware() const;
    void openAbout();
    static QString aboutAddress();

Q_SIGNALS:
    // Something the page shows changed (the font size, the colour, the update flag).
    void changed();
    // "Check Update": the update check runs it.
    void checkUpdateRequested();

private:
    GlobalSoftwareSettings& _preferences;
    GlobalDataStruct& _record;
    VXDesktop& _desktop;
    VXInteractions& _interactions;
};

class SoftwareSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SoftwareSettingsPage(SoftwareSettingsController& controller, QWidget* parent = nullptr);
    QWidget* fontRow() const { return _font; }
    QWidget* colourRow() const { return _colour; }
    QWidget* languageRow() const { return _language; }
    QWidget* versionRow() const { return _version; }
    QWidget* updateDot() const { return _dot; }
    QAbstractButton* aboutButton() const { return _about; }

private:
    void refresh();
    SoftwareSettingsController& _controller;
    QWidget* _font;
    QWidget* _colour;
    QWidget* _language;
    QWidget* _version;
    QWidget* _dot;
    QAbstractButton* _about;
};
