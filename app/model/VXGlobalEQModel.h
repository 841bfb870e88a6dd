// The editor's mirror of the processor's global EQ: master switch, output choice, output level and
// the 30 parameters of its eight filters, with the setters that store a value and, when asked,
// write it to the processor. The reply dispatcher uses the same setters with sending off, so an
// answer is never written back. The model also carries the app's handle of the preference store.
//
// The EQ reset 0x30004 is the one message whose arrival is answered with a write. A processor
// that echoes writes would answer that write with another 0x30004, and the two sides would answer
// each other for ever; so every 0x30004 the editor writes is remembered for a short while and a
// report that arrives while one is outstanding is taken as its echo and not answered.
//
// Views read the EQ through the const accessors and follow its signals; the Global EQ page
// changes it with the setters (send true), which store, write and announce in one call.
#pragma once

#include "model/VXBaseDefine.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>

class PreferenceUtils;
class VXOutbox;
class VXReplyRouter;

// The index of one EQ value in the model, in the write 0x30002 and in the block 0x30000.
enum VXGlobalEQParam : int {
    lowCutOn = 0,
    lowCutFreq,
    lowCutQ,
    lowShelfOn,
    lowShelfFreq,
    lowShelfQ,
    lowShelfGain,
    band1On,
    band1Freq,
    band1Q,
    band1Gain,
    band2On,
    band2Freq,
    band2Q,
    band2Gain,
    band3On,
    band3Freq,
    band3Q,
    band3Gain,
    band4On,
    band4Freq,
    band4Q,
    band4Gain,
    highShelfOn,
    highShelfFreq,
    highShelfQ,
    highShelfGain,
    highCutOn,
    highCutFreq,
    highCutQ,
    eqLevelParam, // 30: the output level
};

class VXGlobalEQModel : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kAddrBlock = 0x30000;
    static constexpr uint32_t kAddrSwitch = 0x30001;
    static constexpr uint32_t kAddrValue = 0x30002;
    static constexpr uint32_t kAddrOutput = 0x30003;
    static constexpr uint32_t kAddrReset = 0x30004;
    static constexpr int kFilterParamCount = 30;
    static constexpr int kLevelIndex = 30;
    // How long a 0x30004 the editor wrote waits for its echo.
    static constexpr int kDefaultResetEchoWindowMs = 2000;

    // The EQ owns 0x30000 to 0x30004 of the router and writes through the outbox.
    VXGlobalEQModel(VXOutbox& outbox, VXReplyRouter& router, QObject* parent = nullptr);
    ~VXGlobalEQModel() override;

    // The app's preference store; null until initSPreferences has run.
    static PreferenceUtils* sPreferences;
    // Opens the preference store when it is not open yet and keeps the handle.
    static void initSPreferences();

    int eqSwitch() const { return _eqSwitch; } // 1 on; any other value counts as off
    int eqOutput() const { return _eqOutput; } // 0 unbalanced output, 1 balanced output, 2 all outputs
    double eqLevel() const { return _eqLevel; }
    // Parameter 0 to 29 (VXGlobalEQParam order), or the level for 30; 0.0 for any other index.
    double eqValue(int index) const;
    const std::array<double, kFilterParamCount>& params() const { return _params; }

    // Store the value; with send also write it (0x30002 [index int32][value float32], 0x30001 and
    // 0x30003 [int32]). An index outside 0..30 stores and sends nothing.
    void setEQValue(int index, double value, bool send);
    void setEQSwitch(int value, bool send);
    void setEQOutput(int value, bool send);

    // Asks the processor for the whole block (0x30000).
    bool requestBlock();
    // The Global EQ page's opening: asks for the block now and again every `intervalMs`, at most
    // kBlockTries times in all, until the processor reports any EQ value (0x30000 to 0x30003). The
    // tries belong to the model, not to the page: those still due when the page closes go out.
    static constexpr int kBlockTries = 4;
    static constexpr int kDefaultBlockRetryMs = 2000;
    void requestBlockUntilAnswered(int intervalMs = kDefaultBlockRetryMs);

    // Writes 0x30004 with an empty payload; the model is not changed.
    void reset();
    // The page's reset: 0x30004 with a four-byte zero, then the block is asked for again so the
    // page learns the values the processor went back to. The model is not changed until then.
    bool resetToDefaults();
    // Every 0x30004 the editor writes goes through here (the reset above, the page's reset
    // button), so that its echo is recognised. false when no processor is connected.
    bool writeReset(const VXPayloadMap& payload);

    // The processor's block 0x30000: switch, parameters, output (floats, sending off), announced
    // once by blockChanged. false, with nothing changed, for a block shorter than one float. An
    // output that is no whole number in the int range is skipped alone.
    bool readBlock(VXByteSpan payload);
    // The processor reported 0x30004 (announced by resetReported). Answers with reset() and asks
    // for the block (the values the processor went back to) unless the report is the echo of a
    // 0x30004 the editor wrote within the echo window; true when it answered.
    bool onResetReport();
    void setResetEchoWindowMs(int ms) { _echoWindow = std::chrono::milliseconds(ms); }

Q_SIGNALS:
    // One value changed (parameter 0 to 29, or 30 the level): a setter, or the processor's item.
    void valueChanged(int index);
    void switchChanged(int value);
    void outputChanged(int value);
    // A whole block arrived and changed values: every value may have changed (no per-value
    // signals for it).
    void blockChanged();
    // The processor answered with an EQ message (a block or an item), changed or not: a page
    // waiting for the processor stops asking.
    void answered();
    // The processor reported an EQ reset (whether or not the editor answered it).
    void resetReported(bool answered);

private:
    // One message at 0x30000 to 0x30004 (the router hands them here); a short payload changes
    // nothing.
    void onMessage(uint32_t address, VXByteSpan data);
    bool sendWrite(uint32_t address, const VXPayloadMap& payload);
    VXOutbox& _outbox;
    void dropExpiredResets();

    int _eqSwitch = 0;
    int _eqOutput = 0;
    double _eqLevel = 0.0;
    std::array<double, kFilterParamCount> _params;
    bool _quiet = false; // a block is being stored: one blockChanged instead of many

    std::deque<std::chrono::steady_clock::time_point> _ownResets;
    std::chrono::milliseconds _echoWindow { kDefaultResetEchoWindowMs };
};
