// A patch management page that shows fixed placeholder content and has no working control: a
// "Device" row with a search bar and three icon buttons, a header row, ten placeholder rows and an
// empty panel below. Nothing opens it in normal use; it reads and writes no data.
#pragma once

#include <QWidget>

class QBoxLayout;

class PatchManage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowCount = 10;

    explicit PatchManage(QWidget* parent = nullptr);

    QWidget* controlRow() const { return _controls; }
    QWidget* listView() const { return _list; }
    QWidget* lowerPanel() const { return _lower; }

private:
    QWidget* getControllerWidget();
    QWidget* getListView();
    QWidget* getListCell();

    QWidget* _controls = nullptr;
    QWidget* _list = nullptr;
    QWidget* _lower = nullptr;
};
