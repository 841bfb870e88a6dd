#pragma once
// An emulated processor on a loopback port pair: it decodes what the editor sends with its own
// codec, answers from a state of its own, and can misbehave on purpose.
//
// How to use it
// -------------
// EmulatedProcessor proc(*ports, "Oriska II Marun");
//     A QX-720 ("Oriska II MIDI" a QX-640, "Oriska II Kelvo" a QX-510) with a complete default
//     state (State::defaults): it answers a whole handshake from its state with no further
//     setup: 0x3800 silence (answered only in update mode), 0x5000017 [lock u8], 0x90000
//     [current int16], 0x1000000 [index int32][patch stream], 0x3000001 [scene int16][0 int16],
//     0x1080000 the 29700-byte patch list, 0x3000005 the firmware text (16 bytes), 0xA0000 the
//     drum block, 0x3000003 [unsaved mark int32], 0x4000003 the user IR names, 0x300000A the
//     processing-cost tables, 0x7000003 the capture list, 0x5000013 the device information.
//     Also 0x1000001 [index][stream] (-1: the edit buffer), 0x7000000 a capture record, and
//     every global group address (0x10000 ... 0xA0000) its block.
// withState(f) / state()
//     Reads or changes the state (withState under the emulator's lock; state() only while no
//     traffic runs). setState(State::defaults(Model::QX510)) replaces it whole.
// Writes change the state and are answered as the processor answers them:
//     0x90000 current patch (no report; the editor asks for the patch itself; unsaved changes are
//     dropped), 0x3000001 scene (reported [scene int16][0]), every edit of the current patch
//     (slots, parameters, scenes, quick knobs, footswitches, pedals, ctrl switches, MIDI entries,
//     routing: EmuPatch.h keeps them by the layouts and the scene rules; echoed, and the patch's
//     0x1000000 answer carries them until another patch is chosen or "Save Patch" stores them),
//     global items group|item (stored in the block, echoed),
//     0x1010001 rename and 0x5000000 save (stored, echoed), 0x5000003 copy and 0x5000004 move
//     (done, echoed), 0x7000002 capture rename (stored, echoed), 0x2000002 user template save
//     (name stored, not reported), 0x2000003 apply template (answered with 0x2000000 [id int32]
//     [12 zero bytes][routing block], State::templateAnswer); every other write is echoed.
//     0x2000004 answers the five 12-byte user template names.
//     List operations are acknowledged with 0x6000000 [operation address int32][result int32,
//     1 done][index int32]: 0x1000001 patch store, 0x5000001 patch delete, 0x1010003 style
//     (acknowledged under 0x1010000), 0x4000000 IR write and 0x4000001 IR delete (index n + 30),
//     0x7000000 capture import, 0x7000001 capture delete (8 bytes, no index); 0x4000002 IR
//     rename answers under its own address [result int32][n + 30 int32].
//     The processor checks what it stores: a 0x4000000 IR write (50 places, 8230 bytes) whose
//     byte sum does not hold, and a 0x7000000 capture write whose sum or capture CRC does not
//     hold (or that is not 32 + 8840 bytes), are refused with result 0 and change nothing.
// setAckFault(operation address, {AckFault::Late | WrongIndex | Refuse | Missing, times, delayMs})
//     Misbehaviour of the next `times` acknowledgements of that operation (-1: all of them):
//     late (sent delayMs later; delayMs <= 0 holds it until releaseLate()), with the index off
//     by one, with result 0 (refused, nothing changed), or not at all.
// setAnswerFault(address, {AnswerFault::Late | Nak | Silent, times, delayMs})
//     The same for the answer or report of an ordinary request or write: late, refused with
//     0x6000000 [address][0][index or 0] instead of an answer (a NAK), or never answered.
// sendLock(Lock::CaptureRunning | InternetRunning) / sendUnlock()
//     Lock notices on demand: 0x5000011 / 0x5000014 and the matching 0x5000012 / 0x5000015.
// setCannedAnswer(address, payload) / setHandler(address, handler)
//     A fixed answer to requests of one address instead of the state's, or a handler that
//     replaces all behaviour for the address.
// setFaults({drop, duplicate, corruptSum, holdUntilNext, silent})
//     Frame faults by outgoing frame number.
// setUpdateMode(true), withBootloader(f), withWireless(f)
//     The boot-loader of the update mode and the wireless module (EmulatedBootloader.h).
// turnKnob(slot, param, value), switchSlot(slot, on), pressFootswitch(n), chooseScene(n), choosePatch(n),
// setSceneVolume(scene, v), setSceneTempo(scene, t), resetEq(), setGlobalItem(address, value)
//     Changes made on the unit, each reported as the processor reports it (callable from any
//     thread); snapshot() the current patch's stream, the patch list answer and the global blocks.
// received(), receivedMessages(), waitForPackets(n), unplug(), plug(), sendPacket(address, payload)
#include "EmuFrameCodec.h"
#include "EmuState.h"
#include "EmulatedBootloader.h"
#include "ports/LoopbackMidiPorts.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace emu {

