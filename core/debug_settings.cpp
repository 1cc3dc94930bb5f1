/*
 * Starts from a copy of the built-in table and lays the values of an optional JSON file over it.
 * Reading, parsing and the values are checked in turn, and a failure leaves the defaults in place,
 * so callers get usable settings either way.
 */
#include "core/debug_settings.h"

#include "engine/core/log.h"
#include "engine/services/data_files.h"
#include "engine/services/json_reader.h"

bool DebugSettings::isValidCode(std::string_view code) {
    // The console's taps type the digits 1 to 4 and nothing else, so a code of another length or
    // with another character could never be entered.
    if (code.size() != kCodeLength) return false;
    for (char c : code)
        if (c < '1' || c > '4') return false;
    return true;
}

DebugSettings DebugSettings::load() {
    DebugSettings settings = defaults();
    if (!engine::DataFiles::exists(kFileName)) return settings;
    std::string error;
    const std::optional<std::string> text = engine::DataFiles::readText(kFileName, &error);
    if (!text) {
        engine::Log::warning(std::string("Debug settings ") + kFileName + " could not be read (" + error +
                             "); defaults kept");
        return settings;
    }
    const std::optional<engine::JsonDocument> doc = engine::JsonDocument::parse(*text, &error);
    if (!doc || !doc->root().isObject()) {
        // The parser's message is added just when parsing failed; valid JSON that is not an
        // object, such as a list, has none.
        engine::Log::warning(std::string("Debug settings ") + kFileName + " is not a JSON object" +
                             (doc ? "" : " (" + error + ")") + "; defaults kept");
        return settings;
    }
    const engine::JsonNode root = doc->root();
    // The two keys are checked apart, so a bad code does not cost a good pressCount.
    if (root.has("accessCode")) {
        const std::optional<std::string> code = root["accessCode"].string();
        if (code && isValidCode(*code))
            settings.accessCode = *code;
        else
            engine::Log::warning("Debug settings: accessCode must be 16 digits from 1 to 4; default kept");
    }
    if (root.has("pressCount")) {
        const std::optional<int64_t> count = root["pressCount"].int64();
        if (count && *count >= 0 && *count <= 1000)
            settings.pressCount = static_cast<int>(*count);
        else
            engine::Log::warning("Debug settings: pressCount must be a whole number from 0 to 1000; default kept");
    }
    return settings;
}
