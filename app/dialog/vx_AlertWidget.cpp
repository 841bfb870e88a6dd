/*
 * Assembles alert panels and opens them as overlay layers. The tip, delete and rename alerts each
 * fill a VXAlertStyle, add their widgets to the column of a new VXAlertBox and pass both to
 * showAlertBox(). The same style has to go to the box and to showAlertBox(), since the box takes
 * its look from it and the layer its dismissal and slide time. Answers come back through callbacks
 * run by the buttons, not through the return value, which is the handle of the layer. The lock
 * works differently: its handle stays in _lock so that a later call can close it.
 */
#include "dialog/vx_AlertWidget.h"

#include "utils/ex_string.h"

#include "Widgets/vx_spinner.h"
#include "dialog/vx_name_filter.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <memory>

namespace {

VXText* text(const QString& t, double px, const QColor& colour, int maxLines, int weight = 400,
             Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* w = new VXText(t);
    w->setFontSize(px, weight);
    w->setColor(colour);
    w->setMaxLines(maxLines);
    w->setAlignment(alignment);
    return w;
}

// Returns the widget it was given, so a width can be set inside an addWidget() call.
QWidget* fixedWidth(QWidget* w, int width)
{
    VXScaled::fixedWidth(w, width);
    return w;
}

// A picture of the artwork resolver at a fixed size.
class Picture : public QWidget {
public:
    Picture(QString path, int size) : _path(std::move(path))
    {
        VXScaled::bind(this, this, [this, size] { setFixedSize(VXSize::r(size), VXSize::r(size)); }); // square
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, QRectF(rect()), _path);
    }

private:
    QString _path;
};

// The lock overlay's panel: half as wide as the window it lies in.
class LockPanel : public QWidget {
public:
    explicit LockPanel(const QString& title)
    {
        auto* column = new QVBoxLayout(this);
        VXScaled::margins(column, 20);
        column->setSpacing(0);
        auto* heading = text(title, 16, QColor(0xFFCCCCCCu), 0, 400, Qt::AlignCenter);
        column->addWidget(heading);
        VXScaled::addSpacing(column, 20);
        column->addWidget(new VXSpinner(QColor(0xFFE2AA50u), 50, 1200), 0, Qt::AlignHCenter);
        VXScaled::addSpacing(column, 20);
        // A press that the heading or the spinner ignores climbs to this panel and stops here. The
        // attribute and the accepting handlers below keep it from the panel's parent.
        setAttribute(Qt::WA_NoMousePropagation);
    }
    QSize sizeHint() const override
    {
        // Half the parent's width, so a 1300 wide parent gives 650. The height is then asked for
        // that very width, because a title that wraps needs more height the narrower the panel is.
        // Without a parent the scaled 650 stands in.
        const int w = parentWidget() ? parentWidget()->width() / 2 : VXSize::w(650);
        return {w, layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : layout()->sizeHint().height()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->heightForWidth(w); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), VXSize::sr(5), VXSize::sr(5));
        p.fillPath(path, QColor(0xFF181819u));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); } // taps on the panel do nothing
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------

VXAlertBox::VXAlertBox(const VXAlertStyle& style)
    : VXDialog([&] {
          VXDialogPanel::Style s;
          // The panel's width includes its padding: 400 + 2 * 20 = 440 leaves exactly
          // kContentWidth for the column. A change to the side padding has to be matched here.
          s.width = kContentWidth + 40;
          s.padding = 20;
          // With a close cross the top padding is 0, because the cross's row brings its own top
          // margin of 6.
          s.topPadding = style.isCloseButton ? 0 : 10;
          s.bottomPadding = 20;
          s.background = style.background;
          s.radius = style.radius;
          s.borderWidth = style.borderWidth;
          s.borderColour = style.borderColour;
          s.shadow = false;
          return s;
      }())
{
    // Without the cross _close stays null, so closeIcon() has to be checked by whoever uses it.
    if (style.isCloseButton) {
        _close = new VXCloseIcon(24, QColor(0xFF8E8E8Eu), [this] { closeSelf(); });
        auto* row = new QHBoxLayout;
        // The negative right margin moves the cross out into the panel's padding: 20 - 14 = 6
        // points remain to the edge, the same as the 6 above it.
        VXScaled::margins(row, 0, 6, -14, 0);
        row->addStretch(1);
        row->addWidget(_close);
        column()->addLayout(row);
    }
}

VXAlertStyle VXAlertWidget::getAppDefaultStyle() { return VXAlertStyle{}; }

