// VXUnderLineListTile: a slider row (VxSliderApp) across the row's width with a divider under
// it; a tap on the row outside the slider calls onTap. The expression-pedal settings page lists
// its sliders with it. Refresh in place: refresh(sliderConfig).
#pragma once

#include "Widgets/slider/vx_slider_app.h"

#include <QWidget>

#include <functional>

class VXUnderLineListTile : public QWidget {
    Q_OBJECT
public:
    VXUnderLineListTile(VxSliderAppConfig slider, std::function<void()> onTap, QWidget* parent = nullptr);

    void refresh(const VxSliderAppConfig& slider) { _slider->refresh(slider); }
    VxSliderApp* slider() const { return _slider; }
    QWidget* divider() const { return _divider; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VxSliderApp* _slider;
    QWidget* _divider;
    std::function<void()> _onTap;
    bool _pressed = false;
};
