#pragma once
// Colour tags in widget text: "[RRGGBB]" and "[RRGGBBAA]" open a colour,
// "[-]" returns to the colour before it (a stack). Anything that is not
// exactly one of those forms, an unterminated "[F83636" included, is ordinary
// text and is drawn as written. Tags are never glyphs.
//
// A tag colour replaces the text colour's red, green and blue; its alpha
// multiplies the label's own alpha, so a faded label fades its tagged words too.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace engine {

struct TaggedChar {
    char32_t codepoint = 0;
    Color color;
};

class ColorTags {
public:
    // Decodes UTF-8 (invalid bytes become U+FFFD) and resolves the tags against
    // `baseColor`. With `parseTags` false every character is text.
    static void parse(std::string_view text, Color baseColor, bool parseTags, std::vector<TaggedChar>& out);
    // The text with every well-formed tag removed.
    static std::string strip(std::string_view text);
    // The tag starting at text[pos], if well-formed: its length (3, 8 or 10), else 0.
    static size_t tagLength(std::string_view text, size_t pos);
    // Wraps text in a colour tag, e.g. "[F83636]text[-]".
    static std::string wrap(std::string_view text, Color color);
};

// Next code point of UTF-8 text starting at pos; advances pos. Malformed
// sequences yield U+FFFD and consume one byte, so decoding never stalls.
char32_t decodeUtf8(std::string_view text, size_t& pos);

}  // namespace engine
