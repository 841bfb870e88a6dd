// App-wide flags the parameter controls set while the pointer is over them, so the panels that
// hold them stop scrolling and the wheel turns the control instead.
#pragma once

#include "vx_components_package/vx_observable.h"

#include <QObject>

// True while the pointer is over a knob face (the knob and routing panels watch it).
VXObservable<bool>& knobHover();
// True while the pointer is over a VxSliderApp.
VXObservable<bool>& sliderMouseOnScroll();

// The hover state of the tool bar's previous and next patch buttons; the buttons make one when
// they are made and tint their pictures from it.
class HoverCtr : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    VXObservable<bool> previousHover{false};
    VXObservable<bool> nextHover{false};
};
