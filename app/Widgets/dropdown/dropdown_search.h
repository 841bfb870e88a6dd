// DropdownSearch<T>: the app's one drop-down field. It shows the current choice in a framed field
// with a trailing button; a tap opens the list hung under the field (customShowMenu), exactly as
// wide as the field and `maxHeight` (else 200) high whatever the number of entries. Single
// selection: a pick closes the list and reports the item (also a pick of the item already shown).
// Multi-selection (multiSelection()): entries carry check marks, "Sure" closes and reports the
// checked items in the order checked, at most 3 (more are cut, with the error toast "Select a
// maximum of 3 preset styles"). A tap outside the list reports nothing.
//
// Callbacks: onChanged(item) (single) / onMultiChanged(items) (multi).
// Refresh in place: refresh(config). The field follows the owner only when the owner's selection
// changed since its previous refresh; an owner that keeps passing the same value leaves the
// user's pick on show. Items are compared with ==.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class SelectionWidget;

struct VXTextStyle {
    double pixelSize = 14;
    QColor colour{0xCC, 0xCC, 0xCC};
    int weight = 400;
    QFont font() const;
};

// The frame of the field; its sizes (as the button's) are design points.
struct VXDropdownDecoration {
    QMarginsF contentPadding{12, 0, 0, 0};
    QColor fill{Qt::transparent};
    QColor border{0x3B, 0x3C, 0x3D};
    double borderRadius = 4;
    QColor focusedBorder{0x63, 0x64, 0x66};
    double focusedRadius = 5;
    QString hint;
};

// The trailing button's picture.
struct VXDropdownButton {
    QString image = QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_category.png");
    QSizeF size{16, 16};
    std::optional<QColor> tint = QColor(0xFA, 0xFA, 0xFA);
};

// What the field and its list need of the items, whatever their type.
class DropdownSearchBase : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultHeight = 200;
    static constexpr int kSelectionLimitMulti = 3;

    explicit DropdownSearchBase(QWidget* parent = nullptr);
    ~DropdownSearchBase() override;

    bool isMultiSelectionMode() const { return _multi; }
    bool isFocused() const { return _focused; }
    bool isPopupOpen() const { return _popup && _popup->isOpen(); }
    VXOverlayRef popupHandle() const { return _popup; }
    // The list while it is open.
    SelectionWidget* selectionWidget() const { return _selection; }

    // Opens the list (a tap on the field or its button does this).
    void openMenu();
    // The text the field shows (single: the selected item's; multi: each text and a blank).
    virtual QString fieldText() const = 0;
    // The rectangle of the trailing button.
    QRectF buttonRect() const;

    QSize sizeHint() const override { return {200, 35}; }

    // For the list (SelectionWidget).
    virtual int itemCount() const = 0;
    virtual bool itemsAbsent() const = 0;
    virtual QString itemText(int index) const = 0;
    virtual bool hasPopupItemBuilder() const = 0;
    virtual QWidget* buildPopupItem(int index, bool selected) const = 0;
    virtual bool workingContains(int index) const = 0;
    virtual void toggleWorking(int index) = 0;
    virtual void pickIndex(int index) = 0; // single selection: closes the list and reports
    virtual void validate() = 0;           // "Sure": closes the list and reports the checked items
    const VXTextStyle& menuTextStyle() const { return _menuStyle; }
    void closePopup();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Set by the typed part at each refresh.
    void setLook(const VXDropdownDecoration& decoration, QColor popupColour, std::optional<double> maxHeight,
                 std::optional<double> popupRadius, std::optional<VXDropdownButton> button, VXTextStyle fieldStyle,
                 VXTextStyle menuStyle, std::optional<VXTextStyle> baseStyle, bool multi);
    // The owner's content for the field (dropdownBuilder), or null.
    void setFieldContent(QWidget* content);
    virtual void resetWorking() = 0;
    virtual bool fieldEmpty() const = 0;
    void setFocused(bool focused);

