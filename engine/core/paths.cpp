#include "engine/core/paths.h"

#include <cstdlib>
#include <system_error>

namespace engine {
namespace {
std::filesystem::path g_dataDir;
std::filesystem::path g_assetDir;
}  // namespace

std::filesystem::path Paths::defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "citydrive";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "citydrive";
    return std::filesystem::current_path() / "citydrive-data";
}

const std::filesystem::path& Paths::dataDir() {
    if (g_dataDir.empty()) setDataDir(defaultDataDir());
    return g_dataDir;
}

void Paths::setDataDir(const std::filesystem::path& dir) {
    g_dataDir = dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
}

std::filesystem::path Paths::assetDir() { return g_assetDir; }
void Paths::setAssetDir(const std::filesystem::path& dir) { g_assetDir = dir; }

}  // namespace engine