// Reads the dismissal and animation fields of the style; the colours, border and radius count only
// when the box is built. Escape is a separate switch: a style that forbids the barrier tap still
// lets Escape close the alert unless escapeCloses is false too.
VXOverlayRef VXAlertWidget::showAlertBox(QWidget* context, VXAlertBox* box, const VXAlertStyle& style,
                                         bool escapeCloses)
{
    VXLayerOptions o;
    o.barrierColor = QColor(0, 0, 0, 222); // black 87 %
    o.barrierDismissible = style.isOverlayTapDismiss;
    o.escapeCloses = escapeCloses;
    o.transition = VXTransition::SlideFromBottom;
    o.transitionMs = style.animationMs;
    return DialogHelper::open(context, box, o);
}

VXOverlayRef VXAlertWidget::getTipAlert(QWidget* context, const QString& title, const QString& message,
                                        std::function<void(bool)> onOk, bool cancelBut,
                                        std::function<void(bool)> cancelChange)
{
    VXAlertStyle style;
    style.background = QColor(0xFF080808u);
    style.borderWidth = 1;
    style.borderColour = QColor(0xFF1D1E1Fu);
    // One flag governs the Cancel button, the barrier tap and, further down, Escape, so an alert
    // that offers no Cancel cannot be cancelled by another gesture.
    style.isOverlayTapDismiss = cancelBut;
    auto* box = new VXAlertBox(style);
    // Whether "OK" or "Cancel" already reported; any other close reports a cancel once.
    auto handled = std::make_shared<bool>(false);
    auto* column = box->column();
    VXScaled::addSpacing(column, 20);
    column->addWidget(text(title, VXFonts::font_16, QColor(0xFFCCCCCCu), 3));
    VXScaled::addSpacing(column, 10);
    column->addWidget(new VxDivider(QColor(0xFF333333u)));
    VXScaled::addSpacing(column, 20);
    column->addWidget(fixedWidth(text(message, VXFonts::font_14, QColor(0xFFCECECEu), 0), VXAlertBox::kContentWidth));
    VXScaled::addSpacing(column, 20);
    QList<QWidget*> buttons;
    if (cancelBut) {
        buttons << new CancelButton(140, [box, handled, cancelChange] {
            // The flag is set before the box closes, so the closed handler below finds it set even
            // if it runs during the close, and the cancel is not reported twice. Without a
            // cancelChange no such handler is connected, and the flag can stay as it is.
            if (cancelChange)
                *handled = true;
            box->closeSelf();
            if (cancelChange)
                cancelChange(true);
        });
    }
    auto* ok = new ConfirmButton(140, QString(), [box, handled, onOk] {
        *handled = true;
        // Here too the flag comes first. Set after the close, it could let the closed handler
        // report a cancel for an alert that was confirmed.
        box->closeSelf();
        if (onOk)
            onOk(true);
    });
    buttons << ok;
    column->addLayout(VXDialogParts::buttonRow(buttons));

    VXOverlayRef handle = showAlertBox(context, box, style, /*escapeCloses=*/cancelBut);
    // Catches the closes that no button reported. On Escape the flag is still false, so
    // cancelChange(true) runs; after OK it is true and nothing happens. The close reason is not
    // looked at, so a close made by code through the handle counts as a cancel as well. The handle
    // is the connection's context, which ends the connection with it.
    if (cancelChange) {
        QObject::connect(handle.get(), &VXOverlayHandle::closed, handle.get(), [handled, cancelChange](VXCloseReason) {
            if (!*handled) {
                *handled = true;
                cancelChange(true);
            }
        });
    }
    if (handle->isOpen())
        ok->setFocus();
    return handle;
}

// No closed handler is connected here, so a caller must not wait for an answer: when the alert is
// dismissed without a button, onResult is not called at all.
VXOverlayRef VXAlertWidget::getDeleteAlert(QWidget* context, const QString& title, const QString& message,
                                           std::function<void(bool)> onResult)
{
    VXAlertStyle style;
    style.background = QColor(0xFF0F0F0Fu);
    style.borderWidth = 1;
    // The width of 1 draws nothing with this colour, as the panel paints a border only when its
    // alpha is above 0.
    style.borderColour = Qt::transparent;
    auto* box = new VXAlertBox(style);
    auto* column = box->column();
    VXScaled::addSpacing(column, 10);
    column->addWidget(text(title, 18, QColor(0xFFFAFAFAu), 2, 700, Qt::AlignCenter));
    VXScaled::addSpacing(column, 10);
    column->addWidget(new VxDivider(QColor(0xFF282829u)));
    VXScaled::addSpacing(column, 10);
    column->addWidget(new Picture(QStringLiteral("assets/image/Community/alert_icon.png"), 48), 0, Qt::AlignHCenter);
    VXScaled::addSpacing(column, 10);
    column->addWidget(fixedWidth(text(message, 15, QColor(0xFFFAFAFAu), 0, 400, Qt::AlignCenter), VXAlertBox::kContentWidth));
    VXScaled::addSpacing(column, 25);
    // Both buttons close first and report afterwards, the reverse of the rename alert, which
    // reports while it is still open.
    auto* cancel = new CancelButton(140, [box, onResult] {
        box->closeSelf();
        if (onResult)
            onResult(false);
    }, QColor(0xFF999999u));
    auto* del = new ConfirmButton(140, vxTr(QStringLiteral("Delete")), [box, onResult] {
        box->closeSelf();
        if (onResult)
            onResult(true);
    }, QColor(0xFFD43333u), QColor(0xFFFAFAFAu));
    column->addLayout(VXDialogParts::buttonRow({cancel, del}, Qt::AlignHCenter));
    VXOverlayRef handle = showAlertBox(context, box, style);
    if (handle->isOpen())
        cancel->setFocus(); // the safe answer is the one Enter gives
    return handle;
}

