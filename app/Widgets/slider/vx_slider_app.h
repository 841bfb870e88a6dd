// VxSliderApp: the general horizontal slider with a title, a value text that can show special
// words (ends, middle, L/R prefixes, a unit), a typed entry and wheel stepping. The tool bar
// (volume, tempo), the routing panel's rows and the patch settings tabs use it.
//
// It is controlled by its owner: it reports and then shows what the owner refreshes it with.
// Callbacks: onChanged(v) for each move of the track (rounded up to a whole number while isCeil,
// or one of the two ends in the two-position mode), each wheel step (the wheel always moves by 1,
// and never past an end) and each committed typed entry that differs from the value.
// Refresh in place: refresh(config). While the user types, the entry is left alone.
// sliderMouseOnScroll (Widgets/common/vx_app_flags.h) is true while the pointer is over it.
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

struct VxSliderAppConfig {
    double max = 100;
    double min = 0;
    double value = 0;
    std::function<void(double)> onChanged;

    double gap = 20;
    std::optional<QString> title;
    // Top centre: a title line (title left, value right) above the slider box; otherwise one row.
    bool topCentre = true;
    QColor backgroundColor{0, 0, 0};
    std::optional<QString> minString;
    std::optional<QString> maxString;
    std::optional<QString> midString;
    std::optional<QString> moreThanPrefix;
    std::optional<QString> lessThanPrefix;
    std::optional<QString> valueSuffix;
    bool isCeil = true;
    bool lessMidValueIgnoreNegative = false;
    QString code; // a value-format code; when set, the value text comes from the catalogue
    QColor dtextColor{0xCC, 0xCC, 0xCC};
    // The frame and the track's filled part: the owner hands in the look's accent colour.
    QColor accent = QColor::fromRgba(VXColors::defaultAppMain);
    // Design points, scaled to the window by the slider.
    double height = 26;
    double trackHeight = 12;
    double valueWidth = 60;
};

class VxSliderApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFocusDelayMs = 30;

    explicit VxSliderApp(VxSliderAppConfig config, QWidget* parent = nullptr);
    ~VxSliderApp() override;

    void refresh(const VxSliderAppConfig& config);
    const VxSliderAppConfig& config() const { return _config; }

    // The value text shown when not typing.
    QString valueText() const;
    bool isEditing() const { return _editing; }
    VXEntryField* entry() const { return _entry; }
    VXSliderTrack* track() const { return _track; }
    // The box that shows the value text (a tap starts typing); null without one.
    QWidget* valueBox() const;
    VXText* titleText() const { return _title; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void relayout();
    void trackChanged(double v);
    void startEditing();
    void commit();
    bool hasValueBox() const;
    QRectF sliderBox() const;
    void report(double v);

    VxSliderAppConfig _config;
    bool _editing = false;
    bool _hovered = false;
    VXText* _title;
    VXText* _valueLabel;
    VXEntryField* _entry;
    VXSliderTrack* _track;
};
