// Colour tags, the font and text layout, and labels' overflow rules.

#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/color_tags.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_label.h"

using namespace engine;
using ui_test::UITest;

namespace {

// Checks label text in stages: ColorTags::parse turns a tagged string into coloured characters,
// TextLayouter::layout places them with a UIFont, and a UILabel combines both and emits quads that
// buildBatch collects. Expected results are mostly worked out by hand from the input, so a count
// or colour can be traced back to the string. The LabelTest cases share one label with known
// dimensions, font size and colour. plain reduces parsed characters to a comparable string, with
// '#' standing in for codepoints of 128 and above.
std::string plain(const std::vector<TaggedChar>& chars) {
    std::string s;
    for (const auto& c : chars) s.push_back(c.codepoint < 128 ? static_cast<char>(c.codepoint) : '#');
    return s;
}

const Color kBase(0.2f, 0.4f, 0.6f, 0.8f);
// The alpha repeats that of kBase because a six-digit tag carries no alpha of its own and takes
// the base one.
const Color kRed(0xF8 / 255.0f, 0x36 / 255.0f, 0x36 / 255.0f, 0.8f);

TEST(ColorTags, TagsColourTheirTextAndAreNeverCharacters) {
    std::vector<TaggedChar> out;
    ColorTags::parse("[F83636]GO[-] now", kBase, true, out);
    ASSERT_EQ(plain(out), "GO now");
    EXPECT_EQ(out[0].color, kRed);
    EXPECT_EQ(out[1].color, kRed);
    // Index 2 is the space after the closing tag, so the base colour has to be back before the
    // first visible letter of "now".
    for (size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i].color, kBase) << i;
}

TEST(ColorTags, MalformedOrUnterminatedTagsAreText) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"[F83636", "[F83636"},             // unterminated
        {"[F83636GO", "[F83636GO"},         // unterminated, text follows
        {"[GG0000]x", "[GG0000]x"},         // not hex
        {"[FF00]x", "[FF00]x"},             // too short
        {"[FF0000F]x", "[FF0000F]x"},       // 7 digits
        {"[FF0000FF00]x", "[FF0000FF00]x"}, // 10 digits
        {"[]x", "[]x"},
        {"[", "["},
        {"x[-", "x[-"},
        {"[[FF0000]a", "[a"},               // a stray bracket before a good tag
        {"a[-]b", "ab"},                    // a stray close is a tag with nothing to close
        {"", ""},
    };
    for (const auto& c : cases) {
        std::vector<TaggedChar> out;
        ColorTags::parse(c.text, kBase, true, out);
        EXPECT_EQ(plain(out), c.printed) << c.text;
        // Here the tag after the stray bracket is valid and colours the 'a' red, so the colour
        // check below cannot apply. In the other rows the base colour must survive, which shows
        // that a rejected tag has no effect on colour either.
        if (std::string(c.text) == "[[FF0000]a") continue;
        for (const auto& ch : out) EXPECT_EQ(ch.color, kBase) << c.text;
    }
}

TEST(ColorTags, NestedTagsFormAStackAndAlphaMultiplies) {
    std::vector<TaggedChar> out;
    // Trace: red is pushed for a, green on top of it for b, the first [-] returns to red for c and
    // the second to the base for d. The last tag has eight digits, so it also brings an alpha.
    ColorTags::parse("[FF0000]a[00FF00]b[-]c[-]d[0000FF80]e", kBase, true, out);
    ASSERT_EQ(plain(out), "abcde");
    EXPECT_EQ(out[0].color, Color(1, 0, 0, 0.8f));
    EXPECT_EQ(out[1].color, Color(0, 1, 0, 0.8f));
    EXPECT_EQ(out[2].color, Color(1, 0, 0, 0.8f));
    EXPECT_EQ(out[3].color, kBase);
    // 0x80 is 128, so the tag's alpha 128/255 multiplies the base alpha 0.8 and gives about 0.40
    // instead of replacing it.
    EXPECT_NEAR(out[4].color.a, 0.8f * 128.0f / 255.0f, 1e-4f);
    // "[oops]" is not a valid tag, so strip has to keep it just as parse does.
    EXPECT_EQ(ColorTags::strip("[FF0000]a[00FF00]b[-]c[-]d[0000FF80]e[oops]"), "abcde[oops]");
    EXPECT_EQ(ColorTags::wrap("GO", Color(1, 0, 0)), "[FF0000]GO[-]");
}

