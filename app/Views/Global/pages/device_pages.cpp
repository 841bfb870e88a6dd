/*
 * Describes the settings pages as lists of rows and holds no widgets itself. A controller names
 * the record blocks its page needs; its rows() reads the stored values, picks the rows that suit
 * the connected model and firmware, and gives them callbacks that write back through set() or
 * setJack(). Callbacks whose change affects other rows or a shown state also call rebuild() after
 * the write. The stored values are shown defensively: one that is out of range gets a fallback on
 * screen, and building the rows writes nothing to the record.
 */
#include "Views/Global/pages/device_pages.h"

#include "model/VXBaseDefine.h"
#include "model/VXConnectedDevice.h"
#include "res/VXLocalizations.h"
#include "res/vx_functions.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

using Block = GlobalDataStruct::Block;
using Item = GlobalDataStruct::Item;
using Kind = VXSettingsRow::Kind;

namespace {

// The order of the keys matters: for most lists an option's position is the number that is stored,
// so an entry added in the middle would shift the meaning of those after it.
QStringList translated(std::initializer_list<const char*> keys)
{
    QStringList out;
    for (const char* k : keys)
        out << vxTr(QString::fromUtf8(k));
    return out;
}

VXSettingsRow choice(const char* id, const QString& title, QStringList options, int64_t value,
                     std::function<void(int)> onChange, double width = 200)
{
    VXSettingsRow r;
    r.kind = Kind::choice;
    r.id = QString::fromUtf8(id);
    r.title = title;
    // The size is read here, before the options are moved into the row on the next line; after the
    // move the list would no longer have its entries.
    r.selected = vxShownIndex(value, int(options.size()));
    r.options = std::move(options);
    r.fieldWidth = width;
    r.onChange = std::move(onChange);
    return r;
}

VXSettingsRow toggle(const char* id, const QString& title, const QString& subtitle, int64_t value,
                     std::function<void(int)> onChange)
{
    VXSettingsRow r;
    r.kind = Kind::toggle;
    r.id = QString::fromUtf8(id);
    r.title = title;
    r.subtitle = subtitle;
    // Exactly 1 counts as on. Any other stored number, such as 2 or -1, shows as off.
    r.value = value == 1 ? 1 : 0;
    r.onChange = std::move(onChange);
    return r;
}

// A slider shows a stored value outside its range at the nearer end; nothing is written for it.
VXSettingsRow level(const char* id, const QString& title, int64_t value, double min, double max, const char* format,
                    std::function<void(int)> onChange)
{
    VXSettingsRow r;
    r.kind = Kind::level;
    r.id = QString::fromUtf8(id);
    r.title = title;
    r.min = min;
    r.max = max;
    // With a range of -61 to 20, a stored -70 is shown as -61 and a stored 25 as 20. The clamped
    // number goes into the row alone; the record keeps its own.
    r.value = std::clamp(double(value), min, max);
    r.valueFormat = QString::fromUtf8(format);
    r.onChange = std::move(onChange);
    return r;
}

// A device that is none of these three models fails all three tests and gets the rows that stand
// outside the model conditions, plus those that merely exclude a model.
bool is720(const VXConnectedDevice& d) { return d.model() == VXDeviceModel::qx720; }
bool is640(const VXConnectedDevice& d) { return d.model() == VXDeviceModel::qx640; }
bool is510(const VXConnectedDevice& d) { return d.model() == VXDeviceModel::qx510; }

} // namespace

// ---- inputs and outputs ---------------------------------------------------------------------

InputsOutputsController::InputsOutputsController(GlobalDataStruct& record, const VXConnectedDevice& device,
                                                 QObject* parent)
    : VXSettingsPageController(record, device, {Block::inputsAndOutputs}, parent)
{
}

