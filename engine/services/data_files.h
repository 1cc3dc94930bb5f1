#pragma once
// Files in the application's data folder (Paths::dataDir()). Names come from
// outside (feeds name the image cache files), so every name is checked to
// stay inside the folder: no separators, no "..", not empty, no NUL, no
// control characters. A refused name gets a log line and the operation fails.
// Writes are atomic: the bytes go to a temporary file in the same folder,
// which then replaces the target by rename, so a crash leaves the old file or
// the new one, never half of one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFiles {
public:
    // Longest name accepted; most file systems stop at 255 bytes.
    static constexpr size_t kMaxNameLength = 200;
    // Reads larger than this are refused rather than pulled into memory.
    static constexpr uintmax_t kMaxReadBytes = 64u * 1024u * 1024u;

    static bool isValidName(std::string_view name);
    // The full path of a valid name, or nullopt (logged) for a refused one.
    static std::optional<std::filesystem::path> pathOf(std::string_view name);

    static bool exists(std::string_view name);
    static std::optional<std::vector<uint8_t>> read(std::string_view name, std::string* error = nullptr);
    static std::optional<std::string> readText(std::string_view name, std::string* error = nullptr);
    static bool write(std::string_view name, std::span<const uint8_t> bytes, std::string* error = nullptr);
    static bool writeText(std::string_view name, std::string_view text, std::string* error = nullptr);
    // Appends (not atomic; for line-based logs such as the analytics sink).
    static bool append(std::string_view name, std::string_view text, std::string* error = nullptr);
    static bool remove(std::string_view name);
};

}  // namespace engine