TEST(ColorTags, WithoutParsingEveryCharacterIsText) {
    std::vector<TaggedChar> out;
    ColorTags::parse("[F83636]GO[-]", kBase, false, out);
    EXPECT_EQ(plain(out), "[F83636]GO[-]");
}

TEST(ColorTags, BrokenUtf8NeverStallsOrReadsPastTheEnd) {
    // In order: a lead byte with nothing after it, a three-byte sequence cut after two bytes, two
    // bytes that never occur in UTF-8, well-formed text, and an embedded NUL. The last needs the
    // explicit length 3, since a string built from the bare literal would end at the NUL.
    const std::string cases[] = {"\xC3", "ab\xE2\x82", "\xFF\xFE", "\xC3\xA9t\xC3\xA9", std::string("a\0b", 3)};
    for (const auto& c : cases) {
        std::vector<TaggedChar> out;
        ColorTags::parse(c, kBase, true, out);
        // Each character must consume at least one byte, so the byte count is an upper bound
        // however a broken sequence is replaced.
        EXPECT_LE(out.size(), c.size());
    }
    std::vector<TaggedChar> out;
    ColorTags::parse("\xC3\xA9t\xC3\xA9", kBase, true, out);
    // Five bytes make three characters, because each C3 A9 pair decodes to the single codepoint
    // E9.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].codepoint, 0xE9u);
}

TEST(Font, DefaultFontRasterisesMeasuresAndSnapsToAFewFaces) {
    auto font = UIFont::defaultFont();
    ASSERT_TRUE(font->valid()) << "fonts-dejavu-core missing";
    const UIFontFace& face = font->faceFor(24);
    EXPECT_EQ(face.rasterSize(), 24);
    ASSERT_TRUE(face.texture());
    const UIGlyph& a = face.glyph('A');
    EXPECT_TRUE(a.visible);
    EXPECT_GT(a.advance, 8.0f);
    EXPECT_FALSE(face.glyph(' ').visible);
    EXPECT_GT(face.glyph(' ').advance, 0.0f);
    // A character outside the faces draws as '?'.
    EXPECT_EQ(face.glyph(0x4E2D).advance, face.glyph('?').advance);
    // Requested sizes go up to the next available face, 13 to 16, and stop at the largest, so 200
    // gives 64.
    EXPECT_EQ(UIFont::rasterSizeFor(13), 16);
    EXPECT_EQ(UIFont::rasterSizeFor(200), 64);
    // Comparing addresses proves that both sizes share one face object, not merely two equal ones.
    EXPECT_EQ(&font->faceFor(15), &font->faceFor(16));
}

TEST(Font, MissingFontFileFallsBackToTheDefaultWithALogLine) {
    // The capture has to exist before the load, since the message is logged during that call.
    LogCapture log;
    auto font = UIFont::load("/nonexistent/font.ttf");
    EXPECT_EQ(font, UIFont::defaultFont());
    EXPECT_TRUE(log.contains("Font not found: /nonexistent/font.ttf"));
}

