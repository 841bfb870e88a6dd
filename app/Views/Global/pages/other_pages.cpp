/*
 * Drives three settings pages: factory reset, help and software settings. Each page widget lays
 * out its rows once and passes clicks to its controller, which works through the device session,
 * the desktop or the stored preferences and talks to the user with toasts and dialogs. A reset and
 * a log export are answered later by a session signal, and the controller drops an answer it is
 * not waiting for. Software settings flow both ways: signals of the preferences and the global
 * record merge into one signal that makes the page refresh its rows. Row callbacks hold plain
 * references to the controller, so it has to outlive its page.
 */
#include "Views/Global/pages/other_pages.h"

#include "Widgets/common/vx_red_dot.h"
#include "Widgets/settings_rows/global_widges.h"
#include "main/vx_desktop.h"
#include "model/GlobalDataStruct.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "res/VXArtwork.h"
#include "res/VXBuildSettings.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/vx_functions.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A bordered text button of the settings pages, in the accent colour when `accent`.
class PageButton : public QAbstractButton {
public:
    // The bordered flag picks between two looks: a frame with centred grey text, or a frameless
    // link, left aligned in the accent colour.
    PageButton(const QString& text, double width, bool bordered, QWidget* parent = nullptr)
        : QAbstractButton(parent), _bordered(bordered)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        VXScaled::fixedSize(this, width, 35);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Read at each paint rather than stored, so a newly chosen accent colour shows with the
        // next repaint.
        const QColor accent = VXColors::appMain();
        if (_bordered) {
            // Pressing a bordered button colours its frame alone; the text stays grey.
            p.setPen(QPen(isDown() ? accent : QColor(0x66, 0x66, 0x66), 1));
            // A pen of width 1 is centred on its path, so the half-pixel inset keeps the stroke
            // inside the widget: a left edge at 0.5 covers 0 to 1. Without it the outer half would
            // be clipped.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        const QFont font = VXFonts::font(14);
        // The 8 taken off here is the 4 left free on each side in the rectangle below. Change both
        // together, or the text is fitted to a width it is not drawn in.
        const VXTextFit fit = vxFitText(text(), font, width() - 8, 1);
        vxDrawFittedText(p, QRectF(rect()).adjusted(4, 0, -4, 0), fit,
                         _bordered ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter),
                         _bordered ? QColor(0xCC, 0xCC, 0xCC) : accent);
    }

private:
    bool _bordered;
};

// The label comes back without a parent. It belongs to the caller until a layout installed on a
// widget takes it in.
VXText* pageText(const QString& t, double px = 14, QColor colour = QColor(0xCC, 0xCC, 0xCC), int lines = 1)
{
    auto* w = new VXText(t);
    w->setFontSize(px);
    w->setColor(colour);
    w->setMaxLines(lines);
    return w;
}

// Building the layout with the page as its parent installs it as the page's top-level layout, so
// this may run once per page. Widgets added to the column become children of the page.
QVBoxLayout* pageColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    VXScaled::margins(column, 50, 30, 50, 30);
    VXScaled::spacing(column, 15);
    return column;
}

// A tinted picture of the artwork resolver.
class Picture : public QWidget {
public:
    Picture(QString path, double w, double h, bool tinted) : _path(std::move(path)), _tinted(tinted)
    {
        VXScaled::fixedSize(this, w, h);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (_tinted)
            VXArtwork::paint(p, QRectF(rect()), _path, VXColors::appMain());
        else
            VXArtwork::paint(p, QRectF(rect()), _path);
    }

private:
    QString _path;
    bool _tinted;
};

} // namespace

// ---- factory reset ----------------------------------------------------------------------------

