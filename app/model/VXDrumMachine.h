// The processor's drum machine as a service: the drum group of the global settings record is its one
// store, and every change goes out at once through the record (and so the outbox): play 0xA0005,
// tempo 0xA0003 in two bytes, volume 0xA0002, sync 0xA0001, pattern 0xA0004. The processor's
// reports of these items and of the whole block 0xA0000 come back through the record and are handed
// on here as specific signals, emitted after the change is stored and only when a value changed.
//
// Scene following: once it is started (the drum dialog's first opening), every scene the current
// patch reports (the processor's answer 0x3000001, or a scene chosen on screen) with sync on makes
// the drum tempo the tempo of the current patch's current scene. That tempo is stored only, never
// written: the processor follows its scenes itself.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class GlobalDataStruct;
class VXModelPresetControl;
struct GlobalDataDrum;

class VXDrumMachine : public QObject {
    Q_OBJECT
public:
    static constexpr int kPatternCount = 100;
    static constexpr int kMinBpm = 40;
    static constexpr int kMaxBpm = 300;

    VXDrumMachine(GlobalDataStruct& record, const VXModelPresetControl& patch, QObject* parent = nullptr);
    ~VXDrumMachine() override;

    // The 100 pattern names, as they stand (not translated).
    static const QStringList& patternNames();
    // A pattern's label in the app bar: its name and "▽"; a pattern outside the list shows its number.
    static QString patternLabel(int64_t pattern);
    static bool validPattern(int64_t pattern) { return pattern >= 0 && pattern < kPatternCount; }

    // ---- state (the drum group of the record) ------------------------------------------------
    const GlobalDataDrum& state() const;
    int64_t play() const;
    int64_t bpm() const;
    int64_t volume() const;
    int64_t sync() const;
    int64_t pattern() const;
    // The current patch's tempo, which "Drum Sync" shows (the patch's own, not the drum's).
    int patchTempo() const;
    bool followsScenes() const { return _followScenes; }

    // ---- changes (stored, written at once, announced) ------------------------------------------
    void togglePlay();
    void setBpm(int64_t bpm);
    void setVolume(int64_t volume);
    void setSync(bool on);
    // A pattern of the list; false (nothing stored or written) outside 0..99.
    bool selectPattern(int pattern);
    // Scene answers move the drum tempo from now on (see above); once started it stays on.
    void followScenes();

Q_SIGNALS:
    // One item changed, by a change made here or the processor's report of it.
    void playChanged(int64_t play);
    void bpmChanged(int64_t bpm);
    void volumeChanged(int64_t volume);
    void syncChanged(int64_t sync);
    void patternChanged(int64_t pattern);
    // The processor's whole drum block changed what the group holds.
    void blockChanged();

private:
    void onItemChanged(uint32_t address);
    void onSceneAnswer();
    void set(uint32_t address, int64_t value);

    GlobalDataStruct& _record;
    const VXModelPresetControl& _patch;
    bool _followScenes = false;
    // The values last announced: a store that changes nothing announces nothing.
    int64_t _play = 0, _bpm = 0, _volume = 0, _sync = 0, _pattern = 0;
};
