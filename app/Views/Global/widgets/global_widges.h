// GlobalWidgets: the row builders the settings screens share (Global Settings pages, the routing
// panel, the global EQ page, the drum dialog, the firmware page): labelled drop-downs, sliders,
// a switch picture, colour swatches, picture choices, a separator line, button rows and a
// progress alert. Each builder returns a new row; the row keeps nothing of the owner's: the owner
// passes the values, gets the user's change through the callback, stores and sends it, and
// refreshes the row in place (refresh(config)). Texts are already translated by the caller.
#pragma once

#include "Views/Global/widgets/parame_slider_config.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "vx_components_package/vx_observable.h"

#include <QAbstractButton>
#include <QColor>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class VxSliderApp;
class VXText;

// ---- getDownbox ---------------------------------------------------------------------------------
// A gap, the title (150 wide; left out when empty) and a drop-down 35 high over the texts. Empty
// texts are not offered; indices count in the offered list. The field shows the offered text at
// the selected index (the first one for an index outside the list; nothing when no text is
// offered). A pick reports the position of the first offered text equal to it, also when it is
// the one shown.
struct VXDownboxConfig {
    QString title;
    double fieldWidth = 200;
    QStringList texts;
    int selectedIndex = 0;
    std::function<void(int)> onChanged;
    QColor borderColor{0x66, 0x66, 0x66};
    double leftGap = 50;
};

class VXDownboxRow : public QWidget {
    Q_OBJECT
public:
    explicit VXDownboxRow(VXDownboxConfig config, QWidget* parent = nullptr);
    void refresh(const VXDownboxConfig& config);
    DropdownSearch<QString>* field() const { return _field; }
    QStringList offered() const { return _offered; }
    QString shownText() const;

private:
    DropdownSearch<QString>::Config fieldConfig() const;
    void apply();

    VXDownboxConfig _config;
    QStringList _offered;
    QWidget* _gap;
    VXText* _title;
    DropdownSearch<QString>* _field;
};

// ---- getDownboxMap --------------------------------------------------------------------------------
// As getDownbox, with a title of the given width, the current text shown whether or not it is
// offered, and a pick reporting the map's value for the text (a text the map lacks reports
// nothing).
struct VXDownboxMapConfig {
    QString title;
    double titleWidth = 150;
    double fieldWidth = 200;
    QStringList texts;
    QMap<QString, int> map;
    QString currentText;
    std::function<void(int)> onChanged;
    double leftGap = 50;
};

class VXDownboxMapRow : public QWidget {
    Q_OBJECT
public:
    explicit VXDownboxMapRow(VXDownboxMapConfig config, QWidget* parent = nullptr);
    void refresh(const VXDownboxMapConfig& config);
    DropdownSearch<QString>* field() const { return _field; }

private:
    DropdownSearch<QString>::Config fieldConfig() const;
    void apply();

    VXDownboxMapConfig _config;
    QWidget* _gap;
    VXText* _title;
    DropdownSearch<QString>* _field;
};

// ---- getParameSlider ------------------------------------------------------------------------------
// A gap of 10, the title (150 wide) and a box 280 wide with a VxSliderApp 16 high (track 8): the
// track, then the value box that shows the value text and takes typed values. A refresh with
// another title gives a fresh slider (its typing state starts over).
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

// ---- getTextImageButWidget ------------------------------------------------------------------------
// Title and grey subtitle (310 wide each) and a switch picture (40 x 30) lit in the accent colour
// when the value is 1. A tap reports 0 when the row holds 1, else 1, and holds that (a second tap
// before the owner refreshes toggles back); the picture follows the owner's refresh.
struct VXTextImageButConfig {
    QString title;
    QString subtitle;
    int value = 0;
    std::function<void(int)> onTap;
};

class VXTextImageButRow : public QWidget {
    Q_OBJECT
public:
    explicit VXTextImageButRow(VXTextImageButConfig config, QWidget* parent = nullptr);
    void refresh(const VXTextImageButConfig& config);
    QWidget* switchPicture() const { return _switch; }
    // The tint of the picture now.
    QColor switchTint() const;

private:
    VXTextImageButConfig _config;
    int _held = 0;
    VXText* _title;
    VXText* _subtitle;
    QAbstractButton* _switch;
};

// ---- getColorWidget -------------------------------------------------------------------------------
// The title and one 30 x 30 swatch per colour of vx_bgColors; the swatch equal to the current
// colour carries a check mark; a tap reports that swatch's colour.
struct VXColorRowConfig {
    QString title;
    int64_t currentColor = 0;
    std::function<void(int64_t)> onPick;
};

class VXColorRow : public QWidget {
    Q_OBJECT
public:
    explicit VXColorRow(VXColorRowConfig config, QWidget* parent = nullptr);
    void refresh(const VXColorRowConfig& config);
    QList<QAbstractButton*> swatches() const { return _swatches; }
    // The swatch with the check mark, or -1.
    int markedSwatch() const;

private:
    VXColorRowConfig _config;
    VXText* _title;
    QList<QAbstractButton*> _swatches;
};

