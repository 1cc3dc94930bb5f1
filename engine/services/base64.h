#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding). The decoder is strict:
// stored values come back from the preferences store, which a user can edit,
// so anything that is not canonical Base64 is refused rather than guessed at.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Base64 {
public:
    static std::string encode(std::span<const uint8_t> bytes);
    static std::string encode(std::string_view text);

    // Refuses characters outside the alphabet, a length that is not a multiple
    // of 4, padding anywhere but the last one or two places, and a last group
    // whose unused low bits are not zero ("Zh==" for "Zg=="). ASCII white
    // space (line breaks of wrapped text) is skipped. On failure `error` says why.
    static std::optional<std::vector<uint8_t>> decode(std::string_view text, std::string* error = nullptr);
};

}  // namespace engine
