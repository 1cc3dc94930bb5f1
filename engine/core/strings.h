#pragma once
// String helpers with the invariant (culture-free, ASCII) meanings game texts
// and keys rely on, and composite formatting in the "{0}, {1:N0}" style.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/format.h"

namespace engine::strings {

// ASCII letters only; other bytes (UTF-8 included) are left as they are.
std::string toLowerInvariant(std::string_view s);
std::string toUpperInvariant(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

inline bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
inline bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
inline bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool startsWithIgnoreCase(std::string_view s, std::string_view prefix);

// Whitespace is space, tab, CR, LF, FF, VT.
std::string_view trim(std::string_view s);
std::string_view trimStart(std::string_view s);
std::string_view trimEnd(std::string_view s);
bool isNullOrWhiteSpace(std::string_view s);

// Empty parts are kept ("a,,b" -> "a", "", "b"); an empty text gives one empty part.
std::vector<std::string> split(std::string_view s, char separator);
std::vector<std::string> split(std::string_view s, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Every occurrence, left to right, without re-scanning replaced text. An empty `from` changes nothing.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string padLeft(std::string_view s, size_t width, char fill = ' ');
std::string padRight(std::string_view s, size_t width, char fill = ' ');

// One argument of a composite format: its text, or its number and the format to apply.
class FormatArg {
public:
    FormatArg(std::string_view s) : text_(s) {}
    FormatArg(const std::string& s) : text_(s) {}
    FormatArg(const char* s) : text_(s ? s : "") {}
    FormatArg(char c) : text_(1, c) {}
    FormatArg(bool b) : text_(toString(b)) {}
    FormatArg(float f) : kind_(Kind::Float), f_(f) {}
    FormatArg(double d) : kind_(Kind::Double), d_(d) {}
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T v) : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned) {
        if constexpr (std::is_signed_v<T>)
            i_ = static_cast<long long>(v);
        else
            u_ = static_cast<unsigned long long>(v);
    }
    std::string render(std::string_view format) const;

private:
    enum class Kind { Text, Float, Double, Signed, Unsigned };
    Kind kind_ = Kind::Text;
    std::string text_;
    float f_ = 0;
    double d_ = 0;
    long long i_ = 0;
    unsigned long long u_ = 0;
};

// "{index[,alignment][:format]}" with "{{" and "}}" for braces, e.g.
// compose("{0} km in {1:F1} s", 12, 3.25f) -> "12 km in 3.3 s". A negative
// alignment pads on the right. A bad or out-of-range item is left as written.
std::string composeArgs(std::string_view pattern, const std::vector<FormatArg>& args);

template <typename... Args>
std::string compose(std::string_view pattern, const Args&... args) {
    return composeArgs(pattern, std::vector<FormatArg>{FormatArg(args)...});
}

}  // namespace engine::strings
