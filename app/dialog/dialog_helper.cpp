/*
 * Builds modal dialogs and opens them as layers in a window's overlay host. A DialogHelper entry
 * creates the panel; open() finds the host, hands the panel over and attaches the handle if the
 * panel is a VXDialog. Such a panel closes itself through that handle, and the handle's closed
 * signal brings the reason back to onClosed(). Buttons run the caller's callbacks themselves,
 * while Escape reaches the cancel callback through onClosed(). Prompt entries check the handle
 * before they touch the panel again, because open() deletes it when there is no host.
 */
#include "dialog/dialog_helper.h"

#include "dialog/loading_dialog.h"
#include "dialog/vx_name_filter.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kTitleColour(0xFFCCCCCCu);
const QColor kRuleColour(0xFF383838u);
const QColor kCancelText(0xFF8E8E8Eu);

VXLayerOptions layerOptions(int barrierPercent, bool dismissible, bool escapeCloses = true)
{
    VXLayerOptions o;
    // The percentage becomes an alpha of 0 to 255: 20 gives 51, 50 gives 127.5 rounded to 128, and
    // 54 gives 138.
    o.barrierColor = QColor(0, 0, 0, qRound(255 * barrierPercent / 100.0));
    o.barrierDismissible = dismissible;
    o.escapeCloses = escapeCloses;
    o.transition = VXTransition::Fade;
    o.transitionMs = 150;
    return o;
}

// Title row: the title at the left, the close cross at the right (when given).
QHBoxLayout* titleRow(QWidget* title, VXCloseIcon* close)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(row, 12);
    // The stretch of 1 gives the title all the spare width, which pushes the cross to the right
    // edge.
    row->addWidget(title, 1, Qt::AlignVCenter);
    if (close)
        row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

void addRule(QVBoxLayout* column, int gapBefore)
{
    VXScaled::addSpacing(column, gapBefore);
    column->addWidget(new VxDivider(kRuleColour));
}

