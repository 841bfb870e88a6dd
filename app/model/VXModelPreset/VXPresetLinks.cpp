/*
 * Keeps one process-wide set of replaceable functions and routes outgoing messages through it. A
 * connected function, once set, takes precedence, then a control with a send function, and last
 * the current device of VXDeviceManager. The setters replace one entry each, and reset drops them
 * all, so that calls go to the device again.
 */
#include "model/VXModelPreset/VXPresetLinks.h"

#include "usb_tools/VXDeviceManager.h"

#include <utility>

namespace {

struct Links {
    VXPresetLinks::Writer writer;
    VXPresetLinks::Requester requester;
    std::function<bool()> connected;
    VXPresetLinks::Control control;
    VXPresetLinks::Catalogue catalogue;
};

Links& links()
{
    // Created on the first call, so it exists whichever setter or query comes first.
    static Links instance;
    return instance;
}

} // namespace

void VXPresetLinks::setWriter(Writer writer) { links().writer = std::move(writer); }
void VXPresetLinks::setRequester(Requester requester) { links().requester = std::move(requester); }

void VXPresetLinks::setConnected(std::function<bool()> connected) { links().connected = std::move(connected); }

bool VXPresetLinks::hasDevice()
{
    if (links().connected)
        return links().connected();
    return VXDeviceManager::instance().getCurrentDevice() != nullptr;
}

bool VXPresetLinks::write(uint32_t address, const VXPayloadMap& payload)
{
    // With connected set the decision is final: a missing writer gives false instead of falling
    // back to the routes below.
    if (links().connected)
        return links().connected() && links().writer && links().writer(address, payload);
    if (links().control.send)
        return links().control.send(address, payload, 18);
    const auto device = VXDeviceManager::instance().getCurrentDevice();
    return device && device->sendMessage(address, payload) != nullptr;
}

bool VXPresetLinks::request(uint32_t address)
{
    if (links().connected)
        return links().connected() && links().requester && links().requester(address);
    if (links().control.send)
        return links().control.send(address, VXPayloadMap(), 17);
    const auto device = VXDeviceManager::instance().getCurrentDevice();
    return device && device->requestMessage(address) != nullptr;
}

void VXPresetLinks::setControl(Control control) { links().control = std::move(control); }
// The reference points into the shared set, so what it shows changes with a later setControl or
// reset.
const VXPresetLinks::Control& VXPresetLinks::control() { return links().control; }

void VXPresetLinks::setCatalogue(Catalogue catalogue) { links().catalogue = std::move(catalogue); }
const VXPresetLinks::Catalogue& VXPresetLinks::catalogue() { return links().catalogue; }

void VXPresetLinks::reset()
{
    links() = Links {};
}
