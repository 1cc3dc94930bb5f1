/*
 * Turns TrueType files into glyph atlases on demand. load and defaultFont read a file's bytes, and
 * init hands them to stb_truetype; faceFor then snaps a requested size to a raster size and has
 * buildFace pack the atlas the first time that size is needed. The bytes must live as long as the
 * font, because stb keeps a pointer into them and later faces are packed from them. Faces are
 * cached per font and the default font in one static slot, with no locking.
 */
#include "engine/ui/ui_font.h"

#include <fstream>
#include <iterator>

#include "engine/core/log.h"

// Private copies: static linkage keeps them from clashing with any other
// module's stb implementation. Static linkage also makes every stb function
// this file leaves unused a warning, hence the pragma (it must stay in force to
// the end of the file, where the compiler reports them).
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include "stb_rect_pack.h"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

namespace engine {

namespace {

// Must stay in ascending order: rasterSizeFor takes the first entry that is large enough, and the
// last one is the cap.
constexpr int kRasterSizes[] = {12, 16, 20, 24, 32, 40, 48, 64};

// Typographic marks the game's texts may carry beyond Latin-1.
constexpr char32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                         0x2022, 0x2026, 0x20AC, 0x2122, 0xFFFD};

std::shared_ptr<UIFont>& defaultSlot() {
    static std::shared_ptr<UIFont> font;
    return font;
}

// An empty file counts as a failure, so init is not handed an empty buffer.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

}  // namespace

struct UIFont::Info {
    stbtt_fontinfo font{};
};

// Defined here because destroying info_ needs the complete Info type, which the header only
// declares.
UIFont::~UIFont() = default;

const UIGlyph& UIFontFace::glyph(char32_t cp) const {
    if (cp < 256) {
        const UIGlyph& g = latin_[cp];
        // A zero advance marks a slot buildFace left unfilled, such as code 133 between the two
        // packed ranges, and gives the missing glyph. Code 0 is exempt and returns its own slot.
        if (g.advance > 0 || cp == 0) return g;
        return missing_;
    }
    auto it = extra_.find(cp);
    return it != extra_.end() ? it->second : missing_;
}

int UIFont::rasterSizeFor(float fontSize) {
    // 12 stays 12, 17.5 gives 20, and 100 passes every entry and falls through to 64.
    for (int s : kRasterSizes)
        if (fontSize <= static_cast<float>(s)) return s;
    return kRasterSizes[std::size(kRasterSizes) - 1];
}

bool UIFont::init(std::vector<uint8_t> data, std::string name) {
    name_ = std::move(name);
    data_ = std::move(data);
    info_ = std::make_unique<Info>();
    int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    // After a failure the object is still usable: valid_ stays false and buildFace makes blank
    // faces.
    valid_ = offset >= 0 && stbtt_InitFont(&info_->font, data_.data(), offset) != 0;
    return valid_;
}

std::shared_ptr<UIFont> UIFont::defaultFont() {
    auto& slot = defaultSlot();
    if (slot) return slot;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<UIFont> font(new UIFont());
    std::vector<uint8_t> data;
    if (!readFile(kDefaultPath, data)) {
        Log::error(std::string("Font not found: ") + kDefaultPath);
        font->name_ = "blank";
    } else if (!font->init(std::move(data), "DejaVuSans")) {
        Log::error(std::string("Font could not be read: ") + kDefaultPath);
        font->name_ = "blank";
    }
    // Stored even when loading failed, so the error is logged once and the blank font is reused
    // until resetStatics.
    slot = font;
    return slot;
}

std::shared_ptr<UIFont> UIFont::load(const std::filesystem::path& path) {
    std::vector<uint8_t> data;
    if (!readFile(path, data)) {
        Log::error("Font not found: " + path.string());
        return defaultFont();
    }
    // Loaded fonts are not cached: loading the same path twice gives two fonts, each with its own
    // atlases.
    std::shared_ptr<UIFont> font(new UIFont());
    if (!font->init(std::move(data), path.stem().string())) {
        Log::error("Font could not be read: " + path.string());
        return defaultFont();
    }
    return font;
}

// Fonts still held elsewhere stay alive; the next defaultFont call reads the file again.
void UIFont::resetStatics() { defaultSlot().reset(); }

const UIFontFace& UIFont::faceFor(float fontSize) {
    int size = rasterSizeFor(fontSize);
    // Each face sits behind a unique_ptr, so references handed out earlier stay valid when the map
    // grows.
    auto& slot = faces_[size];
    if (!slot) {
        slot = std::make_unique<UIFontFace>();
        buildFace(*slot, size);
    }
    return *slot;
}

