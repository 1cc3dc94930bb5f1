#include <SDL.h>

#include <string>

#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// About 21 ms at 48 kHz: short enough for effects to feel immediate, long
// enough that a busy main thread never starves the device.
constexpr Uint16 DeviceBufferFrames = 1024;

// The device thread pulls the mixer directly; the mixer outlives the device,
// which is closed (waiting out a callback in progress) before it goes.
void pull(void* user, Uint8* stream, int bytes) {
    static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream), size_t(bytes) / (2 * sizeof(float)));
}

class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput(SDL_AudioDeviceID device, std::string name) : device_(device), name_(std::move(name)) {
        SDL_PauseAudioDevice(device_, 0);
    }
    ~SdlAudioOutput() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string name() const override { return name_; }

    void setPaused(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }

private:
    SDL_AudioDeviceID device_;
    std::string name_;
    bool paused_ = false;
};

struct Opened {
    SDL_AudioDeviceID device = 0;
    std::string driver;
    std::string error;
};

Opened openWith(const char* driver, Mixer& mixer) {
    Opened result;
    int status;
    if (driver) {
        // The hint is the only way to pick a driver through the subsystem counter; put it back after.
        const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        const std::string saved = previous ? previous : "";
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
        status = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (previous) SDL_SetHint(SDL_HINT_AUDIODRIVER, saved.c_str());
        else SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    } else {
        status = SDL_InitSubSystem(SDL_INIT_AUDIO);
    }
    if (status != 0) {
        result.error = SDL_GetError();
        return result;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = DeviceBufferFrames;
    want.callback = pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants and the mixer always sees its own format.
    result.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (result.device == 0) {
        result.error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return result;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    result.driver = name ? name : "unknown";
    return result;
}

}  // namespace

bool sdlAudioStarted() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }

std::unique_ptr<AudioOutput> openDeviceAudioOutput(Mixer& mixer) {
    Opened opened = openWith(nullptr, mixer);
    if (opened.device == 0) {
        const std::string why = opened.error;
        opened = openWith("dummy", mixer);
        if (opened.device == 0) {
            Log::warning("Audio: no sound device (" + why + ") and no dummy driver (" + opened.error +
                         "); sound is off");
            return makeNullAudioOutput(mixer, true);
        }
        Log::log("Audio: no sound device (" + why + "); using SDL's dummy driver");
    }
    auto output = std::make_unique<SdlAudioOutput>(opened.device, "SDL " + opened.driver);
    Log::log("Audio: " + output->name() + " output, " + std::to_string(mixer.sampleRate()) + " Hz stereo");
    return output;
}

}  // namespace engine
