// Pieces the settings rows share: a fixed gap, the light text colour, a framed text button, a
// tinted picture that reports taps and a picture that only shows.
#pragma once

#include "Widgets/dropdown/dropdown_search.h"

#include <QAbstractButton>
#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

namespace vxrows {

inline const QColor kLight(0xCC, 0xCC, 0xCC);

// A gap of design points along a row.
QWidget* gap(double width);

// The look of the rows' drop-downs: the popup and its sizes, the trailing triangle, a frame of
// `border` that turns to the accent colour while the list is open, and the two text styles.
void styleDropdown(DropdownSearch<QString>::Config& c, QColor border, VXTextStyle menu, VXTextStyle field);

// A text button in a frame: label, border, fill and height as the row wants.
class FramedTextButton : public QAbstractButton {
public:
    struct Look {
        QColor text;
        QColor border;
        QColor fill{Qt::transparent};
        double fontSize = 15;
        int height = 32;
    };
    FramedTextButton(QString label, Look look);
    void setLook(QString label, Look look);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void fit();
    Look _look;
};

// A picture of the artwork resolver, tinted, that reports taps.
class PictureButton : public QAbstractButton {
public:
    PictureButton(QString path, QSize designSize);
    void setTint(QColor tint);
    QColor tint() const { return _tint; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _path;
    QColor _tint;
};

// A picture of the artwork resolver at a design size.
class Picture : public QWidget {
public:
    Picture(QString path, QSize designSize);
    void setPath(QString path);
    const QString& path() const { return _path; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _path;
};

} // namespace vxrows
