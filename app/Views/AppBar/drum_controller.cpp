#include "Views/AppBar/drum_controller.h"

#include "model/GlobalDataStruct.h"
#include "model/VXBaseDefine.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "thirdTools/EventBus/vx_events.h"

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t kDrumBlock = 0xA0000;
constexpr uint32_t kSync = 0xA0001;
constexpr uint32_t kVolume = 0xA0002;
constexpr uint32_t kBpm = 0xA0003;
constexpr uint32_t kPattern = 0xA0004;
constexpr uint32_t kPlay = 0xA0005;
constexpr uint32_t kSceneAnswer = 0x3000001;

std::unique_ptr<DrumController>& slot()
{
    static std::unique_ptr<DrumController> s;
    return s;
}

GlobalDataStruct& record() { return GlobalDataStruct::sharedInstance(); }

QStringList makeNames()
{
    QStringList n = {
        "Metro 1/4", "Metro 2/4", "Metro 3/4", "Metro 4/4", "Metro 5/4", "Metro 6/4", "Metro 7/4", "Metro 6/8",
        "Metro 7/8", "Metro 9/8", "Rock n' Roll", "Classic Rock", "Pop Rock", "Slow Rock", "Rock Shuffle",
        "Rock Ballad", "Punk", "New Wave", "Hard Rock", "Metal", "Classic Funk", "Funk Rock", "Electric Funk",
        "Soul", "R&B", "Jazz", "Big Band", "Fusion", "Swing", "Dixieland", "Blues", "Country", "Country Folk",
        "Rockabilly", "Bluegrass", "Bossanova", "Rumba", "Samba", "Cha Cha", "Tango", "Reggae", "Beguine",
        "Latin Pop", "Latin Rock", "Latin Dance", "Hip Hop", "Trip Hop", "Techno", "Break Beat", "Drum n' Bass",
        "Waltz", "Polka", "March", "6/8 March", "Army March", "Mazurke", "Musette", "Ska", "New Age", "World",
    };
    for (const char* group : {"8Beat", "16Beat", "4Beat"})
        for (int i = 1; i <= 10; ++i)
            n << QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i);
    n << "3/4 Beat1" << "3/4 Beat2" << "6/8 Beat1" << "6/8 Beat2" << "5/4 Beat" << "6/4 Beat" << "7/4 Beat"
      << "9/8 Beat" << "10/8 Beat" << "11/8 Beat";
    return n;
}

} // namespace

DrumController& DrumController::sharedInstance()
{
    if (!slot())
        slot().reset(new DrumController());
    return *slot();
}

void DrumController::resetSharedInstance() { slot().reset(); }

const QStringList& DrumController::drumName()
{
    static const QStringList names = makeNames();
    return names;
}

QString DrumController::patternLabel(int64_t pattern)
{
    const QString name = validPattern(pattern) ? drumName()[int(pattern)] : QString::number(pattern);
    return name + QStringLiteral("▽");
}

DrumController::DrumController()
{
    connect(&record(), &GlobalDataStruct::itemChanged, this, &DrumController::onItemChanged);
    loadShownValues();
}

int64_t DrumController::play() const { return record().drumData().play; }
int64_t DrumController::pattern() const { return record().drumData().pattern; }

void DrumController::loadShownValues()
{
    const GlobalDataDrum& d = record().drumData();
    _bpm = d.bpm;
    _volume = d.volume;
    _sync = d.sync;
    _pattern = d.pattern;
    _play = d.play;
}

void DrumController::openDialog()
{
    loadShownValues();
    if (!_followScenes) {
        _followScenes = true;
        _sceneSubscription = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
            [this](const VXMessageNoticeEvent& e) {
                if (e.address == kSceneAnswer)
                    onSceneAnswer();
            });
    }
    Q_EMIT changed();
}

void DrumController::onItemChanged(uint32_t address)
{
    const GlobalDataDrum& d = record().drumData();
    switch (address) {
    case kSync: _sync = d.sync; break;
    case kVolume: _volume = d.volume; break;
    case kBpm: _bpm = d.bpm; break;
    case kPlay: _play = d.play; break;
    case kPattern:
        _pattern = d.pattern;
        Q_EMIT shownPatternChanged(_pattern);
        break;
    case kDrumBlock: break; // the panel follows the block; the dialog keeps its values until reopened
    default: return;
    }
    Q_EMIT changed();
}

void DrumController::onSceneAnswer()
{
    if (record().drumData().sync != 1)
        return;
    const auto& control = VXModelPresetControl::sharedInstance();
    const auto preset = control.curretPreset();
    if (!preset)
        return;
    // The tempo the current scene shows (its own, or scene 0's while it follows scene 0).
    const int scene = control.getActualShowSceneIndex(1, control.curretScene());
    const auto& tempo = preset->scene.patchTempo;
    if (scene < 0 || scene >= tempo.size() || !isRealBpm(tempo[scene]))
        return;
    // Stored only: the processor follows the scene itself.
    const VXByteList bytes = coverIntToList2(tempo[scene]);
    record().storeDrumItem(kBpm, bytes);
}

void DrumController::togglePlay()
{
    const int64_t next = record().drumData().play == 1 ? 0 : 1;
    record().setItem(kPlay, next);
}

void DrumController::setBpm(double value)
{
    const int64_t bpm = int64_t(std::trunc(value));
    record().setItem(kBpm, bpm);
}

void DrumController::setVolume(double value)
{
    record().setItem(kVolume, int64_t(std::trunc(value)));
}

void DrumController::toggleSync()
{
    const int64_t next = record().drumData().sync == 0 ? 1 : 0;
    record().setItem(kSync, next);
    if (next == 1) {
        // Shown only: the slider tells the patch's tempo, nothing is stored or written.
        _bpm = VXModelPresetControl::sharedInstance().getBpm();
        Q_EMIT changed();
    }
}

bool DrumController::selectPattern(int pattern)
{
    if (!validPattern(pattern))
        return false;
    record().setItem(kPattern, pattern);
    GlobalEventBus::sharedInstance().event().fire(VXMessageNoticeEvent(kPattern));
    return true;
}
