/*
 * Assembles the editor screen: the patch list on the left, the tool bar, scenes and effect chain
 * at the upper right, and below them either the model editors or the routing panel. The parts
 * share the current patch and other services from one VXAppModel, and the page wires together what
 * they cannot do alone, such as opening import, capture and upload dialogs. Its controller's
 * rebuild signal leads to refresh(), while changes in the chain state lead to
 * followOperatePanel(), which picks the lower view. Callbacks given to the capture manager hold a
 * guarded pointer to the page, because they can run after it is gone.
 */
#include "Views/Editor/vx_editor_page.h"

#include "Views/Cloud/cloud_import_view.h"
#include "Views/Cloud/downloads_services.h"
#include "Views/Cloud/upload/patch_list_upload.h"
#include "Views/Cloud/upload/tone_upload_page.h"
#include "Views/Editor/editor_page_controller.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/ir_manager_page/vx_ir_import_dialog.h"
#include "Views/Editor/knob_view/vx_knob_view.h"
#include "Views/Editor/model_note/edit_model_note.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/preset_list/vx_patch_list_screen.h"
#include "Views/Editor/routing/effect_operate_parameter_widget.h"
#include "Views/Editor/scene_list/scene_list.h"
#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"
#include "Views/Editor/tone_catch_manage/vx_tone_catch_manage.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Widgets/common/vx_app_flags.h"
#include "Widgets/contextmenu/context_menu.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/vx_gradient_progress_bar.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/user_provider.h"
#include "provider/user_menu_controller.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "utils/tc_helper.h"
#include "utils/vx_task_manager.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kFrameColour(0xFF1D1E1Fu);

// A box with the page's 3-point frame.
class FramedBox : public QWidget {
public:
    FramedBox() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double frame = VXSize::r(VXEditorPage::kFrame);
        p.setPen(QPen(kFrameColour, frame));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on the line it draws, so the rectangle moves in by half the pen width.
        // A 3-pixel frame is inset by 1.5 and lies wholly inside the widget; without this its
        // outer half would be clipped.
        const double h = frame / 2.0;
        p.drawRect(QRectF(rect()).adjusted(h, h, -h, -h));
    }
};

// Fixes only the thickness; the layout that holds the rule decides its length.
class LineRule : public QWidget {
public:
    explicit LineRule(Qt::Orientation o)
    {
        if (o == Qt::Horizontal)
            VXScaled::fixedHeight(this, 2);
        else
            VXScaled::fixedWidth(this, 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kFrameColour);
    }
};

} // namespace

