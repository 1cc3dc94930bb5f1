#pragma once
// Colour tags and number formats for widget text. The palette of the game's
// messages lives here, so every subsystem colours its texts alike.

#include <string>

#include "engine/scene/component.h"

class TT : public engine::ComponentOf<TT> {
public:
    static const std::string startTag;     // "["
    static const std::string endStartTag;  // "]"
    static const std::string closeTag;     // "[-]"

    static std::string red(const std::string& text) { return wrap("F83636", text); }
    static std::string green(const std::string& text) { return wrap("40EE40", text); }
    static std::string green(int value) { return green(std::to_string(value)); }
    // A warm gold, not blue: the blue of the palette is realBlue.
    static std::string blue(const std::string& text) { return wrap("DFC960", text); }
    static std::string blue(int value) { return blue(std::to_string(value)); }
    static std::string realBlue(const std::string& text) { return wrap("6464DF", text); }
    static std::string realBlue(int value) { return realBlue(std::to_string(value)); }
    static std::string yellow(const std::string& text) { return wrap("E5E500", text); }
    static std::string white(const std::string& text) { return wrap("FFFFFF", text); }
    static std::string black(const std::string& text) { return wrap("000000", text); }
    // The faded third line of the HUD's flash queue.
    static std::string alpha(const std::string& text) { return wrap("88FFFFFF", text); }

    // Grouped, at most two decimals, always with a decimal point: 0 -> "0.0",
    // 0.5 -> "0.5", 1234.5 -> "1,234.5". Invariant culture, whatever the locale.
    static std::string formatDistance(float inVal);

private:
    static std::string wrap(const char* colour, const std::string& text) {
        return startTag + colour + endStartTag + text + closeTag;
    }
};
