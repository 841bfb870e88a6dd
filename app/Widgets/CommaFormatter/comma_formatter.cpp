/*
 * Trims an edited text to a limit that leaves commas out of the count, and applies this to a line
 * edit as a validator.
 */
#include "Widgets/CommaFormatter/comma_formatter.h"

CommaExcludingLengthFormatter::Value CommaExcludingLengthFormatter::formatEditUpdate(const Value&,
                                                                                     const Value& newValue) const
{
    if (newValue.text == QLatin1String(","))
        return {QString(), 0};
    int counted = 0;
    for (int i = 0; i < newValue.text.size(); ++i) {
        if (newValue.text.at(i) == QLatin1Char(','))
            continue;
        if (++counted > _max) {
            // With a limit of 3, "a,b,cd" passes it at "d" (index 5) and becomes "a,b,c" with the
            // caret at 5.
            const QString kept = newValue.text.left(i);
            return {kept, int(kept.size())};
        }
    }
    return newValue;
}

QValidator::State CommaExcludingLengthValidator::validate(QString& input, int& pos) const
{
    // The text is rewritten in place instead of being rejected, so the state is Acceptable, which
    // QLineEdit also needs before it emits returnPressed.
    const auto v = _formatter.formatEditUpdate({}, {input, pos});
    input = v.text;
    pos = v.cursor;
    return Acceptable;
}