FactoryResetController::FactoryResetController(VXDeviceSession& session, VXPresetLibrary& patches,
                                               const VXConnectedDevice& device, VXInteractions& interactions,
                                               int timeoutMs, QObject* parent)
    : QObject(parent), _session(session), _patches(patches), _device(device), _interactions(interactions)
{
    // One start gives at most one timeout, so a reset that gets no answer is reported once.
    _timeout.setSingleShot(true);
    _timeout.setInterval(timeoutMs);
    connect(&_timeout, &QTimer::timeout, this, [this] {
        if (!waiting())
            return;
        // The state is cleared before anyone is told: the busy display closes before the toast
        // appears, and slots of the signal find a controller that has finished.
        _needReloadPatches = false;
        finish();
        _interactions.toast(vxTr(QStringLiteral("The device did not confirm the reset.")), VXToastKind::error);
        Q_EMIT resetTimedOut();
    });
    connect(&_session, &VXDeviceSession::factoryResetAnswered, this, [this] { onAnswer(); });
}

// The patch range depends on the connected model: qx640 gives A01-1~A31-4, and a model without its
// own case gets A01-1~A25-5. The texts in resetTipText() repeat these ranges, so a new model needs
// a case in both.
QString FactoryResetController::resetText() const
{
    switch (_device.model()) {
    case VXDeviceModel::qx510: return vxTr(QStringLiteral("This operation will reset A00-1~A32-3 to factory patches."));
    case VXDeviceModel::qx640: return vxTr(QStringLiteral("This operation will reset A01-1~A31-4 to factory patches."));
    default: return vxTr(QStringLiteral("This operation will reset A01-1~A25-5 to factory patches."));
    }
}

// The question form of resetText(), used in the confirmation dialog. Each variant is a complete
// sentence of its own because the whole string is the translation key.
QString FactoryResetController::resetTipText() const
{
    switch (_device.model()) {
    case VXDeviceModel::qx510:
        return vxTr(QStringLiteral("This operation will reset A00-1~A32-3 to factory patches. Do you want to continue?"));
    case VXDeviceModel::qx640:
        return vxTr(QStringLiteral("This operation will reset A01-1~A31-4 to factory patches. Do you want to continue?"));
    default:
        return vxTr(QStringLiteral("This operation will reset A01-1~A25-5 to factory patches. Do you want to continue?"));
    }
}

// Sends nothing to the device by itself; reset() runs once the user confirms.
void FactoryResetController::ask(Kind kind)
{
    VXConfirmation c;
    switch (kind) {
    case resetGlobal:
        c.title = vxTr(QStringLiteral("Reset Global"));
        c.text = vxTr(QStringLiteral("This operation will reset global settings to factory defaults. Do you want to continue?"));
        break;
    case resetPatches:
        c.title = vxTr(QStringLiteral("Reset Patches"));
        c.text = resetTipText();
        break;
    case resetAll:
        c.title = vxTr(QStringLiteral("Reset All Data"));
        c.text = vxTr(QStringLiteral("This operation will reset all data, including patches.  Do you want to continue?"));
        break;
    }
    // The dialog can outlive this controller. The guarded pointer turns null when the controller
    // is destroyed, and a late confirmation then does nothing.
    QPointer<FactoryResetController> self(this);
    c.onConfirm = [self, kind] {
        if (self)
            self->reset(kind);
    };
    _interactions.confirm(std::move(c));
}

void FactoryResetController::reset(Kind kind)
{
    // A second request during a running reset is dropped, so it neither restarts the timer nor
    // sends another command.
    if (waiting())
        return;
    // The numeric value of the kind matters twice: a value above zero asks for the patch list to
    // be loaded again, and the same number goes to the session below. Reordering the enum would
    // change both.
    _needReloadPatches = kind > 0;
    _busy = _interactions.busy();
    // The flag, the busy display and the timer are all set before the command goes out, so an
    // answer that arrives during the call already meets a waiting controller.
    _timeout.start();
    if (!_session.factoryReset(int(kind))) {
        // No processor took it: nothing will answer.
        _needReloadPatches = false;
        // Also stops the timer started above; otherwise the same failed reset would be reported a
        // second time when it ran out.
        finish();
        _interactions.toast(vxTr(QStringLiteral("The device did not confirm the reset.")), VXToastKind::error);
        Q_EMIT resetTimedOut();
    }
}

