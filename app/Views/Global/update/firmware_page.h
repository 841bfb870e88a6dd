// The Firmware Settings page of the Global Settings screen: a scrolling column with the
// processor's firmware version and "Check Update" (a red dot while a newer firmware exists), how to
// update, the path field with its browse button, the picked file's version and "Update Now", the
// model's instructions for a processor that cannot be updated this way, and "Download firmware >".
// Everything it shows and does is its controller's.
#pragma once

#include <QWidget>

class FirmwarePageController;
class QAbstractButton;
class QLineEdit;
class VXText;
class VXTextButRow;

class FirmwarePage : public QWidget {
    Q_OBJECT
public:
    explicit FirmwarePage(FirmwarePageController& controller, QWidget* parent = nullptr);

    QAbstractButton* checkButton() const;
    QWidget* updateDot() const { return _dot; }
    QLineEdit* pathField() const;
    QAbstractButton* browseButton() const { return _browse; }
    QAbstractButton* updateNowButton() const;
    QAbstractButton* supportLink() const { return _support; }
    QString versionText() const;
    QString pickedVersionText() const;
    VXText* stepTwo() const { return _stepTwo; }
    QWidget* instructionPicture() const { return _picture; }

private:
    void refresh();

    FirmwarePageController& _controller;
    VXTextButRow* _version;
    QWidget* _dot;
    QLineEdit* _path;
    QAbstractButton* _browse;
    VXTextButRow* _picked;
    QWidget* _picture;
    VXText* _stepTwo;
    QAbstractButton* _support;
};
