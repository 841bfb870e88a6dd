// The rule for names the user types (patch, IR, capture, scene and template names): every
// character printable ASCII except the slash, or the no-break space U+00A0. A name field first
// cuts an entry to its length limit, then refuses an edit whose result breaks the rule: the field
// keeps its previous text, or (the short label field) becomes empty.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

struct VXNameFilter {
    static constexpr int kPatchNameLimit = 16; // patch, IR and capture names
    static constexpr int kTemplateNameLimit = 11;
    static constexpr int kLabelLimit = 7;      // scene names

    // True for the empty text and for texts made only of allowed characters.
    static bool isAllowed(const QString& text);
    // The field text after an edit turned `before` into `after`.
    static QString apply(const QString& before, const QString& after, int maxLength, bool emptyOnRefuse);
};

// The filter as a validator of a line edit whose maxLength holds the limit.
class VXNameValidator : public QValidator {
public:
    VXNameValidator(bool emptyOnRefuse, QObject* parent) : QValidator(parent), _emptyOnRefuse(emptyOnRefuse) {}
    State validate(QString& input, int& pos) const override;

private:
    bool _emptyOnRefuse;
};

// A one-line name field with the limit and the filter.
class VXNameField : public QLineEdit {
    Q_OBJECT
public:
    VXNameField(int maxLength, bool emptyOnRefuse = false, QWidget* parent = nullptr);
};
