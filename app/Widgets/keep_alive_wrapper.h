// Holds one list row. Rows of our lists are widgets that live until their list drops them, so
// keeping a row alive needs nothing more than the flag, which lazily built lists consult before
// they recycle a row scrolled out of view.
#pragma once

#include <QWidget>

class KeepAliveWrapper : public QWidget {
    Q_OBJECT
public:
    KeepAliveWrapper(bool keepAlive, QWidget* child, QWidget* parent = nullptr);
    bool keepAlive() const { return _keepAlive; }
    QWidget* child() const { return _child; }

private:
    bool _keepAlive;
    QWidget* _child;
};
