/*
 * Keeps one shared clip per name and loads it from the asset folder on first request. A mutex
 * guards the map, but files are read outside it, so a slow load does not hold up other lookups.
 * Failed loads are stored too, as silent clips, so the same name is not tried again until the map
 * is cleared.
 */
#include "engine/audio/audio_clips.h"

#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::map<std::string, AudioClipPtr, std::less<>> g_clips;

// A name is a path inside the asset folder ("horn", "music/garage"), never one out of it.
bool safeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    // The <= lets a trailing slash be seen: for "music/" the second pass starts at 6, the size,
    // finds an empty part and rejects the name.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (c == '\\' || c == '\0') return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

AudioClipPtr AudioClips::find(std::string_view name) {
    std::lock_guard lock(g_mutex);
    auto it = g_clips.find(name);
    // The pointer is copied under the lock, so the clip stays valid for the caller even if its
    // entry is then replaced or cleared.
    return it == g_clips.end() ? nullptr : it->second;
}

bool AudioClips::contains(std::string_view name) { return find(name) != nullptr; }

void AudioClips::add(AudioClipPtr clip) {
    if (!clip) return;
    std::lock_guard lock(g_mutex);
    // Replaces a clip already stored under that name, and later loads return the new one without
    // reading a file.
    g_clips[clip->name()] = std::move(clip);
}

AudioClipPtr AudioClips::load(std::string_view name) {
    // find takes and releases the mutex itself; calling it with the lock held would lock a
    // non-recursive mutex twice.
    if (AudioClipPtr clip = find(name)) return clip;
    AudioClipPtr clip;
    if (!safeName(name)) {
        Log::warning("Audio clip name not allowed: \"" + std::string(name) + "\"; using a silent clip");
        clip = AudioClip::silent(std::string(name));
    } else {
        clip = AudioClip::loadWav(Paths::assetDir() / (std::string(name) + ".wav"), std::string(name));
    }
    std::lock_guard lock(g_mutex);
    // Another thread may have loaded it meanwhile; keep the first so every caller shares one clip.
    auto [it, inserted] = g_clips.emplace(std::string(name), clip);
    return it->second;
}

std::vector<std::string> AudioClips::names() {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> out;
    for (const auto& [name, clip] : g_clips) out.push_back(name);
    return out;
}

void AudioClips::resetStatics() {
    std::lock_guard lock(g_mutex);
    g_clips.clear();
}

}  // namespace engine
