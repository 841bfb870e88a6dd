// GlobalWidgets: the row builders the settings screens share (the Global Settings pages, the
// routing panel, the global EQ page, the drum dialog, the firmware page). Each builder returns a
// new row of its own file in this folder; the row keeps nothing of the owner's: the owner passes
// the values, gets the user's change through the callback, stores and sends it, and refreshes the
// row in place (refresh(config)). Texts are already translated by the caller. The builders hold
// no state, so they are plain static functions.
#pragma once

#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/settings_rows/vx_color_row.h"
#include "Widgets/settings_rows/vx_downbox_map_row.h"
#include "Widgets/settings_rows/vx_downbox_row.h"
#include "Widgets/settings_rows/vx_line_row.h"
#include "Widgets/settings_rows/vx_parame_slider_row.h"
#include "Widgets/settings_rows/vx_rich_text_but_row.h"
#include "Widgets/settings_rows/vx_select_image_row.h"
#include "Widgets/settings_rows/vx_text_but_row.h"
#include "Widgets/settings_rows/vx_text_image_but_row.h"
#include "vx_components_package/vx_observable.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

using VXProgressPercent = VXObservable<double>;

class GlobalWidgets {
public:
    // The builders are static; the instance is kept for callers that hold one.
    static GlobalWidgets& _getInstance();

    static VXDownboxRow* getDownbox(const QString& title, double fieldWidth, const QStringList& texts, int selectedIndex,
                                    std::function<void(int)> onChanged, QColor borderColor = QColor(0x66, 0x66, 0x66),
                                    double leftGap = 50);
    static VXDownboxMapRow* getDownboxMap(const QString& title, double titleWidth, double fieldWidth,
                                          const QStringList& texts, const QMap<QString, int>& map,
                                          const QString& currentText, std::function<void(int)> onChanged,
                                          double leftGap = 50);
    // An EQSliderWidget, always enabled, no unit, a touch callback that does nothing.
    static EQSliderWidget* getSliderWidget(EQSliderAlignment alignment, double width, double height, double min,
                                           double max, double step, double value, int id, const QString& codeing,
                                           QColor activeColor, bool active, std::function<void(double)> onChanged,
                                           QColor backgroundColor, double trackHeight, double sizeBoxHeight = 0,
                                           double textFont = 14, std::optional<QString> title = std::nullopt);
    static EQSliderWidgetConfig sliderWidgetConfig(EQSliderAlignment alignment, double width, double height, double min,
                                                   double max, double step, double value, int id, const QString& codeing,
                                                   QColor activeColor, bool active, std::function<void(double)> onChanged,
                                                   QColor backgroundColor, double trackHeight, double sizeBoxHeight = 0,
                                                   double textFont = 14, std::optional<QString> title = std::nullopt);
    static VXParameSliderRow* getParameSlider(double max, double min, std::function<void(double)> onChanged,
                                              const QString& title, double value, VXParameSliderTexts texts = {});
    static VXTextImageButRow* getTextImageButWidget(const QString& title, const QString& subtitle, int value,
                                                    std::function<void(int)> onTap);
    static VXColorRow* getColorWidget(const QString& title, int64_t currentColor, std::function<void(int64_t)> onPick);
    static VXSelectImageRow* getselectImageMode(const QString& picture, const QString& caption,
                                                std::function<void(int)> onChanged, int groupValue, int ownValue);
    static QWidget* getLine();
    static VXTextButRow* getTextButWidget(double gap, const QString& label, const QString& buttonText,
                                          std::function<void(bool)> onPressed);
    static VXRichTextButRow* getRichTextButWidget(const QString& text, const QString& highlighted,
                                                  const QString& buttonText, std::function<void(bool)> onPressed);
    // The read-only percentage bar (0 to 100, the value followed by "%") of the update dialogs.
    static EQSliderWidgetConfig progressBarConfig(double value, double width, double height, double fontSize);
    // Opens the modal progress alert (no buttons; neither a tap outside nor Escape closes it) and
    // returns its handle: the owner updates `progress` (0..100) and closes the alert through the
    // handle when its work ends.
    static VXOverlayRef getProgressAlert(QWidget* context, const QString& title, const QString& text,
                                         std::shared_ptr<VXProgressPercent> progress);

private:
    GlobalWidgets() = default;
};