private:
    QRectF contentRect() const;

    VXDropdownDecoration _decoration;
    QColor _popupColour;
    std::optional<double> _maxHeight;
    std::optional<double> _popupRadius;
    std::optional<VXDropdownButton> _button;
    VXTextStyle _fieldStyle;
    VXTextStyle _menuStyle;
    std::optional<VXTextStyle> _baseStyle;
    bool _multi = false;
    bool _focused = false;
    bool _pressed = false;
    QPointer<QWidget> _fieldContent;
    VXOverlayRef _popup;
    QPointer<SelectionWidget> _selection;
};

template <typename T>
QString vxItemText(const T& item)
{
    if constexpr (std::is_same_v<T, QString>)
        return item;
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(item);
    else
        return item.toString();
}

template <typename T>
struct DropdownSearchConfig {
    VXDropdownDecoration decoration;
    std::optional<QList<T>> items; // none: the list says "No data found"
    std::optional<T> selectedItem;
    QList<T> selectedItems;
    std::function<void(const std::optional<T>&)> onChanged;
    std::function<void(const QList<T>&)> onMultiChanged;
    QColor popupColor{0x18, 0x18, 0x19};
    std::optional<double> maxHeight;
    std::function<QString(const T&)> itemAsString;
    std::function<QWidget*(const std::optional<T>&)> dropdownBuilder;
    std::function<QWidget*(const T&, bool selected)> popupItemBuilder;
    std::optional<double> popupRadius;
    std::optional<VXDropdownButton> dropDownButton;
    std::optional<VXTextStyle> dropdownSearchBaseStyle;
    VXTextStyle dfTextStyle{14, QColor(0xCC, 0xCC, 0xCC)};
    VXTextStyle menuTextStyle{14, QColor(0xCE, 0xCE, 0xCE)};
    bool multiSelection = false;
};

template <typename T>
class DropdownSearch : public DropdownSearchBase {
public:
    using Config = DropdownSearchConfig<T>;

    explicit DropdownSearch(Config config, QWidget* parent = nullptr) : DropdownSearchBase(parent)
    {
        _selected = selectionOf(config);
        _config = std::move(config);
        apply();
    }

    // The multi-selection form with its fixed look.
    static Config multiSelection(QList<T> items, std::function<void(const QList<T>&)> onChanged, QList<T> selected)
    {
        Config c;
        c.decoration.contentPadding = QMarginsF(10, 10, 10, 10);
        c.decoration.fill = QColor(0x03, 0x03, 0x03);
        c.decoration.border = QColor(0x3B, 0x3C, 0x3D);
        c.decoration.borderRadius = 4;
        c.decoration.focusedBorder = QColor(0x63, 0x64, 0x66);
        c.decoration.focusedRadius = 5;
        c.items = std::move(items);
        c.selectedItems = std::move(selected);
        c.onMultiChanged = std::move(onChanged);
        c.popupColor = QColor(0x2A, 0x2B, 0x30);
        c.dfTextStyle = VXTextStyle{12, QColor(0xCC, 0xCC, 0xCC)};
        c.menuTextStyle = VXTextStyle{14, QColor(0xCC, 0xCC, 0xCC)};
        c.multiSelection = true;
        return c;
    }

    void refresh(Config config)
    {
        // Follow the owner only when what it says changed since it last said it.
        const QList<T> before = selectionOf(_config);
        const QList<T> now = selectionOf(config);
        _config = std::move(config);
        if (before != now)
            _selected = now;
        apply();
    }

    const Config& config() const { return _config; }
    std::optional<T> getSelectedItem() const
    {
        return _selected.isEmpty() ? std::nullopt : std::optional<T>(_selected.first());
    }
    QList<T> getSelectedItems() const { return _selected; }
    QList<T> workingSelection() const { return _working; }

    QString textOf(const T& item) const { return _config.itemAsString ? _config.itemAsString(item) : vxItemText(item); }

