/*
 * Turns typed text into a short list of unique tags. onChanged() cuts off the pieces closed by a
 * separator, onSubmitted() takes the whole text, and both trim, apply the letter case and pass the
 * result to tagOperation(). Its outcome tells them whether to go on, clear the input or notify the
 * view.
 */
#include "Widgets/VXTextFieldTags/textfield_tags_controller.h"

#include "res/VXLocalizations.h"

VXTextfieldTagsController::VXTextfieldTagsController(QObject* parent) : QObject(parent)
{
    _separators = {QStringLiteral(","), QStringLiteral("，")};
}

// Resets everything without emitting a signal, so a view already connected has to refresh itself.
void VXTextfieldTagsController::init(Validator validator, LetterCase letterCase)
{
    _separators = {QStringLiteral(","), QStringLiteral("，")};
    _text.clear();
    _tags.clear();
    _error.reset();
    _case = letterCase;
    _validator = std::move(validator);
}

QString VXTextfieldTagsController::applyCase(const QString& tag) const
{
    switch (_case) {
    case LetterCase::small: return tag.toLower();
    case LetterCase::capital: return tag.toUpper();
    case LetterCase::normal:
    default: return tag;
    }
}

void VXTextfieldTagsController::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    Q_EMIT textReplaced(_text);
}

VXTextfieldTagsController::Outcome VXTextfieldTagsController::tagOperation(const QString& candidate)
{
    // Checked before the empty test, so with five tags held even an empty candidate is refused.
    if (_tags.size() >= kMaxTags) {
        Q_EMIT refused(vxTr(QStringLiteral("The maximum number of labels is 5")));
        return Outcome::stop;
    }
    if (_tags.contains(candidate, Qt::CaseSensitive)) {
        Q_EMIT refused(vxTr(QStringLiteral("Tag already exists")));
        return Outcome::stop;
    }
    if (candidate.isEmpty())
        return Outcome::skipped;
    // Overwritten for each candidate that gets this far, so a later accepted piece clears the
    // error of an earlier one.
    _error = _validator ? _validator(candidate) : std::nullopt;
    if (!_error || _error->isEmpty()) {
        _tags.append(candidate);
        Q_EMIT scrollTagsRequested();
        return Outcome::added;
    }
    return Outcome::refused;
}

void VXTextfieldTagsController::onChanged(const QString& text)
{
    _text = text;
    QString separator;
    for (const QString& s : _separators) {
        // ",a" is left alone, while ",a," splits into "", "a" and "": the first is skipped, "a" is
        // added and the input empties.
        if (text.indexOf(s, 1) > 0) { // a separator at the very start does not end a tag
            separator = s;
            break;
        }
    }
    if (separator.isEmpty())
        return;
    // Every complete piece (each one followed by a separator) in order; the rest stays typed.
    const QStringList pieces = text.split(separator);
    // Kept untrimmed: "a, b" leaves " b" in the input, and the space goes when that tag is
    // completed.
    const QString rest = pieces.last();
    bool acted = false;
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        const Outcome o = tagOperation(applyCase(pieces[i].trimmed()));
        if (o == Outcome::skipped)
            continue;
        acted = true;
        // The pieces not yet tried are dropped. With four tags held, "w,x,y,z" adds "w", is
        // refused at "x", drops "y" and leaves "z".
        if (o == Outcome::stop)
            break;
    }
    if (!acted)
        return; // only empty pieces: the input keeps its text
    setText(rest);
    // Emitted once after the loop, so a paste with several tags causes one rebuild.
    Q_EMIT notified();
}

void VXTextfieldTagsController::onSubmitted(const QString& text)
{
    _text = text;
    const Outcome o = tagOperation(applyCase(text.trimmed()));
    if (o == Outcome::skipped)
        return;
    setText(QString());
    // A stop changes neither the tags nor the error, so clearing the input is enough.
    if (o != Outcome::stop)
        Q_EMIT notified();
}

void VXTextfieldTagsController::onTagDelete(const QString& tag)
{
    const int at = int(_tags.indexOf(tag));
    if (at >= 0)
        _tags.removeAt(at);
    Q_EMIT notified();
}