inline constexpr uint8_t kRequest = 17;
inline constexpr uint8_t kWrite = 18;

// Misbehaviour of the outgoing side, by frame number (every frame the processor sends counts,
// from 0, in the order it would have left).
struct Faults
{
    std::set<int> drop;
    std::set<int> duplicate;
    std::set<int> corruptSum;
    std::set<int> holdUntilNext; // reordered: sent after the frame that follows it
    bool silent = false; // answers nothing (frames still arrive and are recorded)
};

struct AckFault
{
    enum Kind { None, Late, WrongIndex, Refuse, Missing };
    Kind kind = None;
    int times = -1; // how many acknowledgements it spoils; -1 all
    int delayMs = 2500; // Late: how much later; 0 or less: held until releaseLate()
};

struct AnswerFault
{
    enum Kind { None, Late, Nak, Silent };
    Kind kind = None;
    int times = -1;
    int delayMs = 2500;
};

class EmulatedProcessor
{
public:
    using Handler = std::function<void(EmulatedProcessor&, const Packet&)>;

    explicit EmulatedProcessor(LoopbackMidiPorts& ports, const std::string& portName = "Oriska II Marun");
    ~EmulatedProcessor();

    void setHandler(int32_t address, Handler handler);
    void setCannedAnswer(int32_t address, Bytes payload);
    void setAckFault(int32_t operationAddress, AckFault fault);
    void setAnswerFault(int32_t address, AnswerFault fault);
    // Sends every late answer that is still held, now.
    void releaseLate();

    // Sends one packet to the editor, framed, through the fault plan.
    void sendPacket(int32_t address, const Bytes& payload, uint8_t type = kWrite);
    // Sends one raw message (already framed), through the fault plan.
    void sendFrame(Bytes frame);

    void sendLock(Lock lock);
    void sendUnlock();

    void setFaults(Faults faults);

    // In update mode the processor runs its boot-loader: it answers the 0x3800 probe and speaks
    // the boot-loader's messages instead of app frames. In normal mode its wireless module
    // takes the wireless-driver records (0x500000A to 0x500000C) and acknowledges each.
    void setUpdateMode(bool on);
    template <typename F>
    auto withBootloader(F&& f)
    {
        std::lock_guard<std::mutex> g(_lock);
        return f(_bootloader);
    }
    template <typename F>
    auto withWireless(F&& f)
    {
        std::lock_guard<std::mutex> g(_lock);
        return f(_wireless);
    }
    template <typename F>
    auto withState(F&& f)
    {
        std::lock_guard<std::mutex> g(_lock);
        return f(_state);
    }
    void setState(State state);
    void setCompress(bool on);
    void unplug();
    void plug();

    std::vector<Packet> received() const;
    // When each packet of received() arrived, in the same order.
    std::vector<std::chrono::steady_clock::time_point> receivedTimes() const;
    // In normal mode the n-th boot-mode probe (counted from 1) finds the processor in its update
    // mode: it switches over and its boot-loader answers that probe. 0: never.
    void setUpdateModeAtProbe(int n);
    std::vector<Bytes> receivedMessages() const; // every message exactly as it arrived
    // Forgets what received(), receivedTimes() and receivedMessages() hold: a long run keeps no
    // record of every packet it sent (the counts of waitForPackets start again from none).
    void forgetReceived();
    bool waitForPackets(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) const;
    int badSums() const;

    State& state() { return _state; }

