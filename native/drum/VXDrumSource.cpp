#include "VXDrumSource.h"

#include "DrumFiles.h"
#include "VFileLog.h"
#include "VXWavFile.h"
#include "VXExceptionBarrier.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

std::atomic<bool> gEventEcho { true };

constexpr int kVoices = 4;
constexpr double kAttackSeconds = 0.1;
constexpr double kDecaySeconds = 0.1;
constexpr double kReleaseSeconds = 0.1;
constexpr double kMaxSampleSeconds = 999.0;
// Above this a header's rate is not a recording's, and 999 s of it would not fit the sampler.
constexpr double kMaxSampleRate = 768000.0;

// A reader on a kit sample, limited to the sampler's 999 s; null for anything that is not a
// playable WAV file. The sampler keeps no data for a file without samples or without a rate, and
// its voice would then read from nothing. The WAV walk has cut the data to what the file holds.
std::unique_ptr<juce::AudioFormatReader> openSample(const juce::String& directory, const juce::String& fileName)
{
    std::unique_ptr<juce::AudioFormatReader> reader(
        vxwav::openReader(VXDrumSource::createAssetInputStream(directory, fileName)));
    if (!reader)
        return nullptr;
    const juce::int64 frameBytes = static_cast<juce::int64>(reader->numChannels) * reader->bitsPerSample / 8;
    if (reader->numChannels == 0 || frameBytes <= 0 || !(reader->sampleRate > 0.0) || reader->sampleRate > kMaxSampleRate
        || reader->lengthInSamples <= 0)
        return nullptr;
    const auto limit = static_cast<juce::int64>(kMaxSampleSeconds * reader->sampleRate);
    if (limit <= 0)
        return nullptr;
    if (reader->lengthInSamples > limit)
        return std::make_unique<juce::AudioSubsectionReader>(reader.release(), 0, limit, true);
    return reader;
}

// A sound whose samples hold a NaN or an infinity would put it into every block it plays in.
bool allFinite(const juce::SamplerSound& sound)
{
    const auto* data = sound.getAudioData();
    if (data == nullptr)
        return false;
    for (int c = 0; c < data->getNumChannels(); ++c) {
        const float* p = data->getReadPointer(c);
        for (int i = 0; i < data->getNumSamples(); ++i)
            if (!std::isfinite(p[i]))
                return false;
    }
    return true;
}

} // namespace

VXDrumSource::VXDrumSource()
{
    collector.reset(44100.0);
    // Every event starts at its own sample: the synthesiser's default would move events up to
    // 31 samples earlier, and the groove's timing is exact to the sample.
    synth.setMinimumRenderingSubdivisionSize(1, true);
    JuceMidiFilePlayer::Callbacks cb;
    cb.onMidiEvent = [](const uint8_t*, int) {
        if (gEventEcho.load(std::memory_order_relaxed))
            std::fputs("processMidi", stdout);
    };
    cb.onAllNotesOff = [this] { synth.allNotesOff(0, true); };
    cb.onFileLoaded = [] {};
    cb.onStopped = [] {};
    groove = std::make_unique<JuceMidiFilePlayer>(std::move(cb));
    blockMidi.ensureSize(4096);
}

VXDrumSource::~VXDrumSource()
{
    stopPlay();
    groove.reset();
}

void VXDrumSource::prepareToPlay(int, double sampleRate)
{
    if (!(sampleRate > 0.0))
        return;
    collector.reset(sampleRate);
    synth.setCurrentPlaybackSampleRate(sampleRate);
    groove->prepare(sampleRate);
}

void VXDrumSource::releaseResources() {}

void VXDrumSource::setEventEcho(bool on)
{
    gEventEcho = on;
}

void VXDrumSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    info.clearActiveBufferRegion();
    const int n = info.numSamples;
    if (n <= 0 || info.buffer == nullptr)
        return;
    // Runs on the audio device's thread: nothing thrown may end the process there.
    const bool rendered = vxExceptionBarrier("drum audio block", false, [&] {
        blockMidi.clear();
        collector.removeNextBlockOfMessages(blockMidi, n);
        groove->renderBlock(n, blockMidi);
        // The synthesiser reads event positions from the buffer's first sample; render into a
        // view that starts at the block.
        juce::AudioBuffer<float> block(info.buffer->getArrayOfWritePointers(), info.buffer->getNumChannels(), info.startSample, n);
        synth.renderNextBlock(block, blockMidi, 0, n);
        return true;
    });
    if (!rendered)
        info.clearActiveBufferRegion();
}

std::unique_ptr<juce::InputStream> VXDrumSource::createAssetInputStream(const juce::String& directory, const juce::String& fileName)
{
    return vxdrum::openFileStream(vxdrum::fileInKit(vxdrum::resolvePath(directory), fileName));
}

void VXDrumSource::loadKit(const juce::String& directory, const std::vector<vxdrum::KitEntry>& entries)
{
    synth.clearVoices();
    for (int i = 0; i < kVoices; ++i)
        synth.addVoice(new juce::SamplerVoice());
    synth.clearSounds();
    for (const auto& e : entries) {
        auto reader = openSample(directory, juce::String::fromUTF8(e.fileName.c_str()));
        if (!reader)
            continue;
        juce::BigInteger notes;
        notes.setBit(e.note);
        auto sound = std::make_unique<juce::SamplerSound>(juce::String::fromUTF8(e.soundName.c_str()), *reader, notes,
            e.note, kAttackSeconds, kReleaseSeconds, kMaxSampleSeconds);
        if (!allFinite(*sound))
            continue;
        sound->setEnvelopeParameters({ static_cast<float>(kAttackSeconds), static_cast<float>(kDecaySeconds), 1.0f,
            static_cast<float>(kReleaseSeconds) });
        synth.addSound(sound.release());
    }
}

void VXDrumSource::setUsingSampledSound(const juce::String& directory)
{
    loadKit(directory, vxdrum::defaultKit());
}

void VXDrumSource::setUsingKitDescription(const juce::String& directory)
{
    std::vector<vxdrum::KitEntry> entries;
    if (auto stream = createAssetInputStream(directory, "sounds.json")) {
        std::string why;
        if (stream->getTotalLength() > static_cast<juce::int64>(vxdrum::kMaxKitDescriptionBytes)) {
            why = "larger than " + std::to_string(vxdrum::kMaxKitDescriptionBytes) + " bytes";
        } else {
            juce::MemoryBlock text;
            stream->readIntoMemoryBlock(text, static_cast<ssize_t>(vxdrum::kMaxKitDescriptionBytes));
            entries = vxdrum::parseKitDescription({ static_cast<const char*>(text.getData()), text.getSize() }, &why);
        }
        if (!why.empty())
            VFileLog::log("drum kit: sounds.json refused: " + why);
    }
    loadKit(directory, entries);
}

void VXDrumSource::stopPlay()
{
    groove->stop();
    groove->setMidiFileObject(juce::MidiFile());
}

std::vector<VXDrumSource::LoadedSound> VXDrumSource::sounds() const
{
    std::vector<LoadedSound> out;
    for (int i = 0; i < synth.getNumSounds(); ++i) {
        auto* s = dynamic_cast<juce::SamplerSound*>(synth.getSound(i).get());
        if (s == nullptr)
            continue;
        LoadedSound ls;
        ls.name = s->getName().toStdString();
        ls.note = -1;
        for (int n = 0; n < 128 && ls.note < 0; ++n)
            if (s->appliesToNote(n))
                ls.note = n;
        if (auto* data = s->getAudioData()) {
            ls.channels = data->getNumChannels();
            ls.length = data->getNumSamples() - 4;
        }
        out.push_back(ls);
    }
    return out;
}

int VXDrumSource::voiceCount() const
{
    return synth.getNumVoices();
}

int VXDrumSource::activeVoiceCount() const
{
    int n = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (synth.getVoice(i)->isVoiceActive())
            ++n;
    return n;
}
