// The page behind the "Edit" tab: the patch list's framed area at the left, the upper box with the
// tool bar, the scene list and the chain, and the lower box with the model browser, the knob panel
// and the model notes (or the routing panel's seat while a routing node is selected). It is made
// on every visit of the tab and is the composition of its screen: it hands each panel the services
// it needs. The chain view and the scene list follow the current patch themselves; the page
// refreshes the other panels in place when the current patch announces a change.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QPointer>
#include <memory>
#include <QStringList>
#include <QWidget>

#include <functional>

class VXEditorPageController;
class EditToolBar;
class SceneList;
class EffectChainWidget;
class VXModelSelect;
class VXKnobView;
class EditModelNoteVisibility;
class QStackedLayout;
class EffectOperateParameterWidget;
class EffectChainProvider;
class VXAppModel;
class VXInteractions;
class VXPatchListScreen;
class PresetListSourceController;
class VXPatchListUpload;

class VXEditorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPatchListWidth = 258;
    static constexpr int kUpperHeight = 260;
    static constexpr int kFrame = 3;

    // The page builds its controllers and panels on the app's services and the chain state and
    // patch list of the root view; they open their prompts and toasts through `interactions`.
    VXEditorPage(VXAppModel& services, EffectChainProvider& chain, PresetListSourceController& patchList,
                 VXInteractions& interactions, QWidget* parent = nullptr);
    ~VXEditorPage() override;

    VXEditorPageController& controller() { return *_controller; }
    EffectChainProvider& chainState() const { return _chainState; }
    EditToolBar* toolBar() const { return _toolBar; }
    SceneList* sceneList() const { return _scenes; }
    EffectChainWidget* chainView() const { return _chain; }
    VXModelSelect* modelSelect() const { return _browser; }
    VXKnobView* knobView() const { return _knobs; }
    EditModelNoteVisibility* notes() const { return _notes; }
    // The routing panel while a routing node is selected, else null.
    EffectOperateParameterWidget* routingPanel() const;
    QWidget* patchListArea() const { return _patchList; }
    VXPatchListScreen* patchList() const { return _patchListScreen; }
    QWidget* upperBox() const { return _upper; }
    QWidget* lowerBox() const { return _lower; }
    // How many page refreshes ran (tests and the benchmark).
    int refreshCount() const { return _refreshes; }

    // Every panel refreshes from the current patch, in place.
    void refresh();
    // Closes every open pop-up menu and drop-down list of the window.
    void cancelPopWindow();

    // The user IR import (picker, then the dialog) and the capture manager window, as the knob
    // panel's IR/capture button and the model browser's user IR menu open them.
    void openUserIrImport();
    void openCaptureManager();
    // The import page of the downloads store: patch files (kind 0) for the patch list, clone files
    // (kind 1) for the capture manager; `selection`, else `row`, is pre-selected.
    void openDownloadsImport(int kind, const QList<int>& selection, int row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followOperatePanel();
    std::function<void(QWidget*, const QString&, std::function<void(const QStringList&)>)> picker() const;

    VXAppModel& _services;
    VXInteractions& _interactions;
    EffectChainProvider& _chainState;
    VXEditorPageController* _controller;
    QWidget* _patchList;
    std::unique_ptr<VXPatchListUpload> _patchUpload; // the list's community side
    VXOverlayRef _downloadsImport;                   // the import page from the downloads store
    VXPatchListScreen* _patchListScreen;
    QWidget* _upper;
    QWidget* _lower;
    EditToolBar* _toolBar;
    SceneList* _scenes;
    EffectChainWidget* _chain;
    VXModelSelect* _browser;
    VXKnobView* _knobs;
    EditModelNoteVisibility* _notes;
    QStackedLayout* _lowerStack;
    QWidget* _routingSeat;
    QPointer<EffectOperateParameterWidget> _routing;
    int _refreshes = 0;
};
