// The spinner panel: on a transparent surface, a box of the given size (design points, scaled to
// the window) holding a fading-circle
// spinner (50, accent dots, 1200 ms) and 20 below it the text in 70 % white. It handles no input.
#pragma once

#include <QWidget>

class VXSpinner;

class LoadingDialog : public QWidget {
    Q_OBJECT
public:
    // textPixelSize < 0: font_26 (the sign-in page's variant passes 14).
    LoadingDialog(const QString& text, double width, double height, double textPixelSize = -1, QWidget* parent = nullptr);
    QString text() const { return _text; }
    VXSpinner* spinner() const { return _spinner; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
    double _textPx;
    VXSpinner* _spinner;
};
