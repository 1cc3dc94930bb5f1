/*
 * Plays voice and effect clips through one audio source, and picks, switches and muffles the
 * background music to suit the screens. The static clip calls go through the handler that awake
 * stores in self; without one they play nothing and return empty results. The music side polls
 * instead: update compares the wanted track with the last one, acts only on a difference, then
 * sets the filter and moves the level bars.
 */
#include "core/sound_handler.h"

#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/math/random.h"
#include "engine/scene/time.h"
#include "menus/quib_eval.h"
#include "menus/quib_manager.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "races/race_manager.h"

engine::Handle<SoundHandler> SoundHandler::self;

float AppSoundManager::SfxVolume = 1.0f;
float AppSoundManager::_MusicVolume = 1.0f;
bool AppSoundManager::MuteSfx = false;
bool AppSoundManager::MuteMusic = false;

void AppSoundManager::resetStatics() {
    SfxVolume = _MusicVolume = 1.0f;
    MuteSfx = MuteMusic = false;
}

SoundHandler::Clips* SoundHandler::clipsFor(Sounds category) {
    // Entries follow the order of the Sounds enum, so a new category needs its entry at the same
    // position and a larger kCategoryCount.
    Clips* table[kCategoryCount] = {
        &clip_hey,         &clip_letsgo,        &clip_ouch,        &clip_thanks,     &clip_toobad,
        &clip_woo,         &clip_doitnow,       &clip_garbled,     &clip_pthanks,    &clip_popcone,
        &clip_alarm,       &clip_weap_oil,      &clip_weap_missile, &clip_weap_stopsign,
        &clip_weap_cannon, &clip_weap_rocket,   &clip_nos,         &clip_morenos,    &clip_smash,
    };
    // getClip(int) casts whatever number it is given, so the index can lie outside the table.
    const int index = static_cast<int>(category);
    if (index < 0 || index >= kCategoryCount) return nullptr;
    return table[index];
}

void SoundHandler::awake() {
    // The first handler keeps self; a later one still gets its own source, but the static calls do
    // not reach it.
    if (!self) self = this;
    auto* source = gameObject()->addComponent<engine::AudioSource>();
    source->setPlayOnAwake(false);
    source->setLoop(false);
    mySource = source;
}

SoundHandler::Clips SoundHandler::getClip(Sounds category) {
    if (!self) return {};
    Clips* clips = self->clipsFor(category);
    return clips ? *clips : Clips{};
}

engine::AudioClipPtr SoundHandler::randomClip(Sounds category) {
    Clips clips = getClip(category);
    if (clips.empty()) return nullptr;
    // The index is not checked again, so this relies on range leaving out its upper bound.
    return clips[static_cast<size_t>(engine::Random::range(0, static_cast<int>(clips.size())))];
}

void SoundHandler::playClip(Sounds category) {
    if (!self || !self->mySource) return;
    engine::AudioClipPtr clip = randomClip(category);
    // Leaving before the source is touched lets a sound already running go on when the category
    // has no clips.
    if (!clip) return;
    engine::AudioSource* source = self->mySource.get();
    source->setVolume(0.44f);
    source->setClip(clip);  // stops and rewinds whatever played
    source->play();
}

int Choons::wantedTrack() {
    const bool raceScreens = Quib_MissionStart::doingIntro || RaceManager::midRace() || Quib_Eval::doingEval;
    // Race screens win over menus only while allClear holds; with the back screen open in mid-race
    // the result is 1 if a menu is active, else 0.
    if (raceScreens && StateManager::allClear()) return 2;
    if (QuibManager::activeMenus()) return 1;
    return 0;
}

void Choons::start() {
    mySource = getComponent<engine::AudioSource>();
    myFilter = getComponent<engine::AudioLowPassFilter>();
    posTarget.fill(0.0f);
}

void Choons::update() {
    shouldPlay = wantedTrack();
    if (shouldPlay != isPlaying) {
        if (mySource) {
            // Every change of track starts the new one from its beginning.
            if (shouldPlay == 0) {
                mySource->pause();
            } else {
                mySource->setClip(shouldPlay == 1 ? clipGarage : clipGame);
                mySource->play();
            }
        }
        // Recorded even without a source, so each change is handled once.
        isPlaying = shouldPlay;
    }
    const bool muffled = (shouldPlay == 1 && !GameManager::playerInGarage()) || (shouldPlay == 2 && Quib_Eval::doingEval);
    if (myFilter && myFilter->enabled() != muffled) myFilter->setEnabled(muffled);
    updateMeter();
}

void Choons::updateMeter() {
    if (shouldPlay != 1 || GameManager::playerInGame() || !Quib_Purchase::isOpen || !Quib_Purchase::self) return;
    std::vector<float> spectrum(kSpectrumSamples, 0.0f);
    engine::AudioListener::getSpectrumData(spectrum, 0, engine::FftWindow::Triangle);
    const auto& bars = Quib_Purchase::self->vuList;
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < bars.size() && i < posTarget.size(); ++i) {
        const int band = startOffset + static_cast<int>(i);
        // Bars beyond the spectrum stay where they are rather than read past it.
        if (band < 0 || band >= kSpectrumSamples) break;
        float& height = posTarget[i];
        // Moves a fraction dt * heightSpeed of the way to the target: from 0 towards 0.1 * 60 = 6,
        // a 0.02 s frame at speed 2 adds 0.24.
        height += (spectrum[static_cast<size_t>(band)] * heightMultiplierx - height) * dt * heightSpeed;
        if (!bars[i]) continue;
        bars[i]->topAnchor.absolute = height;
        bars[i]->updateAnchors();
    }
}
