// Routing of the chains, the processor's user routing templates and the patch's MIDI entries.
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "model/VXCmdCodeAddr.h"

#include <QDebug>

namespace {

// A chain's block of 28 entries divides into seven sources of four parameters, so each source
// keeps its own values.
constexpr int kChainStride = 28;
constexpr int kSourceStride = 4;

// The entry of a source parameter: chain·28 + source·4 + n, with the chain's current source.
// nullopt when there is no such chain; the result may be negative (an unset source on chain A).
std::optional<int> sourceParamIndex(const QList<int>& sources, int chain, int n)
{
    if (chain < 0 || chain >= sources.size())
        return std::nullopt;
    // Chain 1 with source 2 and n 3 gives 28 + 8 + 3 = 39; chain 0 with source -1 and n 0 gives
    // -4. Neither the source nor n is range-checked here: n must stay within 0 to 3, or the index
    // lands among another source's entries.
    return chain * kChainStride + sources[chain] * kSourceStride + n;
}

using A = VXCmdCodeAddr;

std::vector<int64_t> midiBytes(const VXModelPresetMidi& entry)
{
    // Both iterators must come from the same container, hence the named local.
    const QList<int> data = entry.getData();
    return std::vector<int64_t>(data.begin(), data.end());
}

} // namespace

// A null send means store only, here and in the other setters that take a pointer. A chain other
// than 0 or 1, or one the list does not reach, is neither stored nor written.
void VXModelPresetTemplate::setInputSource(int chain, int source, const VXPresetLinks* send)
{
    if (chain < 0 || chain > 1 || chain >= inputSource.size())
        return;
    inputSource[chain] = source;
    if (!send)
        return;
    send->write(A::VX_CMD_CODE_ADDR_CHAIN_INPUT_SOURCE, VXCmdPayload::chainInputSource(chain, source));
}

void VXModelPresetTemplate::setOutputSource(int chain, int source, const VXPresetLinks* send)
{
    // The check guards only the store: with a send, the message goes out for a chain outside the
    // list too, unlike in setInputSource.
    if (chain >= 0 && chain < 2 && chain < outputSource.size())
        outputSource[chain] = source;
    if (!send)
        return;
    send->write(A::VX_CMD_CODE_ADDR_CHAIN_OUTPUT_SOURCE, VXCmdPayload::chainOutputSource(chain, source));
}

void VXModelPresetTemplate::setSplitNodeParam(int n, double value, const VXPresetLinks* send)
{
    // As with the output source, an n beyond the list is not stored but is still written.
    if (n >= 0 && n < splitNodeModeParam.size())
        splitNodeModeParam[n] = value;
    if (send)
        send->write(A::VX_CMD_CODE_ADDR_SPLIT_NODE_PARAM, VXCmdPayload::nodeParameter(n, value));
}

void VXModelPresetTemplate::setMixNodeParam(int n, double value, const VXPresetLinks* send)
{
    if (n >= 0 && n < mixerNodeModeParam.size())
        mixerNodeModeParam[n] = value;
    if (send)
        send->write(A::VX_CMD_CODE_ADDR_MIX_NODE_PARAM, VXCmdPayload::nodeParameter(n, value));
}

void VXModelPresetTemplate::setSplitNodeAddr(int position, const VXPresetLinks* send)
{
    splitNodeAddr = position;
    if (send)
        send->write(A::VX_CMD_CODE_ADDR_SPLIT_NODE_POSITION, VXCmdPayload::routingIndex(position));
}

void VXModelPresetTemplate::setMixNodeAddr(int position, const VXPresetLinks* send)
{
    mixerNodeAddr = position;
    if (!send)
        return;
    qDebug().noquote() << "send mixNodeAddr: " << position;
    send->write(A::VX_CMD_CODE_ADDR_MIX_NODE_POSITION, VXCmdPayload::routingIndex(position));
}

void VXModelPresetTemplate::setSplitMode(int mode, const VXPresetLinks* send)
{
    splitNodeMode = mode;
    if (send)
        send->write(A::VX_CMD_CODE_ADDR_SPLIT_MODE, VXCmdPayload::routingIndex(mode));
}

double VXModelPresetTemplate::getSplitNodeParam(int n) const
{
    // -1.0 stands for a missing parameter, so a stored -1.0 cannot be told apart from it.
    return n >= 0 && n < splitNodeModeParam.size() ? splitNodeModeParam[n] : -1.0;
}

double VXModelPresetTemplate::getMixNodeParam(int n) const
{
    return n >= 0 && n < mixerNodeModeParam.size() ? mixerNodeModeParam[n] : -1.0;
}

// Only the second chain's source decides: 5 or 6 gives false, another value true. A list with
// fewer than two chains counts as having the input.
bool VXModelPresetTemplate::hasInputB() const
{
    if (inputSource.size() < 2)
        return true;
    return inputSource[1] != 5 && inputSource[1] != 6;
}

