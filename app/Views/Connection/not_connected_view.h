// The view of the connection page while no processor is connected or its handshake runs: the
// device picture and "No Device Connected" on the connection background. When a handshake failed
// the page says that instead, as one message: the processor did not answer, what to try, and
// "Try again".
#pragma once

#include <QWidget>

class ConnectPageController;
class ConfirmButton;
class VXText;

class NotConnectedView : public QWidget {
    Q_OBJECT
public:
    explicit NotConnectedView(ConnectPageController& controller, QWidget* parent = nullptr);

    VXText* titleText() const { return _title; }
    VXText* hintText() const { return _hint; }
    VXText* failureText() const { return _failure; }
    ConfirmButton* tryAgainButton() const { return _tryAgain; }
    // Where the device picture is drawn.
    QRectF deviceRect() const { return _deviceRect; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    void showFailure();

    ConnectPageController& _controller;
    VXText* _title;
    VXText* _hint;
    VXText* _failure;
    ConfirmButton* _tryAgain;
    QRectF _deviceRect;
};
