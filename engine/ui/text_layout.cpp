/*
 * Turns a run of coloured characters into placed glyph and symbol quads, or only into the size of
 * their block. Both paths pick a raster face, split the characters with breakLines and cut the
 * result with linesThatFit, so a measured size matches a layout made with the same settings. Lines
 * are index ranges into the caller's characters, and the two passes must agree on what each
 * character advances. The scratch vectors are thread-local and keep their capacity between calls.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

namespace engine {

namespace {

// The symbol a code point stands for, or -1.
int symbolIndex(char32_t cp, const TextSettings& s) {
    if (cp < kInlineSymbolBase || !s.symbolWidths) return -1;
    const size_t i = cp - kInlineSymbolBase;
    // An index past the table counts as an ordinary glyph: with 3 widths, kInlineSymbolBase + 3
    // gives -1.
    return i < s.symbolWidths->size() ? static_cast<int>(i) : -1;
}

struct Line {
    size_t begin = 0, end = 0;  // chars [begin, end) drawn on this line
    float width = 0.0f;
};

// Breaks the text into lines. Returns whether a line was broken for width.
bool breakLines(const UIFontFace& face, float scale, const std::vector<TaggedChar>& chars,
                const TextSettings& s, std::vector<Line>& lines) {
    lines.clear();
    bool wrapped = false;
    // 0 switches wrapping off. The 0.01 absorbs rounding, so a line that sums to 100.004 still
    // fits a width of 100.
    const float limit = s.maxWidth > 0.0f ? s.maxWidth + 0.01f : 0.0f;
    // Symbol widths are in font sizes and glyph advances in raster pixels; both become layout
    // units here. A symbol of width 1.5 at font size 20 advances 30 plus spacingX.
    auto advanceOf = [&](char32_t cp) {
        const int symbol = symbolIndex(cp, s);
        if (symbol >= 0) return (*s.symbolWidths)[static_cast<size_t>(symbol)] * s.fontSize + s.spacingX;
        return face.glyph(cp).advance * scale + s.spacingX;
    };

    Line line;
    line.begin = 0;
    float x = 0.0f;
    size_t lastSpace = SIZE_MAX;  // index of the last space on the current line
    float widthBeforeSpace = 0.0f;
    size_t i = 0;
    while (i < chars.size()) {
        char32_t cp = chars[i].codepoint;
        // The newline belongs to neither line. One at the very end leaves an empty last line, so
        // "a\n" gives two lines.
        if (cp == '\n') {
            line.end = i;
            line.width = x;
            lines.push_back(line);
            line = Line{i + 1, i + 1, 0.0f};
            x = 0.0f;
            lastSpace = SIZE_MAX;
            ++i;
            continue;
        }
        // Takes no width but stays inside the line's range, so layout() has to skip it too.
        if (cp == '\r') {
            ++i;
            continue;
        }
        float adv = advanceOf(cp);
        // Requiring i > line.begin puts at least one character on each wrapped line; without it a
        // limit narrower than a glyph would loop forever. A space never starts a break, so it may
        // hang past the limit.
        if (limit > 0.0f && x + adv > limit && i > line.begin && cp != ' ') {
            wrapped = true;
            if (lastSpace != SIZE_MAX) {
                // Break at the last space; the space itself is dropped.
                line.end = lastSpace;
                line.width = widthBeforeSpace;
                lines.push_back(line);
                line = Line{lastSpace + 1, lastSpace + 1, 0.0f};
                // Goes back so the characters after the space are measured again on the new line.
                // With a limit of 50 and advances of 10, "aaa bbb" overflows at the second b: the
                // first line is [0, 3) with width 30, and scanning resumes at index 4.
                i = lastSpace + 1;
            } else {
                line.end = i;
                line.width = x;
                lines.push_back(line);
                line = Line{i, i, 0.0f};
            }
            x = 0.0f;
            lastSpace = SIZE_MAX;
            continue;
        }
        if (cp == ' ') {
            lastSpace = i;
            widthBeforeSpace = x;
        }
        x += adv;
        ++i;
    }
    // The last line is pushed even when empty, so empty text still yields one line of width 0.
    line.end = chars.size();
    line.width = x;
    lines.push_back(line);
    // Trailing spacing after the last glyph of each line does not count.
    if (s.spacingX != 0.0f)
        for (Line& l : lines)
            if (l.end > l.begin) l.width -= s.spacingX;
    return wrapped;
}

// The spacing below the last line need not fit. With fontSize 20, line height 24 and maxHeight 44,
// two lines fit (24 + 20 = 44). The result is 0 when maxHeight is clearly below fontSize.
size_t linesThatFit(size_t count, float lineHeight, const TextSettings& s) {
    size_t n = count;
    if (s.maxLines > 0) n = std::min(n, static_cast<size_t>(s.maxLines));
    if (s.maxHeight > 0.0f) {
        // A line fits when its glyph height (fontSize) is inside the limit.
        size_t byHeight = 0;
        while (byHeight < n && byHeight * lineHeight + s.fontSize <= s.maxHeight + 0.01f) ++byHeight;
        n = byHeight;
    }
    return n;
}

}  // namespace

void TextLayouter::layout(UIFont& font, const std::vector<TaggedChar>& chars, const TextSettings& s,
                          TextLayout& out) {
    out.glyphs.clear();
    out.symbols.clear();
    const UIFontFace& face = font.faceFor(s.fontSize * s.rasterScale);
    // The face's metrics are in its own raster size, which depends on rasterScale; this brings
    // them back to layout units.
    const float scale = s.fontSize / static_cast<float>(face.rasterSize());
    out.texture = face.texture();

    static thread_local std::vector<Line> lines;
    out.wrapped = breakLines(face, scale, chars, s, lines);
    const float lineHeight = s.fontSize + s.spacingY;
    size_t shown = linesThatFit(lines.size(), lineHeight, s);
    out.clipped = shown < lines.size();
    out.lineCount = static_cast<int>(shown);

    float widest = 0.0f;
    // Only shown lines count, and alignment below is relative to this width, not to maxWidth.
    for (size_t l = 0; l < shown; ++l) widest = std::max(widest, lines[l].width);
    out.width = widest;
    out.height = shown ? shown * lineHeight - s.spacingY : 0.0f;

    // Centre the font's ascent..descent span in the line so mixed-case text
    // sits where readers expect.
    const float glyphSpan = (face.ascent() - face.descent()) * scale;
    // With a scaled ascent of 16, descent of -4 and fontSize 18, the span is 20 and the baseline
    // lies at 16 + (18 - 20) / 2 = 15.
    const float baseline = face.ascent() * scale + (s.fontSize - glyphSpan) * 0.5f;
    for (size_t l = 0; l < shown; ++l) {
        const Line& line = lines[l];
        float x = 0.0f;
        if (s.alignment == TextAlignment::Center) x = (widest - line.width) * 0.5f;
        else if (s.alignment == TextAlignment::Right) x = widest - line.width;
        const float y = l * lineHeight + baseline;
        for (size_t i = line.begin; i < line.end; ++i) {
            const TaggedChar& c = chars[i];
            if (c.codepoint == '\r') continue;
            if (const int symbol = symbolIndex(c.codepoint, s); symbol >= 0) {
                const float w = (*s.symbolWidths)[static_cast<size_t>(symbol)] * s.fontSize;
                if (c.color.a > 0.0f) {
                    const float top = l * lineHeight;
                    out.symbols.push_back({x, top, x + w, top + s.fontSize, symbol, c.color});
                }
                x += w + s.spacingX;
                continue;
            }
            const UIGlyph& g = face.glyph(c.codepoint);
            // Invisible or fully transparent characters emit no quad but still advance x, so the
            // text after them keeps its place.
            if (g.visible && c.color.a > 0.0f) {
                PlacedGlyph p;
                p.x0 = x + g.x0 * scale;
                p.x1 = x + g.x1 * scale;
                p.y0 = y + g.y0 * scale;
                p.y1 = y + g.y1 * scale;
                p.u0 = g.u0;
                p.u1 = g.u1;
                p.v0 = g.v0;
                p.v1 = g.v1;
                p.color = c.color;
                out.glyphs.push_back(p);
            }
            x += g.advance * scale + s.spacingX;
        }
    }
}

Vector2 TextLayouter::measure(UIFont& font, const std::vector<TaggedChar>& chars, const TextSettings& s) {
    const UIFontFace& face = font.faceFor(s.fontSize * s.rasterScale);
    const float scale = s.fontSize / static_cast<float>(face.rasterSize());
    static thread_local std::vector<Line> lines;
    breakLines(face, scale, chars, s, lines);
    const float lineHeight = s.fontSize + s.spacingY;
    size_t shown = linesThatFit(lines.size(), lineHeight, s);
    float widest = 0.0f;
    for (size_t l = 0; l < shown; ++l) widest = std::max(widest, lines[l].width);
    return {widest, shown ? shown * lineHeight - s.spacingY : 0.0f};
}

Vector2 TextLayouter::measure(UIFont& font, std::string_view text, const TextSettings& s, bool parseTags) {
    static thread_local std::vector<TaggedChar> chars;
    // The colour passed is arbitrary, as measuring ignores it; only the tags' removal affects the
    // size.
    ColorTags::parse(text, Color::white, parseTags, chars);
    return measure(font, chars, s);
}

}  // namespace engine
