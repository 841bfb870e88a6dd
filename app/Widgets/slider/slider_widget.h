// SliderWidget: the knob factory's control for a slider parameter (type 5): a label, a whole-number
// slider over a groove and an entry box, in a bar the width of the screen.
//
// It keeps its own value. Callbacks: onChanged(v) with the number it shows, once each time that
// number changes during a drag, and on every committed entry (also when unchanged).
// Refresh in place: refresh(config); during a drag the owner's value waits for the release.
#pragma once

#include "res/colors.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VXEntryField;
class VXSliderTrack;
class VXText;

struct SliderWidgetConfig {
    int id = -1;
    QString label;
    double labelWidth = 0;  // the factory: 20 % of the screen width
    int max = 100;
    int min = 0;
    std::function<void(double)> onChanged;
    double sliderWidth = 0; // the factory: 60 % of the screen width
    int value = 0;
    // The slider's filled part: the owner hands in the look's accent colour.
    QColor accent = QColor::fromRgba(VXColors::defaultAppMain);
};

class SliderWidget : public QWidget {
    Q_OBJECT
public:
    // The value the entry shows as "Mute".
    static constexpr int kMuteValue = -61;

    explicit SliderWidget(SliderWidgetConfig config, QWidget* parent = nullptr);

    void refresh(const SliderWidgetConfig& config);

    int value() const { return _value; }
    VXEntryField* entry() const { return _entry; }
    VXSliderTrack* track() const { return _track; }
    VXText* label() const { return _label; }
    int entryLimit() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(const SliderWidgetConfig& config);
    void relayout();
    void showValue();
    void trackChanged(double v);
    void commit();

    SliderWidgetConfig _config;
    std::optional<SliderWidgetConfig> _pending;
    int _value = 0;
    VXText* _label;
    VXSliderTrack* _track;
    VXEntryField* _entry;
};
