// How the processor's answers at the global addresses reach the global settings record and the
// global EQ model. Part of the reply dispatcher; kept apart so that the record and its rules stand
// on their own.
#include "model/GlobalDataStruct.h"

#include "model/VXCmdCodeAddr.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "model/VXGlobalEQModel.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QDebug>
#include <QStringList>

namespace {

QString byteListText(VXByteSpan data)
{
    QStringList parts;
    for (uint8_t b : data)
        parts << QString::number(b);
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

bool analysisEQ(uint32_t address, VXByteSpan data)
{
    VXGlobalEQModel& eq = VXGlobalEQModel::sharedInstance();
    switch (address) {
    case VXGlobalEQModel::kAddrBlock:
        eq.readBlock(data);
        return true;
    case VXGlobalEQModel::kAddrSwitch:
        if (data.size() >= 4)
            eq.setEQSwitch(static_cast<int>(CoverCharListToInt(data, 4)), false);
        return true;
    case VXGlobalEQModel::kAddrValue:
        if (data.size() >= 8)
            eq.setEQValue(static_cast<int>(CoverCharListToInt(data, 4)), coverCharListToFloat(data.subspan(4)), false);
        return true;
    case VXGlobalEQModel::kAddrOutput:
        if (data.size() >= 4)
            eq.setEQOutput(static_cast<int>(CoverCharListToInt(data, 4)), false);
        return true;
    case VXGlobalEQModel::kAddrReset:
        qDebug().noquote() << QStringLiteral("VX_CMD_CODE_ADDR_EQ_SWITCH: ") + byteListText(data);
        eq.onResetReport();
        return true;
    default:
        return false;
    }
}

} // namespace

bool GlobalDataStruct::analysisGlobalData(uint32_t address, VXByteSpan data, std::optional<int> jackCount)
{
    GlobalDataStruct& record = sharedInstance();
    switch (address) {
    case 0x10000:
    case 0x20000:
    case 0x60000:
    case 0x80000:
        record.storeByteBlock(address, data,
            VXCmdCodeAddr::globalBlockItemCount(address, VXConnectedDevice::model(), VXConnectedDevice::firmwareVersion()));
        return true;
    case 0x70000: {
        if (!jackCount)
            return true;
        if (!record.readExpBlock(data, *jackCount, !isQX510AndAfterTime1OrNotQx510()))
            return true;
        VXMessageNoticeEvent notice(0x70000);
        notice.value = 0;
        GlobalEventBus::sharedInstance().event().fire(std::move(notice));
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
    return analysisEQ(address, data);
}
