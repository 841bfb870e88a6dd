// The red dot of an available update (beside "Check Update", on menu rows and tabs): 8 design
// points, 0xFFE53E3E.
#pragma once

#include <QWidget>

class VXRedDot : public QWidget {
public:
    explicit VXRedDot(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
