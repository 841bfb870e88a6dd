// The labelled parameter slider row: a gap of 10, the title (150 wide) and a box 280 wide with a
// VxSliderApp 16 high (track 8): the track, then the value box that shows the value text and takes
// typed values. A refresh with another title gives a fresh slider (its typing state starts over).
#pragma once

#include "res/parame_slider_config.h"

#include <QWidget>

class VxSliderApp;
class VXText;

class VXParameSliderRow : public QWidget {
    Q_OBJECT
public:
    explicit VXParameSliderRow(VXParameSliderConfig config, QWidget* parent = nullptr);
    void refresh(const VXParameSliderConfig& config);
    VxSliderApp* slider() const { return _slider; }

private:
    void apply(bool freshSlider);

    VXParameSliderConfig _config;
    VXText* _title;
    QWidget* _box;
    VxSliderApp* _slider = nullptr;
};