void FactoryResetController::onAnswer()
{
    // An answer nobody here waits for (another screen's reset, a report of the processor's own)
    // closes nothing.
    if (!waiting())
        return;
    // The patch list held here is out of date after such a reset. The flag has to be read before
    // it is cleared below.
    if (_needReloadPatches)
        _patches.startLoadPresetList();
    _needReloadPatches = false;
    finish();
    // Emitted last, so a slot that asks for another reset at once is not turned away by the one
    // just finished.
    Q_EMIT resetAnswered();
}

// The common end of a reset, whether it was answered, refused or timed out. Stopping a timer that
// has already fired does no harm.
void FactoryResetController::finish()
{
    _timeout.stop();
    // The busy handle may be empty, so it is tested before closing and then let go, leaving
    // nothing of this reset for the next one.
    if (_busy)
        _busy->close();
    _busy.reset();
}

FactoryResetPage::FactoryResetPage(FactoryResetController& controller, QWidget* parent) : QWidget(parent)
{
    auto* column = pageColumn(this);
    struct Row {
        FactoryResetController::Kind kind;
        const char* button;
        QString description;
    };
    // The order here is the order on screen and in _buttons. The model is read once, while the
    // page is built, so the patch range shown stays as it was at that moment.
    const Row rows[] = {
        {FactoryResetController::resetGlobal, "Reset Global",
         vxTr(QStringLiteral("This operation will reset global settings to factory defaults."))},
        {FactoryResetController::resetPatches, "Reset Patches", controller.resetText()},
        {FactoryResetController::resetAll, "Reset All Data",
         vxTr(QStringLiteral("This operation will reset all data, including patches."))},
    };
    // Separators go between rows and not above the first: three rows get two lines.
    bool first = true;
    for (const Row& r : rows) {
        if (!first)
            column->addWidget(GlobalWidgets::getLine());
        first = false;
        auto* line = new QHBoxLayout;
        auto* button = new PageButton(vxTr(QString::fromUtf8(r.button)), 150, true);
        // The click handler needs its own copy of the kind, because the row table is a local that
        // is gone when the constructor returns.
        const auto kind = r.kind;
        connect(button, &QAbstractButton::clicked, &controller, [&controller, kind] { controller.ask(kind); });
        _buttons << button;
        line->addWidget(button);
        VXScaled::addSpacing(line, 30);
        auto* text = pageText(r.description, 14, QColor(0x99, 0x99, 0x99), 2);
        VXScaled::fixedWidth(text, 600);
        line->addWidget(text);
        line->addStretch(1);
        column->addLayout(line);
    }
    column->addStretch(1);
}

// ---- help -------------------------------------------------------------------------------------

HelpController::HelpController(VXDeviceSession& session, VXDesktop& desktop, VXInteractions& interactions,
                               QObject* parent)
    : QObject(parent), _session(session), _desktop(desktop), _interactions(interactions)
{
    connect(&_session, &VXDeviceSession::systemLogAnswered, this, &HelpController::onLog);
}

QString HelpController::websiteAddress() { return VXBuildSettings::makerWebBase(); }
// The path is appended without a separator, so the web base has to end in a slash.
QString HelpController::manualAddress() { return VXBuildSettings::makerWebBase() + QStringLiteral("support/1"); }
// The address goes through the translator, so a language can supply a different one.
QString HelpController::supportAddress() { return vxTr(VXBuildSettings::supportEmail()); }

void HelpController::openWebsite() { _desktop.openUrl(QUrl(websiteAddress())); }
void HelpController::openManual() { _desktop.openUrl(QUrl(manualAddress())); }

void HelpController::copySupportAddress()
{
    _desktop.copyText(supportAddress());
    _interactions.toast(vxTr(QStringLiteral("Copy Success")), VXToastKind::ok);
}

