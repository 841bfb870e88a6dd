/*
 * Builds a row of patch editing controls and keeps it in step with an EditToolBarController, which
 * holds the values shown. User input goes from the widgets to the controller, which updates its
 * state and emits changed; refresh() then copies that state back into the widgets. The save menu
 * leads to two dialogs opened through the interactions port, and their confirmations return to the
 * controller through guarded pointers. Showing or hiding the bar tells the controller whether to
 * follow the model's announcements.
 */
#include "Views/Editor/tool_bar/edit_tool_bar.h"

#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "Views/Editor/chain_select_menu/chain_select_menu.h"
#include "Widgets/image_button.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/popupMenu/popup_menu_text_entry.h"
#include "Widgets/slider/vx_slider_app.h"
#include "dialog/vx_preset_save_window.h"
#include "main/vx_interactions.h"
#include "dialog/vx_name_filter.h"
#include "model/VXConnectedDevice.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kGrey(0xCC, 0xCC, 0xCC);

// A picture drawn by the artwork resolver, optionally tinted.
class ToolIcon : public QWidget {
public:
    ToolIcon(QString path, QWidget* parent = nullptr)
        : QWidget(parent)
        , _path(std::move(path))
    {
        VXScaled::fixedSize(this, 24, 24);
    }
    void setTint(const QColor& tint)
    {
        _tint = tint;
        // paintEvent() reads the tint, so a new one shows only after a repaint. update() queues
        // that repaint, and several calls in one turn merge into one.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, rect(), _path, _tint);
    }

private:
    QString _path;
    QColor _tint = kGrey;
};

// One entry of the save menu: the menu cards' text entry, a little wider, with a hand cursor.
QWidget* menuEntry(const QString& text, std::function<void()> onTap)
{
    auto* entry = new VXPopupMenuTextEntry(text, kGrey, std::move(onTap));
    VXScaled::minimumWidth(entry, 140);
    entry->setCursor(Qt::PointingHandCursor);
    return entry;
}

// Settings common to both sliders. The caller adjusts the returned copy where one differs, as the
// tempo slider does with its value width.
VxSliderAppConfig sliderConfig(double min, double max, double value, std::function<void(double)> onChanged)
{
    VxSliderAppConfig c;
    c.min = min;
    c.max = max;
    c.value = value;
    c.onChanged = std::move(onChanged);
    c.topCentre = false;
    c.height = 14;
    c.gap = 8;
    c.trackHeight = 6;
    c.backgroundColor = QColor(0xFF050505u);
    c.accent = VXColors::appMain();
    return c;
}

} // namespace

