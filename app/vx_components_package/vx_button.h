// The two dialog buttons: a rounded box 40 high with a self-shrinking label (font_14 down to 12,
// then an ellipsis). The owner passes colours and a tap callback; the buttons keep no state.
#pragma once

#include "vx_components_package/vx_size.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

class VXDialogButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    VXDialogButton(int width, QColor background, QColor textColour, std::function<void()> onTap,
                   QWidget* parent = nullptr);

    // The label as drawn (translated where the button translates it).
    virtual QString shownLabel() const = 0;
    QColor background() const { return _background; }
    QColor textColour() const { return _textColour; }
    // The pixel size the label is drawn at now (tests).
    int labelPixelSize() const;

    QSize sizeHint() const override { return {width(), VXSize::h(kHeight)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override; // Return and Enter press it like Space

private:
    QColor _background;
    QColor _textColour;
    bool _hover = false;
};

// The primary button. An empty label shows the translation of "OK".
class ConfirmButton : public VXDialogButton {
    Q_OBJECT
public:
    ConfirmButton(int width, const QString& label = QString(), std::function<void()> onTap = {},
                  QColor background = QColor(), QColor textColour = QColor(0xFF080808u), QWidget* parent = nullptr);
    QString shownLabel() const override;

private:
    QString _label;
};

// The secondary button on 0xFF28282A, always labelled with the translation of "Cancel".
class CancelButton : public VXDialogButton {
    Q_OBJECT
public:
    CancelButton(int width, std::function<void()> onTap = {}, QColor textColour = QColor(0xFF8E8E8Eu),
                 QWidget* parent = nullptr);
    QString shownLabel() const override;
};