    // Changes made on the unit itself: each changes the state and sends the report the processor
    // sends for it, in the order they were made relative to the answers to the editor's writes.
    // Callable from any thread.
    // A knob turned: parameter `param` of `slot` in the current scene (a synchronised switch also
    // sets its driven parameter); reported 0x1040003 [slot int16][param int16][value float].
    void turnKnob(int slot, int param, float value);
    // A slot switched on or off in the current scene; reported 0x1090004 [scene u8][K states].
    void switchSlot(int slot, bool on);
    // Footswitch n (0 to 6) pressed: what its click function in the current patch does ("A1" to
    // "B6" switch the slot at that chain position, "Scene 1" to "Scene 5", "Patch +", "Patch -");
    // false when its function is none of these.
    bool pressFootswitch(int n);
    // A scene chosen (leaving scene 0 puts latched parameters back); reported 0x3000001
    // [scene int16][0 int16]. False for a scene the patch does not have.
    bool chooseScene(int scene);
    // A patch chosen: the unsaved changes are dropped, scene 0; reported 0x90000 [index int16]
    // (the editor asks for the patch itself). False outside 0 to 299.
    bool choosePatch(int index);
    // The volume (0 to 100) or the tempo (40 to 300) of a scene set on the unit, with the scene
    // rules of an edit (a scene without data of its own first takes scene 0's); reported 0x1090001
    // or 0x1090002 [scene int16][value int16]. False for a scene the patch does not have or a
    // value outside its range.
    bool setSceneVolume(int scene, int volume);
    bool setSceneTempo(int scene, int tempo);
    // The global EQ reset on the unit: the filters and the level go back to where the processor
    // starts them; reported 0x30004 [int32 0].
    void resetEq();
    // A global setting changed on the unit (item address group + item, in the layout of the
    // editor's write of it): stored in its block and reported under the item's address as the
    // processor reports a change of it. False for an address that is no global item.
    bool setGlobalItem(int32_t address, const Bytes& value);

    // What the processor holds, in its own bytes, for comparing the editor's picture with.
    struct Snapshot
    {
        int currentPatch = 0;
        int currentScene = 0;
        int32_t unsavedMark = 0;
        Bytes currentPatchStream; // the 0x1000000 answer for the current patch, less its index
        Bytes patchList; // the 0x1080000 answer
        std::map<int32_t, Bytes> globalBlocks; // each group's block answer, by group address
    };
    Snapshot snapshot() const;
    LoopbackMidiPorts::Peer& peer() { return _peer; }

private:
    struct Outgoing
    {
        int32_t address;
        Bytes payload;
        int delayMs = 0; // > 0 later, < 0 held until releaseLate()
    };

    void onMessage(const uint8_t* data, size_t size);
    // The answers to one packet, from the canned answers and the state; under the lock.
    std::vector<Outgoing> respondLocked(const Packet& p);
    std::vector<Outgoing> answerRequestLocked(const Packet& p);
    std::vector<Outgoing> applyWriteLocked(const Packet& p);
    Outgoing acknowledgeLocked(int32_t operation, int32_t index, bool withIndex = true);
    void spoilAnswersLocked(int32_t address, const Packet& p, std::vector<Outgoing>& out);
    void deliver(std::vector<Outgoing> out);
    // A scene's volume (0x1090001) or tempo (0x1090002) changed on the unit and reported.
    bool setSceneValue(int32_t address, int scene, int value);
    void lateLoop();

    LoopbackMidiPorts::Peer& _peer;
    mutable std::mutex _lock;
    // Held while a message is answered and while a change on the unit is made and reported.
    std::recursive_mutex _reportOrder;
    mutable std::condition_variable _arrived;
    FrameDecoder _decoder;
    std::map<int32_t, Handler> _handlers;
    std::map<int32_t, Bytes> _canned;
    std::map<int32_t, AckFault> _ackFaults;
    std::map<int32_t, AnswerFault> _answerFaults;
    std::vector<Packet> _received;
    std::vector<std::chrono::steady_clock::time_point> _receivedAt;
    int _updateAtProbe = 0;
    int _probes = 0;
    std::vector<Bytes> _messages;
    Faults _faults;
    bool _compress = true;
    int _frameCount = 0;
    std::optional<Bytes> _held;
    State _state;
    bool _updateMode = false;
    vxtest::EmulatedBootloader _bootloader;
    vxtest::EmulatedWirelessReceiver _wireless;

    // Late answers wait on a thread of their own.
    struct Late
    {
        std::chrono::steady_clock::time_point due;
        bool held;
        Outgoing packet;
    };
    std::vector<Late> _late;
    std::condition_variable _lateChanged;
    bool _quit = false;
    std::thread _lateThread;
};

} // namespace emu
