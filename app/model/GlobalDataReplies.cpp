// How the processor's answers at the global addresses reach the global settings record. Kept apart
// so that the record and its rules stand on their own.
#include "model/GlobalDataStruct.h"

#include "model/VXCmdCodeAddr.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <tuple>

bool GlobalDataStruct::analysisGlobalData(uint32_t address, VXByteSpan data)
{
    GlobalDataStruct& record = *this;
    if (address == VXCmdCodeAddr::VX_CMD_CODE_ADDR_FIRMWARE_VERSION) {
        setFirwareVersion(getDataString(data));
        Q_EMIT firmwareVersionAnswered();
        return true;
    }
    // A report of what the record holds (the echo of the app's own write) announces nothing. The
    // block is told it was answered unless the message is such an echo: a whole block always tells
    // (a page waiting for it learns it came), and so does an item the record does not keep.
    struct Announce {
        GlobalDataStruct& r;
        uint32_t address;
        std::tuple<GlobalDataIO, GlobalDataUSBAudio, GlobalDataMIDI, GlobalDataEXP, GlobalDataDisplay, GlobalDataDrum>
            before{r._ioData, r._usbAudioData, r._midiData, r._expData, r._displayData, r._drumData};
        ~Announce()
        {
            std::vector<uint32_t> addresses = std::move(*r._deferred);
            r._deferred.reset();
            const bool changed =
                std::tie(r._ioData, r._usbAudioData, r._midiData, r._expData, r._displayData, r._drumData) != before;
            if (changed)
                for (uint32_t a : addresses)
                    Q_EMIT r.itemChanged(a);
            r.announceTempo();
            const std::optional<Block> block = blockOfAddress(address);
            if (!block)
                return;
            const bool wholeBlock = (address & 0xFFFF) == 0;
            const bool kept = r.item(address).has_value() || (address >= 0x70001 && address <= 0x70003);
            if (changed || wholeBlock || !kept)
                Q_EMIT r.blockAnswered(*block);
        }
    };
    _deferred.emplace();
    const Announce announceAfter{*this, address};
    switch (address) {
    case 0x10000:
    case 0x20000:
    case 0x60000:
    case 0x80000:
        record.storeByteBlock(address, data,
            VXCmdCodeAddr::globalBlockItemCount(address, _device.model(), _device.firmwareVersion()));
        return true;
    case 0x70000: {
        const std::optional<int> jackCount = _jackCount ? _jackCount() : std::nullopt;
        if (!jackCount)
            return true;
        if (!record.readExpBlock(data, *jackCount, !_device.isQX510AndAfterTime1OrNotQx510()))
            return true;
        VXMessageNoticeEvent notice(0x70000);
        notice.value = 0;
        _bus.fire(std::move(notice));
        return true;
    }
    case 0xA0000:
        record.readDrumBlock(data);
        return true;
    default:
        break;
    }

    if (isByteItem(address)) {
        record.storeByteItem(address, data);
        return true;
    }
    switch (address) {
    case 0x70001:
    case 0x70002:
    case 0x70003:
    case 0x70005:
    case 0x70006:
    case 0x70007:
        record.storeExpItem(address, data);
        return true;
    case 0xA0001:
    case 0xA0002:
    case 0xA0003:
    case 0xA0004:
    case 0xA0005:
        record.storeDrumItem(address, data);
        return true;
    default:
        break;
    }
    return false;
}
