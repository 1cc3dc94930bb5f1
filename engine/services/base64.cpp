/*
 * Turns bytes into Base64 text and back, working on groups of 24 bits: three bytes on one side,
 * four 6-bit digits on the other. Encoding cannot fail; it pads a short final group with "=".
 * Decoding strips white space first, so every length and padding check sees only digits and "=",
 * and it gives up at the first group that breaks a rule.
 */
#include "engine/services/base64.h"

namespace engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet: 'b' gives 27, '0' gives 52. '=' gives -1 as well, so decode must deal with
// padding before it calls this.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Lets decode report and return in one expression; the caller may pass no error string.
std::optional<std::vector<uint8_t>> fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}
}  // namespace

std::string Base64::encode(std::span<const uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // Zero, one or two bytes remain; with zero nothing is added, so empty input gives empty text.
    // The single byte 0x66 becomes digits 25 and 32, hence "Zg==".
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64::encode(std::string_view text) {
    return encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<uint8_t>> Base64::decode(std::string_view text, std::string* error) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!isSpace(c)) clean += c;
    if (clean.size() % 4 != 0) return fail(error, "length is not a multiple of 4");

    // Counts two at most. A third "=" is caught in the loop, where it stands before position 4 -
    // padding.
    size_t padding = 0;
    if (!clean.empty() && clean.back() == '=') {
        padding = 1;
        if (clean.size() >= 2 && clean[clean.size() - 2] == '=') padding = 2;
    }

    std::vector<uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        bool last = i + 4 == clean.size();
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = clean[i + k];
            int d;
            if (c == '=') {
                if (!last || k < 4 - padding) return fail(error, "padding inside the text");
                d = 0;
            } else {
                d = valueOf(c);
                if (d < 0) return fail(error, "character outside the Base64 alphabet");
            }
            v = (v << 6) | uint32_t(d);
        }
        // The bits of the last group past the final byte must be zero: otherwise
        // several texts would decode to the same bytes, and only one is canonical.
        if (last && ((padding == 2 && (v & 0xffff) != 0) || (padding == 1 && (v & 0xff) != 0)))
            return fail(error, "unused bits of the last group are not zero");
        // Each "=" drops one byte from the last group: "Zg==" gives v = 0x660000 and only 0x66 is
        // stored.
        out.push_back(uint8_t(v >> 16));
        if (!last || padding < 2) out.push_back(uint8_t(v >> 8));
        if (!last || padding < 1) out.push_back(uint8_t(v));
    }
    return out;
}

}  // namespace engine