QList<VXSettingsRow> InputsOutputsController::rows() const
{
    // A reference into the record, used while the rows are built. The callbacks outlive this call,
    // so they capture the controller and an item and never this local.
    const GlobalDataIO& io = _record.ioData();
    const QStringList inputModes = translated({"Electric Guitar", "Acoustic Guitar", "Input Line"});
    const QStringList outputLevels = translated({"Instrument", "Output Line"});
    const QStringList sources = translated({"Normal", "USB Only", "Dry"});
    const QStringList noCab = translated({"OFF", "CAB Only", "IR Only", "CAB+IR"});
    const bool bigOnes = is720(_device) || is640(_device);
    const bool noCabRows = !_device.isOlderQX720Firmware();
    // Makes a callback that writes the chosen index as it is, so it suits lists whose positions
    // equal the stored numbers. The item is captured by value because the callback runs long after
    // this function has returned.
    auto set = [this](Item item) { return [this, item](int v) { _record.set(item, v); }; };

    QList<VXSettingsRow> out;
    out << choice("inputModeL", vxTr(QStringLiteral("Input Mode (L)")), inputModes, io.inputModeL, set(Item::inputModeL));
    // The right input has three modes stored as 0, 1 and 2 when kanotrs is 1, and two modes
    // otherwise. In the second case choosing "Input Line" at index 1 writes 3, and a stored 3 is
    // shown at index 1; a stored 1 or 2 shows "Mic" and stays stored until the user picks
    // something.
    if (io.kanotrs == 1) {
        out << choice("inputModeR", vxTr(QStringLiteral("Input Mode (R)")), inputModes, io.inputModeR,
                      set(Item::inputModeR));
    } else {
        // The combo input offers two modes, stored as 0 and 3.
        out << choice("inputModeR", vxTr(QStringLiteral("Input Mode (R)")), translated({"Mic", "Input Line"}),
                      io.inputModeR == 3 ? 1 : 0, [this](int i) { _record.set(Item::inputModeR, i == 1 ? 3 : 0); });
    }
    if (bigOnes) {
        out << toggle("v48", vxTr(QStringLiteral("48V(R)")), vxTr(QStringLiteral("Phantom power switch for Combo input")),
                      io.v48, [this](int v) {
                          // The write comes first because rows() reads the record: a rebuild
                          // before it would still show the old state of the switch.
                          _record.set(Item::v48, v);
                          rebuild();
                      });
        out << choice("unbalOut", vxTr(QStringLiteral("Unbalanced Output")), outputLevels, io.unbalOut, set(Item::unbalOut));
        out << choice("balOut", vxTr(QStringLiteral("Balanced Output")), outputLevels, io.balOut, set(Item::balOut));
    }
    if (is640(_device))
        out << choice("groundLift", vxTr(QStringLiteral("Ground Lift")), translated({"OFF", "ON"}), io.groundLift,
                      set(Item::groundLift));
    // This model has a single output setting where the larger ones have an unbalanced and a
    // balanced row, so the same level names serve one row here. The title says level while the id
    // and the item say mode.
    if (is510(_device))
        out << choice("outputMode", vxTr(QStringLiteral("Output Level")), outputLevels, io.outputMode, set(Item::outputMode));
    out << choice("bypassMode", vxTr(QStringLiteral("Bypass Mode")), translated({"True Bypass", "DSP Bypass"}),
                  io.bypassMode, set(Item::bypassMode));
    if (bigOnes) {
        out << choice("unbalOutPutSource", vxTr(QStringLiteral("Unbalanced Source")), sources, io.unbalOutPutSource,
                      set(Item::unbalOutPutSource));
        out << choice("balOutPutSource", vxTr(QStringLiteral("Balanced Source")), sources, io.balOutPutSource,
                      set(Item::balOutPutSource));
    }
    // The title is passed to vxTr with its trailing space; the USB page uses the same string, so
    // the two should change together.
    if (is510(_device))
        out << choice("outputSource", vxTr(QStringLiteral("Output Source ")), sources, io.outputSource,
                      set(Item::outputSource));
    out << choice("fxSndSource", vxTr(QStringLiteral("FX Send Source")), sources, io.fxSndSource, set(Item::fxSndSource));
    if (bigOnes)
        out << choice("powerOnMode", vxTr(QStringLiteral("Power-On Mode")), translated({"Power Normal", "Power Mute"}),
                      io.powerOnMode, set(Item::powerOnMode));
    // Both channels depend on the same firmware check, which on the controls page also chooses
    // between the patch footswitch row and the unit mode row.
    if (noCabRows) {
        out << choice("noCabModelL", vxTr(QStringLiteral("No Cab Mode(L)")), noCab, io.noCabModelL, set(Item::noCabModelL));
        out << choice("noCabModelR", vxTr(QStringLiteral("No Cab Mode(R)")), noCab, io.noCabModelR, set(Item::noCabModelR));
    }
    return out;
}