void HelpController::exportLog()
{
    // Remembers whether the session took the request. After a refusal the flag is false, and
    // onLog() ignores whatever log comes in.
    _pending = _session.requestSystemLog();
}

void HelpController::onLog(const std::vector<uint8_t>& log)
{
    // Only the answer to this page's own "Export" is saved, once; a log nobody asked for opens
    // no folder picker.
    if (!_pending)
        return;
    // Cleared before the folder picker opens, so another log arriving in the meantime does not
    // open a second one.
    _pending = false;
    // Held apart from the guarded controller pointer: the toast still appears if the controller is
    // gone by the time the user picks a folder, while the signal is skipped. The interactions
    // object must therefore live longer than the picker.
    VXInteractions* interactions = &_interactions;
    QPointer<HelpController> self(this);
    auto report = [interactions, self](const QString& file) {
        // An empty file name stands for a failed export, both for the toast and for receivers of
        // exportFinished.
        interactions->toast(vxTr(file.isEmpty() ? QStringLiteral("Export error. ") : QStringLiteral("Export finished. ")),
                            VXToastKind::ok);
        if (self)
            Q_EMIT self->exportFinished(file);
    };
    // The log follows a four-byte head; an answer without it holds no log.
    if (log.size() < 4) {
        report(QString());
        return;
    }
    // A copy without the head, since the log reference may no longer be valid when the picker
    // answers. An answer of 10 bytes leaves 6 to save; one of exactly 4 passes the check above and
    // leaves an empty log.
    const VXByteList bytes(log.begin() + 4, log.end());
    _desktop.pickFolder(vxTr(QStringLiteral("Export Syslog")), [bytes, report](const QString& folder) {
        // An empty folder ends the export silently, with no toast and no signal.
        if (folder.isEmpty())
            return;
        const QString file =
            VXPresetFile::getSaveFileWithSavePathWithExtern(folder, QStringLiteral("Syslog"), QStringLiteral("log"));
        report(VXPresetFile::exportPresetToFilePath(file, bytes) ? file : QString());
    });
}

HelpPage::HelpPage(HelpController& controller, QWidget* parent) : QWidget(parent)
{
    auto* column = pageColumn(this);
    auto* site = new QHBoxLayout;
    site->addWidget(new Picture(QStringLiteral("assets/image/global/global_settings_icon_web.png"), 20, 20, true));
    VXScaled::addSpacing(site, 8);
    auto* website = new PageButton(vxTr(QStringLiteral("Velmora official website >")), 300, false);
    _website = website;
    connect(_website, &QAbstractButton::clicked, &controller, &HelpController::openWebsite);
    site->addWidget(_website);
    site->addStretch(1);
    column->addLayout(site);
    column->addWidget(GlobalWidgets::getLine());

    auto* manual = GlobalWidgets::getTextButWidget(0, vxTr(QStringLiteral("Using Help")), vxTr(QStringLiteral("Online Manual")),
                                                   [&controller](bool) { controller.openManual(); });
    // The row owns its button; the page keeps a pointer to it beside the other buttons.
    _manual = manual->button();
    column->addWidget(manual);
    column->addWidget(GlobalWidgets::getLine());
    column->addWidget(pageText(vxTr(QStringLiteral("Sales Inquiries")), 16));
    auto* copy = GlobalWidgets::getTextButWidget(0, HelpController::supportAddress(), vxTr(QStringLiteral("Copy")),
                                                 [&controller](bool) { controller.copySupportAddress(); });
    _copy = copy->button();
    column->addWidget(copy);
    column->addWidget(pageText(vxTr(QStringLiteral(
        "Your opinion is the driving force for our continuous progress. Please leave your questions or make valuable Suggestions.")),
                               14, QColor(0x99, 0x99, 0x99), 0));
    auto* exportRow = GlobalWidgets::getTextButWidget(0, vxTr(QStringLiteral("Export Syslog")), vxTr(QStringLiteral("Export")),
                                                      [&controller](bool) { controller.exportLog(); });
    _export = exportRow->button();
    column->addWidget(exportRow);
    column->addStretch(1);
}

