#pragma once
// The drum machine's audio source: a sampler kit played by the groove player, one block at a
// time on the audio thread. Kits load on the caller's thread while the output runs; the
// synthesiser's own lock keeps a change apart from the rendering of a block.
#include "DrumKit.h"
#include "JuceMidiFilePlayer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>
#include <vector>

class VXDrumSource : public juce::AudioSource
{
public:
    VXDrumSource();
    ~VXDrumSource() override;

    // Called when the output starts and by play: the synthesiser takes the rate and the groove
    // player starts a loaded groove from its beginning. The block size is not used.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    // The default kit of 13 samples from `directory`.
    void setUsingSampledSound(const juce::String& directory);
    // The kit that `directory`/"sounds.json" describes.
    void setUsingKitDescription(const juce::String& directory);
    // Stops and drops the groove: a groove must be opened again before the next play.
    void stopPlay();

    JuceMidiFilePlayer& player() { return *groove; }

    // Every groove event that falls due writes "processMidi" to standard output; tests that render
    // many events turn that off.
    static void setEventEcho(bool on);

    // An input stream on `fileName` inside `directory`, or null when it cannot be opened.
    static std::unique_ptr<juce::InputStream> createAssetInputStream(const juce::String& directory, const juce::String& fileName);

    // What tests read of the kit.
    struct LoadedSound
    {
        std::string name;
        int note = 0;
        int channels = 0;
        int length = 0;
    };
    std::vector<LoadedSound> sounds() const;
    int voiceCount() const;
    int activeVoiceCount() const;

private:
    void loadKit(const juce::String& directory, const std::vector<vxdrum::KitEntry>& entries);

    juce::MidiMessageCollector collector;
    mutable juce::Synthesiser synth;
    std::unique_ptr<JuceMidiFilePlayer> groove;
    juce::MidiBuffer blockMidi;
};