VXOverlayRef VXAlertWidget::getReName(QWidget* context, const QString& label, const QString& title,
                                      const QString& initial, std::function<void(const QString&)> onConfirm)
{
    VXAlertStyle style;
    style.background = QColor(0xFF000000u);
    auto* box = new VXAlertBox(style);
    auto* column = box->column();
    VXScaled::addSpacing(column, 20);
    column->addWidget(text(title, VXFonts::font_16, QColor(0xFFCECECEu), 2));
    VXScaled::addSpacing(column, 10);
    column->addWidget(new VxDivider(QColor(0xFF333333u)));
    VXScaled::addSpacing(column, 10);

    auto* field = new VXNameField(VXNameFilter::kPatchNameLimit);
    VXDialogParts::styleField(field, VXFonts::font_14, Qt::white);
    field->setText(initial);
    // White text on 0xFF080808, a grey border, the accent border while focused.
    auto* fieldBox = new VXFieldBox(field, 50, QColor(0xFF080808u), 4, 1, QColor(0xFF333333u), VXColors::appMain());
    VXScaled::fixedWidth(fieldBox, 250);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The row holds 100 for the label and 250 for the field box; the stretch takes the other 50 of
    // the 400 wide content.
    row->addWidget(fixedWidth(text(label, VXFonts::font_14, QColor(0xFF666666u), 1), 100));
    row->addWidget(fieldBox);
    row->addStretch(1);
    column->addLayout(row);
    VXScaled::addSpacing(column, 10);
    // The number comes from the same constant that the field was built with, so the hint and the
    // limit change together.
    const QString hint = vxTr(QStringLiteral("Max. ")) + QString::number(VXNameFilter::kPatchNameLimit) +
                         vxTr(QStringLiteral("characters"));
    column->addWidget(text(hint, VXFonts::font_14, QColor(0xFF666666u), 2));
    VXScaled::addSpacing(column, 20);
    auto* cancel = new CancelButton(140, [box] { box->closeSelf(); });
    auto* ok = new ConfirmButton(140, QString(), [box, field, onConfirm] {
        // The name is copied out of the field before the callback runs. An empty name returns
        // early and leaves the alert open for another try. A missing onConfirm still closes it.
        const QString name = field->text();
        if (name.isEmpty())
            return;
        if (onConfirm)
            onConfirm(name);
        box->closeSelf();
    });
    column->addLayout(VXDialogParts::buttonRow({cancel, ok}));
    // Enter clicks the OK button, so the check for an empty name applies to the keyboard as well.
    QObject::connect(field, &QLineEdit::returnPressed, ok, &QAbstractButton::click);
    VXOverlayRef handle = showAlertBox(context, box, style);
    if (handle->isOpen()) {
        field->setFocus();
        // With the initial name selected, the first key typed replaces it.
        field->selectAll();
    }
    return handle;
}

void VXAlertWidget::showShowLockAlert(QWidget* context, bool show, const std::optional<QString>& title)
{
    // Past this check a hide request is sure to have a lock: isLockShown() is true only when _lock
    // is set and its layer is open, so _lock can be used below without a test. A show request
    // while the lock is up is dropped together with its title, so the text does not change. If the
    // layer was closed in another way, the old handle counts as not shown and the next show
    // replaces it.
    if (show == isLockShown())
        return; // repeated requests to show or to hide are ignored
    if (!show) {
        _lock->close(); // exactly the lock's own layer, whatever lies above it
        _lock.reset();
        return;
    }
    VXLayerOptions o;
    o.barrierColor = QColor(0, 0, 0, 138); // the toolkit's usual dialog barrier, black 54 %
    o.barrierDismissible = false;
    o.escapeCloses = false;
    o.alignment = QPointF(0, -0.25);
    _lock = DialogHelper::open(context, new LockPanel(title ? *title : vxTr(QStringLiteral("Dodod Evuda is in progress."))), o);
}

bool VXAlertWidget::checkFileLegality(const QStringList& paths, const QStringList& extensions)
{
    return ExString::extensionsAmong(paths, extensions);
}
