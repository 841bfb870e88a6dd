#include "Views/Global/pages/settings_page_view.h"

#include "Views/Global/pages/settings_page_controller.h"
#include "Widgets/settings_rows/global_widges.h"
#include "res/colors.h"
#include "res/vx_functions.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include "Widgets/common/vx_scroll_style.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kRowGap = 15;

// The palette position of a swatch's colour, or -1.
int paletteIndex(int64_t argb)
{
    const auto& palette = vx_bgColors();
    for (size_t i = 0; i < palette.size(); ++i)
        if (int64_t(palette[i]) == argb)
            return int(i);
    return -1;
}

int64_t paletteColour(double index)
{
    const auto& palette = vx_bgColors();
    return index >= 0 && index < double(palette.size()) ? int64_t(palette[size_t(index)]) : 0;
}

EQSliderWidgetConfig levelConfig(const VXSettingsRow& row)
{
    auto onChange = row.onChange;
    return GlobalWidgets::sliderWidgetConfig(
        EQSliderAlignment::LeftAndRight, 380, 30, row.min, row.max, 1, row.value, 2, row.valueFormat,
        VXColors::appMain(), true, [onChange](double v) { if (onChange) onChange(int(std::trunc(v))); },
        QColor(0x21, 0x22, 0x25), 10);
}

// A level row: a 50-point gap, the label 150 wide and the slider.
class LevelRow : public QWidget {
public:
    explicit LevelRow(const VXSettingsRow& row)
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        VXScaled::addSpacing(line, 50);
        _label = new VXText(row.title);
        _label->setFontSize(14);
        VXScaled::fixedWidth(_label, 150);
        line->addWidget(_label);
        _slider = new EQSliderWidget(levelConfig(row));
        line->addWidget(_slider);
        line->addStretch(1);
    }
    void refresh(const VXSettingsRow& row)
    {
        _label->setText(row.title);
        _slider->refresh(levelConfig(row));
    }
    EQSliderWidget* slider() const { return _slider; }

private:
    VXText* _label;
    EQSliderWidget* _slider;
};

} // namespace

VXSettingsPageView::VXSettingsPageView(VXSettingsPageController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("settingsPageBody"));
    // The scroll area's style sheet would paint the page white: the body stays see-through.
    body->setStyleSheet(QStringLiteral("#settingsPageBody { background: transparent; }"));
    _column = new QVBoxLayout(body);
    VXScaled::margins(_column, 0, 30, 0, 30);
    _column->setSpacing(0);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    vxStyleScrollArea(scroll, 4);
    outer->addWidget(scroll);
    connect(&_controller, &VXSettingsPageController::rowsChanged, this, &VXSettingsPageView::showRows);
    showRows();
    _controller.start();
}

QWidget* VXSettingsPageView::rowWidget(const QString& id) const
{
    for (const Shown& s : _shown)
        if (s.id == id)
            return s.widget;
    return nullptr;
}

QStringList VXSettingsPageView::shownIds() const
{
    QStringList ids;
    for (const Shown& s : _shown)
        ids << s.id;
    return ids;
}

void VXSettingsPageView::showRows()
{
    const QList<VXSettingsRow> rows = _controller.rows();
    bool sameShape = rows.size() == _shown.size();
    for (int i = 0; sameShape && i < rows.size(); ++i)
        sameShape = rows[i].id == _shown[i].id && rows[i].kind == _shown[i].kind && _shown[i].widget;
    if (sameShape) {
        for (int i = 0; i < rows.size(); ++i)
            refreshRow(_shown[i].widget, rows[i]);
        return;
    }
    // Rows came or went: the column is laid out anew. The old rows go on the next turn of the
    // event loop, as one of them may be the control that asked for the change.
    ++_relayouts;
    for (const auto& c : _containers)
        if (c) {
            c->hide();
            c->deleteLater();
        }
    _containers.clear();
    _shown.clear();
    while (QLayoutItem* item = _column->takeAt(0))
        delete item;
    QHBoxLayout* pictures = nullptr;
    for (const VXSettingsRow& row : rows) {
        QWidget* w = makeRow(row);
        _shown.push_back({row.id, row.kind, w});
        if (row.kind == VXSettingsRow::Kind::picture) {
            // The picture choices stand side by side in one row.
            if (!pictures) {
                auto* strip = new QWidget;
                pictures = new QHBoxLayout(strip);
                VXScaled::margins(pictures, 50, 0, 0, 0);
                VXScaled::spacing(pictures, 20);
                _column->addWidget(strip);
                VXScaled::addSpacing(_column, kRowGap);
                _containers << strip;
            }
            pictures->addWidget(w);
            continue;
        }
        if (pictures) {
            pictures->addStretch(1);
            pictures = nullptr;
        }
        _column->addWidget(w);
        _containers << w;
        VXScaled::addSpacing(_column, kRowGap);
    }
    if (pictures)
        pictures->addStretch(1);
    _column->addStretch(1);
}

