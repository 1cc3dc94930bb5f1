/*
 * Caches a laid-out text block and turns it into quads. Setters store a value and mark the layout
 * dirty; the size and character queries and fillGeometry call refresh first, which parses the
 * tags, swaps in symbols and lays out by the overflow rule, but only when dirty. Label colour is
 * left out of the cache and resolved when quads or characters are handed out. refresh can also
 * change the widget's width and height, so the rectangle must be read after it.
 */
#include "engine/ui/ui_label.h"

#include <cmath>

namespace engine {

namespace {

// Marks characters outside any tag: they take the label's colour when drawn.
constexpr Color kInheritColor{-1.0f, -1.0f, -1.0f, 1.0f};

// Negative red is the marker, so a tag colour must not have one.
bool inherits(const Color& c) { return c.r < 0.0f; }

// Untagged text takes the label colour whole. Tagged text keeps its own red, green and blue but
// fades with the label: tag alpha 1 under label alpha 0.5 draws at 0.5.
Color resolve(const Color& c, const Color& labelColor) {
    return inherits(c) ? labelColor : Color(c.r, c.g, c.b, c.a * labelColor.a);
}

}  // namespace

UILabel::UILabel() = default;

void UILabel::markTextChanged() {
    layoutDirty_ = true;
    markChanged();
}

void UILabel::setText(std::string text) {
    // Setting the same text again costs no new layout.
    if (text == text_) return;
    text_ = std::move(text);
    markTextChanged();
}

void UILabel::setFont(UIFontPtr font) {
    font_ = std::move(font);
    markTextChanged();
}

void UILabel::setFontSize(int size) {
    // Clamped before the comparison, so setting 0 on a label already at size 1 changes nothing.
    size = std::max(1, size);
    if (size == fontSize_) return;
    fontSize_ = size;
    markTextChanged();
}

void UILabel::setOverflow(UILabelOverflow o) {
    if (o == overflow_) return;
    overflow_ = o;
    markTextChanged();
}

void UILabel::setAlignment(UILabelAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    markTextChanged();
}

void UILabel::setSupportEncoding(bool on) {
    if (on == supportEncoding_) return;
    supportEncoding_ = on;
    markTextChanged();
}

void UILabel::setSpacing(float x, float y) {
    if (x == spacingX_ && y == spacingY_) return;
    spacingX_ = x;
    spacingY_ = y;
    markTextChanged();
}

void UILabel::setMaxLineCount(int lines) {
    lines = std::max(0, lines);
    if (lines == maxLineCount_) return;
    maxLineCount_ = lines;
    markTextChanged();
}

void UILabel::setSymbols(UILabelSymbolsPtr symbols) {
    // Compares the pointers, not the contents: an equal set in a new object is measured again.
    if (symbols == symbols_) return;
    symbols_ = std::move(symbols);
    symbolWidths_.clear();
    if (symbols_)
        for (const UILabelSymbol& symbol : symbols_->symbols) {
            // A 64 by 32 sprite gives 2, two font sizes wide. A missing or zero-height sprite
            // still gets an entry, 0, so that widths and symbols share one index.
            const UISpriteData* sprite = symbols_->atlas ? symbols_->atlas->getSprite(symbol.sprite) : nullptr;
            symbolWidths_.push_back(sprite && sprite->height > 0 ? float(sprite->width) / float(sprite->height) : 0.0f);
        }
    markTextChanged();
}

// Compacts chars_ in place. The write position cannot overtake the read position, since a match
// consumes at least one character and writes one.
void UILabel::substituteSymbols() {
    if (!symbols_ || chars_.empty()) return;
    const auto& list = symbols_->symbols;
    size_t out = 0;
    for (size_t i = 0; i < chars_.size();) {
        size_t matched = 0;
        int which = -1;
        // Only words that begin with a colon can match.
        if (chars_[i].codepoint == ':') {
            for (size_t s = 0; s < list.size(); ++s) {
                // Compared one byte per code point, so a word with multi-byte UTF-8 characters
                // does not match its text.
                const std::string& word = list[s].text;
                if (symbolWidths_[s] <= 0.0f || word.empty() || i + word.size() > chars_.size()) continue;
                size_t k = 0;
                while (k < word.size() && chars_[i + k].codepoint == static_cast<unsigned char>(word[k])) ++k;
                // The longest word wins, and the earlier one on a tie: with ":a" and ":a:" in the
                // set, the text ":a:" becomes the second.
                if (k == word.size() && k > matched) {
                    matched = k;
                    which = static_cast<int>(s);
                }
            }
        }
        if (which >= 0) {
            // The symbol keeps the first character's colour, whose alpha fades the sprite later.
            TaggedChar symbol = chars_[i];
            symbol.codepoint = kInlineSymbolBase + static_cast<char32_t>(which);
            chars_[out++] = symbol;
            i += matched;
        } else {
            chars_[out++] = chars_[i++];
        }
    }
    chars_.resize(out);
}

// At font size 16, going from scale 1 to 1.2 asks for 19.2 and moves from the 16 px face to the 20
// px one, so the text is laid out again. Going from 1 to 0.8 asks for 12.8 and stays on the 16 px
// face.
void UILabel::setScreenScale(float scale) {
    // Only a change of face matters: the layout is in virtual pixels either way.
    if (UIFont::rasterSizeFor(fontSize_ * scale) == UIFont::rasterSizeFor(fontSize_ * screenScale_)) {
        screenScale_ = scale;
        return;
    }
    screenScale_ = scale;
    markTextChanged();
}

void UILabel::onResize() {
    // A label that sizes itself must not re-lay out for the size it just set.
    markTextChanged();
}

void UILabel::refresh() {
    if (!layoutDirty_) return;
    layoutDirty_ = false;
    // Refills chars_ from the raw text, so symbol substitution has to follow it on each pass and
    // come before layout.
    ColorTags::parse(text_, kInheritColor, supportEncoding_, chars_);
    substituteSymbols();
    // The reference to the default font stays good after the temporary pointer goes, because the
    // static slot still owns the font.
    UIFont& font = font_ ? *font_ : *UIFont::defaultFont();

    // Automatic reads the pivot: x 0 gives left, 0.5 centre and 1 right, while exactly 0.25 or
    // 0.75 still counts as centre.
    UILabelAlignment a = alignment_;
    if (a == UILabelAlignment::Automatic)
        a = pivot_.x < 0.25f ? UILabelAlignment::Left : (pivot_.x > 0.75f ? UILabelAlignment::Right : UILabelAlignment::Center);
    lineAlignment_ = a == UILabelAlignment::Left ? TextAlignment::Left
                     : a == UILabelAlignment::Right ? TextAlignment::Right
                                                    : TextAlignment::Center;

    TextSettings s;
    s.fontSize = static_cast<float>(fontSize_);
    s.spacingX = spacingX_;
    s.spacingY = spacingY_;
    s.maxLines = maxLineCount_;
    s.alignment = lineAlignment_;
    s.rasterScale = screenScale_;
    if (symbols_) s.symbolWidths = &symbolWidths_;
    switch (overflow_) {
        case UILabelOverflow::ResizeFreely:
            TextLayouter::layout(font, chars_, s, layout_);
            width_ = std::ceil(layout_.width);
            // At least one font size high, so an empty label does not collapse to zero height.
            height_ = std::ceil(std::max(layout_.height, s.fontSize));
            break;
        case UILabelOverflow::ResizeHeight:
            s.maxWidth = width_;
            TextLayouter::layout(font, chars_, s, layout_);
            height_ = std::ceil(std::max(layout_.height, s.fontSize));
            break;
        case UILabelOverflow::ClampContent:
            s.maxWidth = width_;
            s.maxHeight = height_;
            TextLayouter::layout(font, chars_, s, layout_);
            break;
        case UILabelOverflow::ShrinkContent: {
            s.maxWidth = width_;
            // Tries each size downwards and stops at the first that fits; if none does, size 1 is
            // used. No maxHeight is set, so the measured height is not cut to the rectangle. The
            // 0.01 slack keeps rounding from rejecting an exact fit. Long text at a large size can
            // take many measuring passes.
            for (int size = fontSize_; size >= 1; --size) {
                s.fontSize = static_cast<float>(size);
                Vector2 m = TextLayouter::measure(font, chars_, s);
                if (m.y <= height_ + 0.01f && m.x <= width_ + 0.01f) break;
            }
            TextLayouter::layout(font, chars_, s, layout_);
            break;
        }
    }
    finalSize_ = s.fontSize;
}

size_t UILabel::characterCount() {
    refresh();
    return chars_.size();
}

std::vector<TaggedChar> UILabel::characters() {
    refresh();
    // Works on a copy, so the cached characters keep their inherit marker.
    std::vector<TaggedChar> out = chars_;
    for (TaggedChar& c : out) c.color = resolve(c.color, color_);
    return out;
}

float UILabel::finalFontSize() {
    refresh();
    return finalSize_;
}

Vector2 UILabel::printedSize() {
    refresh();
    return {layout_.width, layout_.height};
}

int UILabel::lineCount() {
    refresh();
    return layout_.lineCount;
}

// Refers to the cache itself, so its contents change at the next layout.
const TextLayout& UILabel::layout() {
    refresh();
    return layout_;
}

// Does not refresh: it reports the texture of the last layout made.
const Texture* UILabel::mainTexture() const { return layout_.texture.get(); }

void UILabel::makePixelPerfect() {
    refresh();
    setDimensions(std::ceil(layout_.width), std::ceil(std::max(layout_.height, finalSize_)));
}

void UILabel::fillGeometry(UIGeometry& out) {
    refresh();
    if (layout_.glyphs.empty() && layout_.symbols.empty()) return;
    Vector4 r = localRect();
    const float blockW = layout_.width, blockH = layout_.height;
    // Follows the line alignment, not the pivot. For a rectangle from -50 to 50 and a block 60
    // wide, left is -50, right -10 and centre -30.
    float left;
    if (lineAlignment_ == TextAlignment::Left) left = r.x;
    else if (lineAlignment_ == TextAlignment::Right) left = r.z - blockW;
    else left = (r.x + r.z - blockW) * 0.5f;
    // With a rectangle from 0 to 100 and a block 40 high, pivot y 0 puts the top at 40, 0.5 at 70
    // and 1 at 100.
    const float top = mathf::lerpUnclamped(r.y + blockH, r.w, pivot_.y);
    const size_t quads = layout_.glyphs.size() + layout_.symbols.size();
    out.vertices.reserve(quads * 4);
    out.indices.reserve(quads * 6);
    // Layout y runs down from the block's top, so it is subtracted and the edges swap: y0 4 and y1
    // 16 under a top of 100 become 84 to 96.
    for (const PlacedGlyph& g : layout_.glyphs)
        out.addQuad(left + g.x0, top - g.y1, left + g.x1, top - g.y0, g.u0, g.v0, g.u1, g.v1, resolve(g.color, color_));
    const UIAtlas* atlas = symbols_ ? symbols_->atlas.get() : nullptr;
    if (layout_.symbols.empty() || !atlas || !atlas->texture()) return;
    // Symbols must come after all glyphs, since one index splits the two textures: ten glyphs put
    // the split at 60.
    out.secondaryStart = out.indices.size();
    out.secondaryTexture = atlas->texture().get();
    for (const PlacedSymbol& p : layout_.symbols) {
        const UISpriteData* sprite = atlas->getSprite(symbols_->symbols[static_cast<size_t>(p.index)].sprite);
        if (!sprite) continue;
        const Vector4 uv = atlas->uvOf(float(sprite->x), float(sprite->y), float(sprite->width), float(sprite->height));
        // The sprite keeps its own colours; only the text's alpha fades it.
        const Color c(1.0f, 1.0f, 1.0f, resolve(p.color, color_).a);
        out.addQuad(left + p.x0, top - p.y1, left + p.x1, top - p.y0, uv.x, uv.y, uv.z, uv.w, c);
    }
}

}  // namespace engine
