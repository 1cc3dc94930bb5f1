/*
 * Byte-wise text helpers and the pattern expander behind compose(). Case changes, comparisons and
 * trimming all rest on three small ASCII helpers, so results do not depend on the process locale.
 * Trimming returns views into the caller's text, while splitting, joining, replacing and padding
 * build new strings. composeArgs() walks the pattern once, has each argument render itself, then
 * pads the result.
 */
#include "engine/core/strings.h"

#include <charconv>

namespace engine::strings {

namespace {
// Bytes of multi-byte UTF-8 characters lie outside both letter ranges, so they pass through
// whether char is signed or not.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::string toLowerInvariant(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

std::string toUpperInvariant(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Folding never changes the length, so unequal sizes settle it; this also keeps b[i] in range
    // below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// The result points into the caller's buffer and must not outlive it.
std::string_view trimStart(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) { return trimEnd(trimStart(s)); }
bool isNullOrWhiteSpace(std::string_view s) { return trim(s).empty(); }

std::vector<std::string> split(std::string_view s, char separator) {
    return split(s, std::string_view(&separator, 1));
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t start = 0;
    while (true) {
        size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            // Also reached when the text ends in a separator: start then equals the size and an
            // empty last part is added, so "a," gives "a" and "".
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // An empty `from` would match at start forever without moving it on.
    if (from.empty()) return std::string(s);
    std::string out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(from, start);
        if (at == std::string_view::npos) break;
        out += s.substr(start, at - start);
        out += to;
        start = at + from.size();
    }
    out += s.substr(start);
    return out;
}

// Width counts bytes, not visible characters, and longer text is returned whole, never cut.
std::string padLeft(std::string_view s, size_t width, char fill) {
    std::string out;
    if (s.size() < width) out.assign(width - s.size(), fill);
    out += s;
    return out;
}

std::string padRight(std::string_view s, size_t width, char fill) {
    std::string out(s);
    if (out.size() < width) out.append(width - out.size(), fill);
    return out;
}

std::string FormatArg::render(std::string_view format) const {
    switch (kind_) {
        case Kind::Float: return toString(f_, format);
        case Kind::Double: return toString(d_, format);
        case Kind::Signed: return toString(i_, format);
        case Kind::Unsigned: return toString(u_, format);
        // Text, char and bool arguments already hold their text, so a format given for them is
        // ignored.
        default: return text_;
    }
}

std::string composeArgs(std::string_view p, const std::vector<FormatArg>& args) {
    std::string out;
    size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        if (c == '}' ) {
            out.push_back('}');
            // A lone '}' is kept as it is; a pair becomes one.
            i += (i + 1 < p.size() && p[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < p.size() && p[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // The item ends at the first '}', so a format text cannot contain one.
        size_t close = p.find('}', i);
        if (close == std::string_view::npos) {
            out += p.substr(i);
            break;
        }
        std::string_view item = p.substr(i + 1, close - i - 1);
        std::string_view formatText;
        // The colon is split off before the comma is looked for, so in "{0:#,0}" the comma stays
        // in the format and is not taken for an alignment.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            formatText = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int align = 0;
        bool okAlign = true;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view a = trim(item.substr(comma + 1));
            auto r = std::from_chars(a.data(), a.data() + a.size(), align);
            // The whole text must be a number: "{0,}" and "{0,5x}" both fail here.
            okAlign = r.ec == std::errc() && r.ptr == a.data() + a.size();
            item = item.substr(0, comma);
        }
        item = trim(item);
        size_t index = 0;
        auto r = std::from_chars(item.data(), item.data() + item.size(), index);
        if (!okAlign || item.empty() || r.ec != std::errc() || r.ptr != item.data() + item.size() ||
            index >= args.size()) {
            out += p.substr(i, close - i + 1);
        } else {
            std::string text = args[index].render(formatText);
            // The sign only picks the side: 42 under "{0,5}" gets three spaces before it, under
            // "{0,-5}" three after.
            size_t width = static_cast<size_t>(align < 0 ? -align : align);
            out += align < 0 ? padRight(text, width) : padLeft(text, width);
        }
        // Scanning resumes in the pattern, so braces inside an argument's text are never expanded.
        i = close + 1;
    }
    return out;
}

}  // namespace engine::strings
