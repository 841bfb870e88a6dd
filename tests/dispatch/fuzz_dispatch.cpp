// Arbitrary (address, payload) pairs through the reply router, with and without a current
// patch: no message of the processor may crash, hang or read or write out of bounds.
//
// Input: byte 0 chooses the address (below 0xF0 an address of the protocol table or of the
// global items, else bytes 1 to 4 are the address itself); byte 1 (after a raw address, the
// byte after it) chooses whether a current patch exists; the rest is the payload.
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "usb_tools/VXReplyRouter.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXConnectedDevice.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "fuzz_dispatch";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

const std::vector<uint32_t>& addresses()
{
    static const std::vector<uint32_t> list = [] {
        std::vector<uint32_t> out;
        for (const auto& e : VXCmdCodeAddr::table())
            out.push_back(e.address);
        // Every item of the global groups, including the ones without a rule.
        for (uint32_t group : { 0x1u, 0x2u, 0x3u, 0x6u, 0x7u, 0x8u, 0xAu })
            for (uint32_t item = 0; item <= 0x13; ++item)
                out.push_back(group << 16 | item);
        for (uint32_t a : { 0x1010003u, 0x1060004u, 0x2000001u, 0x3000006u, 0x3000007u, 0x5000008u })
            out.push_back(a);
        return out;
    }();
    return list;
}

std::shared_ptr<VXModelPreset> freshPatch()
{
    auto p = std::make_shared<VXModelPreset>();
    p->init();
    p->initSubData();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    app();
    if (size < 2)
        return 0;
    size_t at = 0;
    uint32_t address;
    if (data[at] < 0xF0) {
        address = addresses()[data[at] % addresses().size()];
        ++at;
    } else {
        if (size < 6)
            return 0;
        address = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
        at = 5;
    }
    const uint8_t flags = data[at++];

    // A fresh app model per input: nothing of one input may leak into the next.
    VXAppModel root;
    auto& control = root.currentPatch();
    control.setCurretPreset((flags & 1) ? freshPatch() : nullptr);
    control.setCurretScene((flags >> 1) % 5);
    control.setCurretIndex(0);
    if (flags & 8) {
        // A patch list to rename, swap and move in.
        root.presetLibrary().setPresetList(QList<VXPresetListModel>(VXModelPresetControl::kPresetCount));
    }
    root.connectedDevice().setModel((flags & 0x30) == 0x10   ? VXDeviceModel::qx510
                                    : (flags & 0x30) == 0x20 ? VXDeviceModel::qx640
                                                             : VXDeviceModel::qx720);

    const VXByteList payload(data + at, data + size);
    root.router().analysisData(address, payload);
    QCoreApplication::processEvents();
    return 0;
}
