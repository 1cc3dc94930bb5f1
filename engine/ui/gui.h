#pragma once
// Gui: the immediate-mode GUI of the debug tools. Called from a component's
// onGui (the UI system runs those after the cameras and the widget trees);
// each call draws at once into the overlay and, for buttons, answers whether
// the control was clicked this frame. Rectangles are screen pixels from the
// top-left corner, y down. Text is drawn as written (no colour tags).
//
//   void onGui() override {
//       Gui::label({10, 70, 400, 20}, "Logger active.");
//       if (Gui::button({w - 110, 60, 100, 40}, "Close")) close();
//   }

#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/rect.h"
#include "engine/ui/text_layout.h"

namespace engine {

class GuiBatch;

struct GuiStyle {
    int fontSize = 14;
    Color textColor = Color::white;
    TextAlignment alignment = TextAlignment::Left;
    bool centerVertically = false;
    bool wordWrap = false;
    // Plain-colour backgrounds; alpha 0 draws none.
    Color background = Color::clear;
    Color hoverBackground = Color::clear;
    Color activeBackground = Color::clear;
    float padding = 4.0f;

    // Text plus padding, one line unless it holds newlines.
    Vector2 calcSize(std::string_view text) const;
    // Height of the text wrapped at `width` (padding included).
    float calcHeight(std::string_view text, float width) const;
};

struct GuiSkin {
    GuiStyle box;
    GuiStyle label;
    GuiStyle button;
    GuiStyle textArea;
    GuiSkin();
};

class Gui {
public:
    static GuiSkin& skin();
    // Multiplies every control; contentColor the text, backgroundColor the backgrounds.
    static Color color;
    static Color contentColor;
    static Color backgroundColor;

    static void box(const Rect& r, std::string_view text = {});
    static void box(const Rect& r, std::string_view text, const GuiStyle& style);
    static void label(const Rect& r, std::string_view text);
    static void label(const Rect& r, std::string_view text, const GuiStyle& style);
    // True in the frame the pointer is let go inside the rectangle after
    // being pressed inside it.
    static bool button(const Rect& r, std::string_view text);
    static bool button(const Rect& r, std::string_view text, const GuiStyle& style);
    // A read-only multi-line text box (the debug tools show logs in it); returns the text.
    static std::string textArea(const Rect& r, std::string_view text);

    // The font size of every style of the skin (the last one set).
    static int fontSize();
    static void setFontSize(int size);
    // Size of a text in the label style.
    static Vector2 calcSize(std::string_view text);

    // --- frame plumbing (the UI system) ----------------------------------------------
    // Reads this frame's pointer (after input is read).
    static void updateInput();
    // Controls draw into `batch` until endFrame; outside, they only answer clicks.
    static void beginFrame(GuiBatch* batch);
    static void endFrame();
    static void resetStatics();

private:
    static void drawText(const Rect& r, std::string_view text, const GuiStyle& style, Color tint);
    static void drawBackground(const Rect& r, Color c);
};

}  // namespace engine