// ---- USB audio ------------------------------------------------------------------------------

UsbAudioController::UsbAudioController(GlobalDataStruct& record, const VXConnectedDevice& device, QObject* parent)
    : VXSettingsPageController(record, device, {Block::usbAudio}, parent)
{
}

QList<VXSettingsRow> UsbAudioController::rows() const
{
    const GlobalDataUSBAudio& usb = _record.usbAudioData();
    // The position is the stored number: 0 is off and 2 is the pair 3/4. All the output rows of
    // this page share the list.
    const QStringList feeds = translated({"USB Out OFF", "USB Out 1/2", "USB Out 3/4", "USB Out 5/6", "USB Out 7/8"});
    auto set = [this](Item item) { return [this, item](int v) { _record.set(item, v); }; };
    const char* format = "ValToStr_116";

    QList<VXSettingsRow> out;
    // The record levels run from -61 to 20, but the monitor level below stops at 6, so a stored 10
    // is shown as 10 here and as 6 there.
    out << level("recLevel12", vxTr(QStringLiteral("Rec Level (1/2)")), usb.recLevel12, -61, 20, format, set(Item::recLevel12));
    out << level("recLevel34", vxTr(QStringLiteral("Rec Level (3/4)")), usb.recLevel34, -61, 20, format, set(Item::recLevel34));
    out << level("recLevel56", vxTr(QStringLiteral("Rec Level (5/6)")), usb.recLevel56, -61, 20, format, set(Item::recLevel56));
    out << level("recLevel78", vxTr(QStringLiteral("Rec Level (7/8)")), usb.recLevel78, -61, 20, format, set(Item::recLevel78));
    out << level("monitorLevel", vxTr(QStringLiteral("Monitor Level")), usb.monitorLevel, -61, 6, format,
                 set(Item::monitorLevel));
    if (is720(_device) || is640(_device)) {
        // The USB block has fields with the same names as the input and output block, such as
        // unbalOutPutSource. The items and row ids carry a "usb" prefix to keep them apart; using
        // the unprefixed item would write the setting of the other page.
        out << choice("usbUnbalOutPutSource", vxTr(QStringLiteral("Unbalanced Source")), feeds, usb.unbalOutPutSource,
                      set(Item::usbUnbalOutPutSource), 220);
        out << choice("usbBalOutPutSource", vxTr(QStringLiteral("Balanced Source")), feeds, usb.balOutPutSource,
                      set(Item::usbBalOutPutSource), 220);
    }
    if (is510(_device))
        out << choice("usbOutputSource", vxTr(QStringLiteral("Output Source ")), feeds, usb.outputSource,
                      set(Item::usbOutputSource), 220);
    out << choice("usbFxSndSource", vxTr(QStringLiteral("FX Send Source")), feeds, usb.fxSndSource,
                  set(Item::usbFxSndSource), 220);
    return out;
}

// ---- MIDI -----------------------------------------------------------------------------------

MidiSettingsController::MidiSettingsController(GlobalDataStruct& record, const VXConnectedDevice& device,
                                               QObject* parent)
    : VXSettingsPageController(record, device, {Block::midi}, parent)
{
}

