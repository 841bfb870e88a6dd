// The processor's drum machine as the app bar's drum panel and the drum dialog see it, without
// widgets. The drum group of the global settings record is the one store: every change is stored
// there and written at once (play 0xA0005, tempo 0xA0003 in two bytes, volume 0xA0002, sync
// 0xA0001, pattern 0xA0004). While the dialog is open it shows its own copy of the five values,
// which follows the processor's reports; "Drum Sync" on shows the current patch's tempo instead.
//
// From the first opening of the dialog on, a scene answer (0x3000001) with sync on makes the drum
// tempo the tempo of the current scene (stored only, never written), also while the dialog is
// closed.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class DrumController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPatternCount = 100;
    static constexpr int kMinBpm = 40;
    static constexpr int kMaxBpm = 300;

    static DrumController& sharedInstance();
    static void resetSharedInstance(); // tests

    // The 100 pattern names, as they stand (not translated).
    static const QStringList& drumName();
    // The panel's label for a pattern: its name and "▽"; a pattern outside the list shows its number.
    static QString patternLabel(int64_t pattern);
    static bool validPattern(int64_t pattern) { return pattern >= 0 && pattern < kPatternCount; }

    // ---- the drum group (the panel) ---------------------------------------------------------
    int64_t play() const;
    int64_t pattern() const;
    QString currentPatternLabel() const { return patternLabel(pattern()); }
    // Play/pause from the panel or the dialog.
    void togglePlay();

    // ---- the dialog's values ----------------------------------------------------------------
    // The dialog opens: its values start from the drum group, and scene following starts (once).
    void openDialog();
    bool followsScenes() const { return _followScenes; }
    int64_t shownBpm() const { return _bpm; }
    int64_t shownVolume() const { return _volume; }
    int64_t shownSync() const { return _sync; }
    int64_t shownPattern() const { return _pattern; }
    int64_t shownPlay() const { return _play; }
    // The tempo slider moved: the whole number below the value is stored and written.
    void setBpm(double value);
    void setVolume(double value);
    void toggleSync();
    // A row of the pattern list; false (nothing stored or written) outside 0..99.
    bool selectPattern(int pattern);

Q_SIGNALS:
    // The drum group or the dialog's values changed: the panel and the dialog refresh in place.
    void changed();
    // The dialog's current pattern changed (its list scrolls to it a little later).
    void shownPatternChanged(int64_t pattern);

private:
    DrumController();
    void onItemChanged(uint32_t address);
    void onSceneAnswer();
    void loadShownValues();

    int64_t _bpm = 40, _volume = 0, _sync = 0, _pattern = 0, _play = 0;
    bool _followScenes = false;
    EventSubscription _sceneSubscription;
};
