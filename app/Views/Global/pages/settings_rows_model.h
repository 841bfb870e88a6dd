// What a device settings page shows, as plain values: one entry per row, in the page's order, with
// the choice it offers and what the user's change does. The page controllers (no widgets) compute
// the rows from the global settings record at every build; the one page view turns them into the
// kit's settings rows and refreshes them in place.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct VXSettingsRow {
    enum class Kind {
        choice,    // a labelled drop-down: `options`, showing `selected`; reports the index
        choiceMap, // a labelled drop-down over `map` (text -> device value), showing `currentText`
        toggle,    // a title, an optional grey subtitle and a switch lit while `value` is 1
        level,     // a value slider min..max step 1 with `valueFormat`, showing `value`
        picture,   // a picture with a radio button, on while `value` equals `ownValue`
        colours,   // the palette's seven swatches, the check mark on swatch `value` (none if -1)
        text,      // a line of text
        heading,   // a pair of headings over the picture choices (`title`, `subtitle`)
        line,      // a separator
    };
    Kind kind = Kind::choice;
    // A name of the row that does not change with the language (tests and the view's refresh).
    QString id;
    QString title;
    QString subtitle;
    QStringList options;
    int selected = 0;
    QMap<QString, int> map;
    QString currentText;
    double fieldWidth = 200;
    double value = 0;
    double min = 0;
    double max = 100;
    QString valueFormat;
    QString picture;
    int ownValue = 0;
    // The user's change: the chosen index (choice), device value (choiceMap), new switch value
    // (toggle), slider value (level), the picture's own value (picture) or the swatch (colours).
    std::function<void(int)> onChange;
};