// ---- getselectImageMode ---------------------------------------------------------------------------
// A picture (163 x 100) over a radio button with a caption. The radio button is on when the group
// value equals the own value; choosing it reports the own value. The picture takes no taps.
struct VXSelectImageConfig {
    QString picture;
    QString caption;
    std::function<void(int)> onChanged;
    int groupValue = 0;
    int ownValue = 0;
};

class VXSelectImageRow : public QWidget {
    Q_OBJECT
public:
    explicit VXSelectImageRow(VXSelectImageConfig config, QWidget* parent = nullptr);
    void refresh(const VXSelectImageConfig& config);
    QAbstractButton* radio() const { return _radio; }
    QWidget* picture() const { return _picture; }

private:
    VXSelectImageConfig _config;
    QWidget* _picture;
    QAbstractButton* _radio;
    VXText* _caption;
};

// ---- getTextButWidget / getRichTextButWidget ------------------------------------------------------
struct VXTextButConfig {
    double gap = 0;
    QString label;
    QString buttonText;
    std::function<void(bool)> onPressed;
};

class VXTextButRow : public QWidget {
    Q_OBJECT
public:
    explicit VXTextButRow(VXTextButConfig config, QWidget* parent = nullptr);
    void refresh(const VXTextButConfig& config);
    QAbstractButton* button() const { return _button; }

private:
    VXTextButConfig _config;
    QWidget* _gap;
    VXText* _label;
    QAbstractButton* _button;
};

struct VXRichTextButConfig {
    QString text;
    QString highlighted;
    QString buttonText;
    std::function<void(bool)> onPressed;
};

class VXRichTextButRow : public QWidget {
    Q_OBJECT
public:
    explicit VXRichTextButRow(VXRichTextButConfig config, QWidget* parent = nullptr);
    void refresh(const VXRichTextButConfig& config);
    QAbstractButton* button() const { return _button; }
    QString richText() const;

private:
    VXRichTextButConfig _config;
    QWidget* _text;
    QAbstractButton* _button;
};

// ---- the builders ---------------------------------------------------------------------------------

using VXProgressPercent = VXObservable<double>;

class GlobalWidgets {
public:
    static GlobalWidgets& _getInstance();
    static GlobalWidgets& sharedInstance() { return _getInstance(); }

    VXDownboxRow* getDownbox(const QString& title, double fieldWidth, const QStringList& texts, int selectedIndex,
                             std::function<void(int)> onChanged, QColor borderColor = QColor(0x66, 0x66, 0x66),
                             double leftGap = 50) const;
    VXDownboxMapRow* getDownboxMap(const QString& title, double titleWidth, double fieldWidth, const QStringList& texts,
                                   const QMap<QString, int>& map, const QString& currentText,
                                   std::function<void(int)> onChanged, double leftGap = 50) const;
    // An EQSliderWidget, always enabled, no unit, a touch callback that does nothing.
    EQSliderWidget* getSliderWidget(EQSliderAlignment alignment, double width, double height, double min, double max,
                                    double step, double value, int id, const QString& codeing, QColor activeColor,
                                    bool active, std::function<void(double)> onChanged, QColor backgroundColor,
                                    double trackHeight, double sizeBoxHeight = 0, double textFont = 14,
                                    std::optional<QString> title = std::nullopt) const;
    static EQSliderWidgetConfig sliderWidgetConfig(EQSliderAlignment alignment, double width, double height, double min,
                                                   double max, double step, double value, int id, const QString& codeing,
                                                   QColor activeColor, bool active, std::function<void(double)> onChanged,
                                                   QColor backgroundColor, double trackHeight, double sizeBoxHeight = 0,
                                                   double textFont = 14, std::optional<QString> title = std::nullopt);
    VXParameSliderRow* getParameSlider(double max, double min, std::function<void(double)> onChanged,
                                       const QString& title, double value, VXParameSliderTexts texts = {}) const;
    VXTextImageButRow* getTextImageButWidget(const QString& title, const QString& subtitle, int value,
                                             std::function<void(int)> onTap) const;
    VXColorRow* getColorWidget(const QString& title, int64_t currentColor, std::function<void(int64_t)> onPick) const;
    VXSelectImageRow* getselectImageMode(const QString& picture, const QString& caption,
                                         std::function<void(int)> onChanged, int groupValue, int ownValue) const;
    QWidget* getLine() const;
    VXTextButRow* getTextButWidget(double gap, const QString& label, const QString& buttonText,
                                   std::function<void(bool)> onPressed) const;
    VXRichTextButRow* getRichTextButWidget(const QString& text, const QString& highlighted, const QString& buttonText,
                                           std::function<void(bool)> onPressed) const;
    // Opens the modal progress alert (no buttons; neither a tap outside nor Escape closes it) and
    // returns its handle: the owner updates `progress` (0..100) and closes the alert through the
    // handle when its work ends.
    VXOverlayRef getProgressAlert(QWidget* context, const QString& title, const QString& text,
                                  std::shared_ptr<VXProgressPercent> progress) const;

private:
    GlobalWidgets() = default;
};
