// The capture manager window "Dodod Evuda Manage": the title with its close cross, the tool bar
// ("Select"; in select mode "Export", "Upload Cloud", "Delete" and "Finished"), the slot list (a
// tick box per used slot in select mode, a "more options" button with the slot's menu otherwise)
// and the two import buttons. It binds to its controller and updates its rows in place.
#pragma once

#include "Views/Editor/tone_catch_manage/tone_catch_manage_controller.h"
#include "dialog/vx_AlertWidget.h"

#include <QAbstractButton>
#include <QList>

class List_checkBox;
class QScrollArea;
class VXText;

// A tool bar button: a 20 x 20 picture and its label in one colour (grey while inactive).
class VXManageToolButton : public QAbstractButton {
    Q_OBJECT
public:
    VXManageToolButton(const QString& picture, const QString& label, QColor activeColour, QWidget* parent = nullptr);
    QColor colour() const { return isEnabled() ? _active : QColor(0xFF666666u); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _picture;
    QColor _active;
};

class VXToneCatchManage : public VXAlertBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 600;
    static constexpr int kRowHeight = 30;

    // Takes the controller (it lives as long as the window).
    explicit VXToneCatchManage(ToneCatchManageController* controller);
    ~VXToneCatchManage() override;

    static VXAlertStyle style();
    static VXOverlayRef show(QWidget* context, ToneCatchManageController* controller);

    ToneCatchManageController* controller() const { return _controller; }
    QAbstractButton* closeCross() const { return _cross; }
    VXManageToolButton* selectButton() const { return _select; }
    VXManageToolButton* finishedButton() const { return _finished; }
    VXManageToolButton* exportButton() const { return _export; }
    VXManageToolButton* uploadButton() const { return _upload; }
    VXManageToolButton* deleteButton() const { return _delete; }
    QAbstractButton* importLocalButton() const { return _importLocal; }
    QAbstractButton* importCloudButton() const { return _importCloud; }
    QScrollArea* list() const { return _scroll; }
    // The rows shown now, in order: the slot, its tick box (select mode) or its more button.
    QList<int> shownSlots() const;
    List_checkBox* tickBox(int slot) const;
    QAbstractButton* moreButton(int slot) const;
    QString rowName(int slot) const;
    // The slot menu open now (its entries in order), or none.
    QList<QAbstractButton*> menuEntries() const;
    bool menuOpen() const { return _menu && _menu->isOpen(); }

private:
    struct SlotRow;
    void refresh();
    void toggleMenu(int slot);

    ToneCatchManageController* _controller;
    QAbstractButton* _cross = nullptr;
    VXManageToolButton* _select = nullptr;
    VXManageToolButton* _finished = nullptr;
    VXManageToolButton* _export = nullptr;
    VXManageToolButton* _upload = nullptr;
    VXManageToolButton* _delete = nullptr;
    QWidget* _importRow = nullptr;
    QAbstractButton* _importLocal = nullptr;
    QAbstractButton* _importCloud = nullptr;
    QScrollArea* _scroll = nullptr;
    QList<SlotRow*> _rows;
    VXOverlayRef _menu;
    int _menuSlot = -1;
    QList<QAbstractButton*> _menuEntries;
};
