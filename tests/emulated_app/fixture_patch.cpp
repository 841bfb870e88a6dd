#include "fixture_patch.h"

#include "model/VXCompatible.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace vxtest {

namespace {

constexpr int kParamsPerSlot = 25;

struct Placed {
    int category; // index in the catalogue
    const char* model;
    bool on;
};

// Chain positions 0..11 (A1..A6, B1..B6): a guitarist's usual order.
const Placed kChain[12] = {
    {0, "Opto Leveler", true},   {2, "Classic Wah", false}, {3, "Jade Drive", true},   {4, "Amber Clean", true},
    {6, "1x8 Pine", true},       {8, "Graphic 7", true},    {9, "Silk Chorus", false}, {10, "Digital Delay", true},
    {11, "Room", true},          {7, "IR 1x12 Close", true}, {1, "Octave Down", false}, {15, "Volume", true},
};

// "capture": the octave's place (B5) holds the first capture slot's model instead, so its knob
// panel shows the capture manager's button.
constexpr int kCapturePosition = 10;
const Placed kCapture = {16, "Dodod Evuda 1", true};

struct CatalogueModel {
    int code = -1;
    std::map<int, double> defaults; // parameter id -> default value
};

// The built-in catalogue's models by (category, name), read straight from the asset so the
// fixture does not touch the app's own catalogue before it starts.
std::map<std::pair<int, QString>, CatalogueModel> catalogueModels()
{
    std::map<std::pair<int, QString>, CatalogueModel> out;
    QFile file(VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(kAlgDataPath107)));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QJsonArray categories = QJsonDocument::fromJson(file.readAll())
                                      .object()[QStringLiteral("PluginProperties")]
                                      .toObject()[QStringLiteral("Modules")]
                                      .toObject()[QStringLiteral("Catalog")]
                                      .toArray();
    for (const QJsonValue& c : categories) {
        const int category = c[QStringLiteral("Index")].toString().toInt();
        for (const QJsonValue& a : c[QStringLiteral("Alg")].toArray()) {
            CatalogueModel m;
            m.code = a[QStringLiteral("Code")].toString().toInt();
            for (const QJsonValue& w : a[QStringLiteral("Widget")].toArray())
                m.defaults[w[QStringLiteral("ID")].toString().toInt()] = w[QStringLiteral("DefaultValue")].toString().toDouble();
            out[{category, a[QStringLiteral("Name")].toString()}] = m;
        }
    }
    return out;
}

// Appends the 8-byte scene names to the scene section (type 5) of a section stream and grows
// its size field.
void appendSceneNames(emu::Bytes& stream, const QStringList& names)
{
    for (size_t at = 0; at + 8 <= stream.size();) {
        const int64_t type = emu::getLE(stream, at, 4);
        const int64_t size = emu::getLE(stream, at + 4, 4);
        if (size < 0 || at + 8 + size_t(size) > stream.size())
            return;
        if (type == 5) {
            emu::Bytes text;
            for (const QString& name : names) {
                const emu::Bytes one = emu::fixedText(name.toStdString(), 8);
                text.insert(text.end(), one.begin(), one.end());
            }
            stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + size_t(size)), text.begin(), text.end());
            emu::Bytes grown;
            emu::putLE(grown, uint64_t(size) + text.size(), 4);
            std::copy(grown.begin(), grown.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 4));
            return;
        }
        at += 8 + size_t(size);
    }
}

} // namespace

QStringList fixturePatchNames() { return {QStringLiteral("full"), QStringLiteral("gaps"), QStringLiteral("capture")}; }