// ---- software settings ------------------------------------------------------------------------

SoftwareSettingsController::SoftwareSettingsController(GlobalSoftwareSettings& preferences, GlobalDataStruct& record,
                                                       VXDesktop& desktop, VXInteractions& interactions, QObject* parent)
    : QObject(parent), _preferences(preferences), _record(record), _desktop(desktop), _interactions(interactions)
{
    // Three sources feed one signal, so a font size, accent colour or update flag changed
    // elsewhere also reaches the open page.
    connect(&_preferences, &GlobalSoftwareSettings::fontSizeChanged, this, &SoftwareSettingsController::changed);
    connect(&_preferences, &GlobalSoftwareSettings::accentColourChanged, this, &SoftwareSettingsController::changed);
    connect(&_record, &GlobalDataStruct::updateFlagsChanged, this, &SoftwareSettingsController::changed);
}

// The position in this list is the index the preferences store: 0 is the largest size and 2 the
// smallest. Reordering the texts would give saved choices another meaning.
QStringList SoftwareSettingsController::fontSizeTexts()
{
    const QString base = vxTr(QStringLiteral("Font Size"));
    return {base + vxTr(QStringLiteral("(Max)")), base + vxTr(QStringLiteral("(Middle)")), base + vxTr(QStringLiteral("(Min)"))};
}

int SoftwareSettingsController::fontSizeIndex() const { return _preferences.fontSizeIndex(); }
void SoftwareSettingsController::chooseFontSize(int index) { _preferences.setFontSizeIndex(index); }
uint32_t SoftwareSettingsController::accentColour() const { return _preferences.accentColour(); }
void SoftwareSettingsController::chooseAccentColour(uint32_t argb) { _preferences.setAccentColour(argb); }

// The names are not translated, so each reads the same whatever language is active. Their order
// must match the two index mappings below: 0 for English, 1 for Chinese.
QStringList SoftwareSettingsController::languageTexts() { return {QStringLiteral("English"), QStringLiteral("中文")}; }

// Any stored value other than "zh", an empty one included, shows as English.
int SoftwareSettingsController::languageIndex() const { return _preferences.language() == QLatin1String("zh") ? 1 : 0; }

void SoftwareSettingsController::chooseLanguage(int index)
{
    // Rejects an index outside the list, such as -1 for no selection, before it could be stored as
    // English by the test below.
    if (index != 0 && index != 1)
        return;
    _preferences.setLanguage(index == 1 ? QStringLiteral("zh") : QStringLiteral("en"));
    VXConfirmation c;
    c.title = vxTr(QStringLiteral("Language"));
    c.text = vxTr(QStringLiteral("Please restart this app to change language."));
    // The language is already stored when this dialog opens, so a cancel button would suggest an
    // undo that does not take place.
    c.cancellable = false;
    _interactions.confirm(std::move(c));
}

QString SoftwareSettingsController::versionText() const
{
    return vxTr(QStringLiteral("Current software version: V ")) + _record.appVersion();
}

bool SoftwareSettingsController::hasNewSoftware() const { return _record.hasNewSoftware(); }
QString SoftwareSettingsController::aboutAddress() { return VXBuildSettings::makerWebBase() + QStringLiteral("about?type=1"); }
void SoftwareSettingsController::openAbout() { _desktop.openUrl(QUrl(aboutAddress())); }

