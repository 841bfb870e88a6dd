/*
 * Paints the drop-down field and builds the list shown under it, leaving what the items are to the
 * typed subclass. openMenu() copies the accepted selection into a working one, builds a
 * SelectionWidget from it and hands that to customShowMenu. The rows know their item by index and
 * report taps to the field through toggleWorking, pickIndex or validate. The working copy must be
 * reset before the list is built, because the check rows read their marks from it while being
 * made. The focused look is switched on at opening and off again when the popup handle says it has
 * closed.
 */
#include "Widgets/dropdown/dropdown_search.h"

#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/toasat.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The colour is not part of the font, so the paint code passes style.colour to the drawing call
// separately.
QFont VXTextStyle::font() const { return VXFonts::font(pixelSize, weight); }

// A plain function, so that the DropdownSearch template in the header can show the toast without
// including the toast header.
void vxShowSelectionLimitToast() { ExToast::showErrorToast(vxTr(QStringLiteral("Select a maximum of 3 preset styles"))); }

namespace {

// Both values are design units: they go through VXScaled or VXSize before they become pixels.
constexpr int kRowHeight = 40;
constexpr int kButtonPadding = 8;

// A tappable row: press and release inside it is a tap.
class TapRow : public QWidget {
public:
    TapRow(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), _onTap(std::move(onTap))
    {
        // With WA_Hover Qt repaints the row when the pointer enters or leaves. paintHover needs
        // that, as it looks at underMouse() only while painting.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // A press with another button clears the flag, so its release does not count as a tap.
        _pressed = e->button() == Qt::LeftButton;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        const bool tap = _pressed && rect().contains(e->position().toPoint());
        _pressed = false;
        // The callback comes last, with the flag already reset: a pick or "Sure" closes the popup
        // holding this row, so nothing of the row may be used after the call.
        if (tap && _onTap)
            _onTap();
    }
    // Subclasses call this first in paintEvent, so the faint white (14 of 255) lies under their
    // text.
    void paintHover(QPainter& p)
    {
        if (underMouse())
            p.fillRect(rect(), QColor(255, 255, 255, 14));
    }
    std::function<void()> _onTap;
    bool _pressed = false;
};

// The standard row: the item's text in the list's style.
class TextRow : public TapRow {
public:
    TextRow(QString text, VXTextStyle style, std::function<void()> onTap)
        : TapRow(std::move(onTap)), _text(std::move(text)), _style(style)
    {
        VXScaled::fixedHeight(this, kRowHeight);
    }
    QSize sizeHint() const override { return {VXSize::w(100), VXSize::h(kRowHeight)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintHover(p);
        const double inset = VXSize::sw(16);
        const QRectF area = QRectF(rect()).adjusted(inset, 0, -inset, 0);
        vxDrawFittedText(p, area, vxFitText(_text, _style.font(), area.width()), Qt::AlignLeft | Qt::AlignVCenter,
                         _style.colour);
    }

private:
    QString _text;
    VXTextStyle _style;
};

// An owner-built entry: the content takes no input, the row takes the tap.
class BuiltRow : public TapRow {
public:
    BuiltRow(QWidget* content, std::function<void()> onTap) : TapRow(std::move(onTap)), _content(content)
    {
        // The row becomes the content's parent and so its owner; the builder's caller must not
        // delete it.
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (auto* child : content->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The height follows the content's hint but is at least 1: a plain QWidget without a
        // layout hints -1, which is no usable fixed height.
        VXScaled::bind(this, this, [this] { setFixedHeight(std::max(1, _content->sizeHint().height())); });
    }
    QSize sizeHint() const override { return {_content->sizeHint().width(), height()}; }

protected:
    // The content covers the whole row and, being a child, is painted over the hover tint.
    void resizeEvent(QResizeEvent*) override { _content->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintHover(p);
    }

private:
    QWidget* _content;
};

// A multi-selection entry: a row 210 wide with the text, then the check box; the whole row
// flips the mark.
class CheckRow : public TapRow {
public:
    static constexpr int kTextWidth = 210;
    CheckRow(QString text, VXTextStyle style, bool checked, std::function<void(bool wasChecked)> onChange)
        : TapRow({}), _text(std::move(text)), _style(style), _checked(checked)
    {
        // Set in the body because the lambda needs this row's own state. The mark flips before
        // onChange runs, and the callback gets the state from before the tap.
        _onTap = [this, onChange = std::move(onChange)] {
            const bool was = _checked;
            _checked = !_checked;
            update();
            if (onChange)
                onChange(was);
        };
        VXScaled::fixedHeight(this, kRowHeight);
    }
    bool isChecked() const { return _checked; }
    // Sets the mark without calling onChange, so refreshChecks() can copy the working selection
    // into the rows without toggling it again.
    void setChecked(bool checked)
    {
        if (checked != _checked) {
            _checked = checked;
            update();
        }
    }
    // The 40 beyond the text hold the box: at scale 1 it runs from 221 to 239 of 250, leaving 11
    // on either side.
    QSize sizeHint() const override { return {VXSize::w(kTextWidth + 40), VXSize::h(kRowHeight)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHover(p);
        // Starts 16 in and is 16 narrower, so the text still ends at 210, clear of the box.
        const QRectF textArea(VXSize::sw(16), 0, VXSize::sw(kTextWidth - 16), height());
        vxDrawFittedText(p, textArea, vxFitText(_text, _style.font(), textArea.width()), Qt::AlignLeft | Qt::AlignVCenter,
                         _style.colour);
        // The check box is square: its drawing goes by one factor.
        const double s = VXSize::roundFactor();
        const QRectF box(VXSize::sw(kTextWidth + 11), (height() - 18 * s) / 2.0, 18 * s, 18 * s);
        if (_checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(VXColors::appMain());
            p.drawRoundedRect(box, 2 * s, 2 * s);
            QPainterPath tick;
            // At scale 1 the tick runs within the 18 box from (4, 9.5) down to (7.5, 13.5) and up
            // to (14.5, 4.5).
            tick.moveTo(box.left() + 4 * s, box.center().y() + 0.5 * s);
            tick.lineTo(box.left() + 7.5 * s, box.bottom() - 4.5 * s);
            tick.lineTo(box.right() - 3.5 * s, box.top() + 4.5 * s);
            p.setPen(QPen(Qt::white, 2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1.5 * s));
            p.setBrush(Qt::NoBrush);
            // Drawn in by half of the 1.5 pen, so the outline's outer edge meets the edge of the
            // filled box and the size does not jump when the mark flips.
            p.drawRoundedRect(box.adjusted(0.75 * s, 0.75 * s, -0.75 * s, -0.75 * s), 2 * s, 2 * s);
        }
    }

private:
    QString _text;
    VXTextStyle _style;
    bool _checked;
};

// "Sure": a raised button on the accent colour.
class SureButton : public TapRow {
public:
    explicit SureButton(std::function<void()> onTap) : TapRow(std::move(onTap))
    {
        _label = vxTr(QStringLiteral("Sure"));
        VXScaled::bind(this, this, [this] {
            // 28 high scaled as text; as wide as its label needs, at least 64.
            const QFont f = VXFonts::font(15);
            const int h = int(std::round(VXSize::sp(28)));
            // At scale 1 a label 30 wide would need 54 and gets the minimum of 64; one 50 wide
            // gets 74.
            setFixedSize(std::max(VXSize::w(64), int(std::ceil(QFontMetricsF(f).horizontalAdvance(_label))) + VXSize::w(24)), h);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double raise = VXSize::sh(1.5), radius = VXSize::sr(4), margin = VXSize::sw(6);
        p.setBrush(QColor(0, 0, 0, 60));
        // The shadow starts lower and the face ends higher by the same raise, so a strip of shadow
        // stays visible along the bottom edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, raise, 0, 0), radius, radius);
        p.setBrush(VXColors::appMain());
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -raise), radius, radius);
        // The label is centred in the raised face, not in the whole widget, hence the bottom cut.
        const QRectF area = QRectF(rect()).adjusted(margin, 0, -margin, -raise);
        vxDrawFittedText(p, area, vxFitText(_label, VXFonts::font(15), area.width()), Qt::AlignCenter,
                         QColor(0x03, 0x03, 0x03));
    }

private:
    QString _label;
};

} // namespace

// ---- the list -------------------------------------------------------------------------------------

SelectionWidget::SelectionWidget(DropdownSearchBase* field, QSize size) : _field(field)
{
    // The fixed size also sets minimumSize(), which sizeHint() returns to the popup.
    setFixedSize(size);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int n = field->itemCount();
    // Absent items and an empty list both count as 0 and end here. In multi-selection the "Sure"
    // row is still added below.
    if (n == 0) {
        // Not looked up in the translation table.
        auto* text = new VXText(QStringLiteral("No data found"));
        text->setFontSize(14);
        text->setColor(QColor(0xCC, 0xCC, 0xCC));
        text->setAlignment(Qt::AlignCenter);
        _noData = text;
        column->addWidget(text, 1);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        // The body takes the width of the viewport, so rows span the list and scrolling is needed
        // only for height.
        scroll->setWidgetResizable(true);
        // Keeps the scroll area and its body from painting over the popup's own colour.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        vxStylePopupScrollBar(scroll);
        auto* body = new QWidget;
        auto* list = new QVBoxLayout(body);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (int i = 0; i < n; ++i) {
            QWidget* row;
            // A popup item builder is used in single selection only; multi-selection makes a
            // CheckRow whatever the owner supplied.
            if (field->isMultiSelectionMode()) {
                row = new CheckRow(field->itemText(i), field->menuTextStyle(), field->workingContains(i),
                                   [f = QPointer<DropdownSearchBase>(field), i](bool) {
                                       // The guarded pointer covers a list that outlives its
                                       // field. The old mark is ignored, since toggleWorking
                                       // decides by whether the item is in the working selection.
                                       if (f)
                                           f->toggleWorking(i);
                                   });
            } else {
                // Captures the index, not the item: pickIndex looks it up in the field's items at
                // the moment of the tap.
                auto pick = [f = QPointer<DropdownSearchBase>(field), i] {
                    if (f)
                        f->pickIndex(i);
                };
                // In single selection no entry is marked: the selected flag is always false.
                if (field->hasPopupItemBuilder())
                    row = new BuiltRow(field->buildPopupItem(i, false), pick);
                else
                    row = new TextRow(field->itemText(i), field->menuTextStyle(), pick);
            }
            // The position in _rows equals the item index, and refreshChecks() relies on that.
            _rows << row;
            list->addWidget(row);
        }
        // Takes the spare height so that a few rows stay at the top: at scale 1, three rows of 40
        // in a list of 200 leave 80 below.
        list->addStretch(1);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
    }
    // Added to the outer column, not the scrolled body, so the button stays in view however long
    // the list is.
    if (field->isMultiSelectionMode()) {
        auto* row = new QHBoxLayout;
        VXScaled::margins(row, 6);
        row->addStretch(1);
        auto* sure = new SureButton([f = QPointer<DropdownSearchBase>(field)] {
            if (f)
                f->validate();
        });
        _sure = sure;
        row->addWidget(sure);
        column->addLayout(row);
    }
}

// The cast holds only for a list built in multi-selection mode, where each row is a CheckRow; rows
// of the other kinds must never reach it.
void SelectionWidget::refreshChecks()
{
    if (!_field || !_field->isMultiSelectionMode())
        return;
    for (int i = 0; i < _rows.size(); ++i)
        static_cast<CheckRow*>(_rows[i])->setChecked(_field->workingContains(i));
}

// ---- the field ------------------------------------------------------------------------------------

DropdownSearchBase::DropdownSearchBase(QWidget* parent) : QWidget(parent)
{
    // Keyboard focus lets keyPressEvent open the list. It is separate from _focused, which drives
    // the look and is set while the list is open.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// The typed subclass is already destroyed here, so nothing run by this close may call the pure
// virtual methods. The closed handler keeps to that: it only calls setFocused.
DropdownSearchBase::~DropdownSearchBase()
{
    // A list whose field is gone has nothing to report to.
    if (_popup)
        _popup->close();
}

void DropdownSearchBase::setLook(const VXDropdownDecoration& decoration, QColor popupColour,
                                 std::optional<double> maxHeight, std::optional<double> popupRadius,
                                 std::optional<VXDropdownButton> button, VXTextStyle fieldStyle, VXTextStyle menuStyle,
                                 std::optional<VXTextStyle> baseStyle, bool multi)
{
    // Must run before setFieldContent, as apply() does, because contentRect() reads the decoration
    // and the button. An open list keeps the text style its rows were built with.
    _decoration = decoration;
    _popupColour = popupColour;
    _maxHeight = maxHeight;
    _popupRadius = popupRadius;
    _button = button;
    _fieldStyle = fieldStyle;
    _menuStyle = menuStyle;
    _baseStyle = baseStyle;
    _multi = multi;
    update();
}

void DropdownSearchBase::setFieldContent(QWidget* content)
{
    // The old content is deleted first, so the current widget must not be passed in again. Null is
    // allowed and brings back the field's own text.
    delete _fieldContent;
    _fieldContent = content;
    if (content) {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->setGeometry(contentRect().toAlignedRect());
        // A widget given a new parent is hidden, so without this, content set on a visible field
        // would not appear.
        content->show();
    }
}

void DropdownSearchBase::resizeEvent(QResizeEvent*)
{
    if (_fieldContent)
        _fieldContent->setGeometry(contentRect().toAlignedRect());
}

QRectF DropdownSearchBase::buttonRect() const
{
    // Without a configured button the default one is used. At scale 1, a field 200 by 35 with a 16
    // by 16 button puts it at x 176, y 9.5.
    const VXDropdownButton b = _button.value_or(VXDropdownButton{});
    const QSizeF s(VXSize::sw(b.size.width()), VXSize::sh(b.size.height()));
    return QRectF(width() - VXSize::sw(kButtonPadding) - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

QRectF DropdownSearchBase::contentRect() const
{
    const double left = VXSize::sw(_decoration.contentPadding.left());
    // Keeps the same gap on the button's left: in that 200 wide field, a left padding of 12 gives
    // content from 12 to 168. A very narrow field gets width 0, not a negative one.
    const double right = buttonRect().left() - VXSize::sw(kButtonPadding);
    return QRectF(left, 0, std::max(0.0, right - left), height());
}

void DropdownSearchBase::setFocused(bool focused)
{
    // A pick can clear the look twice, from the closed handler and from
    // handleOnChangeSelectedItems; the second call ends here without a repaint.
    if (focused == _focused)
        return;
    _focused = focused;
    update();
}

void DropdownSearchBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = VXSize::sr(1);
    // Drawn in by half the pen, so the whole stroke falls inside the widget and is not cut off.
    const QRectF frame = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    const double radius = VXSize::sr(_focused ? _decoration.focusedRadius : _decoration.borderRadius);
    p.setBrush(_decoration.fill);
    p.setPen(QPen(_focused ? _decoration.focusedBorder : _decoration.border, pen));
    p.drawRoundedRect(frame, radius, radius);

    if (!_fieldContent) {
        const QRectF area = contentRect();
        QString text = fieldText();
        // Multi-selection ignores the configured field style. The hint then changes only the
        // colour, keeping size and weight.
        VXTextStyle style = _multi ? VXTextStyle{15, QColor(0xFA, 0xFA, 0xFA)} : _fieldStyle;
        if (fieldEmpty() && !_decoration.hint.isEmpty()) {
            text = _decoration.hint;
            style.colour = QColor(0x66, 0x66, 0x66);
        }
        vxDrawFittedText(p, area, vxFitText(text, style.font(), area.width()), Qt::AlignLeft | Qt::AlignVCenter,
                         style.colour);
    }
    const VXDropdownButton b = _button.value_or(VXDropdownButton{});
    VXArtwork::paint(p, buttonRect(), b.image, b.tint);
}

void DropdownSearchBase::mousePressEvent(QMouseEvent* event)
{
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void DropdownSearchBase::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool tap = _pressed && rect().contains(event->position().toPoint());
    _pressed = false;
    if (tap)
        openMenu();
}

void DropdownSearchBase::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        openMenu();
        event->accept();
        return;
    default:
        // The base class ignores keys it has no use for, so they go on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void DropdownSearchBase::openMenu()
{
    // _popup keeps the last handle after closing, so the test asks whether it is open, not whether
    // it exists.
    if (isPopupOpen())
        return;
    VXOverlayHost* host = VXOverlayHost::forWidget(this);
    if (!host || !host->window())
        return;
    // Whatever holds the keyboard focus gives it up (an entry commits), then the field shows focused.
    if (QWidget* f = host->window()->focusWidget(); f && f != this)
        f->clearFocus();
    setFocused(true);
    // Comes after the focus change, so a selection altered by an entry's commit is included, and
    // before the list is built. It also drops marks left from a list closed by an outside tap.
    resetWorking();
    // A rectangle without height along the field's bottom edge, in window coordinates, so the list
    // hangs below the field.
    const QRectF anchor(QPointF(mapTo(host->window(), QPoint(0, height()))), QSizeF(width(), 0));
    // Multi-selection passes no maxHeight, so it gets the default height. The width is already in
    // pixels and is not scaled again.
    const int listHeight = VXSize::h(_maxHeight.value_or(kDefaultHeight));
    auto* selection = new SelectionWidget(this, QSize(width(), listHeight));
    _selection = selection;
    auto* item = new CustomPopupMenuItem(selection, 48);
    _popup = customShowMenu(this, {item}, VXRelativeRect::fromRect(anchor, QSizeF(host->size())), _popupColour,
                            _popupRadius);
    // With the field as context, Qt drops the connection when the field is destroyed.
    connect(_popup.get(), &VXOverlayHandle::closed, this, [this] {
        // However it closed: the field is no longer open. A tap outside reports nothing.
        setFocused(false);
    });
}

void DropdownSearchBase::closePopup()
{
    // Does nothing before the first opening. pickIndex and validate copy what they report before
    // calling this, and report afterwards.
    if (_popup)
        _popup->close();
}
