// The labelled drop-down row: a gap, the title (150 wide; left out when empty) and a drop-down
// 35 high over the texts. Empty texts are not offered; indices count in the offered list. The
// field shows the offered text at the selected index (the first one for an index outside the
// list; nothing when no text is offered). A pick reports the position of the first offered text
// equal to it, also when it is the one shown. Refresh in place: refresh(config).
#pragma once

#include "Widgets/dropdown/dropdown_search.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class VXText;

struct VXDownboxConfig {
    QString title;
    double fieldWidth = 200;
    QStringList texts;
    int selectedIndex = 0;
    std::function<void(int)> onChanged;
    QColor borderColor{0x66, 0x66, 0x66};
    double leftGap = 50;
};

class VXDownboxRow : public QWidget {
    Q_OBJECT
public:
    explicit VXDownboxRow(VXDownboxConfig config, QWidget* parent = nullptr);
    void refresh(const VXDownboxConfig& config);
    DropdownSearch<QString>* field() const { return _field; }
    QStringList offered() const { return _offered; }
    QString shownText() const;
    QString title() const;

private:
    DropdownSearch<QString>::Config fieldConfig() const;
    void apply();

    VXDownboxConfig _config;
    QStringList _offered;
    QWidget* _gap;
    VXText* _title;
    DropdownSearch<QString>* _field;
};
