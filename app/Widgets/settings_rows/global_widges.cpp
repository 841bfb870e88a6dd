/*
 * Turns plain arguments into ready-made settings rows and into the modal progress alert. A row
 * builder packs its arguments into the config struct of the row's class and returns a new row with
 * no parent passed, so the caller has to put it into a layout or under a parent that will delete
 * it. Both slider builders go through sliderWidgetConfig, while progressBarConfig prepares the
 * same widget as a read-only bar for the alert. Nothing is remembered between calls; later changes
 * reach a row through its own refresh, and reach the alert's bar through the shared progress
 * value.
 */
#include "Widgets/settings_rows/global_widges.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "dialog/vx_AlertWidget.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QVBoxLayout>

namespace {

// Gives the alert's heading, body and waiting note their size and colour in one step. The label
// has no parent yet; adding it to the box's column gives it one.
VXText* text(const QString& t, double px, QColor colour)
{
    auto* w = new VXText(t);
    w->setFontSize(px);
    w->setColor(colour);
    return w;
}

} // namespace

// ---- the builders ---------------------------------------------------------------------------------

GlobalWidgets& GlobalWidgets::_getInstance()
{
    // A function-local static is constructed on the first call, once, even when several threads
    // arrive together. It holds no data, so the reference gives access to nothing beyond the
    // static builders.
    static GlobalWidgets instance;
    return instance;
}

// The braces fill the config by position, here and in the builders below. A field moved in the
// struct must be moved here too, because neighbours of the same type can swap without a compile
// error.
VXDownboxRow* GlobalWidgets::getDownbox(const QString& title, double fieldWidth, const QStringList& texts,
                                        int selectedIndex, std::function<void(int)> onChanged, QColor borderColor,
                                        double leftGap)
{
    return new VXDownboxRow({title, fieldWidth, texts, selectedIndex, std::move(onChanged), borderColor, leftGap});
}

// Two widths stand side by side: titleWidth reserves the label's column and fieldWidth sizes the
// drop-down. The map is copied into the row's config, so later changes to the caller's map need a
// refresh.
VXDownboxMapRow* GlobalWidgets::getDownboxMap(const QString& title, double titleWidth, double fieldWidth,
                                              const QStringList& texts, const QMap<QString, int>& map,
                                              const QString& currentText, std::function<void(int)> onChanged,
                                              double leftGap)
{
    return new VXDownboxMapRow({title, titleWidth, fieldWidth, texts, map, currentText, std::move(onChanged), leftGap});
}

// Kept apart from getSliderWidget so that an owner can build the same config again with a new
// value and hand it to the slider's refresh instead of creating another widget.
EQSliderWidgetConfig GlobalWidgets::sliderWidgetConfig(EQSliderAlignment alignment, double width, double height,
                                                       double min, double max, double step, double value, int id,
                                                       const QString& codeing, QColor activeColor, bool active,
                                                       std::function<void(double)> onChanged, QColor backgroundColor,
                                                       double trackHeight, double sizeBoxHeight, double textFont,
                                                       std::optional<QString> title)
{
    EQSliderWidgetConfig c;
    c.alignment = alignment;
    c.width = width;
    c.height = height;
    c.min = min;
    c.max = max;
    c.step = step;
    c.value = value;
    c.id = id;
    c.codeing = codeing;
    c.activeColor = activeColor;
    c.active = active;
    c.onChanged = std::move(onChanged);
    // An empty std::function throws when it is called, so a callback that does nothing stands in
    // for owners that don't follow touches.
    c.onTouch = [](bool, double, int) {};
    c.backgroundColor = backgroundColor;
    c.trackHeight = trackHeight;
    c.sizeBoxHeight = sizeBoxHeight;
    c.fontSize = textFont;
    c.title = std::move(title);
    c.enabled = true;
    return c;
}

EQSliderWidget* GlobalWidgets::getSliderWidget(EQSliderAlignment alignment, double width, double height, double min,
                                               double max, double step, double value, int id, const QString& codeing,
                                               QColor activeColor, bool active, std::function<void(double)> onChanged,
                                               QColor backgroundColor, double trackHeight, double sizeBoxHeight,
                                               double textFont, std::optional<QString> title)
{
    // Seven doubles run through this list, so the order must match sliderWidgetConfig exactly; min
    // and max swapped would still compile.
    return new EQSliderWidget(sliderWidgetConfig(alignment, width, height, min, max, step, value, id, codeing,
                                                 activeColor, active, std::move(onChanged), backgroundColor, trackHeight,
                                                 sizeBoxHeight, textFont, std::move(title)));
}

// Here max comes before min, the reverse of getSliderWidget: a range of 0 to 10 is passed as 10,
// 0.
VXParameSliderRow* GlobalWidgets::getParameSlider(double max, double min, std::function<void(double)> onChanged,
                                                  const QString& title, double value, VXParameSliderTexts texts)
{
    return new VXParameSliderRow({max, min, std::move(onChanged), title, value, std::move(texts)});
}

