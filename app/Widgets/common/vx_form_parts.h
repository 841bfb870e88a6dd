// The parts the app's forms are made of (the sign-in page, the upload forms): a picture that acts
// as a button, a field on its framed box whose edge follows the focus, and a field's palette on a
// dark form.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

// A picture of the artwork resolver, `side` design points square, that acts as a button. It takes
// no keyboard focus.
class VXPictureButton : public QAbstractButton {
public:
    VXPictureButton(QString picture, double side, QWidget* parent = nullptr);
    void setPicture(const QString& picture);
    QString picture() const { return _picture; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _picture;
};

// How a framed field is drawn: its filled, rounded box; an edge `edgeWidth` design points wide (none
// at 0; one device pixel at the least when `edgeOnePixelAtLeast`), in `focusEdge` while the field
// has the focus (when that colour is given); and the room around the field (design points).
struct VXFieldFrameLook {
    QColor fill;
    QColor edge;
    QColor focusEdge;
    double radius = 4;
    double edgeWidth = 1;
    bool edgeOnePixelAtLeast = true;
    double left = 8, top = 0, right = 8, bottom = 0;
};

// A field on its framed box, `height` design points high; an optional widget (an eye, a button)
// follows the field inside the box.
class VXFieldFrame : public QWidget {
public:
    VXFieldFrame(QWidget* field, double height, const VXFieldFrameLook& look, QWidget* trailing = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* _field;
    VXFieldFrameLook _look;
};

// A field's colours on a dark form: a transparent base, the text in `text`, a grey hint and the
// accent as the selection.
void vxDarkFieldPalette(QWidget* field, const QColor& text);