emu::Bytes fixturePatch(const QString& which, const QString& name)
{
    if (!fixturePatchNames().contains(which))
        return {};
    const auto models = catalogueModels();
    VXModelPreset p;
    p.init();
    p.presetInfo.fsMidiCount = 3;
    p.presetInfo.patchMidiCount = 4;
    p.presetInfo.expPedalCount = 3;
    p.initSubData();
    p.presetInfo.name = name;
    p.presetInfo.patchAuthorInfo = QStringLiteral("Velmora");
    const int S = p.presetInfo.sceneCount;
    const int K = p.presetInfo.slotCount;
    for (int s = 0; s < S; ++s) {
        p.scene.patchVol[s] = 72;
        p.scene.patchTempo[s] = 112;
    }
    p.scene.sceneName = {QStringLiteral("Clean"), QStringLiteral("Crunch"), QStringLiteral("Lead"), QStringLiteral("Ambient"),
                         QStringLiteral("Solo")};
    const bool gaps = which == QLatin1String("gaps");
    for (int k = 0; k < K && k < 12; ++k) {
        p.slot.seq[k] = k;
        const bool empty = gaps && (k == 1 || k == 10 || k == 11);
        const Placed& placed = which == QLatin1String("capture") && k == kCapturePosition ? kCapture : kChain[k];
        const auto it = models.find({placed.category, QString::fromLatin1(placed.model)});
        if (empty || it == models.end())
            continue;
        p.slot.mod[k] = placed.category;
        p.slot.alg[k] = it->second.code;
        for (int s = 0; s < S; ++s) {
            p.scene.effectSlotState[s * K + k] = placed.on ? 1 : 0;
            for (const auto& [id, value] : it->second.defaults)
                if (id >= 0 && id < kParamsPerSlot)
                    p.scene.effectSlotAlgroParam[(s * K + k) * kParamsPerSlot + id] = value;
        }
    }
    // Footswitch 1 switches the drive and the delay, 2 the chorus; then scenes and tap tempo.
    p.fs.click = {12, 32, 27, 28, 29, 13, -1};
    p.ctrl.ctrlTargetSlot[0 * K + 2] = 1;
    p.ctrl.ctrlTargetSlot[0 * K + 7] = 1;
    p.ctrl.ctrlTargetSlot[1 * K + 6] = 1;
    // Quick knobs: the amp's first knob, the delay's first knob, the patch volume.
    p.qKnob.obj = {3, 7, K};
    p.qKnob.param = {0, 0, -1};
    // EXP1 control 1 on the wah's first knob, EXP2 control 1 on the patch volume.
    p.exp.expTargetAlgorObjectList[0] = gaps ? -1 : 1;
    p.exp.expTargetAlgorEffectNum[0] = gaps ? -1 : 0;
    p.exp.expTargetAlgorMin[0] = 0;
    p.exp.expTargetAlgorMax[0] = 100; // the wah's Position runs 0..100 %
    p.exp.expTargetAlgorCurve[0] = 0;
    p.exp.expTargetAlgorObjectList[4] = K;
    p.exp.expTargetAlgorMin[4] = 0;
    p.exp.expTargetAlgorMax[4] = 100;
    p.exp.expTargetAlgorCurve[4] = 2;
    p.fsMidi = QList<VXModelPresetMidi>(p.presetInfo.fsCount * p.presetInfo.fsMidiCount);
    p.fsMidi[0].channel = 0;
    p.fsMidi[0].command = 64;
    p.fsMidi[0].data = 127;
    p.patchMidi = QList<VXModelPresetMidi>(p.presetInfo.patchMidiCount);
    p.patchMidi[0].channel = 0;
    p.patchMidi[0].command = 128;
    p.patchMidi[0].data = 12;
    // The routing of a parallel rig, every field set as the processor's own patches have them:
    // both chains from the input (summed), chain A to every output at unity and a little left,
    // chain B 3 dB down and a little right.
    p.temp.inputSource = {0, 0};
    p.temp.outputSource = {0, 0};
    for (int chain = 0; chain < 2; ++chain) {
        p.setInputSourceParam(chain, 0, 2, nullptr);            // channel: Sum
        p.setInputSourceParam(chain, 1, chain ? -2 : 0, nullptr); // level, dB
        p.setOutputSourceParam(chain, 0, chain ? -3 : 0, nullptr);
        p.setOutputSourceParam(chain, 1, chain ? 20 : -20, nullptr); // pan
    }
    const VXByteList bytes = p.getStreamBytes();
    emu::Bytes out(bytes.begin(), bytes.end());
    // The app's writer keeps the layout section at its 8 bytes; the processor's own patches carry
    // two more, the MIDI message counts, which the MIDI section's entries need.
    if (out.size() >= 16 && out[0] == 0 && out[4] == 8) {
        out[4] = 10;
        const uint8_t counts[] = {uint8_t(p.presetInfo.fsMidiCount), uint8_t(p.presetInfo.patchMidiCount)};
        out.insert(out.begin() + 16, std::begin(counts), std::end(counts));
    }
    // Likewise the scene section: the processor's patches end it with the scene names, 8 bytes
    // each, which the writer leaves out.
    appendSceneNames(out, p.scene.sceneName);
    return out;
}

} // namespace vxtest