TEST(TextLayout, WrapsAtSpacesBreaksLongWordsAndDropsLinesThatDoNotFit) {
    UIFont& font = *UIFont::defaultFont();
    TextSettings s;
    s.fontSize = 20;
    // No width limit is set yet, so this measures the natural width of the text on a single line.
    Vector2 one = TextLayouter::measure(font, "hello world", s);
    EXPECT_FLOAT_EQ(one.y, 20.0f);
    // At 70% of the full width the two words cannot share a line, but either one fits alone, so
    // the only break falls at the space.
    s.maxWidth = one.x * 0.7f;
    TextLayout layout;
    std::vector<TaggedChar> chars;
    ColorTags::parse("hello world", Color::white, true, chars);
    TextLayouter::layout(font, chars, s, layout);
    EXPECT_EQ(layout.lineCount, 2);
    EXPECT_TRUE(layout.wrapped);
    EXPECT_EQ(layout.glyphs.size(), 10u);  // the broken space is not drawn

    // The vector and the layout are reused from above, so parse and layout must replace the old
    // contents. If they appended, the glyph count of 26 below would be exceeded.
    ColorTags::parse("abcdefghijklmnopqrstuvwxyz", Color::white, true, chars);
    s.maxWidth = 60;
    TextLayouter::layout(font, chars, s, layout);
    EXPECT_GT(layout.lineCount, 2);
    EXPECT_LE(layout.width, 60.01f);
    // A word broken in the middle loses no letters, unlike a break at a space, which swallows the
    // space.
    EXPECT_EQ(layout.glyphs.size(), 26u);

    // A third line would need 60, so two lines stay and clipped reports that text was dropped.
    s.maxHeight = 45;  // two lines of 20
    TextLayouter::layout(font, chars, s, layout);
    EXPECT_EQ(layout.lineCount, 2);
    EXPECT_TRUE(layout.clipped);

    // The double newline produces an empty line that still counts: "a", "b", "" and "c" make four.
    ColorTags::parse("a\nb\n\nc", Color::white, true, chars);
    TextSettings n;
    n.fontSize = 10;
    n.spacingY = 2;
    TextLayouter::layout(font, chars, n, layout);
    EXPECT_EQ(layout.lineCount, 4);
    // Each line takes 10 plus 2 of spacing, and the last has no spacing after it: 48 - 2 = 46.
    EXPECT_FLOAT_EQ(layout.height, 4 * 12.0f - 2.0f);
}

// Gives each test a fresh label of 400 by 40 at font size 20, exactly two lines high. The overflow
// and alignment tests take their expected numbers from these values, so changing them here means
// recalculating those.
class LabelTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = makeRoot();
        label = addWidget<UILabel>(root->gameObject(), "label", 400, 40);
        label->setFontSize(20);
        label->setColor(kBase);
    }
    UIRoot* root = nullptr;
    UILabel* label = nullptr;
};

TEST_F(LabelTest, TaggedWordDrawsRedAndTheRestInTheLabelColour) {
    label->setText("[F83636]GO[-] now");
    EXPECT_EQ(label->characterCount(), 6u);
    EXPECT_EQ(label->processedText(), "GO now");
    GuiBatch batch = buildBatch();
    // Five visible glyphs (the space has none), four vertices each, in reading order.
    ASSERT_EQ(batch.quadCount(), 5u);
    const auto& v = batch.vertices();
    // Vertices hold 8-bit colours, so the float colours are converted the same way before they are
    // compared.
    Color32 red(kRed), base(kBase);
    for (int q = 0; q < 5; ++q)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v[q * 4 + k].color, q < 2 ? red : base) << "glyph " << q;
    // Glyphs sit left to right.
    EXPECT_LT(v[0].position.x, v[4].position.x);
    // Quad q starts at vertex q * 4, so 4 and 16 belong to the second and the last glyph.
    EXPECT_LT(v[4].position.x, v[16].position.x);
}

TEST_F(LabelTest, MalformedTagsDrawAsTextAndNothingBreaks) {
    const char* texts[] = {"[F83636GO", "[zzzzzz]x", "[-][-][-]", "[FF0000]never closed", "[", "]]]][[[["};
    for (const char* t : texts) {
        label->setText(t);
        GuiBatch batch = buildBatch();
        size_t visible = 0;
        // The expected number of quads is what strip leaves, minus spaces: "[-][-][-]" gives 0 and
        // "[FF0000]never closed" gives 11. Counting bytes as characters works because the texts
        // are plain ASCII.
        for (char c : ColorTags::strip(t))
            if (c != ' ') ++visible;
        EXPECT_EQ(batch.quadCount(), visible) << t;
    }
    label->setSupportEncoding(false);
    label->setText("[F83636]GO[-]");
    // With encoding off the tags count as text: 8 for "[F83636]", 2 for "GO" and 3 for "[-]".
    EXPECT_EQ(label->characterCount(), 13u);
}