QList<VXSettingsRow> MidiSettingsController::rows() const
{
    const GlobalDataMIDI& midi = _record.midiData();
    const bool q720 = is720(_device);
    // The 5-pin port is a TRS jack on the QX-720; the word is not translated.
    const QString port = q720 ? QStringLiteral("(TRS)") : QStringLiteral("(DIN)");
    QStringList channels;
    // Channel numbers start at 1 but their positions at 0: choosing channel 10 writes 9, channel
    // 16 writes 15, and "Omni", added last, writes 16.
    for (int i = 1; i <= 16; ++i)
        channels << QString::number(i);
    channels << vxTr(QStringLiteral("Omni"));
    auto set = [this](Item item) { return [this, item](int v) { _record.set(item, v); }; };
    // As set(), followed by a rebuild. The two clock toggles below use it, while the choices on
    // this page write without one.
    auto flip = [this](Item item) {
        return [this, item](int v) {
            _record.set(item, v);
            rebuild();
        };
    };

    QList<VXSettingsRow> out;
    // Here all four sources are offered, so positions and stored numbers agree and a plain choice
    // is enough.
    if (q720) {
        out << choice("midiInSource", vxTr(QStringLiteral("MIDI In Source")),
                      translated({"TRS Only", "Bluetooth Only", "MIDI USB Only", "Mixed"}), midi.midiInSource,
                      set(Item::midiInSource));
    } else {
        // The other models offer three sources by device value and name a stored 1 too.
        const QStringList names = translated({"DIN Only", "Bluetooth Only", "MIDI USB Only", "Mixed"});
        VXSettingsRow r;
        r.kind = Kind::choiceMap;
        r.id = QStringLiteral("midiInSource");
        r.title = vxTr(QStringLiteral("MIDI In Source"));
        // Three of the four names are offered, so a position no longer equals the stored number:
        // "MIDI USB Only" is second in the list but stands for 2. The map carries the numbers, and
        // set() writes what it is given unchanged, so this kind of row has to pass the mapped
        // number and not the position.
        r.options = QStringList{names[0], names[2], names[3]};
        r.map = {{names[0], 0}, {names[2], 2}, {names[3], 3}};
        // The name comes from the full list of four, so a stored 1 reads "Bluetooth Only" although
        // it cannot be chosen here. Looking it up in the three options would name the wrong source
        // from 1 upwards.
        r.currentText = names[vxShownIndex(midi.midiInSource, int(names.size()))];
        r.onChange = set(Item::midiInSource);
        out << r;
    }
    // The key ends in a space that separates it from the port, giving "Input Channel (DIN)" or
    // "Input Channel (TRS)" when untranslated.
    out << choice("inChannelDin", vxTr(QStringLiteral("Input Channel ")) + port, channels, midi.inChannelDin,
                  set(Item::inChannelDin));
    if (q720)
        out << choice("inChannelBt", vxTr(QStringLiteral("Input Channel (BT)")), channels, midi.inChannelBt,
                      set(Item::inChannelBt));
    out << choice("inChannelUsb", vxTr(QStringLiteral("Input Channel (USB)")), channels, midi.inChannelUsb,
                  set(Item::inChannelUsb));
    // Both output channel rows need this model and a firmware that does not count as newer than
    // 2.0.0. They appear or vanish together, and other models never get them.
    if (is510(_device) && !_device.firmwareNewerThan(QStringLiteral("2.0.0"))) {
        out << choice("outChannelDin", vxTr(QStringLiteral("Output Channel ")) + port, channels, midi.outChannelDin,
                      set(Item::outChannelDin));
        out << choice("outChannelUsb", vxTr(QStringLiteral("Output Channel (USB)")), channels, midi.outChannelUsb,
                      set(Item::outChannelUsb));
    }
    // The two lists differ in the name of the second entry alone. Their order must stay the same,
    // since both write their positions to the same item.
    out << choice("clockSource", vxTr(QStringLiteral("Clock Source")),
                  q720 ? translated({"Internal", "TRS Only", "MIDI USB Only", "External", "Mixed"})
                       : translated({"Internal", "DIN Only", "MIDI USB Only", "External", "Mixed"}),
                  midi.clockSource, set(Item::clockSource));
    out << toggle("clockOutDin", vxTr(QStringLiteral("Clock Out ")) + port, QString(), midi.clockOutDin,
                  flip(Item::clockOutDin));
    out << toggle("clockOutUsb", vxTr(QStringLiteral("Clock Out (USB)")), QString(), midi.clockOutUsb,
                  flip(Item::clockOutUsb));
    return out;
}

// ---- controls -------------------------------------------------------------------------------

ControlsController::ControlsController(GlobalDataStruct& record, const VXConnectedDevice& device, int displayDelayMs,
                                       QObject* parent)
    : VXSettingsPageController(record, device, {Block::expAndTempo, Block::display}, parent),
      _displayDelayMs(displayDelayMs)
{
}

void ControlsController::start()
{
    // The two blocks are asked for one after the other, with a delay between them, because rows()
    // reads from both: the jacks and the tempo from the first, the unit, bank and cab settings
    // from the second.
    _record.requestBlock(Block::expAndTempo);
    // The display block follows a moment later, also when the page has closed by then: the
    // request belongs to the record, and without a processor the outbox drops it.
    GlobalDataStruct* record = &_record;
    // The record is the timer's context object, so Qt drops the call if the record is destroyed
    // first. The lambda holds the record and not this controller, which may be gone when the timer
    // fires.
    QTimer::singleShot(_displayDelayMs, record, [record] { record->requestBlock(Block::display); });
}

