// The patch settings dialog: a 1000 x 500 panel in the overlay host with a tab per page
// (footswitches, quick-access knobs, patch MIDI, one per expression pedal). Pages are built once
// when it opens and kept; every page refreshes in place from VXPatchSettingsController. Only the
// close button closes it (and an unplugged processor); a click beside the panel does nothing.
#pragma once

#include "Views/Editor/PatchSettings/patch_settings_controller.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "vx_components_package/vx_size.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QStackedWidget;
class VxSliderApp;
class VXUnderLineListTile;
class VXCloseIcon;
class DropdownSearchBase;

// The column of selectable entries at the left of a page: plain names, or footswitch summaries.
class VXTargetList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 166;
    static constexpr int kEntryHeight = 46;

    explicit VXTargetList(std::function<void(int)> onChange, QWidget* parent = nullptr);
    void setNames(const QStringList& names);
    void setSummaries(const QList<VXPatchSettings::FsSummary>& summaries);
    int selected() const { return _selected; }
    // The page's own choice (kept across tabs and page rebuilds).
    void setSelected(int i);
    int count() const { return _rich ? int(_summaries.size()) : int(_names.size()); }
    const QList<VXPatchSettings::FsSummary>& summaries() const { return _summaries; }
    QRect entryRect(int i) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int entryAt(QPoint p) const;
    std::function<void(int)> _onChange;
    QStringList _names;
    QList<VXPatchSettings::FsSummary> _summaries;
    bool _rich = false;
    int _selected = 0;
    int _pressed = -1;
};

// A painted column of rows (target rows 56 high, parameter rows 40 high); the marked row is in
// the accent colour inside corner brackets.
class VXSettingRows : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString position; // "A2" on slot rows
        QString icon;     // asset path; empty: a cross
        QString label;
        QString model;
        bool hasIcon = true;
    };
    VXSettingRows(int rowHeight, std::function<void(int)> onClick, QWidget* parent = nullptr);
    void setRows(const QList<Row>& rows, const QList<int>& marked);
    int rowCount() const { return int(_rows.size()); }
    QRect rowRect(int i) const;
    const QList<int>& marked() const { return _marked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void keepFullHeight();

    int _rowHeight;
    std::function<void(int)> _onClick;
    QList<Row> _rows;
    QList<int> _marked;
    int _pressed = -1;
};

// One MIDI message: a numbered badge and the channel, command and data sliders.
class VXMidiRow : public QWidget {
    Q_OBJECT
public:
    VXMidiRow(int height, int sliderWidth, std::function<void(int field, double position)> onChange,
              QWidget* parent = nullptr);
    void refresh(int badge, const QList<int>& values);
    VxSliderApp* slider(int field) const { return _sliders[field]; }
    int badge() const { return _badge; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(int, double)> _onChange;
    VxSliderApp* _sliders[3] = {};
    int _badge = 1;
};

class VXPatchSettingsPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
};

class VXFSControlPage : public VXPatchSettingsPage {
    Q_OBJECT
public:
    explicit VXFSControlPage(VXPatchSettingsController* controller, QWidget* parent = nullptr);
    void refresh() override;
    VXTargetList* footswitchList() const { return _list; }
    QWidget* effectFrame() const { return _frame; }
    QList<QAbstractButton*> cells() const { return _cells; }
    QList<QAbstractButton*> functionButtons() const { return _functions; }
    QList<VXMidiRow*> midiRows() const { return _midiRows; }

private:
    VXPatchSettingsController* _c;
    VXTargetList* _list;
    QWidget* _frame;
    QList<QAbstractButton*> _cells;
    QWidget* _functionGrid;
    QList<QAbstractButton*> _functions;
    QWidget* _midiBox;
    QList<VXMidiRow*> _midiRows;
    QList<int> _midiEntries;
};

class VXQparamSettingPage : public VXPatchSettingsPage {
    Q_OBJECT
public:
    explicit VXQparamSettingPage(VXPatchSettingsController* controller, QWidget* parent = nullptr);
    void refresh() override;
    VXTargetList* knobList() const { return _list; }
    VXSettingRows* targets() const { return _targets; }
    QScrollArea* targetScroll() const { return _targetScroll; }
    VXSettingRows* params() const { return _params; }

protected:
    void showEvent(QShowEvent*) override;

private:
    VXPatchSettingsController* _c;
    VXTargetList* _list;
    QScrollArea* _targetScroll;
    VXSettingRows* _targets;
    VXSettingRows* _params;
    bool _firstScroll = true;
};

class VXMidiSettingPage : public VXPatchSettingsPage {
    Q_OBJECT
public:
    explicit VXMidiSettingPage(VXPatchSettingsController* controller, QWidget* parent = nullptr);
    void refresh() override;
    QList<VXMidiRow*> rows() const { return _rows; }

private:
    VXPatchSettingsController* _c;
    QWidget* _column;
    QList<VXMidiRow*> _rows;
};

class VXEXPSettingPage : public VXPatchSettingsPage {
    Q_OBJECT
public:
    VXEXPSettingPage(VXPatchSettingsController* controller, int pedal, QWidget* parent = nullptr);
    void refresh() override;
    int pedal() const { return _pedal; }
    VXTargetList* controlList() const { return _list; }
    VXSettingRows* targets() const { return _targets; }
    QScrollArea* targetScroll() const { return _targetScroll; }
    VXSettingRows* params() const { return _params; }
    QWidget* rangeColumn() const { return _range; }
    VxSliderApp* minSlider() const;
    VxSliderApp* maxSlider() const;
    DropdownSearchBase* curveField() const;

protected:
    void showEvent(QShowEvent*) override;

private:
    VXPatchSettingsController* _c;
    int _pedal;
    VXTargetList* _list;
    QScrollArea* _targetScroll;
    VXSettingRows* _targets;
    VXSettingRows* _params;
    QWidget* _range;
    VXUnderLineListTile* _min;
    VXUnderLineListTile* _max;
    DropdownSearchBase* _curve;
    bool _firstScroll = true;
};

class VXPatchSettingsTabButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VXPatchSettingsTabButton(QWidget* parent = nullptr);
    void setSelectedTab(bool selected);
    bool isSelectedTab() const { return _selected; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool _selected = false;
};

class PatchSettingsDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 500;

    explicit PatchSettingsDialog(VXPatchSettingsServices services, QWidget* parent = nullptr);
    ~PatchSettingsDialog() override;

    // Opens the dialog in the overlay host of the window that holds `context` (a handle that is
    // closed already when there is none). The tool bar's patch settings button calls this.
    static VXOverlayRef open(VXPatchSettingsServices services, QWidget* context);

    VXPatchSettingsController* controller() const { return _controller; }
    QList<VXPatchSettingsTabButton*> tabButtons() const { return _tabButtons; }
    VXPatchSettingsPage* currentPage() const;
    QList<VXPatchSettingsPage*> pages() const { return _pages; }
    QAbstractButton* closeButton() const;
    void attach(const VXOverlayRef& handle) { _handle = handle; }
    QSize sizeHint() const override { return {VXSize::w(kWidth), VXSize::h(kHeight)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildTabs();
    void showTab();
    void refreshPages();

    VXPatchSettingsController* _controller;
    QWidget* _tabRow;
    QStackedWidget* _stack;
    QAbstractButton* _close;
    QList<VXPatchSettingsTabButton*> _tabButtons;
    QList<VXPatchSettingsPage*> _pages;
    QList<VXPatchSettings::Tab> _builtTabs;
    std::weak_ptr<VXOverlayHandle> _handle;
};
