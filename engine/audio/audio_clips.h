#pragma once
// The clip registry: clips by name, loaded on first use from the asset folder
// (Paths::assetDir() / (name + ".wav"); a name may hold sub-folders, "music/garage",
// but never leaves the folder) or registered by content code that
// generates its sounds. A name that cannot be loaded logs once and stays a
// silent clip, so a missing sound never breaks the game or floods the log.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioClips {
public:
    // The registered clip, else the asset folder's name + ".wav"; never null.
    static AudioClipPtr load(std::string_view name);
    // Null when nothing is registered under the name (does not touch the disk).
    static AudioClipPtr find(std::string_view name);
    // Registers (or replaces) the clip under its own name.
    static void add(AudioClipPtr clip);
    static bool contains(std::string_view name);
    static std::vector<std::string> names();
    static void resetStatics();
};

}  // namespace engine
