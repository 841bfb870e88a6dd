// The labelled drop-down over a value map: as the drop-down row, with a title of the given width,
// the current text shown whether or not it is offered, and a pick reporting the map's value for
// the text (a text the map lacks reports nothing). Refresh in place: refresh(config).
#pragma once

#include "Widgets/dropdown/dropdown_search.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class VXText;

struct VXDownboxMapConfig {
    QString title;
    double titleWidth = 150;
    double fieldWidth = 200;
    QStringList texts;
    QMap<QString, int> map;
    QString currentText;
    std::function<void(int)> onChanged;
    double leftGap = 50;
};

class VXDownboxMapRow : public QWidget {
    Q_OBJECT
public:
    explicit VXDownboxMapRow(VXDownboxMapConfig config, QWidget* parent = nullptr);
    void refresh(const VXDownboxMapConfig& config);
    DropdownSearch<QString>* field() const { return _field; }
    QString title() const;

private:
    DropdownSearch<QString>::Config fieldConfig() const;
    void apply();

    VXDownboxMapConfig _config;
    QWidget* _gap;
    VXText* _title;
    DropdownSearch<QString>* _field;
};
