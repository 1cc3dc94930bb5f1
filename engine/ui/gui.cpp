/*
 * Draws simple widgets straight into a quad batch and reports button clicks from the calls
 * themselves, with no widget objects kept. updateInput refreshes one shared pointer state,
 * beginFrame sets the batch, the widget calls draw and test against both, and endFrame drops the
 * batch. Skin, tints, font size and pointer are static state that resetStatics restores to
 * defaults.
 */
#include "engine/ui/gui.h"

#include <algorithm>

#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/gui_batch.h"
#include "engine/ui/ui_font.h"

namespace engine {

// These tints multiply into what is drawn: color into everything, contentColor into text only,
// backgroundColor into backgrounds only.
Color Gui::color = Color::white;
Color Gui::contentColor = Color::white;
Color Gui::backgroundColor = Color::white;

namespace {

struct PointerState {
    Vector2 position;       // top-left origin, y down
    Vector2 pressPosition;  // where the current (or last) press began
    bool held = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
};

PointerState& pointer() {
    static PointerState p;
    return p;
}

// Borrowed from the caller between beginFrame and endFrame; while it is null nothing is drawn.
GuiBatch*& target() {
    static GuiBatch* b = nullptr;
    return b;
}

int& lastFontSize() {
    static int s = 14;
    return s;
}

TextSettings settingsFor(const GuiStyle& s, float width) {
    TextSettings t;
    t.fontSize = static_cast<float>(std::max(1, s.fontSize));
    t.alignment = s.alignment;
    // Width 0 means no wrapping. A width of 100 with padding 2 leaves 96, and the floor of 1 keeps
    // a narrow rectangle from giving a zero or negative limit.
    if (s.wordWrap && width > 0.0f) t.maxWidth = std::max(1.0f, width - 2.0f * s.padding);
    return t;
}

}  // namespace

GuiSkin::GuiSkin() {
    box.background = Color(0.1f, 0.1f, 0.1f, 0.6f);
    box.alignment = TextAlignment::Center;
    label.wordWrap = true;
    label.padding = 2.0f;
    button.background = Color(0.25f, 0.25f, 0.25f, 0.85f);
    button.hoverBackground = Color(0.35f, 0.35f, 0.35f, 0.9f);
    button.activeBackground = Color(0.15f, 0.15f, 0.15f, 0.95f);
    button.alignment = TextAlignment::Center;
    button.centerVertically = true;
    textArea.background = Color(0.05f, 0.05f, 0.05f, 0.8f);
    textArea.wordWrap = true;
}

Vector2 GuiStyle::calcSize(std::string_view text) const {
    Vector2 m = TextLayouter::measure(*UIFont::defaultFont(), text, settingsFor(*this, 0.0f), false);
    // The font size is the least height, so empty text still takes up room.
    return {m.x + 2.0f * padding, std::max(m.y, static_cast<float>(fontSize)) + 2.0f * padding};
}

float GuiStyle::calcHeight(std::string_view text, float width) const {
    // Works on a copy so that wrapping can be forced without changing the style.
    GuiStyle wrapped = *this;
    wrapped.wordWrap = true;
    Vector2 m = TextLayouter::measure(*UIFont::defaultFont(), text, settingsFor(wrapped, width), false);
    return std::max(m.y, static_cast<float>(fontSize)) + 2.0f * padding;
}

GuiSkin& Gui::skin() {
    static GuiSkin s;
    return s;
}

void Gui::updateInput() {
    PointerState& p = pointer();
    const float h = static_cast<float>(Screen::height());
    bool down = Input::getMouseButtonDown(0), up = Input::getMouseButtonUp(0);
    Vector3 m = Input::mousePosition();
    // Mouse y is flipped to run downwards: on a screen 600 high, y 590 becomes 10.
    Vector2 pos{m.x, h - m.y};
    // Real touches stand in for the mouse on phones.
    for (const Touch& t : Input::touches()) {
        pos = {t.position.x, h - t.position.y};
        if (t.phase == TouchPhase::Began) down = true;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) up = true;
        break;
    }
    p.position = pos;
    p.downThisFrame = down;
    p.upThisFrame = up;
    // Kept after the release, because button compares it in the frame the press ends.
    if (down) p.pressPosition = pos;
    // A press and release in the same frame leave held false, though upThisFrame still lets button
    // report the click.
    p.held = (p.held || down) && !up;
}

void Gui::beginFrame(GuiBatch* batch) { target() = batch; }
void Gui::endFrame() { target() = nullptr; }

