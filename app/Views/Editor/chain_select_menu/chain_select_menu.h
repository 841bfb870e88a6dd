// The tool bar's template button and the menu it opens: one card in the window's overlay host
// with the two submenus "Factory Template" and "User Template"; pointing at (or tapping) one opens
// its card beside the first. A choice writes the template id and closes the menu; a tap outside
// both cards (the button included) closes it.
#pragma once

#include "Views/Editor/chain_select_menu/chain_select_menu_controller.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class EditToolImageButton;
class VXModelPresetControl;

// One entry of the menu's cards: 40 high, an optional 20 x 20 picture, a gap of 8 and the caption;
// highlighted under the pointer.
class ChainMenuEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    ChainMenuEntry(const QString& text, const QString& image, bool submenuArrow, std::function<void()> onTap,
                   std::function<void()> onHover = {});
    QString text() const { return _text; }
    void setText(const QString& text);
    bool isHighlighted() const { return _hover || _held; }
    // A submenu entry stays highlighted while its card is open.
    void setHeld(bool held);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString _text;
    QString _image;
    bool _arrow;
    std::function<void()> _onTap;
    std::function<void()> _onHover;
    bool _hover = false;
    bool _held = false;
    bool _pressed = false;
};

// The layer's content: the whole window, with the cards placed in it.
class ChainSelectMenuLayer : public QWidget {
    Q_OBJECT
public:
    enum class Submenu { none, factory, user };
    static constexpr int kPadding = 4;
    static constexpr int kMainWidth = 190;

    // `anchor`: the button's rectangle in the window; `userTemplates` gives the user card's
    // entries as they are now.
    ChainSelectMenuLayer(const QRect& anchor, std::function<QList<ChainTemplateEntry>()> userTemplates,
                         std::function<void(int)> onChoose);

    void attach(const VXOverlayRef& handle) { _handle = handle; }
    QWidget* mainCard() const { return _main; }
    QWidget* subCard() const { return _sub; }
    ChainMenuEntry* factoryEntry() const { return _factory; }
    ChainMenuEntry* userEntry() const { return _user; }
    QList<ChainMenuEntry*> subEntries() const { return _subEntries; }
    Submenu openSubmenu() const { return _open; }
    void showSubmenu(Submenu which);
    // The user template names changed: an open user card shows the new ones.
    void refreshEntries();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void place();
    bool onCard(const QPoint& at) const;

    QRect _anchor;
    std::function<QList<ChainTemplateEntry>()> _userTemplates;
    std::function<void(int)> _onChoose;
    QWidget* _main;
    QWidget* _sub;
    ChainMenuEntry* _factory;
    ChainMenuEntry* _user;
    QList<ChainMenuEntry*> _subEntries;
    Submenu _open = Submenu::none;
    std::weak_ptr<VXOverlayHandle> _handle;
    bool _pressedOutside = false;
};

class ChainSelectMenu : public QWidget {
    Q_OBJECT
public:
    explicit ChainSelectMenu(VXModelPresetControl& patch, QWidget* parent = nullptr);
    ~ChainSelectMenu() override;

    ChainSelectMenuController& controller() { return *_controller; }
    EditToolImageButton* button() const { return _button; }
    // The tool bar's flag: a patch is loaded and scene 0 is shown; a disabled button ignores taps.
    void setMenuEnabled(bool enabled);
    // The open menu's handle (null or closed when none) and its content.
    VXOverlayRef menu() const { return _menu; }
    ChainSelectMenuLayer* menuLayer() const;
    bool isMenuOpen() const { return _menu && _menu->isOpen(); }
    // What a tap of the button does.
    void tap();

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void refresh();

    ChainSelectMenuController* _controller;
    EditToolImageButton* _button;
    VXOverlayRef _menu;
};
