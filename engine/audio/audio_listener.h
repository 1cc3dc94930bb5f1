#pragma once
// AudioListener: the ears of the scene, usually on the game camera. Spatial
// sources are attenuated by their distance to it. There should be one; with
// several enabled, the one enabled last hears (and a warning is logged once).
//
// The class-wide settings act on everything heard: a global volume, a global
// pause (sources marked ignoreListenerPause play on), and the spectrum and
// samples of the mixed output.

#include <vector>

#include "engine/audio/fft.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace engine {

class AudioListener : public ComponentOf<AudioListener> {
public:
    static float volume();
    // [0, 1] is the usual range; values above 1 amplify.
    static void setVolume(float volume);
    static bool pause();
    static void setPause(bool paused);

    // Fills `samples` (a power of two from 64 to 8192 of them) with the
    // spectrum of channel 0 (left) or 1 (right) of the output. Band k is
    // centred on k * 48000 / (2 * count) Hz. Bad requests log and give zeros.
    static void getSpectrumData(float* samples, int count, int channel, FftWindow window);
    static void getSpectrumData(std::vector<float>& samples, int channel, FftWindow window);
    // The newest output samples of a channel, oldest first.
    static void getOutputData(std::vector<float>& samples, int channel);

    // The listener that hears, or null.
    static AudioListener* current();
    // Where sounds are heard from: the current listener's position, else the origin.
    static Vector3 hearingPosition();

    // Volume 1, pause off.
    static void resetStatics();

    AudioListener() = default;
    AudioListener(const AudioListener&) = default;
    ~AudioListener() override;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