QList<VXSettingsRow> ControlsController::rows() const
{
    const GlobalDataEXP& exp = _record.expData();
    const GlobalDataDisplay& display = _record.displayData();
    const bool q720 = is720(_device);
    // The footswitch functions offered depend on the model, and the stored codes are not positions
    // in this list. Names link the two: code to name to position for showing, position to name to
    // code for writing.
    const QStringList tapList = kFSTapList(_device.model());
    // A footswitch code shown by its name's place in the list; a code the list does not offer
    // shows the first entry.
    auto tapIndex = [&](int64_t code) {
        const int i = getFSTapListIndexWithName(getFsFuncNameWithValue(int(code)), _device.model());
        return i >= 0 ? i : 0;
    };
    auto jackWrite = [this, tapList](GlobalDataStruct::JackList list, int slot) {
        // The list is copied into the callback, so the index is looked up in the same names the
        // row offered, even after the rows have been made again.
        return [this, tapList, list, slot](int i) {
            // An index outside the list writes nothing, which leaves the stored function as it
            // was.
            if (i < 0 || i >= tapList.size())
                return;
            _record.setJack(list, slot, getFsValueWithName(tapList[i]));
        };
    };
    auto fsRow = [&](const char* id, const char* title, const QList<int64_t>& list, int slot,
                     GlobalDataStruct::JackList which) {
        // The 0 is a placeholder: choice() takes its value as a position, but the stored value is
        // a function code, so the selection is set on the next line from the code's name.
        VXSettingsRow r = choice(id, vxTr(QString::fromUtf8(title)), tapList, 0, jackWrite(which, slot));
        // QList::value() gives 0 for a missing slot instead of failing. The callers below still
        // check the list's length first, so a missing entry leaves the row out and does not show
        // code 0.
        r.selected = tapIndex(list.value(slot));
        return r;
    };
    auto flip = [this](Item item) {
        return [this, item](int v) {
            _record.set(item, v);
            rebuild();
        };
    };
    // The rebuild is essential here: the function chosen for a jack decides which footswitch rows
    // exist. Going from "Single FS" to "Dual FS" replaces one row by up to two.
    auto jackFunction = [this](int slot) {
        return [this, slot](int i) {
            _record.setJack(GlobalDataStruct::JackList::expFunction, slot, i);
            rebuild();
        };
    };

    QList<VXSettingsRow> out;
    // One of two rows opens the page. The patch footswitch function is a code from the pedal
    // block, translated through its name like the jacks; the unit mode is a plain position from
    // the display block.
    if (!_device.isOlderQX720Firmware()) {
        const QStringList patchFs = patchFsFuncList();
        VXSettingsRow r = choice("patchFsFunction", vxTr(QStringLiteral("PATCH FS FUNC")), patchFs, 0, [this, patchFs](int i) {
            if (i >= 0 && i < patchFs.size())
                _record.set(Item::patchFsFunction, getFsValueWithName(patchFs[i]));
        });
        // A negative result means that the name is not in the list, and the first entry is shown.
        // The stored code stays until the user chooses another.
        r.selected = std::max(0, getPatchFsFuncListIndexWithName(getFsFuncNameWithValue(int(exp.patchFsFunction))));
        out << r;
    } else {
        out << choice("unitMode", vxTr(QStringLiteral("Unit Mode")), translated({"Patch Mode", "Stomp Mode"}),
                      display.unitMode, [this](int i) { _record.set(Item::unitMode, i); });
    }
    // This setting and the cab match below sit in the display block, so they show settled values
    // once the second, delayed request has been answered.
    out << choice("bankSelectMode", vxTr(QStringLiteral("Bank Select Mode")), translated({"Initial", "Wait"}),
                  display.bankSelectMode, [this](int i) { _record.set(Item::bankSelectMode, i); });
    out << toggle("autoCabMatch", vxTr(QStringLiteral("Auto Cab Match")),
                  vxTr(QStringLiteral("Automatically match a cab when switching amps")), display.autoCabMatch,
                  flip(Item::autoCabMatch));

    // A row reads one entry of a jack list; the lists are as long as the patch's jack count
    // (which can be 1) and a short answer leaves them empty, so a row without its entry is left out.
    using JL = GlobalDataStruct::JackList;
    // The positions are the stored jack functions: 0 for a pedal, 1 for one footswitch and 2 for
    // two. The comparisons with 1 and 2 below rely on this order, which is the same for all
    // models; the name of entry 0 differs.
    const QStringList jackFunctions = q720                 ? translated({"EXP", "Single FS", "Dual FS"})
                                      : is640(_device) ? translated({"EXP 3", "Single FS", "Dual FS"})
                                                       : translated({"EXP 1/2", "Single FS", "Dual FS"});
    if (!exp.expFunction.isEmpty()) {
        const int64_t jack1 = exp.expFunction[0];
        out << choice("expFunction0",
                      q720 ? vxTr(QStringLiteral("EXP/CTRL 1 Function")) : vxTr(QStringLiteral("EXP/CTRL Function")),
                      jackFunctions, jack1, jackFunction(0));
        // The first jack uses slot 0 of the single list, or slots 0 and 1 of the dual list. The
        // size checks stand for each row separately, so a dual list with one entry still gives
        // "EXT FS1" and leaves out "EXT FS2".
        if (jack1 == 1 && exp.singleFsFunction.size() >= 1)
            out << fsRow("singleFs0", "EXT FS1", exp.singleFsFunction, 0, JL::singleFsFunction);
        if (jack1 == 2 && exp.dualFsFunction.size() >= 1)
            out << fsRow("dualFs0", "EXT FS1", exp.dualFsFunction, 0, JL::dualFsFunction);
        if (jack1 == 2 && exp.dualFsFunction.size() >= 2)
            out << fsRow("dualFs1", "EXT FS2", exp.dualFsFunction, 1, JL::dualFsFunction);
    }
    // The second jack needs both the model and a second list entry; a longer list on another model
    // adds no row.
    if (q720 && exp.expFunction.size() >= 2) {
        const int64_t jack2 = exp.expFunction[1];
        out << choice("expFunction1", vxTr(QStringLiteral("EXP/CTRL 2 Function")), jackFunctions, jack2, jackFunction(1));
        if (jack2 == 1 && exp.singleFsFunction.size() >= 2)
            out << fsRow("singleFs1", "EXT FS3", exp.singleFsFunction, 1, JL::singleFsFunction);
        // The dual list runs on across the jacks, so the second one starts at slot 2. With both
        // jacks set to "Dual FS" and three entries stored, the rows are EXT FS1, FS2 and FS3. The
        // single list has one slot per jack, which is why the row above uses slot 1.
        if (jack2 == 2 && exp.dualFsFunction.size() >= 3)
            out << fsRow("dualFs2", "EXT FS3", exp.dualFsFunction, 2, JL::dualFsFunction);
        if (jack2 == 2 && exp.dualFsFunction.size() >= 4)
            out << fsRow("dualFs3", "EXT FS4", exp.dualFsFunction, 3, JL::dualFsFunction);
    }
    if (_device.isAfterTime1())
        out << toggle("bpmSwitch", vxTr(QStringLiteral("Global Tempo")), QString(), exp.bpmSwitch, flip(Item::bpmSwitch));
    return out;
}