VXDialogPanel::Style panelStyle(int width, bool shadow = true)
{
    VXDialogPanel::Style s;
    s.width = width;
    s.shadow = shadow;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void VXDialog::attach(const VXOverlayRef& handle)
{
    // Held weakly, so the dialog does not keep its own handle alive. Until this runs, closeSelf()
    // does nothing and isOpen() is false.
    _handle = handle;
    connect(handle.get(), &VXOverlayHandle::closed, this, [this](VXCloseReason r) { onClosed(r); });
}

void VXDialog::closeSelf()
{
    // The reason Code tells this close apart from Escape and a barrier tap, so the onClosed()
    // overrides do not run the cancel callback a second time after a button has done so.
    if (auto h = _handle.lock())
        h->close(VXCloseReason::Code);
}

bool VXDialog::isOpen() const
{
    const auto h = _handle.lock();
    return h && h->isOpen();
}

// ---------------------------------------------------------------------------------------------

PromptDialog::PromptDialog(Config config) : VXDialog(panelStyle(400)), _config(std::move(config))
{
    // The callback is read from _config after the close, so this relies on the panel outliving the
    // call to close(). The same holds for OK below.
    _close = new VXCloseIcon(20, kCancelText, [this] {
        closeSelf();
        if (_config.onCancel)
            _config.onCancel();
    });
    column()->addLayout(titleRow(vxText(_config.title, VXFonts::font_16, kTitleColour, 3), _close));
    addRule(column(), 12);
    VXScaled::addSpacing(column(), 20);
    column()->addWidget(vxText(_config.content, VXFonts::font_14, QColor(0xFFCECECEu), 0));
    VXScaled::addSpacing(column(), 30);

    // Three buttons share the row at 90 each; one or two get 140 each.
    const int width = _config.ifCancelBtn && _config.ifExpBtn ? 90 : 140;
    QList<QWidget*> buttons;
    if (_config.ifCancelBtn) {
        _cancel = new CancelButton(width, [this] {
            if (_config.onCancel)
                _config.onCancel();
            closeSelf();
        }, kCancelText);
        buttons << _cancel;
    }
    if (_config.ifExpBtn) {
        // The third button takes the room its label needs (up to 170 design points): "View
        // Updates >" was cut short at the width of the other two.
        const QString label = vxTr(_config.expText);
        // The label is measured in scaled pixels, so dividing by the width factor brings it back
        // to design points before 24 is added for the sides. At a factor of 1.5, a label of 120
        // pixels needs 80 + 24 = 104.
        const double needed = QFontMetricsF(VXFonts::font(VXFonts::font_14)).horizontalAdvance(label) / VXSize::widthFactor() + 24;
        // The lower bound is the width of the other buttons, 90 or 140, and must stay at or below
        // 170 for clamp to be valid. A need of 104 gives 104 beside "Cancel", but 140 without it.
        const int extraWidth = std::clamp(int(std::ceil(needed)), width, 170);
        _extra = new ConfirmButton(extraWidth, label, [this] {
            if (_config.onExp)
                _config.onExp();
            closeSelf();
        });
        buttons << _extra;
    }
    // With isPop the close is requested before onConfirm runs, so a callback that opens another
    // dialog does so after this one. Without isPop the prompt stays open, and the owner has to
    // close it through the handle.
    _ok = new ConfirmButton(width, QString(), [this] {
        if (_config.isPop)
            closeSelf();
        if (_config.onConfirm)
            _config.onConfirm();
    });
    buttons << _ok;
    column()->addLayout(VXDialogParts::buttonRow(buttons));

    // A tap on the panel's own surface dismisses it like a tap on the barrier.
    onPanelTap = [this] {
        // Closes with Barrier instead of calling closeSelf(), so listeners get the same reason as
        // for a tap outside. onCancel does not run on this path, since onClosed() answers to
        // Escape alone.
        if (_config.barrierDismissible)
            if (auto h = _handle.lock())
                h->close(VXCloseReason::Barrier);
    };
}

VXDialogButton* PromptDialog::okButton() const { return _ok; }
VXDialogButton* PromptDialog::cancelButton() const { return _cancel; }
VXDialogButton* PromptDialog::extraButton() const { return _extra; }

// The cross and "Cancel" have already run onCancel and close with Code. Testing for Escape keeps
// the callback to one call per dismissal; a barrier tap runs no callback.
void PromptDialog::onClosed(VXCloseReason reason)
{
    // Escape does what the close cross does.
    if (reason == VXCloseReason::Escape && _config.onCancel)
        _config.onCancel();
}

// ---------------------------------------------------------------------------------------------

WidgetPromptDialog::WidgetPromptDialog(QWidget* content, QWidget* title, std::function<void()> onConfirm,
                                       std::function<void()> onCancel)
    : VXDialog(panelStyle(400)), _onConfirm(std::move(onConfirm)), _onCancel(std::move(onCancel))
{
    _close = new VXCloseIcon(20, kCancelText, [this] {
        closeSelf();
        if (_onCancel)
            _onCancel();
    });
    // A null title is replaced by an empty widget, so something still takes the stretch and the
    // cross stays at the right.
    column()->addLayout(titleRow(title ? title : new QWidget, _close));
    addRule(column(), 12);
    VXScaled::addSpacing(column(), 20);
    // Without content the two gaps simply meet, leaving 20 + 30 = 50 design points between the
    // rule and the button.
    if (content)
        column()->addWidget(content);
    VXScaled::addSpacing(column(), 30);
    // Unlike PromptDialog there is no isPop choice: "OK" always asks for the close first and then
    // confirms.
    _ok = new ConfirmButton(140, QString(), [this] {
        closeSelf();
        if (_onConfirm)
            _onConfirm();
    });
    column()->addLayout(VXDialogParts::buttonRow({_ok}));
}

// The cross runs _onCancel itself and closes with Code, so only Escape is passed on here.
void WidgetPromptDialog::onClosed(VXCloseReason reason)
{
    if (reason == VXCloseReason::Escape && _onCancel)
        _onCancel();
}

// ---------------------------------------------------------------------------------------------

SingleInputDialog::SingleInputDialog(const QString& hint, std::function<void(const QString&)> onConfirm,
                                     const QString& initial, const QString& title)
    : VXDialog(panelStyle(450)), _onConfirm(std::move(onConfirm))
{
    // Leaving by the cross or by "Cancel" runs no callback. An owner that needs to know listens to
    // the handle's closed signal.
    _close = new VXCloseIcon(20, kCancelText, [this] { closeSelf(); });
    column()->addLayout(titleRow(vxText(title, VXFonts::font_16, kTitleColour, 3), _close));
    addRule(column(), 12);
    VXScaled::addSpacing(column(), 20);
    _field = new VXNameField(VXNameFilter::kPatchNameLimit);
    VXDialogParts::styleField(_field, VXFonts::font_14, QColor(0xFFFFFFFFu));
    _field->setText(initial);
    column()->addWidget(new VXFieldBox(_field, 36, QColor(0xFF1A1A1Au), 4));
    VXScaled::addSpacing(column(), 10);
    column()->addWidget(vxText(vxTr(hint), VXFonts::font_14, QColor(0xFF666666u), 0));
    VXScaled::addSpacing(column(), 30);
    _cancel = new CancelButton(140, [this] { closeSelf(); }, kCancelText);
    // The text is copied out first and the callback runs while the dialog is still open, the
    // reverse of the prompts' order. An empty text is passed on too, so the callback has to handle
    // it.
    _ok = new ConfirmButton(140, QString(), [this] {
        const QString text = _field->text(); // also an empty text
        if (_onConfirm)
            _onConfirm(text);
        closeSelf();
    });
    column()->addLayout(VXDialogParts::buttonRow({_cancel, _ok}));
    // Enter goes through the button's click, so both ways of confirming share one path.
    connect(_field, &QLineEdit::returnPressed, _ok, &QAbstractButton::click);
}

QString SingleInputDialog::text() const { return _field->text(); }

// ---------------------------------------------------------------------------------------------

TextFieldDialog2::TextFieldDialog2(const QString& title, const QString& label,
                                   std::function<void(const QString&)> onSave, const QString& initial)
    : VXDialog(panelStyle(450)), _onSave(std::move(onSave))
{
    _close = new VXCloseIcon(26, kRuleColour, [this] { closeSelf(); });
    auto* heading = vxText(title, VXFonts::font_18, kTitleColour, 1, 700);
    heading->setAlignment(Qt::AlignCenter);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    VXScaled::addSpacing(head, 26); // balances the cross so the title stays centred
    head->addWidget(heading, 1);
    head->addWidget(_close, 0, Qt::AlignTop);
    column()->addLayout(head);
    addRule(column(), 12);
    VXScaled::addSpacing(column(), 30);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // An empty label leaves out both the text and its gap of 24, so the field fills the whole row.
    if (!label.isEmpty()) {
        auto* labelText = vxText(label, VXFonts::font_14, QColor(0xFFFFFFFFu), 1);
        // The fixed width policy holds the label at its own width; the field, added with a stretch
        // of 1, takes the rest.
        labelText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(labelText);
        VXScaled::addSpacing(row, 24);
    }
    _field = new VXNameField(kMaxLength, /*emptyOnRefuse=*/true);
    VXDialogParts::styleField(_field, VXFonts::font_14, QColor(0xFFFFFFFFu));
    // The initial text is set once: typing is never reset by a later redraw.
    _field->setText(initial);
    row->addWidget(new VXFieldBox(_field, 36, QColor(0xFF080808u), 0, 0.8, kRuleColour), 1);
    column()->addLayout(row);
    VXScaled::addSpacing(column(), 30);

    _cancel = new CancelButton(140, [this] { closeSelf(); }, kCancelText);
    _save = new ConfirmButton(140, vxTr(QStringLiteral("Save")), [this] {
        const QString text = _field->text();
        // An empty text is refused: nothing is saved and the dialog stays open. This covers Enter
        // as well, which clicks the same button.
        if (text.isEmpty())
            return;
        if (_onSave)
            _onSave(text);
        closeSelf();
    });
    column()->addLayout(VXDialogParts::buttonRow({_cancel, _save}));
    connect(_field, &QLineEdit::returnPressed, _save, &QAbstractButton::click);
}

// ---------------------------------------------------------------------------------------------

VXLinearProgress::VXLinearProgress(QWidget* parent) : QWidget(parent)
{
    VXScaled::minimumHeight(this, 12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VXLinearProgress::setValue(double value)
{
    // Stored as given, so value() can return a number outside 0 to 1; the limit is applied when
    // painting.
    _value = value;
    update();
}

void VXLinearProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF3A3B43u));
    // Keeps the filled part inside the bar: 0.25 fills 100 of 400 pixels, 1.2 fills all 400 and a
    // negative value none.
    const double v = std::clamp(_value, 0.0, 1.0);
    p.fillRect(QRectF(0, 0, width() * v, height()), VXColors::appMain());
}