VXTextImageButRow* GlobalWidgets::getTextImageButWidget(const QString& title, const QString& subtitle, int value,
                                                        std::function<void(int)> onTap)
{
    return new VXTextImageButRow({title, subtitle, value, std::move(onTap)});
}

// The colour goes on as a full 64-bit number; VXColorRow drops the upper half when it looks for
// the matching swatch.
VXColorRow* GlobalWidgets::getColorWidget(const QString& title, int64_t currentColor,
                                          std::function<void(int64_t)> onPick)
{
    return new VXColorRow({title, currentColor, std::move(onPick)});
}

VXSelectImageRow* GlobalWidgets::getselectImageMode(const QString& picture, const QString& caption,
                                                    std::function<void(int)> onChanged, int groupValue,
                                                    int ownValue)
{
    return new VXSelectImageRow({picture, caption, std::move(onChanged), groupValue, ownValue});
}

// The return type is the plain QWidget, since the separator takes no config and callers have
// nothing to refresh.
QWidget* GlobalWidgets::getLine() { return new VXLineRow; }

VXTextButRow* GlobalWidgets::getTextButWidget(double gapWidth, const QString& label, const QString& buttonText,
                                              std::function<void(bool)> onPressed)
{
    return new VXTextButRow({gapWidth, label, buttonText, std::move(onPressed)});
}

VXRichTextButRow* GlobalWidgets::getRichTextButWidget(const QString& textPart, const QString& highlighted,
                                                      const QString& buttonText,
                                                      std::function<void(bool)> onPressed)
{
    return new VXRichTextButRow({textPart, highlighted, buttonText, std::move(onPressed)});
}

EQSliderWidgetConfig GlobalWidgets::progressBarConfig(double value, double width, double height, double fontSize)
{
    EQSliderWidgetConfig c;
    c.alignment = EQSliderAlignment::UpAndDown;
    c.width = width; // scaled as text: the width factor
    c.height = height;
    // The value is a percentage and not a fraction: 42 lies 42 hundredths of the way along, while
    // 0.42 would hardly leave the left end of the range.
    c.min = 0;
    c.max = 100;
    c.step = 1;
    c.value = value;
    c.codeing = QStringLiteral("ValToStr_000000");
    c.symbol = QStringLiteral("%");
    c.activeColor = VXColors::appMain();
    c.backgroundColor = QColor(0x21, 0x22, 0x25);
    c.fontSize = fontSize;
    c.id = 1;
    c.active = true;
    c.enabled = false; // read-only: no dragging, no typing
    c.onChanged = [](double) {};
    c.onTouch = [](bool, double, int) {};
    return c;
}

VXOverlayRef GlobalWidgets::getProgressAlert(QWidget* context, const QString& title, const QString& textPart,
                                             std::shared_ptr<VXProgressPercent> progress)
{
    VXAlertStyle style;
    style.background = QColor(0x21, 0x22, 0x25);
    style.borderWidth = 1;
    style.borderColour = Qt::transparent;
    // With no close button, no dismissal by an outside tap and escapeCloses false below, the user
    // has no way out of these three, so the owner must close the alert through the returned
    // handle, also when its work fails.
    style.isCloseButton = false;
    style.isOverlayTapDismiss = false;
    auto* box = new VXAlertBox(style);
    auto* column = box->column();
    auto* heading = text(title, 16, vxrows::kLight);
    column->addWidget(heading);
    VXScaled::addSpacing(column, 20);
    column->addWidget(new VxDivider(QColor(0x66, 0x66, 0x66)));
    VXScaled::addSpacing(column, 20);
    auto* body = text(textPart, 14, QColor(0x8B, 0x8E, 0x93));
    body->setMaxLines(0);
    column->addWidget(body);
    VXScaled::addSpacing(column, 20);
    // A null progress is allowed: the bar then starts at 0 and stays there, because the connection
    // below is skipped too.
    const double value = progress ? progress->value() : 0;
    // The slider's refresh takes a whole config, so the first build and each update share this one
    // recipe and can differ only in the value.
    auto makeConfig = [](double v) { return progressBarConfig(v, 300, 40, VXFonts::font_12); };
    auto* bar = new EQSliderWidget(makeConfig(value));
    bar->setObjectName(QStringLiteral("progressBar"));
    column->addWidget(bar);
    VXScaled::addSpacing(column, 10);
    // This is the one text translated here; title and textPart arrive already translated.
    column->addWidget(text(vxTr(QStringLiteral("Please wait and do not operate the device...")), 14, QColor(0x8B, 0x8E, 0x93)));
    if (progress) {
        // With the bar as context object, Qt drops the connection when the bar is destroyed, so no
        // update reaches a deleted widget. The lambda's shared pointer keeps the progress object
        // alive until then, even if the owner lets go of its own.
        QObject::connect(progress.get(), &VXNotifier::changed, bar, [bar, progress, makeConfig] {
            bar->refresh(makeConfig(progress->value()));
        });
    }
    return VXAlertWidget::showAlertBox(context, box, style, /*escapeCloses=*/false);
}
