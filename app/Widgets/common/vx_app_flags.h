// App-wide flags the parameter controls set while the pointer is over them, so the panels that
// hold them stop scrolling and the wheel turns the control instead.
#pragma once

#include <QObject>

// One observable flag; changed() fires only on a real change.
class VXAppFlag : public QObject {
    Q_OBJECT
public:
    bool value() const { return _value; }
    void setValue(bool value)
    {
        if (value == _value)
            return;
        _value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(bool value);

private:
    bool _value = false;
};

// True while the pointer is over a knob face (the knob and routing panels watch it).
VXAppFlag& knobHover();
// True while the pointer is over a VxSliderApp.
VXAppFlag& sliderMouseOnScroll();

// The hover state of the tool bar's previous and next patch buttons; the buttons own one each
// time they are made and tint their pictures from it.
class HoverCtr : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    VXAppFlag previousHover;
    VXAppFlag nextHover;
};
