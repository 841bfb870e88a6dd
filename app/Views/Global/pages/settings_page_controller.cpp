#include "Views/Global/pages/settings_page_controller.h"

VXSettingsPageController::VXSettingsPageController(GlobalDataStruct& record, const VXConnectedDevice& device,
                                                   QList<GlobalDataStruct::Block> blocks, QObject* parent)
    : QObject(parent), _record(record), _device(device), _blocks(std::move(blocks))
{
    connect(&_record, &GlobalDataStruct::blockAnswered, this, [this](GlobalDataStruct::Block block) {
        if (_blocks.contains(block))
            rebuild();
    });
}

void VXSettingsPageController::start()
{
    for (GlobalDataStruct::Block block : _blocks)
        _record.requestBlock(block);
}

void VXSettingsPageController::rebuild() const
{
    ++_rebuilds;
    Q_EMIT const_cast<VXSettingsPageController*>(this)->rowsChanged();
}

int vxShownIndex(int64_t value, int count) { return value >= 0 && value < count ? int(value) : 0; }