TEST_F(LabelTest, ColourChangesRetintWithoutLosingTagColours) {
    label->setText("[00FF00]a[-]b");
    // Building once first means the label has already processed its text when the alpha changes,
    // so the colours checked below must be refreshed ones.
    buildBatch();
    label->setAlpha(0.5f);
    auto chars = label->characters();
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(chars[1].color, kBase.withAlpha(0.5f));
}

TEST_F(LabelTest, OverflowRules) {
    const std::string longText =
        "the quick brown fox jumps over the lazy dog, again and again and again, until the line runs out";
    label->setText(longText);

    // The text is too long for two lines at size 20, so the font size must drop until both width
    // and height fit the label.
    label->setOverflow(UILabelOverflow::ShrinkContent);
    EXPECT_LT(label->finalFontSize(), 20.0f);
    EXPECT_LE(label->printedSize().y, 40.01f);
    EXPECT_LE(label->printedSize().x, 400.01f);

    label->setOverflow(UILabelOverflow::ClampContent);
    EXPECT_EQ(label->finalFontSize(), 20.0f);
    EXPECT_EQ(label->lineCount(), 2);  // two 20 px lines fill the 40 px; the rest is dropped
    EXPECT_TRUE(label->layout().clipped);

    // The width stays as the wrapping limit and only the height follows the number of lines.
    label->setOverflow(UILabelOverflow::ResizeHeight);
    EXPECT_EQ(label->width(), 400.0f);
    EXPECT_GE(label->height(), 40.0f);
    EXPECT_GT(label->lineCount(), 1);

    // The label now takes its size from the text: the printed width rounded up, and one line of 20
    // in height.
    label->setOverflow(UILabelOverflow::ResizeFreely);
    label->setText("short");
    label->printedSize();
    EXPECT_EQ(label->lineCount(), 1);
    EXPECT_FLOAT_EQ(label->width(), std::ceil(label->printedSize().x));
    EXPECT_FLOAT_EQ(label->height(), 20.0f);

    // Text that fits does not shrink.
    label->setOverflow(UILabelOverflow::ShrinkContent);
    // ResizeFreely has changed the label's own dimensions, so the original box is restored before
    // the shrink rule is tried again.
    label->setDimensions(400, 40);
    EXPECT_EQ(label->finalFontSize(), 20.0f);
}

TEST_F(LabelTest, AlignmentAndPivotPlaceTheTextInTheRectangle) {
    label->setText("abc");
    label->setOverflow(UILabelOverflow::ClampContent);
    label->setPivot(UIPivot::Center);
    struct Case {
        UILabelAlignment alignment;
        float expectLeft, expectRight;  // screen x where the text must start / end (within a few px)
    };
    // The label spans 440 .. 840 on the 1280 wide screen.
    float w = label->printedSize().x;
    const Case cases[] = {
        {UILabelAlignment::Left, 440, 440 + w},
        {UILabelAlignment::Right, 840 - w, 840},
        {UILabelAlignment::Center, 640 - w / 2, 640 + w / 2},
    };
    for (const auto& c : cases) {
        label->setAlignment(c.alignment);
        auto b = ui_test::boundsOf(buildBatch());
        EXPECT_NEAR(b.x0, c.expectLeft, 3.0f);
        EXPECT_NEAR(b.x1, c.expectRight, 3.0f);
        EXPECT_NEAR((b.y0 + b.y1) / 2, 360.0f, 6.0f);  // centred vertically by the pivot
    }
    // The pivot point stays at the screen centre (640, 360), so the rectangle now extends 400 to
    // the right and 40 down from it.
    label->setPivot(UIPivot::TopLeft);  // rectangle now 640..1040 x, 360..400 y (screen)
    label->setAlignment(UILabelAlignment::Automatic);
    auto b = ui_test::boundsOf(buildBatch());
    // Automatic alignment follows the pivot, so a left pivot starts the text at the left edge.
    EXPECT_NEAR(b.x0, 640.0f, 3.0f);
    EXPECT_GE(b.y0, 360.0f);
    EXPECT_LT(b.y0, 370.0f);
}

}  // namespace

