#include "Views/Editor/tool_bar/edit_tool_bar_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "main/vx_interactions.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
VXModelPresetControl& control() { return VXModelPresetControl::sharedInstance(); }

int wholeNumber(double v, int low, int high)
{
    if (!std::isfinite(v))
        return low;
    return int(std::clamp(std::trunc(v), double(low), double(high)));
}
} // namespace

EditToolBarController::EditToolBarController(VXInteractions& interactions, QObject* parent)
    : QObject(parent)
    , _interactions(interactions)
{
    _canEdit = EffectChainProvider::sharedInstance().canEditModelWithScene();
    _notices = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
        [this](const VXMessageNoticeEvent& e) { onNotice(e.address); });
    VXAppModel::current().globalSettings().requestBlock(GlobalDataStruct::Block::expAndTempo);
    if (const auto preset = control().curretPreset()) {
        _nameText = preset->presetInfo.name;
        _bpm = control().getBpm();
        _volume = control().getVol();
    }
}

bool EditToolBarController::globalTempoOn() { return GlobalDataStruct::sharedInstance().expData().bpmSwitch == 1; }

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
    const auto preset = control().curretPreset();
    if (!preset || _nameText == preset->presetInfo.name)
        return;
    VXAppModel::current().presetLibrary().presetRename(control().curretIndex(), _nameText);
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
    _bpm = wholeNumber(value, kTempoMin, kTempoMax);
    Q_EMIT changed();
    control().setBpmWithInt(_bpm);
}

void EditToolBarController::volumeChanged(double value)
{
    _volume = wholeNumber(value, 0, 100);
    Q_EMIT changed();
    control().setVolWithInt(_volume);
}

void EditToolBarController::savePatch(int index, const QString& name)
{
    auto& c = control();
    if (!c.curretPreset())
        return;
    VXAppModel::current().presetLibrary().savePreset(index, name);
    GlobalEventBus::sharedInstance().event().fire(TextEvent(QStringLiteral("SavePatchRefresh")));
    QTimer::singleShot(_timing.switchAfterSaveMs, this, [index] { control().changeCurretIndex(index); });
}

bool EditToolBarController::saveTemplate(int position, const QString& name, std::function<void()> done)
{
    if (position < 0 || name.isEmpty())
        return false;
    control().saveUserTemplate(position, name);
    QTimer::singleShot(_timing.templateNamesAfterSaveMs, this, [done = std::move(done)] {
        control().requestUserTemplateNames();
        if (done)
            done();
    });
    return true;
}

void EditToolBarController::fullRefresh()
{
    if (const auto preset = control().curretPreset()) {
        _nameText = preset->presetInfo.name;
        _canEdit = EffectChainProvider::sharedInstance().canEditModelWithScene();
    }
    _volume = control().getVol();
    _bpm = control().getBpm();
}

void EditToolBarController::onNotice(int64_t address)
{
    if (!_shown)
        return;
    switch (address) {
    case 0x70000:
    case 0x1090002:
        _bpm = control().getBpm();
        break;
    case 0x70006:
    case 0x70007:
    case 0x90000:
    case 0x3000001:
        fullRefresh();
        break;
    case 0x1010001:
        if (const auto preset = control().curretPreset())
            _nameText = preset->presetInfo.name;
        break;
    case 0x1090001:
        _volume = control().getVol();
        break;
    default:
        return;
    }
    Q_EMIT changed();
}