LinearProgressDialog::LinearProgressDialog(std::shared_ptr<VXProgressValue> progress,
                                           std::shared_ptr<VXStatusText> status, const QString& title,
                                           std::function<void()> onFinish)
    : VXDialog(panelStyle(450, /*shadow=*/false)), _progress(std::move(progress)), _statusValue(std::move(status)),
      _onFinish(std::move(onFinish))
{
    // Either value may be passed as null. A private one takes its place, so the code below can use
    // both without checks; the bar then stays at 0 or the status text stays unchanged.
    if (!_progress)
        _progress = std::make_shared<VXProgressValue>(0.0);
    if (!_statusValue)
        _statusValue = std::make_shared<VXStatusText>();
    column()->addLayout(titleRow(vxText(title, VXFonts::font_16, kTitleColour, 1), nullptr));
    addRule(column(), 12);
    VXScaled::addSpacing(column(), 20);
    _status = vxText(_statusValue->value(), 14, VXColors::appMain(), 0);
    column()->addWidget(_status);
    VXScaled::addSpacing(column(), 8);
    _bar = new VXLinearProgress;
    _bar->setValue(_progress->value());
    column()->addWidget(_bar);
    VXScaled::addSpacing(column(), 8);
    column()->addWidget(vxText(vxTr(QStringLiteral("Please wait and do not operate the device...")), 14,
                                 QColor(0xFF8B8E93u), 0));
    // The signals report later changes only, which is why the label and the bar were given their
    // starting values above. The shared pointers keep both sources alive as long as the dialog,
    // and using this as context ends the connections with it.
    connect(_statusValue.get(), &VXNotifier::changed, this, [this] { _status->setText(_statusValue->value()); });
    connect(_progress.get(), &VXNotifier::changed, this, [this] { progressChanged(); });
}

