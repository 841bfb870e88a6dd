/*
 * Offers the record's drum settings as typed getters, setters and change signals. A setter only
 * hands its value to the record; the record's itemChanged then reaches onItemChanged, which
 * compares it with the value last announced and emits the matching signal. The processor's reports
 * take the same way back, so both origins look alike to listeners. Getters read the record
 * directly, and the private copies serve only to detect changes. Scene following adds a second
 * input, which stores a tempo in the record without sending it.
 */
#include "model/VXDrumMachine.h"

#include "model/GlobalDataStruct.h"
#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

namespace {

using Addr = VXCmdCodeAddr;

QStringList makeNames()
{
    // A name's place in the list is its pattern number, so inserting or reordering entries would
    // rename patterns. The 60 names here, 30 in the loop and 10 at the end must add up to
    // kPatternCount, since validPattern guards the indexing.
    QStringList n = {
        "Metro 1/4", "Metro 2/4", "Metro 3/4", "Metro 4/4", "Metro 5/4", "Metro 6/4", "Metro 7/4", "Metro 6/8",
        "Metro 7/8", "Metro 9/8", "Rock n' Roll", "Classic Rock", "Pop Rock", "Slow Rock", "Rock Shuffle",
        "Rock Ballad", "Punk", "New Wave", "Hard Rock", "Metal", "Classic Funk", "Funk Rock", "Electric Funk",
        "Soul", "R&B", "Jazz", "Big Band", "Fusion", "Swing", "Dixieland", "Blues", "Country", "Country Folk",
        "Rockabilly", "Bluegrass", "Bossanova", "Rumba", "Samba", "Cha Cha", "Tango", "Reggae", "Beguine",
        "Latin Pop", "Latin Rock", "Latin Dance", "Hip Hop", "Trip Hop", "Techno", "Break Beat", "Drum n' Bass",
        "Waltz", "Polka", "March", "6/8 March", "Army March", "Mazurke", "Musette", "Ska", "New Age", "World",
    };
    // Fills patterns 60 to 89: "8Beat1" is 60, "16Beat1" is 70 and "4Beat10" is 89.
    for (const char* group : {"8Beat", "16Beat", "4Beat"})
        for (int i = 1; i <= 10; ++i)
            n << QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i);
    n << "3/4 Beat1" << "3/4 Beat2" << "6/8 Beat1" << "6/8 Beat2" << "5/4 Beat" << "6/4 Beat" << "7/4 Beat"
      << "9/8 Beat" << "10/8 Beat" << "11/8 Beat";
    return n;
}

} // namespace

VXDrumMachine::VXDrumMachine(GlobalDataStruct& record, const VXModelPresetControl& patch, QObject* parent)
    : QObject(parent), _record(record), _patch(patch)
{
    // The copies start from the record's present values before the connection is made, so the
    // first announcement is compared with real values and not with zeros.
    const GlobalDataDrum& d = _record.drumData();
    _play = d.play;
    _bpm = d.bpm;
    _volume = d.volume;
    _sync = d.sync;
    _pattern = d.pattern;
    connect(&_record, &GlobalDataStruct::itemChanged, this, &VXDrumMachine::onItemChanged);
}

VXDrumMachine::~VXDrumMachine() = default;

const QStringList& VXDrumMachine::patternNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList names = makeNames();
    return names;
}

QString VXDrumMachine::patternLabel(int64_t pattern)
{
    // The range is checked on the 64-bit value before it is narrowed to an index: 60 gives
    // "8Beat1▽", 100 gives "100▽".
    const QString name = validPattern(pattern) ? patternNames()[int(pattern)] : QString::number(pattern);
    return name + QStringLiteral("▽");
}

const GlobalDataDrum& VXDrumMachine::state() const { return _record.drumData(); }
int64_t VXDrumMachine::play() const { return state().play; }
int64_t VXDrumMachine::bpm() const { return state().bpm; }
int64_t VXDrumMachine::volume() const { return state().volume; }
int64_t VXDrumMachine::sync() const { return state().sync; }
int64_t VXDrumMachine::pattern() const { return state().pattern; }
int VXDrumMachine::patchTempo() const { return _patch.getBpm(); }

