// The tag field's controller (no widget code): the input's text, the tags in order of entry, the
// current error text, and the rules that turn typed text into tags. The community upload forms
// use it through VXTextFieldTags.
//
// A separator ("," or the full-width "，", tried in that order) found after the first character
// ends a tag: every complete piece before the last separator is added in order under the same
// checks, and what follows the last separator stays in the input. Completing the input (Enter)
// adds its whole text. The checks: with 5 tags held, the refusal "The maximum number of labels
// is 5" and the input is emptied; a tag equal to a held one (case counts), "Tag already exists";
// an empty tag adds nothing; then the validator's error text decides (none or "" adds the tag).
// Refusals are reported by signal (the field shows them as error toasts).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class LetterCase { normal, small, capital };

class VXTextfieldTagsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTags = 5;
    using Validator = std::function<std::optional<QString>(const QString& tag)>;

    explicit VXTextfieldTagsController(QObject* parent = nullptr);

    void init(Validator validator, LetterCase letterCase = LetterCase::normal);

    QString text() const { return _text; }
    QStringList getTags() const { return _tags; }
    std::optional<QString> error() const { return _error; }
    bool hasError() const { return _error && !_error->isEmpty(); }
    QStringList separators() const { return _separators; }

    // The input's text changed (after its formatter).
    void onChanged(const QString& text);
    // The user completed the input.
    void onSubmitted(const QString& text);
    // A tag's delete action.
    void onTagDelete(const QString& tag);

Q_SIGNALS:
    // The input's text is to become this (the field's view follows).
    void textReplaced(const QString& text);
    // Tags or the error text changed: the view rebuilds.
    void notified();
    // The row of tags should scroll to its end.
    void scrollTagsRequested();
    // A tag was refused for this reason (translated).
    void refused(const QString& message);

private:
    enum class Outcome { added, refused, stop, skipped };
    Outcome tagOperation(const QString& candidate);
    QString applyCase(const QString& tag) const;
    void setText(const QString& text);

    QString _text;
    QStringList _tags;
    std::optional<QString> _error;
    Validator _validator;
    LetterCase _case = LetterCase::normal;
    QStringList _separators;
};
