#pragma once
// Where the game keeps its files. The data folder holds the preferences store,
// the cross-promotion image cache, analytics sinks and the navigation cache.

#include <filesystem>

namespace engine {

class Paths {
public:
    // $XDG_DATA_HOME/citydrive, else ~/.local/share/citydrive, unless set.
    static std::filesystem::path defaultDataDir();
    // Copies: SDK threads and the preferences store read these while a test
    // or the start-up code may be setting them.
    static std::filesystem::path dataDir();
    // Creates the folder when missing.
    static void setDataDir(const std::filesystem::path& dir);
    // Generated assets (clips, atlases) made by the build.
    static std::filesystem::path assetDir();
    static void setAssetDir(const std::filesystem::path& dir);
};

}  // namespace engine
