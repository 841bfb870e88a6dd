// The widget of one knob-factory control (VXKnobControl, made by VXKnobModel::getKnobWidget): a
// rotary knob (VXknobCircle), a switch (SwitchButton in a box 110 x 120), a band slider
// (VxEQSlider, 44 wide and as high as its parent), a slider (SliderWidget in a box as wide as the
// screen and 36 % of its height) or a drop-down of all value texts (a box 110 x 120, with the
// cabinet picture 50 x 50 between label and list in the cabinet category).
//
// The owner hands in the look's accent colour (the slider's filled part, the drop-down's focused
// frame) and hands it again when it changes (setAccent).
//
// The control's own callbacks (changeValue, changeSwitch, chooseText) receive the user's
// changes. Refresh in place: refresh(control) with the control built anew for the same
// parameter keeps the widget, a drag under way and the keyboard focus; a control of another kind
// replaces the inner widget.
#pragma once

#include "res/VXKnobControl.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class VXText;

class VXKnobControlWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxWidth = 110;
    static constexpr int kBoxHeight = 120;
    static constexpr int kBandWidth = 44;
    static constexpr int kCabinetPicture = 50;

    VXKnobControlWidget(const VXKnobControl& control, const QColor& accent, QWidget* parent = nullptr);

    void refresh(const VXKnobControl& control);
    void setAccent(const QColor& accent);
    QColor accent() const { return _accent; }

    VXKnobControl::Kind kind() const { return _control.kind; }
    int parameterId() const { return _control.id; }
    const VXKnobControl& control() const { return _control; }
    // The inner control (VXknobCircle, SwitchButton, VxEQSlider, SliderWidget or the drop-down).
    QWidget* inner() const { return _inner; }
    // The cabinet picture's asset path ("" when none is shown).
    QString cabinetPicture() const;

    QSize sizeHint() const override;

    // The label colour of a control: the category's first colour while the parameter follows
    // the scene (or without a patch), else grey.
    static QColor labelColour(const VXKnobControl& control);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void apply();
    void layoutInner();
    // The box's fixed size for its kind, at the window's scale.
    void fixSize();

    VXKnobControl _control;
    QColor _accent;
    QPointer<QWidget> _inner;
    VXText* _label = nullptr;   // drop-down label
    QWidget* _picture = nullptr; // cabinet picture
};

// The knob panel's list of controls, refreshed in place: the widget at a position is kept when
// it shows the same parameter (id, name and category), other positions get new widgets, extra
// widgets go. Returns the widgets in control order; new ones are children of `parent`, in the
// accent colour `accent`.
QList<VXKnobControlWidget*> vxRefreshKnobControls(const QList<VXKnobControlWidget*>& widgets,
                                                  const QList<VXKnobControl>& controls, const QColor& accent,
                                                  QWidget* parent);
