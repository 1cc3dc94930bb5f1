/*
 * Turns the game's logging calls into analytics and crash-report SDK calls. Event, screen and
 * property names are first rewritten by Normalise, which decodes the UTF-8, maps each character
 * and encodes it again; an empty result ends the call. Next comes the readiness gate: before the
 * SDK is ready the call is stored as a closure in FirebaseManager's queue and later runs through
 * the same method from the top. Where reserved names are checked, that happens after the gate,
 * just before the SDK is called. The component half waits for the ready event and identifies the
 * user.
 */
#include "services/firebase_analytics_manager.h"

#include <array>

#include "engine/core/log.h"
#include "engine/services/platform_services.h"
#include "services/firebase_manager.h"

namespace {

// Matched exactly, so entries must have the lower-case, underscored form that Normalise produces;
// an entry with a capital would never match a normalised name.
constexpr std::array<const char*, 14> kReservedNames = {
    "app_clear_data",       "app_uninstall",           "app_update",        "error",
    "first_open",           "first_visit",             "in_app_purchase",   "notification_dismiss",
    "notification_foreground", "notification_open",    "notification_receive", "os_update",
    "session_start",        "user_engagement",
};

// One UTF-8 character at `i`: its length in bytes and code point. A byte that
// does not start a well-formed character counts as a character of its own and
// is passed through untouched.
struct Utf8Char {
    // Bytes to step over in the source. It is at least 1 in every result, so a loop that adds it
    // always advances, even over malformed bytes.
    size_t length = 1;
    char32_t codePoint = 0;
    // False for a raw byte; codePoint then holds just that byte and must not be encoded again,
    // since E9 alone would come out as the two bytes C3 A9.
    bool valid = false;
};

// The caller must keep i below s.size(), as the lead byte is read unchecked. The lead's high bits
// give the length and its low bits start the code point: for C3 89 the length is 2, the start is
// 3, and (3 << 6) | 9 makes 0xC9.
Utf8Char readUtf8(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    Utf8Char c{1, lead, lead < 0x80};
    if (lead < 0x80) return c;
    size_t length = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07;
    else return c;
    // A character cut short by the end of the text falls back to single raw bytes; without this
    // test the loop would read past the view.
    if (i + length > s.size()) return c;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return c;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest code point that needs each length, indexed by the length, to refuse overlong forms:
    // C0 80 decodes to 0, below 0x80, so its bytes are passed on singly. Surrogates and values
    // above 0x10FFFF are refused the same way.
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return c;
    return {length, cp, true};
}

// Does no range check, so it must be given only code points that readUtf8 marked valid. U+044F
// takes the two-byte branch: 0xC0 | 0x11 gives D1 and 0x80 | 0x0F gives 8F.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Culture-independent lower case for the alphabets players' names and labels
// come in (Latin, Latin-1, Greek, Cyrillic). Each mapping keeps the encoded
// length, so lower-casing never moves a cut.
char32_t toLowerInvariant(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals and has no lower
    // case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // These lie 0x50 below their small letters, not 0x20: U+0401 becomes U+0451, while U+0410 in
    // the range above becomes U+0430.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

const char* kObsoleteLine =
    "LogEvent(category, value) is obsolete and sends nothing: an event needs a category, an event name within "
    "the category and a value within the event name";

}  // namespace

// --- the name rule -----------------------------------------------------------

size_t FirebaseAnalyticsManager::CutLength(NameKind kind) {
    switch (kind) {
        case NameKind::EventName: return 40;
        case NameKind::EventParameterName: return 40;
        case NameKind::EventParameterValue: return 100;
        case NameKind::UserPropertyName: return 24;
        case NameKind::UserPropertyValue: return 36;
    }
    // Reached only by a value cast from outside the enumeration, which gets the shortest of the
    // limits.
    return 24;
}

// Each character is replaced by exactly one other, so runs are not merged: "Lvl. 3 (Hard)" becomes
// "lvl__3__hard_". Text made only of blanks therefore becomes underscores and passes the callers'
// empty checks.
std::string FirebaseAnalyticsManager::Normalise(std::string_view text, NameKind kind) {
    const size_t cut = CutLength(kind);
    std::string out;
    out.reserve(std::min(text.size(), cut * 4));
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        Utf8Char c = readUtf8(text, i);
        // The SDK counts 16-bit code units: a character beyond the BMP takes two.
        const size_t width = c.valid && c.codePoint >= 0x10000 ? 2 : 1;
        // Stops at the first character that does not fit, without trying narrower ones after it.
        // With 39 of 40 units used, an emoji of width 2 would make 41, so the result ends at 39.
        if (units + width > cut) break;
        units += width;
        if (!c.valid) {
            out += text[i];
        } else {
            char32_t cp = c.codePoint == U' ' ? U'_' : toLowerInvariant(c.codePoint);
            if (cp == U'.' || cp == U'(' || cp == U')') cp = U'_';
            appendUtf8(out, cp);
        }
        i += c.length;
    }
    return out;
}