void LinearProgressDialog::attach(const VXOverlayRef& handle)
{
    // The base must run first: it stores the handle that isOpen() needs in the delayed call below.
    VXDialog::attach(handle);
    // Opened at the end already: report it once, after the opener has its handle.
    if (_progress->value() >= 1.0) {
        // Marks the end as already reported, so a further change that stays at 1 or more does not
        // run _onFinish again.
        _atEnd = true;
        // A zero timer waits for the event loop, by which time open() can have returned the handle
        // to its caller. The call is dropped if the dialog is destroyed first, and isOpen() skips
        // it if the layer was closed meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (isOpen() && _onFinish)
                _onFinish();
        });
    }
}

void LinearProgressDialog::progressChanged()
{
    const double v = _progress->value();
    _bar->setValue(v);
    const bool atEnd = v >= 1.0;
    const bool reached = atEnd && !_atEnd; // once each time 1 is reached from below
    // Updated before the callback, so a callback that changes the progress itself meets the right
    // state. For the values 0.9, 1.0, 1.0, 0.2, 1.0 the callback runs twice, at the first and the
    // last 1.0.
    _atEnd = atEnd;
    if (reached && _onFinish)
        _onFinish();
}

// ---------------------------------------------------------------------------------------------

VXOverlayRef DialogHelper::open(QWidget* context, QWidget* content, const VXLayerOptions& options)
{
    // open() takes over the content in every case. Without a host it deletes the panel and returns
    // a closed handle instead of null, so callers can use the result without a null check but must
    // not touch the panel.
    VXOverlayHost* host = VXOverlayHost::forWidget(context);
    if (!host) {
        qWarning() << "dialog without a window";
        delete content;
        return VXOverlayHandle::makeClosed();
    }
    VXOverlayRef handle = host->open(content, options);
    // Panels that are not a VXDialog, such as LoadingDialog, get no handle and can be closed only
    // from outside.
    if (auto* dialog = dynamic_cast<VXDialog*>(content))
        dialog->attach(handle);
    return handle;
}

