#pragma once
// Voice and effect clips by category, played one at a time; the background
// music that follows the screens; class-wide sound settings.

#include <array>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_low_pass_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class SoundHandler : public engine::ComponentOf<SoundHandler> {
public:
    enum class Sounds {
        hey = 0,
        letsgo,
        ouch,
        thanks,
        toobad,
        woo,
        police_doitnow,
        police_garbled,
        police_thanks,
        popcone,
        alarmbell,
        weap_oil,
        weap_missile,
        weap_stopsign,
        weap_cannon,
        weap_rocket,
        clip_nos,
        clip_morenos,
        clip_smash,
    };
    static constexpr int kCategoryCount = 19;
    using Clips = std::vector<engine::AudioClipPtr>;

    static engine::Handle<SoundHandler> self;

    Clips clip_hey, clip_letsgo, clip_ouch, clip_thanks, clip_toobad, clip_woo;
    Clips clip_doitnow, clip_garbled, clip_pthanks;
    Clips clip_popcone, clip_alarm;
    Clips clip_weap_oil, clip_weap_missile, clip_weap_stopsign, clip_weap_cannon, clip_weap_rocket;
    Clips clip_nos, clip_morenos, clip_smash;
    // Filled by the scene; no category selects it.
    Clips clip_buffer;

    engine::Handle<engine::AudioSource> mySource;

    // The category's clips; empty without a handler or for a value outside the table.
    static Clips getClip(Sounds category);
    static Clips getClip(int category) { return getClip(static_cast<Sounds>(category)); }
    // One clip of the category, uniformly at random; null when it has none.
    static engine::AudioClipPtr randomClip(Sounds category);
    // Cuts off whatever the handler plays and plays a clip of the category.
    static void playClip(Sounds category);

    Clips* clipsFor(Sounds category);

    void awake() override;

    static void resetStatics() { self.reset(); }
};

class Choons : public engine::ComponentOf<Choons> {
public:
    static constexpr int kBars = 16;
    static constexpr int kSpectrumSamples = 64;

    engine::AudioClipPtr clipGarage;
    engine::AudioClipPtr clipGame;
    // 0 none, 1 garage track, 2 game track.
    int shouldPlay = 0;
    int isPlaying = 0;
    engine::Handle<engine::AudioSource> mySource;
    engine::Handle<engine::AudioLowPassFilter> myFilter;
    float heightMultiplierx = 60.0f;
    float heightSpeed = 2.0f;
    int startOffset = 0;
    std::array<float, kBars> posTarget{};

    // The track the screens ask for now.
    static int wantedTrack();

    void start() override;
    void update() override;

private:
    void updateMeter();
};

class AppSoundManager {
public:
    static float SfxVolume;
    static float _MusicVolume;
    static bool MuteSfx;
    static bool MuteMusic;

    static void resetStatics();
};