bool FirebaseAnalyticsManager::IsReserved(const std::string& name) {
    // With debug mode off, or with no manager, the answer is false and the name goes on to the SDK
    // unchecked.
    if (!FirebaseManager::instance || !FirebaseManager::instance->debugMode) return false;
    for (const char* reserved : kReservedNames)
        if (name == reserved) {
            engine::Log::error(name + " is reserved for internal use and cannot be used as an event name!");
            return true;
        }
    return false;
}

// The action must repeat the caller's own call with copied arguments. On false the caller has to
// return at once: the queue now owns the call, and going on would send it twice.
bool FirebaseAnalyticsManager::IsFirebaseInitialised(std::function<void()> action) {
    if (FirebaseManager::IsInitialised()) return true;
    FirebaseManager::AddToInitialiseQueue(std::move(action));
    return false;
}

// --- events ----------------------------------------------------------------

void FirebaseAnalyticsManager::LogEvent(const std::string& eventName) {
    // Normalised ahead of the gate, so an empty name never takes a place in the queue and the
    // closure holds the shortened text.
    const std::string name = Normalise(eventName, NameKind::EventName);
    if (name.empty()) return;
    if (!IsFirebaseInitialised([name] { LogEvent(name); })) return;
    // A reserved name used before the SDK is ready is parked like others and refused, with its
    // error line, only when it is replayed.
    if (IsReserved(name)) return;
    engine::PlatformServices::analytics().logEvent(name, {});
}

void FirebaseAnalyticsManager::LogEvent(const std::string&, const std::string&) { engine::Log::error(kObsoleteLine); }
void FirebaseAnalyticsManager::LogEvent(const std::string&, int) { engine::Log::error(kObsoleteLine); }
void FirebaseAnalyticsManager::LogEvent(const std::string&, int64_t) { engine::Log::error(kObsoleteLine); }
void FirebaseAnalyticsManager::LogEvent(const std::string&, float) { engine::Log::error(kObsoleteLine); }

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory,
                                        const std::vector<engine::AnalyticsParameter>& eventParameters) {
    // Only the category goes through the name rule; the parameters' names and texts must already
    // suit the SDK. The closure copies the vector, so the caller may change its own afterwards.
    const std::string category = Normalise(eventCategory, NameKind::EventName);
    if (category.empty()) return;
    if (!IsFirebaseInitialised([category, eventParameters] { LogEvent(category, eventParameters); })) return;
    if (IsReserved(category)) return;
    engine::PlatformServices::analytics().logEvent(category, eventParameters);
}

namespace {

// The three-part forms share every step but the value's type and its empty check.
template <class Value, class Replay>
void logOneParameter(const std::string& eventCategory, const std::string& eventLabel, Value value, Replay replay) {
    const std::string category = FirebaseAnalyticsManager::Normalise(eventCategory, NameKind::EventName);
    const std::string label = FirebaseAnalyticsManager::Normalise(eventLabel, NameKind::EventParameterName);
    if (category.empty() || label.empty()) return;
    // A text value arrives here already normalised by the caller. Numbers have no empty state, so
    // 0 is sent like any other value.
    if constexpr (std::is_same_v<Value, std::string>) {
        if (value.empty()) return;
    }
    if (!FirebaseManager::IsInitialised()) {
        // Captured by copy, because the caller's strings may be gone when the queue is drained.
        // replay receives the value in its own type and so picks the public overload that the call
        // first came through.
        FirebaseManager::AddToInitialiseQueue([=] { replay(category, label, value); });
        return;
    }
    if (FirebaseAnalyticsManager::IsReserved(category)) return;
    engine::PlatformServices::analytics().logEvent(category, {{label, value}});
}

}  // namespace

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        const std::string& eventValue) {
    logOneParameter(eventCategory, eventLabel, Normalise(eventValue, NameKind::EventParameterValue),
                    [](const std::string& c, const std::string& l, const std::string& v) { LogEvent(c, l, v); });
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        int32_t eventValue) {
    // Widened with its sign: -3 is sent as the 64-bit -3.
    LogEvent(eventCategory, eventLabel, int64_t(eventValue));
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        int64_t eventValue) {
    logOneParameter(eventCategory, eventLabel, eventValue,
                    [](const std::string& c, const std::string& l, int64_t v) { LogEvent(c, l, v); });
}

