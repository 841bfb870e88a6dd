#include "Widgets/common/vx_entry_field.h"

#include "res/font.h"
#include "vx_components_package/vx_scaled.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Qt keeps the keyboard focus in a field when the user clicks a place that takes no focus; the
// entries of the controls give it up (and so commit), as a user expects.
class OutsideClickRule : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !focus->property(VXEntryField::kReleaseOnOutsideClick).toBool())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        if (target != focus && !focus->isAncestorOf(target))
            focus->clearFocus();
        return false;
    }
};

} // namespace

// What the user may type: characters of a class (others dropped), a pattern (an edit that breaks
// it is refused), and a length (longer text cut).
class VXEntryRules : public QValidator {
public:
    VXEntryRules(const QString& charClass, const QRegularExpression& pattern, int limit, QObject* parent)
        : QValidator(parent), _limit(limit)
    {
        if (!charClass.isEmpty())
            _outside = QRegularExpression(QStringLiteral("[^%1]").arg(charClass));
        if (!pattern.pattern().isEmpty())
            _pattern = QRegularExpression(QRegularExpression::anchoredPattern(pattern.pattern()));
    }
    State validate(QString& input, int& pos) const override
    {
        if (_outside.isValid() && !_outside.pattern().isEmpty()) {
            const QString before = input.left(pos);
            input.remove(_outside);
            pos = int(QString(before).remove(_outside).size());
        }
        if (_limit >= 0 && input.size() > _limit) {
            input.truncate(_limit);
            pos = std::min(pos, _limit);
        }
        if (!_pattern.pattern().isEmpty() && !_pattern.match(input).hasMatch())
            return Invalid;
        return Acceptable;
    }

private:
    QRegularExpression _outside;
    QRegularExpression _pattern;
    int _limit;
};

VXEntryField::VXEntryField(QWidget* parent) : QLineEdit(parent)
{
    installOutsideClickRule();
    setProperty(kReleaseOnOutsideClick, true);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::NoContextMenu); // a menu would be a window of its own
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
}

void VXEntryField::installOutsideClickRule()
{
    static OutsideClickRule* rule = nullptr;
    if (rule || !qApp)
        return;
    rule = new OutsideClickRule;
    rule->setParent(qApp);
    qApp->installEventFilter(rule);
}

void VXEntryField::setAllowedCharacters(const QString& charClass)
{
    _charClass = charClass;
    installRules();
}

void VXEntryField::setPattern(const QRegularExpression& pattern)
{
    _pattern = pattern;
    installRules();
}

void VXEntryField::setLimit(int characters)
{
    if (characters == _limit)
        return;
    _limit = characters;
    installRules();
}

void VXEntryField::installRules()
{
    const QValidator* old = validator();
    setValidator(new VXEntryRules(_charClass, _pattern, _limit, this));
    delete old;
}

void VXEntryField::setTextColor(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, colour);
    setPalette(pal);
}

void VXEntryField::setPixelSize(double pixelSize, int weight) { VXScaled::font(this, pixelSize, weight); }

bool VXEntryField::showText(const QString& text)
{
    if (hasFocus())
        return false;
    setShownText(text);
    return true;
}

void VXEntryField::setShownText(const QString& text)
{
    if (this->text() == text) {
        setCursorPosition(int(text.size()));
        return;
    }
    // QLineEdit runs its validator on setText too; the rules are for what the user types.
    const QValidator* rule = validator();
    setValidator(nullptr);
    setText(text); // leaves the caret at the end
    setValidator(rule);
}

void VXEntryField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (onFocusGained)
        onFocusGained();
}

void VXEntryField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A focus change to a popup of our own window (none exist) or a window switch still commits:
    // the user has left the field.
    if (onFocusLost)
        onFocusLost();
}

void VXEntryField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        clearFocus();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

VXLongPress::VXLongPress(QWidget* target, std::function<void(QPointF)> onLongPress)
    : QObject(target), _onLongPress(std::move(onLongPress))
{
    _timer.setSingleShot(true);
    _timer.setInterval(kHoldMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_onLongPress)
            _onLongPress(_pressAt);
    });
    target->installEventFilter(this);
}

bool VXLongPress::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            _pressAt = e->globalPosition();
            _timer.start();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (_timer.isActive() && (e->globalPosition() - _pressAt).manhattanLength() > kSlop)
            _timer.stop();
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
    case QEvent::Leave:
        _timer.stop();
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

double VXWheel::verticalPixels(const QWheelEvent* event)
{
    // Qt counts both deltas positive when the wheel turns away from the user (scrolling up).
    if (!event->pixelDelta().isNull())
        return -double(event->pixelDelta().y());
    return -double(event->angleDelta().y()) * kPixelsPerNotch / 120.0;
}
