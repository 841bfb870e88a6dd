/*
 * Holds the name, tempo, volume and editing state for the tool bar and turns its edits into calls
 * on the patch and the patch library. Values flow two ways: model announcements pass through
 * follow(), which drops them while the bar is hidden, and user edits are stored, announced with
 * changed and, for the sliders, written to the patch straight after. The two save actions finish
 * later on single-shot timers bound to this object, so a pending step is cancelled if the
 * controller is destroyed.
 */
#include "Views/Editor/tool_bar/edit_tool_bar_controller.h"

#include "main/vx_interactions.h"
#include "model/GlobalDataStruct.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// Cuts off the fraction instead of rounding, then clamps. With the tempo limits 120.7 gives 120,
// 320 gives 300 and NaN or infinity gives 40; the finite check comes first because converting such
// a value to int is undefined.
int wholeNumber(double v, int low, int high)
{
    if (!std::isfinite(v))
        return low;
    return int(std::clamp(std::trunc(v), double(low), double(high)));
}
} // namespace

EditToolBarController::EditToolBarController(VXModelPresetControl& patch, VXPresetLibrary& library,
                                             GlobalDataStruct& globals, EventBus& bus, VXInteractions& interactions,
                                             QObject* parent)
    : QObject(parent)
    , _patch(patch)
    , _library(library)
    , _globals(globals)
    , _bus(bus)
    , _interactions(interactions)
{
    // Editing counts as possible only with a patch loaded and scene 0 current; fullRefresh()
    // applies the same rule later.
    _canEdit = _patch.curretPreset() && _patch.curretScene() == 0;
    using C = VXModelPresetControl;
    const auto full = [this] { follow([this] { fullRefresh(); }); };
    // A new patch (its answer also brings its index) or another scene: everything the bar shows.
    connect(&patch, &C::currentPresetChanged, this, full);
    connect(&patch, &C::currentSceneChanged, this, full);
    connect(&patch, &C::presetInfoChanged, this, [this] {
        follow([this] {
            if (const auto preset = _patch.curretPreset())
                _nameText = preset->presetInfo.name;
        });
    });
    // A scene's volume or tempo (the shown scene may follow another one's).
    connect(&patch, &C::sceneChanged, this, [this] {
        follow([this] {
            _volume = _patch.getVol();
            _bpm = _patch.getBpm();
        });
    });
    // The switch decides which tempo shows, and its colour.
    connect(&globals, &GlobalDataStruct::globalTempoChanged, this, [this] { follow([this] { _bpm = _patch.getBpm(); }); });
    _globals.requestBlock(GlobalDataStruct::Block::expAndTempo);
    // Without a patch the member defaults stay: an empty name, tempo 40 and volume 0.
    if (const auto preset = _patch.curretPreset()) {
        _nameText = preset->presetInfo.name;
        _bpm = _patch.getBpm();
        _volume = _patch.getVol();
    }
}

bool EditToolBarController::globalTempoOn() const { return _globals.expData().bpmSwitch == 1; }

bool EditToolBarController::hasPatch() const { return _patch.curretPreset() != nullptr; }

QString EditToolBarController::patchName() const
{
    const auto preset = _patch.curretPreset();
    return preset ? preset->presetInfo.name : QString();
}

int EditToolBarController::patchIndex() const { return _patch.curretIndex(); }

void EditToolBarController::follow(const std::function<void()>& update)
{
    // An announcement that arrives while hidden is not queued: neither the state nor the changed
    // signal follows from it.
    if (!_shown)
        return;
    update();
    Q_EMIT changed();
}

void EditToolBarController::setNameText(const QString& text)
{
    _nameText = text.left(kNameLimit);
    Q_EMIT changed();
}

void EditToolBarController::rename()
{
    // An empty name is never sent; both paths say so as an error.
    if (_nameText.isEmpty()) {
        _interactions.toast(vxTr(QStringLiteral("Rename Failed")), VXToastKind::error);
        return;
    }
    // Enter and the loss of focus both end here. A name equal to the patch's own returns with no
    // write and no toast, so leaving an untouched field is silent.
    const auto preset = _patch.curretPreset();
    if (!preset || _nameText == preset->presetInfo.name)
        return;
    _library.presetRename(_patch.curretIndex(), _nameText);
    _interactions.toast(vxTr(QStringLiteral("Rename Success")), VXToastKind::ok);
}

void EditToolBarController::submitName() { rename(); }

void EditToolBarController::nameFocusLost()
{
    if (!_nameText.isEmpty())
        Q_EMIT changed();
    rename();
}

void EditToolBarController::tempoChanged(double value)
{
    // The clamped value is stored and announced before the patch is written, so listeners see the
    // new tempo without waiting for the model.
    _bpm = wholeNumber(value, kTempoMin, kTempoMax);
    Q_EMIT changed();
    _patch.setBpmWithInt(_bpm);
}

void EditToolBarController::volumeChanged(double value)
{
    _volume = wholeNumber(value, 0, 100);
    Q_EMIT changed();
    _patch.setVolWithInt(_volume);
}

void EditToolBarController::savePatch(int index, const QString& name)
{
    if (!_patch.curretPreset())
        return;
    _library.savePreset(index, name);
    _bus.fire(TextEvent(QStringLiteral("SavePatchRefresh")));
    // The switch to the saved slot waits, 100 ms by default, and comes after both the save and the
    // announcement to the patch list.
    QTimer::singleShot(_timing.switchAfterSaveMs, this, [this, index] { _patch.changeCurretIndex(index); });
}

bool EditToolBarController::saveTemplate(int position, const QString& name, std::function<void()> done)
{
    // On this path done is never called; the caller learns of the refusal from the return value
    // alone.
    if (position < 0 || name.isEmpty())
        return false;
    _patch.saveUserTemplate(position, name);
    QTimer::singleShot(_timing.templateNamesAfterSaveMs, this, [this, done = std::move(done)] {
        _patch.requestUserTemplateNames();
        if (done)
            done();
    });
    return true;
}

void EditToolBarController::fullRefresh()
{
    // With no patch the last name and editing state are kept, while volume and tempo are still
    // read.
    if (const auto preset = _patch.curretPreset()) {
        _nameText = preset->presetInfo.name;
        _canEdit = _patch.curretScene() == 0;
    }
    _volume = _patch.getVol();
    _bpm = _patch.getBpm();
}