VXOverlayRef DialogHelper::textPromptDialog(std::function<void()> onConfirm, const QString& content,
                                            const QString& title, VXPromptOptions options, QWidget* context)
{
    PromptDialog::Config c;
    c.content = content;
    c.title = title;
    c.onConfirm = std::move(onConfirm);
    c.barrierDismissible = options.barrierDismissible;
    c.ifCancelBtn = options.ifCancelBtn;
    c.isPop = options.isPop;
    c.onCancel = std::move(options.onCancel);
    auto* dialog = new PromptDialog(std::move(c));
    // The same flag goes to the panel and to the layer, so a tap on the panel and a tap on the
    // barrier behave alike.
    auto handle = open(context, dialog, layerOptions(20, options.barrierDismissible));
    // This check guards the pointer as well as the focus: if no host was found, the dialog has
    // already been deleted.
    if (handle->isOpen())
        dialog->okButton()->setFocus();
    return handle;
}

VXOverlayRef DialogHelper::deletePromptDialog(std::function<void()> onConfirm, const QString& content,
                                              const QString& title, QWidget* context)
{
    return textPromptDialog(std::move(onConfirm), content, title, {}, context);
}

VXOverlayRef DialogHelper::textPromptDialogExp(const QString& expText, std::function<void()> onCancel,
                                               std::function<void()> onConfirm, std::function<void()> onExp,
                                               const QString& content, const QString& title, QWidget* context)
{
    PromptDialog::Config c;
    c.content = content;
    c.title = title;
    c.onConfirm = std::move(onConfirm);
    c.barrierDismissible = false;
    c.ifCancelBtn = true;
    c.onCancel = std::move(onCancel);
    c.ifExpBtn = true;
    c.onExp = std::move(onExp);
    c.expText = expText;
    c.isPop = true;
    auto* dialog = new PromptDialog(std::move(c));
    // Only the barrier is blocked. Escape keeps its default, so it still closes the prompt and
    // runs onCancel.
    auto handle = open(context, dialog, layerOptions(20, false));
    if (handle->isOpen())
        dialog->okButton()->setFocus();
    return handle;
}

VXOverlayRef DialogHelper::widgetTextPromptDialog(std::function<void()> onConfirm, QWidget* content, QWidget* title,
                                                  std::function<void()> onCancel, QWidget* context)
{
    auto* dialog = new WidgetPromptDialog(content, title, std::move(onConfirm), std::move(onCancel));
    auto handle = open(context, dialog, layerOptions(20, false));
    if (handle->isOpen())
        dialog->okButton()->setFocus();
    return handle;
}

VXOverlayRef DialogHelper::sinlgeInputDialog(const QString& hint, std::function<void(const QString&)> onConfirm,
                                             const QString& initial, const QString& title, QWidget* context)
{
    return open(context, new SingleInputDialog(hint, std::move(onConfirm), initial, title), layerOptions(50, true));
}

VXOverlayRef DialogHelper::textFieldDialog2(std::function<void(const QString&)> onSave, const QString& label,
                                            const QString& title, const QString& initial, QWidget* context)
{
    return open(context, new TextFieldDialog2(title, label, std::move(onSave), initial), layerOptions(50, true));
}

VXOverlayRef DialogHelper::linearProgressDialog(std::shared_ptr<VXProgressValue> progress,
                                                std::shared_ptr<VXStatusText> status, const QString& title,
                                                std::function<void()> onFinish, QWidget* context)
{
    // With no cross, no buttons, and both barrier and Escape switched off, the owner must close
    // this through the returned handle. Reaching 1 runs onFinish but does not close the dialog.
    return open(context, new LinearProgressDialog(std::move(progress), std::move(status), title, std::move(onFinish)),
                layerOptions(50, false, /*escapeCloses=*/false));
}

VXOverlayRef DialogHelper::showLoading(QWidget* context)
{
    // The toolkit's usual dialog barrier (black 54 %), not closable by the user.
    return open(context, new LoadingDialog(QString(), 180, 300), layerOptions(54, false, false));
}

VXOverlayRef DialogHelper::showBusyOverlay(QWidget* context, const QString& text)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(context);
    const double windowWidth = host ? host->size().width() : VXSize::screenWidth();
    // The window's width less 180, in design points: the box follows the window as it scales.
    const double designWidth = windowWidth / VXSize::widthFactor();
    const double textPixelSize = text.isEmpty() ? -1 : 14;
    return open(context, new LoadingDialog(text, std::max(1.0, designWidth - 180), 300, textPixelSize),
                layerOptions(54, false, false));
}