    QString fieldText() const override
    {
        if (!_config.multiSelection)
            return _selected.isEmpty() ? QString() : textOf(_selected.first());
        QString t;
        for (const T& item : _selected)
            t += textOf(item) + QLatin1Char(' ');
        return t;
    }

    int itemCount() const override { return _config.items ? int(_config.items->size()) : 0; }
    bool itemsAbsent() const override { return !_config.items.has_value(); }
    QString itemText(int index) const override { return textOf(_config.items->at(index)); }
    bool hasPopupItemBuilder() const override { return bool(_config.popupItemBuilder); }
    QWidget* buildPopupItem(int index, bool selected) const override
    {
        return _config.popupItemBuilder(_config.items->at(index), selected);
    }
    bool workingContains(int index) const override
    {
        return _config.multiSelection && _working.contains(_config.items->at(index));
    }
    void toggleWorking(int index) override
    {
        const T& item = _config.items->at(index);
        if (_working.contains(item))
            _working.removeAll(item);
        else
            _working.append(item);
    }
    void pickIndex(int index) override
    {
        const T item = _config.items->at(index);
        closePopup();
        handleOnChangeSelectedItems({item});
    }
    void validate() override
    {
        const QList<T> chosen = _working;
        closePopup();
        handleOnChangeSelectedItems(chosen);
    }

    // The one way a selection is accepted.
    void handleOnChangeSelectedItems(QList<T> items)
    {
        const int limit = _config.multiSelection ? kSelectionLimitMulti : 1;
        if (items.size() > limit) {
            items = items.mid(0, limit);
            showLimitToast();
        }
        _selected = items;
        update();
        if (!_config.multiSelection) {
            if (_config.onChanged)
                _config.onChanged(items.isEmpty() ? std::nullopt : std::optional<T>(items.first()));
        } else if (_config.onMultiChanged) {
            _config.onMultiChanged(items);
        }
        setFocused(false);
    }

protected:
    void resetWorking() override { _working = _selected; }
    bool fieldEmpty() const override
    {
        return _config.multiSelection ? _selected.isEmpty() : (_selected.isEmpty() && !_config.dropdownBuilder);
    }

private:
    static QList<T> selectionOf(const Config& c)
    {
        if (c.multiSelection)
            return c.selectedItems;
        return c.selectedItem ? QList<T>{*c.selectedItem} : QList<T>{};
    }
    void apply()
    {
        setLook(_config.decoration, _config.popupColor, _config.multiSelection ? std::nullopt : _config.maxHeight,
                _config.popupRadius, _config.dropDownButton, _config.dfTextStyle, _config.menuTextStyle,
                _config.dropdownSearchBaseStyle, _config.multiSelection);
        setFieldContent(_config.dropdownBuilder ? _config.dropdownBuilder(getSelectedItem()) : nullptr);
        update();
    }
    static void showLimitToast();

    Config _config;
    QList<T> _selected;
    QList<T> _working;
};

void vxShowSelectionLimitToast();
template <typename T>
void DropdownSearch<T>::showLimitToast()
{
    vxShowSelectionLimitToast();
}

// The list inside the popup.
class SelectionWidget : public QWidget {
    Q_OBJECT
public:
    SelectionWidget(DropdownSearchBase* field, QSize size);
    // Its fixed size, whatever the rows would like: the card hangs exactly this high and scrolls.
    QSize sizeHint() const override { return minimumSize(); }

    // One row per item (null without items); "No data found" when there are none.
    QList<QWidget*> rows() const { return _rows; }
    QWidget* noDataText() const { return _noData; }
    QWidget* sureButton() const { return _sure; }
    // Rebuilds the check marks from the field's working selection.
    void refreshChecks();

private:
    QPointer<DropdownSearchBase> _field;
    QList<QWidget*> _rows;
    QWidget* _noData = nullptr;
    QWidget* _sure = nullptr;
};
