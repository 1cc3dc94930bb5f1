#pragma once
// Perl-compatible regular expressions (PCRE2) for the few patterns the game
// applies to feed texts; look-behind and look-ahead are supported. Subjects are
// treated as UTF-8; invalid UTF-8 in a subject does not fail the match, it just
// cannot be matched by a character class. A pattern that does not compile is
// logged once and then matches nothing. Backtracking is capped so a hostile
// subject cannot stall a frame.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RegexMatch {
    size_t position = 0;  // byte offset of the whole match
    std::string value;    // the whole match
    // Capture groups 1..n; a group that took no part is empty with found false.
    struct Group {
        bool found = false;
        size_t position = 0;
        std::string value;
    };
    std::vector<Group> groups;
};

class Regex {
public:
    enum Flags : unsigned { None = 0, IgnoreCase = 1, Multiline = 2 };

    explicit Regex(std::string_view pattern, unsigned flags = None);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    bool valid() const { return code_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::string& pattern() const { return pattern_; }

    // The whole subject matches.
    bool matches(std::string_view subject) const;
    // First match at or after byte offset `start`.
    std::optional<RegexMatch> search(std::string_view subject, size_t start = 0) const;
    std::vector<RegexMatch> searchAll(std::string_view subject) const;
    // Replaces every match (or only the first); the replacement may use $0..$9
    // and ${name}. An invalid pattern or replacement gives the subject unchanged.
    std::string replace(std::string_view subject, std::string_view replacement, bool all = true) const;

private:
    struct Code;
    std::string pattern_;
    std::string error_;
    Code* code_ = nullptr;
};

}  // namespace engine
