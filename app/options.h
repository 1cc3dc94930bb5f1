/*
 * Turns the command line into an Options value or a one-line error. The argc/argv overload drops
 * the program name and passes the rest to the vector overload, which walks the arguments left to
 * right and stops at the first error. The helpers in detail check numbers and server addresses and
 * make rejected text fit to echo. Values are stored as they are parsed, so a failed result can
 * hold half-filled options: check ok() before reading them.
 */
#pragma once
// The citydrive executable's command line. Header-only so the tests parse
// exactly what main does.

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace citydrive_app {

struct Options {
    bool headless = false;
    bool offscreen = false;
    std::string screenshot;  // empty: none
    long long frames = -1;   // -1: until quit
    std::filesystem::path dataDir;  // empty: the default
    // Tells an explicit "--seed 0" from no seed at all, as seed is 0 in both cases.
    bool hasSeed = false;
    uint32_t seed = 0;
    bool help = false;
    // The cross-promotion server for feeds and images, "https://HOST[:PORT]"; empty: the built-in one.
    std::string promoServer;
    // The store the build targets: "googleplay", "amazon", "portal" or "notspecified"; empty: the built-in one.
    std::string store;
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the command line is good
    bool ok() const { return error.empty(); }
};

inline const char* usage() {
    return "Usage: citydrive [options]\n"
           "  --headless         no window, no drawing, no audio device\n"
           "  --offscreen        draw with the software renderer, no window\n"
           "  --screenshot FILE  write a PNG of the last frame drawn\n"
           "  --frames N         quit after N frames\n"
           "  --data-dir DIR     where preferences and caches live\n"
           "                     (default $XDG_DATA_HOME/citydrive, else ~/.local/share/citydrive)\n"
           "  --seed N           seed the random generator (0 .. 4294967295)\n"
           "  --promo-server URL cross-promotion feeds and images from https://HOST[:PORT]\n"
           "  --store STORE      the store this build targets: googleplay, amazon, portal\n"
           "                     or notspecified (default googleplay)\n"
           "  --help             this text\n";
}

namespace detail {
// The whole text has to be the number: "12x" stops at the x, so end falls short and it is refused.
// from_chars also takes no leading space or plus sign, and a value too large for T comes back as
// an error instead of wrapping.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}


// Echoed arguments stay on one line whatever they hold.
inline std::string printable(const std::string& text) {
    std::string out;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
    // into '?', spoiling UTF-8 text.
    for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    // Counted in bytes: 81 become the first 77 plus three dots, 80 in all.
    return out.size() > 80 ? out.substr(0, 77) + "..." : out;
}
// "https://HOST[:PORT]" with a plain host name or IPv4 address, an optional
// port 1..65535 and nothing after it but an optional "/".
inline bool isServerAddress(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    // substr clamps, so a text shorter than the scheme just compares unequal. The match is
    // case-sensitive.
    if (url.substr(0, kScheme.size()) != kScheme) return false;
    std::string_view rest = url.substr(kScheme.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    const size_t colon = rest.find(':');
    const std::string_view host = rest.substr(0, colon);
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    if (colon == std::string_view::npos) return true;
    unsigned port = 0;
    // An empty port ("host:") and a second colon ("host:1:2") both fail in parseNumber; 65536
    // parses and is stopped by the range.
    return parseNumber(rest.substr(colon + 1), port) && port >= 1 && port <= 65535;
}
}  // namespace detail

// A repeated option overwrites the earlier value, so the last one wins.
inline ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size() && r.ok(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first '=', so the value may hold more of them. "--frames=10" becomes
            // "--frames" and "10".
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        // Takes the inline value, or else the next argument, moving i past it so the loop does not
        // read it as an option. A next argument starting with "--" counts as a missing value; such
        // a value must be given inline. "--frames -5" does get through, and is refused by the
        // range check instead.
        auto needValue = [&](std::string& into) {
            if (inlineValue) {
                into = value;
            } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                into = args[++i];
            } else {
                r.error = detail::printable(arg) + " needs a value";
                return false;
            }
            // Catches "--store=" as well as an empty argument after the option.
            if (into.empty()) {
                r.error = detail::printable(arg) + " needs a value";
                return false;
            }
            return true;
        };
        auto noValue = [&] {
            if (inlineValue) r.error = detail::printable(arg) + " takes no value";
            return !inlineValue;
        };
        if (arg == "--headless") {
            if (noValue()) o.headless = true;
        } else if (arg == "--offscreen") {
            if (noValue()) o.offscreen = true;
        } else if (arg == "--help" || arg == "-h") {
            if (noValue()) o.help = true;
        } else if (arg == "--screenshot") {
            needValue(o.screenshot);
        } else if (arg == "--data-dir") {
            std::string dir;
            if (needValue(dir)) o.dataDir = dir;
        } else if (arg == "--frames") {
            std::string n;
            // needValue comes first so that a missing value keeps its own message rather than
            // being reported as a bad number.
            if (needValue(n) && (!detail::parseNumber(n, o.frames) || o.frames < 0))
                r.error = "--frames needs a whole number >= 0, not \"" + detail::printable(n) + "\"";
        } else if (arg == "--seed") {
            std::string n;
            if (needValue(n)) {
                if (detail::parseNumber(n, o.seed))
                    o.hasSeed = true;
                else
                    r.error = "--seed needs a whole number in 0..4294967295, not \"" + detail::printable(n) + "\"";
            }
        } else if (arg == "--promo-server") {
            if (needValue(o.promoServer) && !detail::isServerAddress(o.promoServer))
                r.error = "--promo-server needs https://HOST[:PORT], not \"" + detail::printable(o.promoServer) + "\"";
        } else if (arg == "--store") {
            if (needValue(o.store) && o.store != "googleplay" && o.store != "amazon" && o.store != "portal" &&
                o.store != "notspecified")
                r.error = "--store needs googleplay, amazon, portal or notspecified, not \"" +
                          detail::printable(o.store) + "\"";
        } else {
            // Echoes args[i], not arg, which has lost anything from '=' on.
            r.error = "unknown option \"" + detail::printable(args[i]) + "\" (try --help)";
        }
    }
    // Checked after the loop so the order of the two flags does not matter, and only when no
    // earlier error would be overwritten. It applies even when --help is given.
    if (r.ok() && o.headless && o.offscreen) r.error = "--headless and --offscreen exclude each other";
    return r;
}

inline ParseResult parseOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args);
}

}  // namespace citydrive_app
