#include "Views/AppBar/drum_controller.h"

#include "model/VXDrumMachine.h"

#include <cmath>

DrumController::DrumController(VXDrumMachine& drum, QObject* parent) : QObject(parent), _drum(drum)
{
    const auto follow = [this](int64_t& shown) {
        return [this, &shown](int64_t value) {
            shown = value;
            Q_EMIT changed();
        };
    };
    connect(&_drum, &VXDrumMachine::playChanged, this, follow(_play));
    connect(&_drum, &VXDrumMachine::bpmChanged, this, follow(_bpm));
    connect(&_drum, &VXDrumMachine::volumeChanged, this, follow(_volume));
    connect(&_drum, &VXDrumMachine::syncChanged, this, follow(_sync));
    connect(&_drum, &VXDrumMachine::patternChanged, this, [this](int64_t pattern) {
        _pattern = pattern;
        Q_EMIT shownPatternChanged(pattern);
        Q_EMIT changed();
    });
    // A whole block keeps the shown copy until the dialog opens again.
    connect(&_drum, &VXDrumMachine::blockChanged, this, &DrumController::changed);
    loadShownValues();
}

bool DrumController::followsScenes() const { return _drum.followsScenes(); }

void DrumController::loadShownValues()
{
    _bpm = _drum.bpm();
    _volume = _drum.volume();
    _sync = _drum.sync();
    _pattern = _drum.pattern();
    _play = _drum.play();
}

void DrumController::openDialog()
{
    loadShownValues();
    _drum.followScenes();
    Q_EMIT changed();
}

void DrumController::togglePlay() { _drum.togglePlay(); }

void DrumController::setBpm(double value)
{
    // Shown as chosen, also when the drum already holds it (the copy may show the patch's tempo).
    const int64_t before = _drum.bpm();
    _bpm = int64_t(std::trunc(value));
    _drum.setBpm(_bpm);
    if (_drum.bpm() == before)
        Q_EMIT changed();
}

void DrumController::setVolume(double value)
{
    const int64_t before = _drum.volume();
    _volume = int64_t(std::trunc(value));
    _drum.setVolume(_volume);
    if (_drum.volume() == before)
        Q_EMIT changed();
}

void DrumController::toggleSync()
{
    const bool on = _drum.sync() == 0;
    _drum.setSync(on);
    if (on) {
        // Shown only: the slider tells the patch's tempo, nothing is stored or written.
        _bpm = _drum.patchTempo();
        Q_EMIT changed();
    }
}

bool DrumController::selectPattern(int pattern) { return _drum.selectPattern(pattern); }
