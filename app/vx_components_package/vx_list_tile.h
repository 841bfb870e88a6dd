// One list row: leading control, title control and an optional trailing control, aligned to the
// top; a tap anywhere on the row (outside controls that take taps themselves) calls the callback.
#pragma once

#include <QWidget>

#include <functional>

class CustomListTile : public QWidget {
    Q_OBJECT
public:
    CustomListTile(QWidget* leading, QWidget* title, QWidget* trailing = nullptr, std::function<void()> onTap = {},
                   QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> _onTap;
    bool _pressed = false;
};