void VXDrumMachine::set(uint32_t address, int64_t value)
{
    // The record stores, writes and announces; the announcement comes back through onItemChanged.
    _record.setItem(address, value);
}

// Any state other than 1 counts as stopped, so toggling it starts play.
void VXDrumMachine::togglePlay() { set(Addr::VX_CMD_CODE_ADDR_DRUM_PLAY, play() == 1 ? 0 : 1); }
void VXDrumMachine::setBpm(int64_t bpm) { set(Addr::VX_CMD_CODE_ADDR_DRUM_TEMPO, bpm); }
void VXDrumMachine::setVolume(int64_t volume) { set(Addr::VX_CMD_CODE_ADDR_DRUM_VOLUME, volume); }
void VXDrumMachine::setSync(bool on) { set(Addr::VX_CMD_CODE_ADDR_DRUM_SYNC, on ? 1 : 0); }

bool VXDrumMachine::selectPattern(int pattern)
{
    if (!validPattern(pattern))
        return false;
    set(Addr::VX_CMD_CODE_ADDR_DRUM_PATTERN, pattern);
    return true;
}

void VXDrumMachine::followScenes()
{
    // A second connection would run onSceneAnswer twice for each report.
    if (_followScenes)
        return;
    _followScenes = true;
    // Every report, not the current-scene change: a scene answer that names the scene already
    // shown still brings its tempo back.
    connect(&_patch, &VXModelPresetControl::sceneReported, this, &VXDrumMachine::onSceneAnswer);
}

void VXDrumMachine::onSceneAnswer()
{
    // Sync is read at each report, so switching it takes effect from the next scene report without
    // reconnecting.
    if (sync() != 1)
        return;
    const auto preset = _patch.curretPreset();
    if (!preset)
        return;
    // The tempo the current scene shows (its own, or scene 0's while it follows scene 0).
    const int scene = _patch.getActualShowSceneIndex(1, _patch.curretScene());
    const auto& tempo = preset->scene.patchTempo;
    // A scene index outside the tempo list, or a tempo that isRealBpm rejects, leaves the drum
    // tempo as it was.
    if (scene < 0 || scene >= tempo.size() || !isRealBpm(tempo[scene]))
        return;
    // Stored only: the processor follows the scene itself.
    _record.storeDrumItem(Addr::VX_CMD_CODE_ADDR_DRUM_TEMPO, coverIntToList2(tempo[scene]));
}

void VXDrumMachine::onItemChanged(uint32_t address)
{
    const GlobalDataDrum& d = state();
    // Takes over the new value and tells whether it differed. With 120 held, another 120 emits
    // nothing, while 121 is stored first and then announced.
    const auto update = [](int64_t& held, int64_t now) {
        if (held == now)
            return false;
        held = now;
        return true;
    };
    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_DRUM_PLAY:
        if (update(_play, d.play))
            Q_EMIT playChanged(_play);
        return;
    case Addr::VX_CMD_CODE_ADDR_DRUM_TEMPO:
        if (update(_bpm, d.bpm))
            Q_EMIT bpmChanged(_bpm);
        return;
    case Addr::VX_CMD_CODE_ADDR_DRUM_VOLUME:
        if (update(_volume, d.volume))
            Q_EMIT volumeChanged(_volume);
        return;
    case Addr::VX_CMD_CODE_ADDR_DRUM_SYNC:
        if (update(_sync, d.sync))
            Q_EMIT syncChanged(_sync);
        return;
    case Addr::VX_CMD_CODE_ADDR_DRUM_PATTERN:
        if (update(_pattern, d.pattern))
            Q_EMIT patternChanged(_pattern);
        return;
    case Addr::VX_CMD_CODE_ADDR_DRUM: {
        // The record announces a block only when it changed something.
        _play = d.play;
        _bpm = d.bpm;
        _volume = d.volume;
        _sync = d.sync;
        _pattern = d.pattern;
        // All five copies are renewed before this one signal, and no item signals are sent. A
        // listener interested in a single item must therefore hear blockChanged too.
        Q_EMIT blockChanged();
        return;
    }
    default: return;
    }
}
