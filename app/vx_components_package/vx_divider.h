// A horizontal line across the full width, 1 high.
#pragma once

#include <QColor>
#include <QWidget>

class VxDivider : public QWidget {
    Q_OBJECT
public:
    explicit VxDivider(QColor colour = QColor(0xFF282829u), QWidget* parent = nullptr);
    QColor colour() const { return _colour; }
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor _colour;
};
