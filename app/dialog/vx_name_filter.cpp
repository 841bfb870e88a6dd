/*
 * Tests typed names against the allowed characters and settles what an edit leaves behind, as a
 * plain function result or as a line edit's validator.
 */
#include "dialog/vx_name_filter.h"

bool VXNameFilter::isAllowed(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool printableAscii = u >= 0x20 && u <= 0x7E && u != u'/';
        if (!printableAscii && u != 0x00A0)
            return false;
    }
    return true;
}

QString VXNameFilter::apply(const QString& before, const QString& after, int maxLength, bool emptyOnRefuse)
{
    // A negative limit means none. Cutting comes first, so with a limit of 3 "abc/" passes as
    // "abc".
    const QString cut = maxLength >= 0 && after.size() > maxLength ? after.left(maxLength) : after;
    if (isAllowed(cut))
        return cut;
    return emptyOnRefuse ? QString() : before;
}

QValidator::State VXNameValidator::validate(QString& input, int& pos) const
{
    if (VXNameFilter::isAllowed(input))
        return Acceptable;
    if (_emptyOnRefuse) {
        // Accepting the cleared text makes the edit empty the field.
        input.clear();
        pos = 0;
        return Acceptable;
    }
    return Invalid; // the line edit keeps the text it had
}

VXNameField::VXNameField(int maxLength, bool emptyOnRefuse, QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(maxLength);
    setValidator(new VXNameValidator(emptyOnRefuse, this));
}
