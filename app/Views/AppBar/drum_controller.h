// The drum dialog's logic, without widgets: the five values the dialog shows and what its controls
// do, over the drum machine service. While the dialog is open it shows its own copy of the values,
// which follows the processor's reports of single items (a whole block answered keeps the copy until
// the dialog opens again); "Drum Sync" turned on shows the current patch's tempo instead of the
// drum's, without storing it. Opening the dialog starts the drum's scene following.
#pragma once

#include <QObject>

#include <cstdint>

class VXDrumMachine;

class DrumController : public QObject {
    Q_OBJECT
public:
    explicit DrumController(VXDrumMachine& drum, QObject* parent = nullptr);

    VXDrumMachine& drum() const { return _drum; }

    // The dialog opens: its values start from the drum group, and scene following starts (once).
    void openDialog();
    bool followsScenes() const;
    int64_t shownBpm() const { return _bpm; }
    int64_t shownVolume() const { return _volume; }
    int64_t shownSync() const { return _sync; }
    int64_t shownPattern() const { return _pattern; }
    int64_t shownPlay() const { return _play; }

    // Play/pause.
    void togglePlay();
    // The tempo slider moved: the whole number below the value is stored and written.
    void setBpm(double value);
    void setVolume(double value);
    void toggleSync();
    // A row of the pattern list; false (nothing stored or written) outside 0..99.
    bool selectPattern(int pattern);

Q_SIGNALS:
    // A shown value changed: the dialog refreshes in place.
    void changed();
    // The shown pattern changed (the list scrolls to it a little later).
    void shownPatternChanged(int64_t pattern);

private:
    void loadShownValues();

    VXDrumMachine& _drum;
    int64_t _bpm = 40, _volume = 0, _sync = 0, _pattern = 0, _play = 0;
};