SoftwareSettingsPage::SoftwareSettingsPage(SoftwareSettingsController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller)
{
    auto* column = new QVBoxLayout(this);
    // No side margins here; the lines built further down bring their own left inset of 50.
    VXScaled::margins(column, 0, 30, 0, 30);
    VXScaled::spacing(column, 15);
    _font = GlobalWidgets::getDownbox(vxTr(QStringLiteral("Font Size")), 200, SoftwareSettingsController::fontSizeTexts(),
                                      controller.fontSizeIndex(), [&controller](int i) { controller.chooseFontSize(i); });
    column->addWidget(_font);
    _colour = GlobalWidgets::getColorWidget(vxTr(QStringLiteral("Software Color")), controller.accentColour(),
                                            [&controller](int64_t argb) { controller.chooseAccentColour(uint32_t(argb)); });
    column->addWidget(_colour);
    _language = GlobalWidgets::getDownbox(vxTr(QStringLiteral("Software Language")), 200,
                                          SoftwareSettingsController::languageTexts(), controller.languageIndex(),
                                          [&controller](int i) { controller.chooseLanguage(i); });
    column->addWidget(_language);

    auto* product = new QHBoxLayout;
    VXScaled::margins(product, 50, 10, 0, 0);
    product->addWidget(
        new Picture(QStringLiteral("assets/image/global/global_settings_img_sftware_settings_logo.png"), 48, 48, true));
    VXScaled::addSpacing(product, 12);
    product->addWidget(pageText(QStringLiteral("Oriska II Editor"), 20));
    product->addStretch(1);
    column->addLayout(product);

    auto* versionLine = new QHBoxLayout;
    // The page starts no update check itself. It emits a signal of the controller, and whoever is
    // connected to that carries out the check.
    auto* version = GlobalWidgets::getTextButWidget(50, controller.versionText(), vxTr(QStringLiteral("Check Update")),
                                                    [&controller](bool) { Q_EMIT controller.checkUpdateRequested(); });
    _version = version;
    versionLine->addWidget(version);
    _dot = new VXRedDot;
    versionLine->addWidget(_dot, 0, Qt::AlignTop);
    versionLine->addStretch(1);
    column->addLayout(versionLine);

    auto* notice = new QHBoxLayout;
    VXScaled::margins(notice, 50, 0, 50, 0);
    notice->addWidget(pageText(vxTr(VXBuildSettings::copyrightLine()), 12, QColor(0x66, 0x66, 0x66)));
    column->addLayout(notice);
    auto* aboutLine = new QHBoxLayout;
    VXScaled::margins(aboutLine, 50, 0, 0, 0);
    auto* about = new PageButton(vxTr(QStringLiteral("About Velmora >")), 240, false);
    _about = about;
    connect(_about, &QAbstractButton::clicked, &controller, &SoftwareSettingsController::openAbout);
    aboutLine->addWidget(_about);
    aboutLine->addStretch(1);
    column->addLayout(aboutLine);
    column->addStretch(1);
    connect(&controller, &SoftwareSettingsController::changed, this, &SoftwareSettingsPage::refresh);
    // Gives the red dot its first visibility; until this call nothing has tied it to the update
    // flag.
    refresh();
}

// Runs at the end of construction and on each change signal. The existing rows get complete new
// data, callback included, so labels and the width of 200 must agree with those in the
// constructor. The language row is left out, as none of the merged signals reports a language
// change.
void SoftwareSettingsPage::refresh()
{
    // The cast is unchecked, so it relies on getDownbox() having made a VXDownboxRow. The callback
    // captures the controller's address instead of this page.
    static_cast<VXDownboxRow*>(_font)->refresh({vxTr(QStringLiteral("Font Size")), 200, SoftwareSettingsController::fontSizeTexts(),
                                                _controller.fontSizeIndex(),
                                                [c = &_controller](int i) { c->chooseFontSize(i); }});
    // The colour travels as a 64-bit number because an opaque ARGB value does not fit a signed
    // 32-bit one: 0xFF000000 is 4278190080. Narrowing it back to uint32_t loses nothing for such
    // values.
    static_cast<VXColorRow*>(_colour)->refresh({vxTr(QStringLiteral("Software Color")), int64_t(_controller.accentColour()),
                                                [c = &_controller](int64_t argb) { c->chooseAccentColour(uint32_t(argb)); }});
    _dot->setVisible(_controller.hasNewSoftware());
    // The picture and the link button read the accent colour while painting, so they need a
    // repaint and no new data.
    update();
}