// The controller is made in the initializer list because the sliders below take their first values
// from it. It is a child of the bar and is deleted with it.
EditToolBar::EditToolBar(EditToolBarServices services, VXInteractions& interactions, QWidget* parent)
    : QWidget(parent)
    , _services(services)
    , _interactions(interactions)
    , _controller(
          new EditToolBarController(services.patch, services.library, services.globals, services.bus, interactions, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _name = new VXNameField(VXNameFilter::kPatchNameLimit);
    VXScaled::fixedSize(_name, 200, 32);
    _name->setFrame(false);
    VXScaled::font(_name, VXFonts::font_14);
    // The radius and padding are worked out inside the lambda, so each run writes the pixel values
    // for the scale in force at that moment.
    VXScaled::bind(_name, _name, [name = _name] {
        name->setStyleSheet(QStringLiteral("QLineEdit { color: #CCCCCC; background: #2B2C2E; border-radius: %1px; "
                                           "padding-left: %2px; }")
                                .arg(VXSize::r(4))
                                .arg(VXSize::w(8)));
    });
    // A loss of focus arrives as an event, not through the two signals connected below, so the bar
    // watches the field in eventFilter().
    _name->installEventFilter(this);
    // textEdited fires for user edits but not for setText(), so the write in refresh() does not
    // come back here as a new edit.
    connect(_name, &QLineEdit::textEdited, this, [this](const QString& text) { _controller->setNameText(text); });
    connect(_name, &QLineEdit::returnPressed, this, [this] { _controller->submitName(); });
    row->addWidget(_name);
    VXScaled::addSpacing(row, 10);
    // The previous/next patch seat: filled by the patch list's screen.
    _stepSeat = new QWidget;
    VXScaled::fixedSize(_stepSeat, 64, 32);
    row->addWidget(_stepSeat);
    row->addStretch(1);

    auto* tempoIcon = new ToolIcon(QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_patch_bpm.png"));
    // Held as a plain QWidget because ToolIcon exists only in the unnamed namespace above and the
    // header cannot name it; refresh() casts it back.
    _tempoIcon = tempoIcon;
    row->addWidget(tempoIcon);
    VXScaled::addSpacing(row, 8);
    // The slider's range, 40 to 300, comes from the same constants the controller clamps to, so
    // the two limits cannot drift apart.
    auto tempo = sliderConfig(EditToolBarController::kTempoMin, EditToolBarController::kTempoMax, _controller->bpm(),
                              [this](double v) { _controller->tempoChanged(v); });
    tempo.valueWidth = 45;
    _tempo = new VxSliderApp(tempo);
    VXScaled::fixedSize(_tempo, 200 - 32, 32);
    row->addWidget(_tempo);
    VXScaled::addSpacing(row, 15);
    auto* rule = new QWidget;
    VXScaled::fixedSize(rule, 2, 20);
    rule->setStyleSheet(QStringLiteral("background: #1D1E1F;"));
    row->addWidget(rule, 0, Qt::AlignVCenter);
    VXScaled::addSpacing(row, 15);
    row->addWidget(new ToolIcon(QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_patch_vol.png")));
    VXScaled::addSpacing(row, 8);
    _volume = new VxSliderApp(sliderConfig(0, 100, _controller->volume(), [this](double v) { _controller->volumeChanged(v); }));
    VXScaled::fixedSize(_volume, 200 - 32, 32);
    row->addWidget(_volume);
    VXScaled::addSpacing(row, 10);
    // The lambda runs long after the constructor has returned, so it reads the _services member
    // and not the constructor's parameter.
    _settings = new EditToolImageButton([this](const VXTapDetails&) { PatchSettingsDialog::open({_services.patch, _services.catalogue, _services.device}, this); },
                                        QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_patch_settings.png"));
    row->addWidget(_settings);
    VXScaled::addSpacing(row, 10);
    _templates = new ChainSelectMenu(services.patch);
    row->addWidget(_templates);
    VXScaled::addSpacing(row, 10);
    _save = new EditToolImageButton([this](const VXTapDetails&) { openSaveMenu(); },
                                    QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_save.png"));
    row->addWidget(_save);

    // Connected last: refresh() uses the name field, both sliders, the tempo icon and the template
    // menu, and those pointers are not set until the lines above have run.
    connect(_controller, &EditToolBarController::changed, this, &EditToolBar::refresh);
    refresh();
}

void EditToolBar::showEvent(QShowEvent* event)
{
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void EditToolBar::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

bool EditToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Runs before the field handles the event itself. The event is then passed on, not swallowed,
    // so the field still does its own focus-out work.
    if (watched == _name && event->type() == QEvent::FocusOut)
        _controller->nameFocusLost();
    return QWidget::eventFilter(watched, event);
}

// Works from the controller's state alone and does not read the patch again. After typing "Lead"
// the field and the controller hold the same text, so setText() is skipped and the cursor stays
// where it is.
void EditToolBar::refresh()
{
    // The field is never rewritten under the user's typing: only a differing text is set.
    if (_name->text() != _controller->nameText() && !_controller->nameText().isEmpty())
        _name->setText(_controller->nameText());
    const bool global = _controller->globalTempoOn();
    const QColor tempoColour = global ? VXColors::appMain() : kGrey;
    static_cast<ToolIcon*>(_tempoIcon)->setTint(tempoColour);
    // A copy of the slider's present settings, so the range, callback and sizes given at
    // construction survive when the changed values are handed back.
    auto tempo = _tempo->config();
    tempo.value = _controller->bpm();
    tempo.dtextColor = tempoColour;
    tempo.accent = VXColors::appMain();
    _tempo->refresh(tempo);
    auto volume = _volume->config();
    volume.value = _controller->volume();
    volume.accent = VXColors::appMain();
    _volume->refresh(volume);
    _templates->setMenuEnabled(_controller->canEdit());
}

void EditToolBar::openSaveMenu()
{
    // While a menu is open, a second call leaves it in place and does not stack another on top.
    if (_menu && _menu->isOpen())
        return;
    const QRect button(_save->mapTo(window(), QPoint(0, 0)), _save->size());
    const QSizeF overlay = window()->size();
    // A one-unit anchor at the button's lower left corner, in window coordinates. A button at
    // (900, 20) that is 32 high has bottom() 51, since QRect counts the last row inside, so the
    // anchor sits at (900, 51).
    const QRectF anchor(button.left(), button.bottom(), 1, 1);
    QList<QWidget*> entries;
    entries.append(new CustomPopupMenuItem(menuEntry(vxTr(QStringLiteral("Save Patch")), [this] {
        // _menu is read when the entry is tapped, not when it is built, because the member is
        // assigned only after the entries have been handed over.
        if (_menu)
            _menu->close();
        openSaveAs();
    })));
    entries.append(new CustomPopupMenuItem(menuEntry(vxTr(QStringLiteral("Save Template")), [this] {
        if (_menu)
            _menu->close();
        openSaveTemplate();
    })));
    _menu = customShowMenu(this, entries, VXRelativeRect::fromRect(anchor, overlay), Qt::black);
}

void EditToolBar::openSaveAs()
{
    if (!_controller->hasPatch())
        return;
    // The confirmation can arrive after the bar and its controller are gone; the guarded pointer
    // is null then and the callback does nothing.
    QPointer<EditToolBarController> controller = _controller;
    VXPatchSaveAs request;
    request.title = vxTr(QStringLiteral("Save As"));
    request.name = _controller->patchName();
    request.index = _controller->patchIndex();
    request.model = _services.device.model();
    request.patchCount = VXPresetSaveWindow::kPatchCount;
    request.onConfirm = [controller](int index, const QString& name) {
        if (controller)
            controller->savePatch(index, name);
    };
    _saveDialog = _interactions.saveAs(std::move(request));
}

void EditToolBar::openSaveTemplate()
{
    QPointer<EditToolBarController> controller = _controller;
    // The dialog stays open after "OK" until the template is sent: this one, not a later one,
    // closes then.
    auto dialog = std::make_shared<std::weak_ptr<VXInteraction>>();
    VXTemplateSave request;
    request.onSave = [controller, dialog](int position, const QString& name) {
        if (!controller)
            return;
        controller->saveTemplate(position, name, [dialog] {
            if (auto h = dialog->lock())
                h->close();
        });
    };
    // The handle exists only once this call returns, so the callback shares a box that is filled
    // afterwards. The box holds a weak pointer, so the callback does not keep the dialog alive,
    // and lock() gives null if it has already gone.
    _saveDialog = _interactions.saveTemplate(std::move(request));
    *dialog = _saveDialog;
}
