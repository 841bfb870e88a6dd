/*
 * Shows a controller's tags as chips beside a line edit, with an error line below. Typed text
 * passes the length validator and then goes to the controller, which answers with signals:
 * textReplaced rewrites the input, notified rebuilds the chips and the error, scrollTagsRequested
 * slides the row, and refused shows a toast. The chips hold no state of their own; a click on a
 * chip's cross goes to the controller, and the rebuild that follows removes the chip.
 */
#include "Widgets/VXTextFieldTags/textfield_tags.h"

#include "Widgets/CommaFormatter/comma_formatter.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/toasat.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

class ChipDelete : public QAbstractButton {
public:
    explicit ChipDelete(QWidget* parent) : QAbstractButton(parent)
    {
        VXScaled::bind(this, this, [this] { setFixedSize(VXSize::r(14), VXSize::r(14)); });
        setCursor(Qt::PointingHandCursor);
        // Clicking the cross leaves the keyboard focus where it was, so the user can go on typing.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), VXSize::sr(1.6), Qt::SolidLine, Qt::RoundCap));
        const double inset = VXSize::sr(3.5);
        // At scale 1, the 3.5 inset on both sides of the 14 box leaves a cross 7 wide.
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
};

// A pill holding one tag's text and its cross. It does not know the controller: the cross just
// runs the callback given at construction.
class Chip : public QWidget {
public:
    Chip(const QString& tag, std::function<void()> onDelete)
    {
        auto* row = new QHBoxLayout(this);
        VXScaled::margins(row, 10, 3, 6, 3);
        VXScaled::spacing(row, 4);
        auto* text = new VXText(tag);
        text->setFontSize(13);
        text->setColor(QColor(0xCC, 0xCC, 0xCC));
        // The whole tag: the row scrolls rather than squeezing a chip down to its cross.
        VXScaled::bind(text, text, [text] { text->setMinimumWidth(text->sizeHint().width()); });
        row->addWidget(text);
        auto* del = new ChipDelete(this);
        _delete = del;
        row->addWidget(del);
        QObject::connect(del, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
        // Keeps the chip at its size hint, so spare room in the row does not stretch it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QWidget* deleteButton() const { return _delete; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2A, 0x2B, 0x30));
        // Half the height as radius makes the ends full half circles: a chip 24 high gets a radius
        // of 12.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    QWidget* _delete;
};

} // namespace

VXTextFieldTags::VXTextFieldTags(VXTextfieldTagsController::Validator validator, const QString& hint, QWidget* parent)
    : QWidget(parent)
{
    _controller = new VXTextfieldTagsController(this);
    // Runs before the signals are connected; the rebuild() at the end of the constructor brings
    // the widgets into their first state.
    _controller->init(std::move(validator));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(column, 4);
    auto* line = new QHBoxLayout;
    VXScaled::spacing(line, 6);
    _tagRow = new QScrollArea(this);
    _tagRow->setFrameShape(QFrame::NoFrame);
    _tagRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tagRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the body fill the row when the chips are narrower than it; when their minimum widths
    // add up to more, the body outgrows the row and can scroll.
    _tagRow->setWidgetResizable(true);
    _tagRow->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // rebuild() reads this maximum back as the cap for the row's width.
    VXScaled::maximumWidth(_tagRow, 260);
    VXScaled::fixedHeight(_tagRow, 30);
    _tagBody = new QWidget;
    _tagLayout = new QHBoxLayout(_tagBody);
    _tagLayout->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(_tagLayout, 6);
    _tagRow->setWidget(_tagBody);
    line->addWidget(_tagRow, 0);
    _input = new QLineEdit(this);
    _input->setFrame(false);
    VXScaled::font(_input, VXFonts::font_14);
    _input->setPlaceholderText(hint);
    _input->setContextMenuPolicy(Qt::NoContextMenu);
    _input->setValidator(new CommaExcludingLengthValidator(15, _input));
    _input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #CCCCCC; }"));
    line->addWidget(_input, 1);
    column->addLayout(line);
    _errorText = new VXText(QString(), this);
    _errorText->setFontSize(12);
    _errorText->setColor(QColor(0xFF, 0x48, 0x48));
    column->addWidget(_errorText);

    // textEdited reports the user's edits but not setText(), so the text written back by the
    // textReplaced handler does not enter onChanged() again.
    connect(_input, &QLineEdit::textEdited, _controller, &VXTextfieldTagsController::onChanged);
    connect(_input, &QLineEdit::returnPressed, this, [this] { _controller->onSubmitted(_input->text()); });
    connect(_controller, &VXTextfieldTagsController::textReplaced, this, [this](const QString& text) {
        if (_input->text() != text)
            _input->setText(text);
    });
    connect(_controller, &VXTextfieldTagsController::notified, this, &VXTextFieldTags::rebuild);
    connect(_controller, &VXTextfieldTagsController::scrollTagsRequested, this, &VXTextFieldTags::scrollToEnd);
    connect(_controller, &VXTextfieldTagsController::refused, this, [](const QString& message) { ExToast::showErrorToast(message); });
    rebuild();
}

// The cast holds because rebuild() alone fills _chips, and with Chip objects. The index must lie
// within the list.
QWidget* VXTextFieldTags::deleteButtonOf(int chip) const { return static_cast<Chip*>(_chips.at(chip))->deleteButton(); }

void VXTextFieldTags::rebuild()
{
    // Out of the row at once (a chip may be the sender of the delete that got us here, so it
    // goes away later).
    for (QWidget* c : _chips) {
        _tagLayout->removeWidget(c);
        c->hide();
        // The clicked chip's connection also owns the tag string that onTagDelete() holds by
        // reference, so deleting the chip here directly would destroy that string during the call.
        c->deleteLater();
    }
    _chips.clear();
    for (const QString& tag : _controller->getTags()) {
        // The tag is captured by value and deleted by its text, so the callback does not depend on
        // the chip's position. The controller holds no duplicates, so the text names one tag.
        auto* chip = new Chip(tag, [this, tag] { _controller->onTagDelete(tag); });
        _tagLayout->addWidget(chip);
        _chips << chip;
    }
    _tagRow->setVisible(!_chips.isEmpty());
    // The row is as wide as its chips, up to its limit (it scrolls beyond): left to its own hint
    // it showed one chip however many there were.
    int wanted = 0;
    for (QWidget* c : _chips)
        wanted += c->sizeHint().width() + _tagLayout->spacing();
    _tagRow->setMinimumWidth(std::min(wanted, _tagRow->maximumWidth()));
    _tagRow->updateGeometry();
    const auto error = _controller->error();
    _errorText->setText(error.value_or(QString()));
    // An error that is present but empty counts as none, so the line takes no room then.
    _errorText->setVisible(_controller->hasError());
}

void VXTextFieldTags::scrollToEnd()
{
    // After the row has laid out its new chip: to the end over 300 ms.
    QMetaObject::invokeMethod(this, [this] {
        QScrollBar* bar = _tagRow->horizontalScrollBar();
        auto* slide = new QPropertyAnimation(bar, "value", this);
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::Linear);
        // No start value is set, so the slide begins wherever the bar stands.
        slide->setEndValue(bar->maximum());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }, Qt::QueuedConnection);
}