// Nothing is stored here or in the two methods below, so send is required and taken by reference.
void VXModelPresetTemplate::setUserTmplate(int n, const QString& name, const VXPresetLinks& send)
{
    send.write(A::VX_CMD_CODE_ADDR_TEMPLATE_SAVE, VXCmdPayload::saveUserTemplate(n, name));
}

void VXModelPresetTemplate::getUserTemplateList(const VXPresetLinks& send)
{
    send.request(A::VX_CMD_CODE_ADDR_TEMPLATE_NAMES);
}

void VXModelPresetTemplate::setEffectData(int templateId, const VXPresetLinks& send)
{
    send.write(A::VX_CMD_CODE_ADDR_TEMPLATE_APPLY, VXCmdPayload::applyTemplate(templateId));
}

// ---------------------------------------------------------------------------------------------

namespace {

// Stores a source parameter of a chain and writes it. false only for an index below 0; an index
// past the list stores and writes nothing.
bool storeSourceParam(const QList<int>& sources, QList<double>& params, uint32_t address, int chain, int n,
    double value, const VXPresetLinks* send)
{
    // The entry depends on the chain's source at the time of the call, so the source must be set
    // before its parameters. With source 1 on chain 0, n 2 is entry 6; after a change to source 3
    // the same n is entry 14, and entry 6 keeps its value.
    const std::optional<int> index = sourceParamIndex(sources, chain, n);
    if (!index || *index < 0)
        return false;
    if (*index >= params.size())
        return true;
    params[*index] = value;
    // The message gets chain and n rather than the flat index. The result of the write is dropped:
    // the value stays stored and true is returned even if nothing could be sent.
    if (send)
        send->write(address, VXCmdPayload::sourceParameter(chain, n, value));
    return true;
}

double sourceParam(const QList<int>& sources, const QList<double>& params, int chain, int n)
{
    const std::optional<int> index = sourceParamIndex(sources, chain, n);
    return index && *index >= 0 && *index < params.size() ? params[*index] : -1.0;
}

} // namespace

bool VXModelPreset::setInputSourceParam(int chain, int n, double value, const VXPresetLinks* send)
{
    return storeSourceParam(temp.inputSource, temp.inputSourceParam, A::VX_CMD_CODE_ADDR_INPUT_SOURCE_PARAM, chain, n,
        value, send);
}

bool VXModelPreset::setOutputSourceParam(int chain, int n, double value, const VXPresetLinks* send)
{
    return storeSourceParam(temp.outputSource, temp.outputSourceParam, A::VX_CMD_CODE_ADDR_OUTPUT_SOURCE_PARAM, chain,
        n, value, send);
}

double VXModelPreset::getInputSourceParam(int chain, int n) const
{
    return sourceParam(temp.inputSource, temp.inputSourceParam, chain, n);
}

double VXModelPreset::getOutputSourceParam(int chain, int n) const
{
    return sourceParam(temp.outputSource, temp.outputSourceParam, chain, n);
}

namespace {

// Stores value into field 0 (channel), 1 (command) or 2 (data); false when nothing changed.
bool storeMidiField(VXModelPresetMidi& entry, int field, int value)
{
    int* const target = field == 0 ? &entry.channel : field == 1 ? &entry.command : field == 2 ? &entry.data : nullptr;
    if (target == nullptr)
        return true; // an unknown field changes nothing but the entry is still written as it is
    // False makes the callers skip their write, so setting a field to the value it already has
    // sends nothing.
    if (*target == value)
        return false;
    *target = value;
    return true;
}

} // namespace

void VXModelPreset::setFSMidiParam(int k, int field, int value, const VXPresetLinks* send)
{
    // k counts through the entries of one footswitch after another. With five per switch, k 13 is
    // switch 2, entry 3, both counted from zero.
    const int perSwitch = presetInfo.fsMidiCount;
    // Without entries per footswitch there is no footswitch to address (and nothing to divide by).
    if (k < 0 || k >= fsMidi.size() || perSwitch <= 0)
        return;
    // storeMidiField stands first so that the value is stored even when send is null.
    if (!storeMidiField(fsMidi[k], field, value) || !send)
        return;
    // The whole entry is sent, not just the changed field, so it must be read after the store.
    send->write(A::VX_CMD_CODE_ADDR_FS_MIDI_ENTRY,
        VXCmdPayload::footswitchMidiEntry(k / perSwitch, k % perSwitch, midiBytes(fsMidi[k])));
}

void VXModelPreset::setPatchMidiParam(int k, int field, int value, const VXPresetLinks* send)
{
    if (k < 0 || k >= patchMidi.size())
        return;
    // Patch entries have no switch level, so k goes into the message as it is.
    if (!storeMidiField(patchMidi[k], field, value) || !send)
        return;
    send->write(A::VX_CMD_CODE_ADDR_PATCH_MIDI_ENTRY, VXCmdPayload::patchMidiEntry(k, midiBytes(patchMidi[k])));
}