VXEditorPage::VXEditorPage(VXAppModel& services, EffectChainProvider& chain, PresetListSourceController& patchList,
                           VXInteractions& interactions, QWidget* parent)
    : QWidget(parent)
    , _services(services)
    , _interactions(interactions)
    , _chainState(chain)
    , _controller(new VXEditorPageController(services.currentPatch(), chain, services.deviceSession(),
                                             services.eventBus(), interactions, this))
{
    // The app's page background, whatever window holds the page.
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0xFF050505u));
    setPalette(dark);
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The patch list's area: its screen fills the frame below.
    _patchList = new FramedBox;
    VXScaled::fixedWidth(_patchList, kPatchListWidth);
    auto* left = new QVBoxLayout;
    VXScaled::margins(left, 8);
    left->addWidget(_patchList);
    page->addLayout(left);

    auto* right = new QVBoxLayout;
    VXScaled::margins(right, 0, 8, 8, 8);
    VXScaled::spacing(right, 8);
    page->addLayout(right, 1);

    _upper = new FramedBox;
    VXScaled::fixedHeight(_upper, kUpperHeight);
    auto* upper = new QVBoxLayout(_upper);
    // The frame is painted by the box and takes no layout space of its own, so its width is added
    // to the 8-point margin to keep the contents off it.
    VXScaled::margins(upper, 8 + kFrame);
    VXScaled::spacing(upper, 6);
    // The services are given by position and must keep the member order of EditToolBarServices:
    // patch, library, globals, catalogue, device, bus.
    _toolBar = new EditToolBar({services.currentPatch(), services.presetLibrary(), services.globalSettings(),
                                services.catalogue(), services.connectedDevice(), services.eventBus()},
                               interactions);
    upper->addWidget(_toolBar);
    // Made before the patch list screen, which is given a plain pointer to it.
    _patchUpload = std::make_unique<VXPatchListUpload>(
        VXPresetUploadServices{services.communityRequests(), services.userProvider(), services.connectivity(),
                               services.filterControl(), interactions, services.presetLibrary(), services.captures(),
                               services.connectedDevice(), services.presetLinks(), services.globalSettings()},
        services.signInGate(), this);
    // "Import Patch" from the downloads store: the import page, over this window.
    _patchUpload->setDownloadsOpener(
        [this](const QList<int>& selection, int row) { openDownloadsImport(0, selection, row); });
    _patchListScreen =
        new VXPatchListScreen(services, patchList, interactions, _patchList, _patchUpload.get(), this);
    // The tool bar only reserves an empty seat beside the name field; the patch list screen puts
    // its previous and next buttons there. Both must therefore exist by this point.
    _patchListScreen->placeStepButtons(_toolBar->stepSeat());
    auto* rule = new QHBoxLayout;
    VXScaled::margins(rule, 5, 0, 5, 0);
    rule->addWidget(new LineRule(Qt::Horizontal));
    upper->addLayout(rule);
    auto* chainRow = new QHBoxLayout;
    chainRow->setSpacing(0);
    _scenes = new SceneList(services.currentPatch(), services.connectedDevice(), interactions);
    chainRow->addWidget(_scenes);
    VXScaled::addSpacing(chainRow, 8);
    chainRow->addWidget(new LineRule(Qt::Vertical));
    VXScaled::addSpacing(chainRow, 8);
    chainRow->addWidget(new VXGradientProgress, 0, Qt::AlignVCenter);
    chainRow->addWidget(new VXGradientProgress, 0, Qt::AlignVCenter);
    VXScaled::addSpacing(chainRow, 15);
    _chain = new EffectChainWidget(chain, services.currentPatch(), interactions, EffectChainSizes{});
    chainRow->addWidget(_chain, 1, Qt::AlignVCenter);
    VXScaled::addSpacing(chainRow, 15);
    chainRow->addWidget(new VXGradientProgress, 0, Qt::AlignVCenter);
    chainRow->addWidget(new VXGradientProgress, 0, Qt::AlignVCenter);
    upper->addLayout(chainRow, 1);
    right->addWidget(_upper);

    _lower = new FramedBox;
    _lowerStack = new QStackedLayout(_lower);
    // The stacked pages would otherwise cover the painted frame, since children draw over their
    // parent.
    VXScaled::margins(_lowerStack, kFrame);
    auto* editors = new QWidget;
    auto* editorsRow = new QHBoxLayout(editors);
    editorsRow->setContentsMargins(0, 0, 0, 0);
    editorsRow->setSpacing(0);
    _browser = new VXModelSelect(services.currentPatch(), services.catalogue(), services.userIRs(), services.captures(),
                                 services.preferences(), interactions);
    // The browser and the knob and note area share the width 11 to 19: of 1200 pixels, 440 go to
    // the browser and 760 to the rest, as far as their minimum sizes allow.
    editorsRow->addWidget(_browser, 11);
    auto* knobsAndNotes = new QHBoxLayout;
    knobsAndNotes->setSpacing(0);
    _knobs = new VXKnobView(services.currentPatch(), services.preferences());
    knobsAndNotes->addWidget(_knobs, 1);
    _notes = new EditModelNoteVisibility(services.currentPatch(), services.catalogue(), services.preferences());
    // With stretch 0 the notes take the width they ask for and the knobs get what is left.
    knobsAndNotes->addWidget(_notes, 0);
    editorsRow->addLayout(knobsAndNotes, 19);
    // This is page 0 of the stack and the routing seat added below is page 1. followOperatePanel()
    // selects them by these numbers, so the order of the two calls matters.
    _lowerStack->addWidget(editors);
    // The routing panel's seat, shown while a routing node is selected; the panel is made when a
    // node is selected and goes when the selection is cleared.
    _routingSeat = new QWidget;
    auto* seat = new QVBoxLayout(_routingSeat);
    VXScaled::margins(seat, 0, 12, 0, 0);
    _lowerStack->addWidget(_routingSeat);
    right->addWidget(_lower, 1);

    // The knob view has one signal for both kinds of model; the flag sends an IR to the file
    // import and anything else to the capture manager.
    connect(_knobs, &VXKnobView::moreRequested, this, [this](bool isIR) {
        if (isIR)
            openUserIrImport();
        else
            openCaptureManager();
    });
    connect(_browser, &VXModelSelect::userIrImportRequested, this, &VXEditorPage::openUserIrImport);

    connect(_controller, &VXEditorPageController::rebuild, this, &VXEditorPage::refresh);
    connect(_controller, &VXEditorPageController::closePopups, this, &VXEditorPage::cancelPopWindow);
    connect(&chain, &EffectChainProvider::changed, this, &VXEditorPage::followOperatePanel);
    // The chain state exists before the page and may already have a routing node selected, so its
    // present state is applied once without waiting for a change.
    followOperatePanel();
}

