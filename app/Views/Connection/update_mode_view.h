// What the connection page shows while the processor is in its update mode, on the connection
// background: the model's two update-mode pictures, "Device Connected", and either the "Firmware
// Update" button (no update runs and no file is pending) or "Updating, please keep the device
// connected and do not shut down" with the update's percentage bar; a hint at the foot.
#pragma once

#include <QWidget>

class ConnectPageController;
class EQSliderWidget;
class QAbstractButton;
class VXText;

class UpdateModeView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateModeView(ConnectPageController& controller, QWidget* parent = nullptr);
    VXText* titleText() const { return _title; }
    VXText* updatingText() const { return _updating; }
    QAbstractButton* updateButton() const { return _button; }
    EQSliderWidget* progressBar() const { return _bar; }
    VXText* hintText() const { return _hint; }
    // The two pictures of the connected model.
    QString firstPicture() const;
    QString secondPicture() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void layOut();
    QRectF pictureRect(int which) const;

    ConnectPageController& _controller;
    VXText* _title;
    VXText* _updating;
    QAbstractButton* _button;
    EQSliderWidget* _bar;
    VXText* _hint;
};
