// The separator row: a gap of 40 and a line 1 high and 880 long in 0xFF333333.
#pragma once

#include <QWidget>

class VXLineRow : public QWidget {
    Q_OBJECT
public:
    explicit VXLineRow(QWidget* parent = nullptr);
};