// ---- device display -------------------------------------------------------------------------

DeviceDisplayController::DeviceDisplayController(GlobalDataStruct& record, const VXConnectedDevice& device,
                                                 QObject* parent)
    : VXSettingsPageController(record, device, {Block::display}, parent)
{
}

QString DeviceDisplayController::patch1Picture()
{
    return QStringLiteral("assets/image/global/global_settings_img_display_patch_1.png");
}
QString DeviceDisplayController::patch2Picture()
{
    return QStringLiteral("assets/image/global/global_settings_img_display_patch_2.png");
}
QString DeviceDisplayController::stompPicture(VXDeviceModel model)
{
    // Two models have a picture of their own; the default covers the QX-720 and any other value,
    // so a path is returned in every case.
    switch (model) {
    case VXDeviceModel::qx510: return QStringLiteral("assets/image/global/global_settings_img_display_stomp_510.png");
    case VXDeviceModel::qx640: return QStringLiteral("assets/image/global/global_settings_img_display_stomp_640.png");
    default: return QStringLiteral("assets/image/global/global_settings_img_display_stomp.png");
    }
}
QString DeviceDisplayController::fxChainPicture()
{
    return QStringLiteral("assets/image/global/global_settings_img_display_fxchain.png");
}

QList<VXSettingsRow> DeviceDisplayController::rows() const
{
    const GlobalDataDisplay& d = _record.displayData();
    // All the pictures and the colours write through this. The rebuild matters for the pictures,
    // where two rows show one setting and a choice in one must also change the other.
    auto pick = [this](Item item) {
        return [this, item](int v) {
            _record.set(item, v);
            rebuild();
        };
    };
    auto picture = [&](const char* id, const char* caption, const QString& path, int64_t value, int own, Item item) {
        VXSettingsRow r;
        r.kind = Kind::picture;
        r.id = QString::fromUtf8(id);
        r.title = vxTr(QString::fromUtf8(caption));
        r.picture = path;
        // The row gets both the stored number and the number it stands for. With 1 stored, "Mode
        // 1" holds 1 against its own 0 and "Mode 2" holds 1 against its own 1, so just the second
        // matches; a stored 5 matches neither.
        r.value = double(value);
        r.ownValue = own;
        r.onChange = pick(item);
        return r;
    };

    QList<VXSettingsRow> out;
    VXSettingsRow intro;
    intro.kind = Kind::text;
    intro.id = QStringLiteral("intro");
    intro.title = vxTr(QStringLiteral("The following operations are used to adjust the display of the device"));
    out << intro;
    // One row carries two headings, the title for the patch pictures and the subtitle for the
    // stomp pictures. The pictures follow in the same order, first the patch pair and then the
    // stomp pair.
    VXSettingsRow headings;
    headings.kind = Kind::heading;
    headings.id = QStringLiteral("modes");
    headings.title = vxTr(QStringLiteral("Patch Mode"));
    headings.subtitle = vxTr(QStringLiteral("Stomp Mode"));
    out << headings;
    out << picture("mode1", "Mode 1", patch1Picture(), d.patchModeDisplay, 0, Item::patchModeDisplay);
    out << picture("mode2", "Mode 2", patch2Picture(), d.patchModeDisplay, 1, Item::patchModeDisplay);
    out << picture("disFootswitch", "Dis Footswitch", stompPicture(_device.model()), d.fsModeDisplay, 0,
                   Item::fsModeDisplay);
    out << picture("effectChain", "Effect Chain", fxChainPicture(), d.fsModeDisplay, 1, Item::fsModeDisplay);
    VXSettingsRow colours;
    colours.kind = Kind::colours;
    colours.id = QStringLiteral("colorIndex");
    colours.title = vxTr(QStringLiteral("Color"));
    // An index outside the palette becomes -1, which is no colour's position, so a bad value does
    // not pass for a real colour. The upper limit is the palette's size, so a colour added there
    // becomes valid here without a change.
    colours.value = d.colorIndex >= 0 && d.colorIndex < int64_t(vx_bgColors().size()) ? double(d.colorIndex) : -1;
    colours.onChange = pick(Item::colorIndex);
    out << colours;
    // The stored number is the position and not the minutes: 0 is "Always On", 2 is "5 Min" and 3
    // is "10 Min".
    out << choice("displayTime", vxTr(QStringLiteral("Display Time")),
                  translated({"Always On", "1 Min", "5 Min", "10 Min", "20 Min", "30 Min", "40 Min", "50 Min", "60 Min"}),
                  d.displayTime, [this](int i) { _record.set(Item::displayTime, i); });
    if (is720(_device))
        out << choice("ledStrip", vxTr(QStringLiteral("LED Strip")), translated({"RGBNormal", "Intensity", "OFF"}),
                      d.ledStrip, [this](int i) { _record.set(Item::ledStrip, i); });
    // Excludes one model where the row above requires one, so a device of an unlisted model gets
    // the brightness but not the LED strip. A stored 130 is shown as 100.
    if (!is510(_device))
        out << level("brightness", vxTr(QStringLiteral("Brightness")), d.brightness, 0, 100, "ValToStr_000000",
                     [this](int v) { _record.set(Item::brightness, v); });
    return out;
}
