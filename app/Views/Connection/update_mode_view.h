// What the connection page shows while the processor is in its update mode: "Device Connected"
// and, once a firmware update runs, its progress. The firmware page of the update issue replaces it.
#pragma once

#include <QWidget>

class ConnectPageController;
class VXText;

class UpdateModeView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateModeView(ConnectPageController& controller, QWidget* parent = nullptr);
    VXText* titleText() const { return _title; }
    VXText* progressText() const { return _progress; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void showProgress(double percent);

    VXText* _title;
    VXText* _progress;
};
