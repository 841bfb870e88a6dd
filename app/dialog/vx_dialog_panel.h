// The common look of the kit's dialogs: a panel on a black barrier with a title row (title and
// an optional close cross), a rule, a body and a row of buttons at the right.
#pragma once

#include "Widgets/common/vx_form_parts.h"

#include <QColor>
#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

// The close cross of dialogs and alerts.
class VXCloseIcon : public QAbstractButton {
    Q_OBJECT
public:
    VXCloseIcon(int size, QColor colour, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor _colour;
};

// A rounded panel with padding, a background, an optional border and an optional soft shadow
// (painted around it, so it needs no graphics effect). Its column holds the content.
class VXDialogPanel : public QWidget {
    Q_OBJECT
public:
    // Sizes are design points, scaled to the window by the panel.
    struct Style {
        int width = 400;             // the panel itself, padding included
        int padding = 20;
        int topPadding = -1;         // -1: same as padding
        int bottomPadding = -1;
        QColor background{0xFF080808u};
        qreal radius = 4;
        qreal borderWidth = 0;
        QColor borderColour{Qt::transparent};
        bool shadow = true;
    };
    static constexpr int kShadow = 14;

    explicit VXDialogPanel(const Style& style, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return _column; }
    // The panel's own rectangle inside the widget (the shadow lies around it).
    QRect panelRect() const;

    // A tap on the panel outside any control (the prompt closes on it when dismissible).
    std::function<void()> onPanelTap;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    Style _style;
    QVBoxLayout* _column;
    bool _pressed = false;
};

// A field inside a filled, rounded box (8 points of inner padding at the sides); with a focus
// colour the border takes it while the field has the focus.
class VXFieldBox : public VXFieldFrame {
public:
    VXFieldBox(QWidget* field, int height, QColor fill, qreal radius, qreal borderWidth = 0, QColor border = {},
               QColor focusBorder = {});
};

// Helpers that build the parts of a dialog's column.
namespace VXDialogParts {
// A right-aligned row of buttons with gaps of 20.
QHBoxLayout* buttonRow(const QList<QWidget*>& buttons, Qt::Alignment alignment = Qt::AlignRight);
// The line edit's own look inside a field box: no frame, transparent, the text colour, the
// accent as selection.
void styleField(QLineEdit* field, double px, const QColor& text);
}
