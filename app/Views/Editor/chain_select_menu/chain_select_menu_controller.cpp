#include "Views/Editor/chain_select_menu/chain_select_menu_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QPointer>
#include <QTimer>

ChainSelectMenuController::ChainSelectMenuController(QObject* parent)
    : QObject(parent)
{
    _notices = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
        [this](const VXMessageNoticeEvent& e) { onNotice(e.address); });
}

void ChainSelectMenuController::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    Q_EMIT changed();
}

QList<ChainTemplateEntry> ChainSelectMenuController::factoryTemplates()
{
    const auto entry = [](const char* title, const char* image, int mode) {
        return ChainTemplateEntry{vxTr(QString::fromLatin1(title)),
                                  QStringLiteral("assets/image/effect_edit_icon/") + QString::fromLatin1(image), mode};
    };
    return {
        entry("Parallel", "icon_template_parallel.png", 0),
        entry("Split->Mix", "icon_template_split to mix.png", 1),
        entry("A/B->Y", "icon_template_ab to y.png", 2),
        entry("Y->A/B", "icon_template_y to ab.png", 3),
        entry("Serial", "icon_template_serial.png", 4),
    };
}

QList<ChainTemplateEntry> ChainSelectMenuController::userTemplates()
{
    QList<ChainTemplateEntry> entries;
    auto& c = VXModelPresetControl::sharedInstance();
    if (!c.curretPreset())
        return entries;
    const QStringList names = c.userTemplateNames();
    for (int n = 0; n < names.size(); ++n)
        // "Empty" is the processor's word for an unused place; it is not translated.
        entries.append({names[n].isEmpty() ? QStringLiteral("Empty") : names[n], QString(), kFactoryTemplates + n});
    return entries;
}

bool ChainSelectMenuController::tap()
{
    if (!_enabled)
        return false;
    if (VXModelPresetControl::sharedInstance().curretPreset())
        VXModelPresetControl::sharedInstance().requestUserTemplateNames();
    return true;
}

void ChainSelectMenuController::choose(int mode) { VXModelPresetControl::sharedInstance().applyTemplate(mode); }

void ChainSelectMenuController::later(int ms, bool refreshChain)
{
    QPointer<ChainSelectMenuController> self(this);
    QTimer::singleShot(ms, this, [self, refreshChain] {
        if (!self || !self->_shown)
            return;
        Q_EMIT self->changed();
        if (refreshChain)
            EffectChainProvider::sharedInstance().refresh();
    });
}

void ChainSelectMenuController::onNotice(int64_t address)
{
    if (!_shown)
        return;
    switch (address) {
    case kPatchArrived:
        // The patch list's stepping gate is re-armed by the editor session alone.
        later(_timing.afterPatchMs, false);
        return;
    case kTemplateRouting:
        later(_timing.afterRoutingMs, true);
        return;
    case kTemplateNames:
        later(_timing.afterNamesMs, false);
        return;
    default:
        Q_EMIT changed();
        return;
    }
}