void UIFont::buildFace(UIFontFace& face, int size) {
    face.rasterSize_ = size;
    const float px = static_cast<float>(size);
    if (!valid_) {
        // Blank stand-in: keeps layout sensible with nothing to draw.
        face.ascent_ = px * 0.8f;
        face.descent_ = -px * 0.2f;
        face.texture_ = Texture2D::whiteTexture();
        for (int c = 32; c < 256; ++c) face.latin_[c].advance = px * 0.5f;
        face.missing_.advance = px * 0.5f;
        return;
    }

    // The scale makes ascent minus descent equal px, so the two metrics below add up to the raster
    // size.
    float scale = stbtt_ScaleForPixelHeight(&info_->font, px);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
    face.ascent_ = ascent * scale;
    face.descent_ = descent * scale;

    // Packs 32 to 126 and 160 to 255. The control codes between them keep a zero advance, which
    // glyph() relies on.
    constexpr int kAsciiFirst = 32, kAsciiCount = 95, kLatinFirst = 160, kLatinCount = 96;
    constexpr int kExtraCount = static_cast<int>(std::size(kExtraCodepoints));
    std::vector<stbtt_packedchar> ascii(kAsciiCount), latin(kLatinCount), extra(kExtraCount);
    std::vector<int> extraCodes(kExtraCodepoints, kExtraCodepoints + kExtraCount);
    // Zeroing matters: a null code point array tells stb to use the first code point and the count
    // instead.
    stbtt_pack_range ranges[3] = {};
    ranges[0].font_size = px;
    ranges[0].first_unicode_codepoint_in_range = kAsciiFirst;
    ranges[0].num_chars = kAsciiCount;
    ranges[0].chardata_for_range = ascii.data();
    ranges[1].font_size = px;
    ranges[1].first_unicode_codepoint_in_range = kLatinFirst;
    ranges[1].num_chars = kLatinCount;
    ranges[1].chardata_for_range = latin.data();
    ranges[2].font_size = px;
    ranges[2].array_of_unicode_codepoints = extraCodes.data();
    ranges[2].num_chars = kExtraCount;
    ranges[2].chardata_for_range = extra.data();

    // Grow the atlas until every glyph fits (256 px holds the small faces).
    std::vector<unsigned char> bitmap;
    // Doubled at the top of the loop, so the sizes tried are 256, 512, 1024, 2048 and 4096.
    // Afterwards w and h hold the last size tried, which the code below uses.
    int w = 128, h = 128;
    bool packed = false;
    while (!packed && w <= 2048) {
        w *= 2;
        h = w;
        bitmap.assign(static_cast<size_t>(w) * h, 0);
        stbtt_pack_context ctx;
        // The one pixel of padding keeps filtered sampling from picking up a neighbouring glyph.
        if (!stbtt_PackBegin(&ctx, bitmap.data(), w, h, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&ctx, 1, 1);
        packed = stbtt_PackFontRanges(&ctx, data_.data(), 0, ranges, 3) != 0;
        stbtt_PackEnd(&ctx);
    }
    if (!packed) Log::error("Font atlas overflow: " + name_ + " at " + std::to_string(size));

    // White texels with the glyph's coverage as alpha, flipped so row 0 is the bottom.
    std::vector<Color32> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(h - 1 - y) * w + x] = Color32(255, 255, 255, bitmap[static_cast<size_t>(y) * w + x]);
    face.texture_ = std::make_shared<Texture2D>(w, h, std::move(pixels));
    face.texture_->name = name_ + "-" + std::to_string(size);
    face.texture_->wrapMode = TextureWrapMode::Clamp;

    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Atlas rows count down from the top, so v is mirrored to match the flipped pixels: with h
    // 256, a glyph on rows 32 to 64 gets v0 0.75 and v1 0.875.
    auto convert = [&](const stbtt_packedchar& pc) {
        UIGlyph g;
        g.x0 = pc.xoff;
        g.y0 = pc.yoff;
        g.x1 = pc.xoff2;
        g.y1 = pc.yoff2;
        g.u0 = pc.x0 / fw;
        g.u1 = pc.x1 / fw;
        g.v0 = 1.0f - pc.y1 / fh;  // bottom of the glyph
        g.v1 = 1.0f - pc.y0 / fh;  // top
        g.advance = pc.xadvance;
        g.visible = pc.x1 > pc.x0 && pc.y1 > pc.y0;
        return g;
    };
    for (int i = 0; i < kAsciiCount; ++i) face.latin_[kAsciiFirst + i] = convert(ascii[i]);
    for (int i = 0; i < kLatinCount; ++i) face.latin_[kLatinFirst + i] = convert(latin[i]);
    for (int i = 0; i < kExtraCount; ++i) face.extra_[kExtraCodepoints[i]] = convert(extra[i]);
    // Tab lies outside the packed ranges, so it borrows the space and advances four times as far.
    // This and the missing glyph must follow the loops that fill their sources.
    face.latin_['\t'] = face.latin_[' '];
    face.latin_['\t'].advance *= 4.0f;
    face.missing_ = face.latin_['?'];
}

}  // namespace engine