void Gui::resetStatics() {
    pointer() = PointerState();
    target() = nullptr;
    skin() = GuiSkin();
    lastFontSize() = 14;
    color = contentColor = backgroundColor = Color::white;
}

void Gui::drawBackground(const Rect& r, Color c) {
    GuiBatch* b = target();
    c = c * backgroundColor * color;
    if (!b || c.a <= 0.0f) return;
    b->drawQuad(r, nullptr, c);
}

void Gui::drawText(const Rect& r, std::string_view text, const GuiStyle& style, Color tint) {
    GuiBatch* b = target();
    if (!b || text.empty()) return;
    // Kept between calls so that their storage can be reused, one pair for each thread.
    static thread_local std::vector<TaggedChar> chars;
    static thread_local TextLayout layout;
    Color c = style.textColor * contentColor * color * tint;
    // Tag parsing is switched off here, so "[-]" is drawn as written.
    ColorTags::parse(text, c, false, chars);
    TextSettings s = settingsFor(style, r.width);
    TextLayouter::layout(*UIFont::defaultFont(), chars, s, layout);
    const float innerW = r.width - 2.0f * style.padding;
    float x = r.x + style.padding;
    // With a rectangle 100 wide, padding 2 and a layout 40 wide, centring adds (96 - 40) / 2 = 28
    // and right alignment adds 56.
    if (style.alignment == TextAlignment::Center) x += (innerW - layout.width) * 0.5f;
    else if (style.alignment == TextAlignment::Right) x += innerW - layout.width;
    float y = r.y + style.padding;
    if (style.centerVertically) y = r.y + (r.height - layout.height) * 0.5f;
    const Texture* tex = layout.texture.get();
    for (const PlacedGlyph& g : layout.glyphs) {
        Color32 gc(g.color);
        // The v coordinate runs against screen y, so the y0 corners take v1 and the y1 corners
        // take v0.
        GuiVertex q[4] = {
            {{x + g.x0, y + g.y0}, {g.u0, g.v1}, gc},
            {{x + g.x1, y + g.y0}, {g.u1, g.v1}, gc},
            {{x + g.x1, y + g.y1}, {g.u1, g.v0}, gc},
            {{x + g.x0, y + g.y1}, {g.u0, g.v0}, gc},
        };
        b->drawQuad(q, tex);
    }
}

void Gui::box(const Rect& r, std::string_view text) { box(r, text, skin().box); }

void Gui::box(const Rect& r, std::string_view text, const GuiStyle& style) {
    drawBackground(r, style.background);
    drawText(r, text, style, Color::white);
}

void Gui::label(const Rect& r, std::string_view text) { label(r, text, skin().label); }

void Gui::label(const Rect& r, std::string_view text, const GuiStyle& style) {
    drawBackground(r, style.background);
    drawText(r, text, style, Color::white);
}

bool Gui::button(const Rect& r, std::string_view text) { return button(r, text, skin().button); }

bool Gui::button(const Rect& r, std::string_view text, const GuiStyle& style) {
    const PointerState& p = pointer();
    bool over = r.contains(p.position);
    bool pressedHere = r.contains(p.pressPosition);
    Color bg = style.background;
    // An active or hover colour with zero alpha counts as unset and falls through to the next
    // choice.
    if (p.held && pressedHere && over && style.activeBackground.a > 0.0f) bg = style.activeBackground;
    else if (over && style.hoverBackground.a > 0.0f) bg = style.hoverBackground;
    drawBackground(r, bg);
    drawText(r, text, style, Color::white);
    // A click needs both ends of the press inside r, so pressing here and releasing elsewhere
    // gives false. This is tested even when there is no batch to draw into.
    return p.upThisFrame && over && pressedHere;
}

std::string Gui::textArea(const Rect& r, std::string_view text) {
    const GuiStyle& style = skin().textArea;
    drawBackground(r, style.background);
    GuiBatch* b = target();
    if (b) b->setScissor(r);
    drawText(r, text, style, Color::white);
    // Ends the clipping set for this widget, so that it does not carry on into later draws.
    if (b) b->clearScissor();
    return std::string(text);
}

int Gui::fontSize() { return lastFontSize(); }

void Gui::setFontSize(int size) {
    size = std::max(1, size);
    lastFontSize() = size;
    GuiSkin& s = skin();
    // Reaches the four skin styles only; a separate style passed in by a caller keeps its own
    // size.
    s.box.fontSize = s.label.fontSize = s.button.fontSize = s.textArea.fontSize = size;
}

Vector2 Gui::calcSize(std::string_view text) { return skin().label.calcSize(text); }

}  // namespace engine
