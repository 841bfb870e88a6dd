// CommaExcludingLengthFormatter: limits a tag input to 15 characters, commas not counted. A comma
// typed into the empty input is dropped at once. An over-long edit keeps the text up to its 15th
// non-comma character (commas among them stay) and puts the caret at the end.
#pragma once

#include <QString>
#include <QValidator>

class CommaExcludingLengthFormatter {
public:
    explicit CommaExcludingLengthFormatter(int maxLength = 15) : _max(maxLength) {}

    struct Value {
        QString text;
        int cursor = 0;
    };
    // The value the input takes when an edit turns `oldValue` into `newValue`.
    Value formatEditUpdate(const Value& oldValue, const Value& newValue) const;
    int maxLength() const { return _max; }

private:
    int _max;
};

// The formatter as the validator of a line edit: it runs on every edit before the edit's
// change signals.
class CommaExcludingLengthValidator : public QValidator {
public:
    explicit CommaExcludingLengthValidator(int maxLength = 15, QObject* parent = nullptr)
        : QValidator(parent), _formatter(maxLength)
    {
    }
    State validate(QString& input, int& pos) const override;

private:
    CommaExcludingLengthFormatter _formatter;
};