void FirebaseAnalyticsManager::LogEvent(const std::string& eventCategory, const std::string& eventLabel,
                                        float eventValue) {
    // The double was widened from a float, so the cast back on replay is exact and the second pass
    // sends the same number.
    logOneParameter(eventCategory, eventLabel, double(eventValue),
                    [](const std::string& c, const std::string& l, double v) { LogEvent(c, l, float(v)); });
}

void FirebaseAnalyticsManager::LogScreen(const std::string& screenName) {
    // Cut at 40 like an event name, although it is sent as a parameter value. No reserved-name
    // check follows, since the event's own name is the SDK's constant.
    const std::string name = Normalise(screenName, NameKind::EventName);
    if (name.empty()) return;
    if (!IsFirebaseInitialised([name] { LogScreen(name); })) return;
    engine::PlatformServices::analytics().logEvent(engine::AnalyticsService::kEventScreenView,
                                                   {{engine::AnalyticsService::kParameterScreenName, name}});
}

void FirebaseAnalyticsManager::LogError(const std::string& errorMessage) {
    // The message skips the name rule and has no empty check, so capitals, blanks and its full
    // length are kept.
    if (!IsFirebaseInitialised([errorMessage] { LogError(errorMessage); })) return;
    engine::PlatformServices::crashReports().log(errorMessage);
}

void FirebaseAnalyticsManager::LogException(const std::string& exceptionMessage) {
    if (!IsFirebaseInitialised([exceptionMessage] { LogException(exceptionMessage); })) return;
    engine::PlatformServices::crashReports().recordException(exceptionMessage);
}

void FirebaseAnalyticsManager::SetUserProperty(const std::string& propertyName, const std::string& propertyValue) {
    const std::string name = Normalise(propertyName, NameKind::UserPropertyName);
    const std::string value = Normalise(propertyValue, NameKind::UserPropertyValue);
    // Both halves must survive. Names are cut at 24 units, so two longer names that share their
    // first 24 end up as one property.
    if (name.empty() || value.empty()) return;
    if (!IsFirebaseInitialised([name, value] { SetUserProperty(name, value); })) return;
    if (IsReserved(name)) return;
    engine::PlatformServices::analytics().setUserProperty(name, value);
    engine::PlatformServices::crashReports().setCustomKey(name, value);
}

void FirebaseAnalyticsManager::SetAnalyticsEnabled(bool wantEnabled) {
    // Parked switches replay in call order, so the last of several parked ones stands.
    if (!IsFirebaseInitialised([wantEnabled] { SetAnalyticsEnabled(wantEnabled); })) return;
    engine::PlatformServices::analytics().setCollectionEnabled(wantEnabled);
}

void FirebaseAnalyticsManager::SetCrashlyticsEnabled(bool wantEnabled) {
    if (!IsFirebaseInitialised([wantEnabled] { SetCrashlyticsEnabled(wantEnabled); })) return;
    engine::PlatformServices::crashReports().setCollectionEnabled(wantEnabled);
}

// --- the component -------------------------------------------------------------

void FirebaseAnalyticsManager::awake() {
    // The listener holds a handle, not a bare pointer, so an event that finds the component
    // destroyed does nothing.
    engine::Handle<FirebaseAnalyticsManager> self(this);
    readyToken_ = FirebaseManager::OnFirebaseInitialised.subscribe([self] {
        if (self) self->FirebaseInitialised();
    });
}

void FirebaseAnalyticsManager::onDestroy() { FirebaseManager::OnFirebaseInitialised.unsubscribe(readyToken_); }

void FirebaseAnalyticsManager::FirebaseInitialised() {
    FirebaseManager::OnFirebaseInitialised.unsubscribe(readyToken_);
    // The ready flag is set before this event is raised, so both calls here go straight to the
    // SDK. Parked calls wait for the next frame and are sent with the user id already in place.
    // Without a manager, only the app-open event goes out.
    if (FirebaseManager::instance) SetUserId(FirebaseManager::instance->persistantUserId());
    LogEvent(engine::AnalyticsService::kEventAppOpen);
}

// The id is sent as given, without the name rule, and both services receive the same text.
void FirebaseAnalyticsManager::SetUserId(const std::string& userId) {
    if (!IsFirebaseInitialised([userId] { SetUserId(userId); })) return;
    if (IsReserved(userId)) return;
    engine::PlatformServices::analytics().setUserId(userId);
    engine::PlatformServices::crashReports().setUserId(userId);
}

// Nothing to clear: this class defines no static data, and its parked calls live in
// FirebaseManager's queue, which that class empties.
void FirebaseAnalyticsManager::resetStatics() {}