// Defined here because deleting the upload helper needs its complete type, which the includes
// above provide.
VXEditorPage::~VXEditorPage() = default;

// The returned function holds the interactions object by reference and not the page, so it may
// outlive the page but not that object. The widget argument is ignored.
std::function<void(QWidget*, const QString&, std::function<void(const QStringList&)>)> VXEditorPage::picker() const
{
    // Through the interactions port: its picker is the one the app's tests can answer.
    return [&interactions = _interactions](QWidget*, const QString& nameFilter,
                                           std::function<void(const QStringList&)> done) {
        VXFilePick pick;
        pick.mode = VXFilePick::Mode::files;
        pick.nameFilter = nameFilter;
        pick.onPicked = std::move(done);
        interactions.pick(std::move(pick));
    };
}

// Reached both from the knob view's request for more IRs and from the browser's import request.
void VXEditorPage::openUserIrImport()
{
    VXAppModel& r = _services;
    VXIRImportDialog::pickAndShow(this,
                                  IRImportDialogController::Services{r.taskQueue(), r.userIRs(), r.deviceSession(),
                                                                     _interactions, r.wavNormaliser()},
                                  picker());
}

// The patch upload opens this with kind 0 and the capture manager with kind 1. While one import
// view is open a further request is ignored, along with its selection and row.
void VXEditorPage::openDownloadsImport(int kind, const QList<int>& selection, int row)
{
    if (_downloadsImport && _downloadsImport->isOpen())
        return;
    _downloadsImport = CloudImportView::open(this, kind, selection, row, downloadsServices(_services, _interactions));
}

