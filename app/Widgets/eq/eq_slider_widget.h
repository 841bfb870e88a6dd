// EQSliderWidget: a bar slider in a bordered frame with an editable value text and an optional
// title, laid out in a row (LeftAndRight) or stacked (UpAndDown). The settings rows build it for
// setting values; the progress alerts use it read-only (enabled false) as a 0..100 bar with "%".
//
// It keeps its own value. Callbacks: onChanged(v) after each move of the slider (only while
// `active` and `enabled`; rounded to the step's decimals) and after each committed entry (also
// when unchanged); onTouch(isDown, value, id) on press and release over the slider, always.
// The entry takes typed values only while `enabled` (a read-only bar takes none).
// Refresh in place: refresh(config); a drag keeps going and the owner's value waits for the
// release; typed text is left alone while the entry has the focus.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VXEntryField;
class VXSliderTrack;
class VXText;

enum class EQSliderAlignment { LeftAndRight, UpAndDown };

struct EQSliderWidgetConfig {
    EQSliderAlignment alignment = EQSliderAlignment::LeftAndRight;
    QColor backgroundColor{0x21, 0x22, 0x25};
    QString codeing;
    double height = 30; // design points, as every size here
    int id = 0;
    QColor activeColor{0xF4, 0xB7, 0x55};
    double max = 100;
    double min = 0;
    std::function<void(double)> onChanged;
    std::function<void(bool isDown, double value, int id)> onTouch;
    bool active = true;
    double step = 1;
    double fontSize = 14;
    double value = 0;
    double width = 300;
    bool enabled = true;
    double sizeBoxHeight = 0;
    std::optional<QString> symbol;
    std::optional<QString> title; // the settings rows' title text
    double trackHeight = 10;
};

class EQSliderWidget : public QWidget {
    Q_OBJECT
public:
    explicit EQSliderWidget(EQSliderWidgetConfig config, QWidget* parent = nullptr);

    void refresh(const EQSliderWidgetConfig& config);

    double value() const { return _value; }
    const EQSliderWidgetConfig& config() const { return _config; }
    VXEntryField* entry() const { return _entry; }
    VXSliderTrack* track() const { return _track; }
    QString valueText(double value) const;
    int entryLimit() const;
    // The frame drawn around the slider.
    QRectF frameRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(const EQSliderWidgetConfig& config);
    void relayout();
    void showValue();
    void trackChanged(double v);
    void commit();
    double roundToStep(double v) const;
    bool upAndDown() const { return _config.alignment == EQSliderAlignment::UpAndDown; }
    // The width and height in window pixels.
    double scaledWidth() const;
    double scaledHeight() const;

    EQSliderWidgetConfig _config;
    std::optional<EQSliderWidgetConfig> _pending;
    double _value = 0;
    int _decimals = -1;
    VXText* _title;
    VXSliderTrack* _track;
    VXEntryField* _entry;
};