QWidget* VXSettingsPageView::makeRow(const VXSettingsRow& row)
{
    using Kind = VXSettingsRow::Kind;
    switch (row.kind) {
    case Kind::choice:
        return GlobalWidgets::getDownbox(row.title, row.fieldWidth, row.options, row.selected, row.onChange);
    case Kind::choiceMap:
        return GlobalWidgets::getDownboxMap(row.title, 150, row.fieldWidth, row.options, row.map, row.currentText,
                                            row.onChange);
    case Kind::toggle:
        return GlobalWidgets::getTextImageButWidget(row.title, row.subtitle, int(row.value), row.onChange);
    case Kind::level:
        return new LevelRow(row);
    case Kind::picture:
        return GlobalWidgets::getselectImageMode(row.picture, row.title, row.onChange, int(row.value), row.ownValue);
    case Kind::colours: {
        auto onChange = row.onChange;
        return GlobalWidgets::getColorWidget(row.title, paletteColour(row.value), [onChange](int64_t argb) {
            const int index = paletteIndex(argb);
            if (index >= 0 && onChange)
                onChange(index);
        });
    }
    case Kind::heading: {
        auto* w = new QWidget;
        auto* line = new QHBoxLayout(w);
        VXScaled::margins(line, 50, 0, 0, 0);
        for (const QString& t : {row.title, row.subtitle}) {
            auto* text = new VXText(t);
            text->setFontSize(16, 600);
            VXScaled::fixedWidth(text, 440);
            line->addWidget(text);
        }
        line->addStretch(1);
        return w;
    }
    case Kind::text: {
        auto* w = new QWidget;
        auto* line = new QHBoxLayout(w);
        VXScaled::margins(line, 50, 0, 50, 0);
        auto* text = new VXText(row.title);
        text->setFontSize(14);
        text->setMaxLines(0);
        text->setObjectName(QStringLiteral("text"));
        line->addWidget(text, 1);
        return w;
    }
    case Kind::line:
        return GlobalWidgets::getLine();
    }
    return new QWidget;
}

void VXSettingsPageView::refreshRow(QWidget* widget, const VXSettingsRow& row)
{
    using Kind = VXSettingsRow::Kind;
    switch (row.kind) {
    case Kind::choice:
        static_cast<VXDownboxRow*>(widget)->refresh(
            {row.title, row.fieldWidth, row.options, row.selected, row.onChange, QColor(0x66, 0x66, 0x66), 50});
        break;
    case Kind::choiceMap:
        static_cast<VXDownboxMapRow*>(widget)->refresh(
            {row.title, 150, row.fieldWidth, row.options, row.map, row.currentText, row.onChange, 50});
        break;
    case Kind::toggle:
        static_cast<VXTextImageButRow*>(widget)->refresh({row.title, row.subtitle, int(row.value), row.onChange});
        break;
    case Kind::level:
        static_cast<LevelRow*>(widget)->refresh(row);
        break;
    case Kind::picture:
        static_cast<VXSelectImageRow*>(widget)->refresh({row.picture, row.title, row.onChange, int(row.value), row.ownValue});
        break;
    case Kind::colours: {
        auto onChange = row.onChange;
        static_cast<VXColorRow*>(widget)->refresh({row.title, paletteColour(row.value), [onChange](int64_t argb) {
                                                       const int index = paletteIndex(argb);
                                                       if (index >= 0 && onChange)
                                                           onChange(index);
                                                   }});
        break;
    }
    case Kind::heading:
    case Kind::text:
    case Kind::line:
        break;
    }
}
