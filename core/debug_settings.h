#pragma once
// Build settings of the debug tools, in one table: the code of taps that
// reveals the log console (16 digits, each 1 to 4) and the number of presses
// of the garage title after which every further press opens the debug panel.
// A data folder may carry "debug.json" to change them, for example
//   {"accessCode": "1234123412341234", "pressCount": 7}
// Each value is checked; a bad one is logged and its default kept.

#include <string>
#include <string_view>

struct DebugSettings {
    std::string accessCode;
    int pressCount;

    static constexpr const char* kFileName = "debug.json";
    static constexpr int kCodeLength = 16;

    // The build's own values.
    static const DebugSettings& defaults();
    // The defaults, with the data folder's file applied when it is there.
    static DebugSettings load();
    static bool isValidCode(std::string_view code);
};

inline const DebugSettings& DebugSettings::defaults() {
    static const DebugSettings table{"4132243113424213", 7};
    return table;
}
