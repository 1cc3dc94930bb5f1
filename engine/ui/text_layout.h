#pragma once
// Text layout for labels and the immediate GUI: lines broken at newlines and,
// with a width limit, at spaces (a word longer than the line breaks between
// characters), each line aligned, each glyph placed as a textured quad.
//
// Layout space: origin at the top-left corner of the text block, x right,
// y down, units of the requested font size (virtual pixels for labels,
// screen pixels for the immediate GUI). A line is fontSize + spacingY high.

#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/render/texture.h"
#include "engine/ui/color_tags.h"
#include "engine/ui/ui_font.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

// Code points from here on stand for inline symbols (a label's ":star:"):
// symbol i = codepoint - kInlineSymbolBase advances by symbolWidths[i] font
// sizes and is placed as a box one font size high, not as a glyph. The base
// lies in a private-use plane no font of ours draws.
inline constexpr char32_t kInlineSymbolBase = 0xF0000;

struct TextSettings {
    float fontSize = 16.0f;
    float spacingX = 0.0f;
    float spacingY = 0.0f;
    float maxWidth = 0.0f;   // 0: lines never wrap
    float maxHeight = 0.0f;  // 0: no limit; lines that do not fit are dropped
    int maxLines = 0;        // 0: no limit
    TextAlignment alignment = TextAlignment::Left;
    // Screen pixels per layout unit. Only picks the raster face, so text laid
    // out in virtual pixels is rasterised at the size it shows on screen.
    float rasterScale = 1.0f;
    // Widths of the inline symbols, in font sizes; null: none.
    const std::vector<float>* symbolWidths = nullptr;
};

struct PlacedGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // layout space, y down
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    Color color;
};

struct PlacedSymbol {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // layout space, y down
    int index = 0;                          // into the symbol widths
    Color color;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // visible glyphs only, in reading order
    std::vector<PlacedSymbol> symbols;
    Texture2DPtr texture;
    float width = 0.0f;   // the widest line
    float height = 0.0f;  // lines x line height (less the last line's spacing)
    int lineCount = 0;
    bool clipped = false;  // lines were dropped by maxHeight / maxLines
    bool wrapped = false;  // a line was broken for width
};

class TextLayouter {
public:
    static void layout(UIFont& font, const std::vector<TaggedChar>& chars, const TextSettings& settings,
                       TextLayout& out);
    // Size of the block without building glyph quads.
    static Vector2 measure(UIFont& font, const std::vector<TaggedChar>& chars, const TextSettings& settings);
    // Plain text (colour tags resolved when parseTags).
    static Vector2 measure(UIFont& font, std::string_view text, const TextSettings& settings, bool parseTags = true);
};

}  // namespace engine
