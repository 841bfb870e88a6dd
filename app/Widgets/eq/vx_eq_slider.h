// VxEQSlider: the vertical band slider the knob factory makes for a band parameter (type 4): an
// entry on top, the slider (min at the bottom) and the band's name, 44 wide in the knob panel.
//
// It keeps whole numbers. Callbacks: onChanged(v) with the whole number it shows, once per change
// during a drag; after each wheel step (never past an end); and on each committed entry (also
// when unchanged). Refresh in place: refresh(config); a drag keeps going and the owner's value
// waits for the release; typed text is left alone while the entry has the focus.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VXEntryField;
class VXSliderTrack;

struct VxEQSliderConfig {
    double min = -12;
    double max = 12;
    double value = 0;
    QString name;
    std::function<void(double)> onChanged;
};

class VxEQSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 44;
    // The band track's thickness (the track drawing takes 3 off it).
    static constexpr double kTrackHeight = 7;

    explicit VxEQSlider(VxEQSliderConfig config, QWidget* parent = nullptr);

    void refresh(const VxEQSliderConfig& config);

    double value() const { return _value; }
    VXEntryField* entry() const { return _entry; }
    VXSliderTrack* track() const { return _track; }
    int entryLimit() const;

    QSize sizeHint() const override { return {kWidth, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void apply(const VxEQSliderConfig& config);
    void relayout();
    void showValue();
    void trackChanged(double v);
    void commit();
    void report(double v);

    VxEQSliderConfig _config;
    std::optional<VxEQSliderConfig> _pending;
    double _value = 0;
    VXEntryField* _entry;
    VXSliderTrack* _track;
};
