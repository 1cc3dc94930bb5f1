/*
 * Translates key names to KeyCode values and back. A name is first looked up in a hash table,
 * built once from the irregular names plus the letter, digit, function-key and mouse runs; a name
 * that misses is parsed as a controller button. The reverse direction uses range tests on the
 * number, then scans the irregular names. Both directions rely on those runs staying contiguous in
 * the enum and on joystick codes being 1000 + pad * 20 + button, so reordering KeyCode affects
 * this code too.
 */
#include "engine/platform/key_code.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <unordered_map>

namespace engine {
namespace {

// Names are stored in lower case because keyCodeFromName lower-cases its input before the lookup;
// an entry with a capital letter could not be matched.
struct NamedKey {
    const char* name;
    KeyCode code;
};

// The first name listed for a code is the one keyName returns.
constexpr NamedKey kNamedKeys[] = {
    {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab}, {"return", KeyCode::Return},
    {"enter", KeyCode::KeypadEnter}, {"escape", KeyCode::Escape}, {"space", KeyCode::Space},
    {"delete", KeyCode::Delete}, {"insert", KeyCode::Insert}, {"home", KeyCode::Home}, {"end", KeyCode::End},
    {"page up", KeyCode::PageUp}, {"page down", KeyCode::PageDown},
    {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"[0]", KeyCode::Keypad0}, {"[1]", KeyCode::Keypad1}, {"[2]", KeyCode::Keypad2}, {"[3]", KeyCode::Keypad3},
    {"[4]", KeyCode::Keypad4}, {"[5]", KeyCode::Keypad5}, {"[6]", KeyCode::Keypad6}, {"[7]", KeyCode::Keypad7},
    {"[8]", KeyCode::Keypad8}, {"[9]", KeyCode::Keypad9}, {"[.]", KeyCode::KeypadPeriod},
    {"[/]", KeyCode::KeypadDivide}, {"[*]", KeyCode::KeypadMultiply}, {"[-]", KeyCode::KeypadMinus},
    {"[+]", KeyCode::KeypadPlus},
    {"-", KeyCode::Minus}, {"=", KeyCode::Equals}, {"[", KeyCode::LeftBracket}, {"]", KeyCode::RightBracket},
    {"\\", KeyCode::Backslash}, {";", KeyCode::Semicolon}, {"'", KeyCode::Quote}, {",", KeyCode::Comma},
    {".", KeyCode::Period}, {"/", KeyCode::Slash}, {"`", KeyCode::BackQuote},
    {"left shift", KeyCode::LeftShift}, {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl}, {"right ctrl", KeyCode::RightControl},
    {"left alt", KeyCode::LeftAlt}, {"right alt", KeyCode::RightAlt},
    {"left cmd", KeyCode::LeftCommand}, {"right cmd", KeyCode::RightCommand},
    {"caps lock", KeyCode::CapsLock}, {"pause", KeyCode::Pause}, {"print screen", KeyCode::Print},
};

// Filled on the first call and reused afterwards. emplace keeps an entry that already exists, so a
// name from kNamedKeys wins over a generated one.
const std::unordered_map<std::string, KeyCode>& nameTable() {
    static const std::unordered_map<std::string, KeyCode> table = [] {
        std::unordered_map<std::string, KeyCode> t;
        for (const auto& k : kNamedKeys) t.emplace(k.name, k.code);
        for (int i = 0; i < 26; ++i)
            t.emplace(std::string(1, static_cast<char>('a' + i)),
                      static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i));
        for (int i = 0; i < 10; ++i)
            t.emplace(std::string(1, static_cast<char>('0' + i)),
                      static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i));
        // Function keys are named from 1 but counted from 0: i = 4 gives "f5" and F1 + 4.
        for (int i = 0; i < 12; ++i)
            t.emplace("f" + std::to_string(i + 1), static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i));
        for (int i = 0; i < 7; ++i)
            t.emplace("mouse " + std::to_string(i), static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + i));
        return t;
    }();
    return table;
}

// Accepts only text that is a number from start to end: "12" passes, while "", "2x", "+2" and
// values too large for int fail. A minus sign does parse, so callers check the range themselves.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

KeyCode keyCodeFromName(std::string_view rawName) {
    std::string name(rawName);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto& table = nameTable();
    if (auto it = table.find(name); it != table.end()) return it->second;

    constexpr std::string_view joystick = "joystick ";
    constexpr std::string_view button = "button ";
    std::string_view rest(name);
    if (rest.substr(0, joystick.size()) != joystick) return KeyCode::None;
    rest.remove_prefix(joystick.size());
    int pad = 0;
    // With no number, pad stays 0, meaning any controller. A written number must be 1 to 8, so
    // "joystick 0 button 2" gives None while "joystick button 2" is accepted.
    if (rest.substr(0, button.size()) != button) {
        size_t space = rest.find(' ');
        if (space == std::string_view::npos || !parseInt(rest.substr(0, space), pad)) return KeyCode::None;
        if (pad < 1 || pad > kMaxJoysticks) return KeyCode::None;
        rest.remove_prefix(space + 1);
        if (rest.substr(0, button.size()) != button) return KeyCode::None;
    }
    rest.remove_prefix(button.size());
    int index = 0;
    if (!parseInt(rest, index) || index < 0 || index >= kJoystickButtons) return KeyCode::None;
    return joystickButton(pad, index);
}

// Gives an empty string for None and for numbers that belong to no key, such as those between
// Mouse6 and JoystickButton0.
std::string keyName(KeyCode code) {
    int c = static_cast<int>(code);
    if (c >= static_cast<int>(KeyCode::JoystickButton0)) {
        int offset = c - static_cast<int>(KeyCode::JoystickButton0);
        // Undoes joystickButton: code 1065 has offset 65, so pad 3 and button 5. Offsets from 180
        // up would be pad 9 or higher and get no name.
        int pad = offset / kJoystickButtons;
        int index = offset % kJoystickButtons;
        if (pad > kMaxJoysticks) return "";
        return pad == 0 ? "joystick button " + std::to_string(index)
                        : "joystick " + std::to_string(pad) + " button " + std::to_string(index);
    }
    if (code >= KeyCode::A && code <= KeyCode::Z) return std::string(1, static_cast<char>('a' + (c - static_cast<int>(KeyCode::A))));
    if (code >= KeyCode::Alpha0 && code <= KeyCode::Alpha9)
        return std::string(1, static_cast<char>('0' + (c - static_cast<int>(KeyCode::Alpha0))));
    if (code >= KeyCode::F1 && code <= KeyCode::F12) return "f" + std::to_string(c - static_cast<int>(KeyCode::F1) + 1);
    if (code >= KeyCode::Mouse0 && code <= KeyCode::Mouse6)
        return "mouse " + std::to_string(c - static_cast<int>(KeyCode::Mouse0));
    for (const auto& k : kNamedKeys)
        if (k.code == code) return k.name;
    return "";
}

}  // namespace engine