void VXEditorPage::openCaptureManager()
{
    VXAppModel& r = _services;
    // Each callback below takes its own copy of this guarded pointer and reaches the services
    // through it, never through the local reference, which ends with this function.
    QPointer<VXEditorPage> self(this);
    ToneCatchManageController::Services s{
        r.captures(), r.connectedDevice(),
        VXOperateServices{r.presetLibrary(), r.captures(), r.userIRs(), r.presetLinks(), r.deviceSession(),
                          r.connectedDevice()},
        _interactions, [self] {
            if (!self)
                return;
            VXAppModel& root = self->_services;
            VXCaptureImportDialog::open(self, CaptureImportDialogController::Services{root.captures(), root.deviceSession(),
                                                                                      self->_interactions, {}},
                                        &root.captureConversion(), CaptureImportDialogController::Mode::pickLocal, {},
                                        {}, self->picker());
        }};
    // "Import from cloud": the downloaded clone files, on to the capture import dialog. The
    // manager has no chosen slot while its import buttons show (select mode hides them), so it
    // offers the first ten slots, the first of which the dialog ticks for the files.
    s.importCloud = [self] {
        // Ten slots are offered as 0 to 9, and row 0 points at the first of them.
        if (self)
            self->openDownloadsImport(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);
    };
    // "Upload Cloud": the capture form once the user is signed in (else the sign-in opens).
    s.upload = [self](const QList<int>& slots) {
        // Waits for the next turn of the event loop, so the manager's own call has returned before
        // a sign-in or upload window opens. The page is checked again inside because it may be
        // destroyed in between, and a failed login check ends the action with the slots dropped.
        QTimer::singleShot(0, self, [self, slots] {
            if (!self || !self->_services.signInGate().checkLogin())
                return;
            VXAppModel& root = self->_services;
            VXToneUploadPage::open(self, VXToneUploadServices{root.communityRequests(), root.userProvider(),
                                                              root.connectivity(), self->_interactions,
                                                              root.captures(), root.connectedDevice()},
                                   slots);
        });
    };
    r.captures().getToneCatchList();
    // Both cloud callbacks have to be in the services by now, as the controller is constructed
    // from them here.
    VXToneCatchManage::show(this, new ToneCatchManageController(s));
}

void VXEditorPage::showEvent(QShowEvent* event)
{
    // The page's controller is told of the visibility separately from the tool bar's, which has
    // its own show and hide handlers.
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void VXEditorPage::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

EffectOperateParameterWidget* VXEditorPage::routingPanel() const { return _routing; }

// Can be called repeatedly: it comes from the constructor, from each chain change and from
// refresh(), and builds a panel only when there is none. Moving from one node to another first
// gives show false, which selects page 0 and queues the removal, then show true, which finds the
// panel still there and returns to page 1. The queued check then sees a selection and deletes
// nothing.
void VXEditorPage::followOperatePanel()
{
    const bool show = _chainState.showOperatePanel();
    if (show && !_routing) {
        _routing = new EffectOperateParameterWidget(_services.currentPatch(), _chainState, _services.connectedDevice());
        // The panel is created without a parent; adding it to the seat's layout makes the seat its
        // parent and so its owner.
        _routingSeat->layout()->addWidget(_routing);
    }
    _lowerStack->setCurrentIndex(show ? 1 : 0);
    if (!show && _routing) {
        // Dropped on the next turn, and only if the selection is still clear then: a node tap
        // clears the selection before it marks the new node, and the panel stays through that.
        QTimer::singleShot(0, this, [this] {
            if (_routing && !_chainState.showOperatePanel())
                delete _routing;
        });
    }
}

void VXEditorPage::refresh()
{
    ++_refreshes;
    // Redraws the bar from the state its controller already holds; the patch is not read again on
    // this path.
    _toolBar->refresh();
    _scenes->refresh();
    _browser->refresh();
    // The knob panel follows the current patch itself, for its own slot only: refreshing it here
    // as well would build it twice per knob step.
    _notes->refresh(false);
    // Run here as well so that a rebuild also brings the lower view in line with the chain's
    // selection.
    followOperatePanel();
}

// Closes popup menus and context menus only. Each overlay is judged by the type of its content, so
// a dialog in the same host stays open, and without a host there is nothing to close.
void VXEditorPage::cancelPopWindow()
{
    VXOverlayHost* host = VXOverlayHost::forWidget(this);
    if (!host)
        return;
    for (const auto& layer : host->layers()) {
        QWidget* content = layer->content();
        if (qobject_cast<VXPopupMenuLayer*>(content) || qobject_cast<ContextMenu*>(content))
            layer->close();
    }
}