namespace {

TEST_F(LabelTest, TextIsRasterisedAtTheSizeItShowsOnScreen) {
    label->setText("LAP 1/3");
    buildBatch();
    ASSERT_TRUE(label->layout().texture);
    EXPECT_EQ(label->layout().texture->name, "DejaVuSans-20");
    Vector2 size720 = label->printedSize();
    // Text of size 20 needs 30 screen pixels here, and the face sizes step up from there to 32,
    // hence the texture name below.
    Screen::setSize(1920, 1080);  // 1.5 screen pixels per virtual pixel: 30 px text
    buildBatch();
    EXPECT_EQ(label->layout().texture->name, "DejaVuSans-32");
    // The layout itself stays in virtual pixels.
    EXPECT_NEAR(label->printedSize().x, size720.x, 0.5f);
}

}  // namespace

// Inline symbols: ":star:" in a label is a sprite of the atlas, one line high,
// drawn with the atlas texture after the glyphs; a word the set does not draw
// stays text.
TEST_F(LabelTest, SymbolWordsDrawAsAtlasSpritesInlineWithTheText) {
    std::vector<UISpriteImage> images;
    images.push_back(UISpriteImage::solid("star_on", 16, 16, Color32(255, 220, 0, 255)));
    images.push_back(UISpriteImage::solid("wide", 32, 16, Color32(90, 90, 90, 255)));
    auto set = std::make_shared<UILabelSymbols>();
    set->atlas = UIAtlas::build(std::move(images), "symbols");
    // ":gone:" is a known word whose sprite is absent from the atlas, which is a different case
    // from an unknown word.
    set->symbols = {{":star:", "star_on"}, {":wide:", "wide"}, {":gone:", "no_such_sprite"}};
    label->setSymbols(set);

    label->setText("[F83636]:star:[-]ab:wide:");
    EXPECT_EQ(label->characterCount(), 4u) << "each symbol counts as one character";
    const TextLayout& layout = label->layout();
    ASSERT_EQ(layout.symbols.size(), 2u);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    // One font size (20) high; as wide as the sprite's aspect makes it.
    EXPECT_FLOAT_EQ(layout.symbols[0].x1 - layout.symbols[0].x0, 20.0f);
    EXPECT_FLOAT_EQ(layout.symbols[0].y1 - layout.symbols[0].y0, 20.0f);
    // The sprite is 32 by 16, twice as wide as high, so at a height of 20 it takes 40.
    EXPECT_FLOAT_EQ(layout.symbols[1].x1 - layout.symbols[1].x0, 40.0f);
    // Reading order: the star, then the glyphs, then the wide symbol.
    EXPECT_LE(layout.symbols[0].x1, layout.glyphs[0].x0 + 0.01f);
    EXPECT_GE(layout.symbols[1].x0, layout.glyphs[1].x1 - 0.01f);

    GuiBatch batch = buildBatch();
    ASSERT_EQ(batch.quadCount(), 4u);
    ASSERT_EQ(batch.commands().size(), 2u) << "glyphs from the font, symbols from the atlas";
    EXPECT_EQ(batch.commands()[1].texture, set->atlas->texture().get());
    // Two symbol quads with six indices each.
    EXPECT_EQ(batch.commands()[1].indexCount, 12u);
    // Symbols keep their sprite colours (a red tag does not tint them) and the label's alpha.
    const auto& v = batch.vertices();
    // A command gives a range of indices, not vertices, so the symbol's first vertex has to be
    // looked up through the index buffer.
    const uint32_t firstSymbolVertex = batch.indices()[batch.commands()[1].firstIndex];
    EXPECT_EQ(v[firstSymbolVertex].color, Color32(255, 255, 255, Color32(kBase).a));

    // A word whose sprite is missing, a partial word and a set switched off all stay text.
    label->setText(":gone: :sta");
    // Six characters for ":gone:", one space and four for ":sta".
    EXPECT_EQ(label->characterCount(), 11u);
    EXPECT_TRUE(label->layout().symbols.empty());
    label->setSymbols(nullptr);
    label->setText(":star:");
    EXPECT_EQ(label->characterCount(), 6u);
}
