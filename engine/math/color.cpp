/*
 * Converts colours between floats, bytes, HSV and hex text. Hex output goes through Color32, so it
 * shares the clamping and rounding of toByte; hex input is collected as bytes and turned back to
 * floats by Color32's conversion. The HSV pair carries no alpha: RGBToHSV ignores it and HSVToRGB
 * returns 1.
 */
#include "engine/math/color.h"

#include <cmath>

namespace engine {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping first keeps out-of-range channels from wrapping in the cast; 0.5 gives 127.5, which
// rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(mathf::clamp01(v) * 255.0f)); }

void appendHexByte(std::string& s, uint8_t v) {
    static const char kDigits[] = "0123456789ABCDEF";
    s.push_back(kDigits[v >> 4]);
    s.push_back(kDigits[v & 15]);
}
}  // namespace

Color32::Color32(Color c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

Color32 Color32::lerp(Color32 x, Color32 y, float t) {
    t = mathf::clamp01(t);
    auto ch = [t](uint8_t p, uint8_t q) {
        // The cast drops the fraction: halfway from 0 to 255 is 127, not 128.
        return static_cast<uint8_t>(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * t);
    };
    return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
    float mx = mathf::max(mathf::max(c.r, c.g), c.b);
    float mn = mathf::min(mathf::min(c.r, c.g), c.b);
    float d = mx - mn;
    v = mx;
    s = mx > 0.0f ? d / mx : 0.0f;
    if (d <= 0.0f) {
        h = 0.0f;
        return;
    }
    float hh;
    if (mx == c.r)
        hh = (c.g - c.b) / d;
    else if (mx == c.g)
        hh = 2.0f + (c.b - c.r) / d;
    else
        hh = 4.0f + (c.r - c.g) / d;
    hh /= 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, which becomes about
    // 0.917.
    if (hh < 0.0f) hh += 1.0f;
    h = hh;
}

Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0.0f) return {v, v, v, 1.0f};
    // Whole turns are dropped, so a hue of 1.25 acts as 0.25: sector 1, fraction 0.5.
    float hh = (h - std::floor(h)) * 6.0f;
    // The remainder covers a tiny negative hue, whose wrapped value can round up to exactly 6.
    int i = static_cast<int>(hh) % 6;
    float f = hh - std::floor(hh);
    float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0: return {v, t, p, 1.0f};
        case 1: return {q, v, p, 1.0f};
        case 2: return {p, v, t, 1.0f};
        case 3: return {p, q, v, 1.0f};
        case 4: return {t, p, v, 1.0f};
        default: return {v, p, q, 1.0f};
    }
}

bool Color::tryParseHex(std::string_view text, Color& out) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    int v[8] = {};
    for (size_t i = 0; i < n; ++i) {
        v[i] = hexDigit(text[i]);
        if (v[i] < 0) return false;
    }
    uint8_t c[4] = {0, 0, 0, 255};
    if (n <= 4) {
        // Multiplying by 17 doubles the digit: 8 becomes 0x88 and F becomes 255.
        for (size_t i = 0; i < n; ++i) c[i] = static_cast<uint8_t>(v[i] * 17);
    } else {
        for (size_t i = 0; i < n / 2; ++i) c[i] = static_cast<uint8_t>(v[2 * i] * 16 + v[2 * i + 1]);
    }
    out = Color32(c[0], c[1], c[2], c[3]);
    return true;
}

std::string Color::toHexRGB() const {
    Color32 c(*this);
    std::string s;
    appendHexByte(s, c.r);
    appendHexByte(s, c.g);
    appendHexByte(s, c.b);
    return s;
}

std::string Color::toHexRGBA() const {
    std::string s = toHexRGB();
    appendHexByte(s, Color32(*this).a);
    return s;
}

}  // namespace engine
