/*
 * Keeps the data and asset folders as process-wide paths behind one mutex and returns copies of
 * them. The data folder is chosen from the environment on first use unless it was set earlier.
 */
#include "engine/core/paths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace engine {
namespace {
std::mutex g_mutex;
std::filesystem::path g_dataDir;
std::filesystem::path g_assetDir;
}  // namespace

std::filesystem::path Paths::defaultDataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "citydrive";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "citydrive";
    return std::filesystem::current_path() / "citydrive-data";
}

std::filesystem::path Paths::dataDir() {
    std::lock_guard lock(g_mutex);
    // Empty means not chosen yet. The result is kept, so later environment changes have no effect.
    if (g_dataDir.empty()) {
        g_dataDir = defaultDataDir();
        std::error_code ec;
        std::filesystem::create_directories(g_dataDir, ec);
    }
    return g_dataDir;
}

void Paths::setDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::lock_guard lock(g_mutex);
    g_dataDir = dir;
}

std::filesystem::path Paths::assetDir() {
    std::lock_guard lock(g_mutex);
    return g_assetDir;
}

void Paths::setAssetDir(const std::filesystem::path& dir) {
    std::lock_guard lock(g_mutex);
    g_assetDir = dir;
}

}  // namespace engine
