/*
 * Turns tagged UTF-8 text into code points with resolved colours, and strips or adds tags.
 * tagLength alone decides what counts as a tag, so parse and strip agree, and its result of 3, 8
 * or 10 also tells parse which form it met. Text outside tags goes through decodeUtf8 in parse but
 * is copied byte by byte in strip.
 */
#include "engine/ui/color_tags.h"


namespace engine {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool allHex(std::string_view s) {
    for (char c : s)
        if (hexValue(c) < 0) return false;
    return true;
}

// Both characters must be hex digits, which tagLength has checked by then: "F8" gives 15 * 16 + 8
// = 248, or about 0.973.
float channel(std::string_view s, size_t at) {
    return static_cast<float>(hexValue(s[at]) * 16 + hexValue(s[at + 1])) / 255.0f;
}

}  // namespace

// pos must be below text.size(), as the first byte is read unchecked.
char32_t decodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else { ++pos; return 0xFFFD; }
    // The last continuation byte sits at pos + extra, so a sequence reaching past the end is
    // malformed.
    if (pos + extra >= text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char n = byte(pos + i);
        if ((n & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233,
        // which is U+00E9.
        cp = (cp << 6) | (n & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

size_t ColorTags::tagLength(std::string_view text, size_t pos) {
    if (pos >= text.size() || text[pos] != '[') return 0;
    if (text.substr(pos, 3) == "[-]") return 3;
    for (size_t digits : {size_t(6), size_t(8)}) {
        if (pos + digits + 2 > text.size()) continue;
        if (text[pos + digits + 1] != ']') continue;
        if (allHex(text.substr(pos + 1, digits))) return digits + 2;
    }
    return 0;
}

void ColorTags::parse(std::string_view text, Color baseColor, bool parseTags, std::vector<TaggedChar>& out) {
    out.clear();
    // Colours opened so far, innermost last; the base colour is below them all,
    // so a stray "[-]" has nothing to pop and changes nothing.
    std::vector<Color> opened;
    Color current = baseColor;
    size_t pos = 0;
    while (pos < text.size()) {
        if (parseTags && text[pos] == '[') {
            size_t len = tagLength(text, pos);
            if (len == 3) {
                if (!opened.empty()) opened.pop_back();
                // In "[FF0000]a[00FF00]b[-]c[-]d", c is red again and d has the base colour.
                current = opened.empty() ? baseColor : opened.back();
                pos += len;
                continue;
            }
            if (len == 8 || len == 10) {
                std::string_view hex = text.substr(pos + 1, len - 2);
                // With a base alpha of 0.5, the alpha digits "80" give 0.5 * 128 / 255, about
                // 0.25.
                current = Color(channel(hex, 0), channel(hex, 2), channel(hex, 4),
                                baseColor.a * (len == 10 ? channel(hex, 6) : 1.0f));
                opened.push_back(current);
                pos += len;
                continue;
            }
        }
        char32_t cp = decodeUtf8(text, pos);
        out.push_back({cp, current});
    }
}

std::string ColorTags::strip(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t len = tagLength(text, pos);
        if (len) {
            pos += len;
        } else {
            // Copying single bytes keeps multi-byte characters whole, since '[' never occurs
            // inside a UTF-8 sequence.
            out.push_back(text[pos]);
            ++pos;
        }
    }
    return out;
}

std::string ColorTags::wrap(std::string_view text, Color color) {
    return "[" + color.toHexRGB() + "]" + std::string(text) + "[-]";
}

}  // namespace engine
