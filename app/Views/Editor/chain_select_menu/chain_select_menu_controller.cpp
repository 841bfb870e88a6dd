/*
 * Supplies the template menu's entries and turns its taps and choices into calls on the patch.
 * Patch signals pass through announce(), which forwards them as changed() only while shown.
 * Template ids form one range, factory entries first and user entries after them, so choose() can
 * hand over either kind without knowing which it is.
 */
#include "Views/Editor/chain_select_menu/chain_select_menu_controller.h"

#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"

ChainSelectMenuController::ChainSelectMenuController(VXModelPresetControl& patch, QObject* parent)
    : QObject(parent), _patch(patch)
{
    connect(&patch, &VXModelPresetControl::currentPresetChanged, this, &ChainSelectMenuController::announce);
    // The user template names are part of the routing the current patch announces.
    connect(&patch, &VXModelPresetControl::routingChanged, this, &ChainSelectMenuController::announce);
}

void ChainSelectMenuController::announce()
{
    if (_shown)
        Q_EMIT changed();
}

void ChainSelectMenuController::setEnabled(bool enabled)
{
    // An unchanged state returns early, so setting the same flag repeatedly causes no menu
    // rebuild.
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

QList<ChainTemplateEntry> ChainSelectMenuController::userTemplates() const
{
    QList<ChainTemplateEntry> entries;
    if (!_patch.curretPreset())
        return entries;
    const QStringList names = _patch.userTemplateNames();
    // User ids continue after the five factory ids 0 to 4: the third name (n = 2) gets id 7.
    // Unused places keep their entry, since skipping one would shift the ids after it.
    for (int n = 0; n < names.size(); ++n)
        // "Empty" is the processor's word for an unused place; it is not translated.
        entries.append({names[n].isEmpty() ? QStringLiteral("Empty") : names[n], QString(), kFactoryTemplates + n});
    return entries;
}

bool ChainSelectMenuController::tap()
{
    if (!_enabled)
        return false;
    // Without a patch the tap still counts, but no names are requested.
    if (_patch.curretPreset())
        _patch.requestUserTemplateNames();
    return true;
}

void ChainSelectMenuController::choose(int mode) { _patch.applyTemplate(mode); }
