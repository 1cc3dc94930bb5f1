#pragma once
// UILabel: text drawn with a UIFont, with colour tags (see color_tags.h),
// alignment and an overflow rule:
//   ShrinkContent  lines wrap at the width; the font size shrinks (down to 1)
//                  until the text fits the rectangle
//   ClampContent   lines wrap at the width; lines below the rectangle are dropped
//   ResizeFreely   no wrapping; the rectangle takes the text's size
//   ResizeHeight   lines wrap at the width; the height takes the text's height
// The text block sits in the rectangle by the pivot (a top pivot puts it at
// the top, and so on); lines align by `alignment`, Automatic following the
// pivot's horizontal side. With supportEncoding off, tags are drawn as text.
//
// Inline symbols: with a symbol set, each of its words in the text (":star:")
// is drawn as its atlas sprite, one line high and as wide as the sprite's
// aspect makes it, in place of its characters; it counts as one character.
// A sprite the atlas lacks leaves the word as text.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/color_tags.h"
#include "engine/ui/ui_atlas.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_widget.h"

namespace engine {

enum class UILabelOverflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
enum class UILabelAlignment { Automatic, Left, Center, Right };

struct UILabelSymbol {
    std::string text;    // as written in the label's text, e.g. ":star:"
    std::string sprite;  // the atlas sprite drawn for it
};

struct UILabelSymbols {
    UIAtlasPtr atlas;
    std::vector<UILabelSymbol> symbols;
};

using UILabelSymbolsPtr = std::shared_ptr<const UILabelSymbols>;

class UILabel : public ComponentOf<UILabel, UIWidget> {
public:
    UILabel();

    const std::string& text() const { return text_; }
    void setText(std::string text);

    // Null means the default font.
    const UIFontPtr& font() const { return font_; }
    void setFont(UIFontPtr font);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    UILabelOverflow overflow() const { return overflow_; }
    void setOverflow(UILabelOverflow o);
    UILabelAlignment alignment() const { return alignment_; }
    void setAlignment(UILabelAlignment a);
    bool supportEncoding() const { return supportEncoding_; }
    void setSupportEncoding(bool on);
    float spacingX() const { return spacingX_; }
    float spacingY() const { return spacingY_; }
    void setSpacing(float x, float y);
    // 0: no limit.
    int maxLineCount() const { return maxLineCount_; }
    void setMaxLineCount(int lines);
    // Null: none (the words are drawn as text).
    const UILabelSymbolsPtr& symbols() const { return symbols_; }
    void setSymbols(UILabelSymbolsPtr symbols);

    // The text without its tags.
    std::string processedText() const { return supportEncoding_ ? ColorTags::strip(text_) : text_; }
    // Characters printed (tags excluded), spaces and newlines included.
    size_t characterCount();
    // The characters after tag resolution, with the colours they draw in.
    std::vector<TaggedChar> characters();
    // The font size used after shrinking.
    float finalFontSize();
    // Size of the printed text block, virtual pixels.
    Vector2 printedSize();
    int lineCount();
    const TextLayout& layout();

    const Texture* mainTexture() const override;
    bool drawsSomething() const override { return true; }
    void setScreenScale(float scale) override;

    // Sets the rectangle to the text's size (ResizeFreely does this itself).
    void makePixelPerfect();

protected:
    void fillGeometry(UIGeometry& out) override;
    void onResize() override;

private:
    void refresh();
    void markTextChanged();
    // Replaces the symbol words of chars_ by their code points.
    void substituteSymbols();

    std::string text_;
    UIFontPtr font_;
    int fontSize_ = 16;
    UILabelOverflow overflow_ = UILabelOverflow::ShrinkContent;
    UILabelAlignment alignment_ = UILabelAlignment::Automatic;
    bool supportEncoding_ = true;
    float spacingX_ = 0.0f;
    float spacingY_ = 0.0f;
    int maxLineCount_ = 0;
    UILabelSymbolsPtr symbols_;
    // Per symbol of the set: its width in font sizes, 0 where the atlas lacks the sprite.
    std::vector<float> symbolWidths_;

    // Cache of the last layout. Characters keep kInheritColor where the
    // label's own colour applies, so a colour or alpha change (tweens) only
    // re-tints the quads and never re-lays out the text.
    bool layoutDirty_ = true;
    std::vector<TaggedChar> chars_;
    TextLayout layout_;
    float finalSize_ = 16.0f;
    float screenScale_ = 1.0f;
    TextAlignment lineAlignment_ = TextAlignment::Left;
};

}  // namespace engine
