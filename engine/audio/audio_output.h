#pragma once
// Where the mixed sound goes. One interface, chosen once at start:
//   device  SDL2's audio output (float32 stereo at the mixer's rate); SDL's
//           dummy driver when there is no sound device, so the mixer still
//           runs in real time and the game hears nothing
//   null    no SDL audio at all (--headless): the mixer is advanced by the
//           frame time and the sound thrown away, so clips still end on time
//   manual  no SDL audio and no advancing: tests call Mixer::mix themselves

#include <memory>
#include <string>

namespace engine {

class Mixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // e.g. "SDL pulseaudio", "SDL dummy", "null", "manual".
    virtual std::string name() const = 0;
    // Once per frame on the main thread, with the frame's unscaled time.
    virtual void frame(double seconds) {}
    // Application pause (the app sent to the background): the output holds still.
    virtual void setPaused(bool paused) {}
};

// Never null: falls back to SDL's dummy driver, then to a null output, logging which.
std::unique_ptr<AudioOutput> openDeviceAudioOutput(Mixer& mixer);
std::unique_ptr<AudioOutput> makeNullAudioOutput(Mixer& mixer, bool advanceWithFrames);

// Whether SDL's audio subsystem is up (a null run must never start it).
bool sdlAudioStarted();

}  // namespace engine
