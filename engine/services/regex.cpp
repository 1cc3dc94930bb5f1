/*
 * Compiles a pattern with PCRE2 and runs it over UTF-8 text. The constructor builds the compiled
 * code and a match context with the backtracking limits, and the const queries pass both to the
 * library. searchAll loops over search, while matches and replace call PCRE2 themselves. A null
 * code_ means the pattern failed to compile or was moved away; queries then find nothing or return
 * the subject as it came.
 */
#include "engine/services/regex.h"

// Must come before pcre2.h, which uses it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/core/log.h"

namespace engine {
namespace {
// Enough for any pattern the game uses on feed-sized texts; a runaway
// backtrack gives "no match" instead of a frozen frame.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;

// Falls back to the bare number, such as "error -47", when the library has no text for the code.
std::string errorText(int code) {
    PCRE2_UCHAR buf[256];
    int n = pcre2_get_error_message(code, buf, sizeof buf);
    if (n < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buf), size_t(n));
}
}  // namespace

struct Regex::Code {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    // Both free functions accept null, so a partly filled Code can be destroyed.
    ~Code() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern, unsigned flags) : pattern_(pattern) {
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (flags & IgnoreCase) options |= PCRE2_CASELESS;
    if (flags & Multiline) options |= PCRE2_MULTILINE;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                     &errorCode, &errorOffset, nullptr);
    // On failure code_ stays null, which is what valid() and the guards in the query methods test.
    if (!code) {
        error_ = errorText(errorCode) + " at offset " + std::to_string(errorOffset);
        Log::error("Bad regular expression \"" + pattern_ + "\": " + error_);
        return;
    }
    code_ = new Code;
    code_->code = code;
    code_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(code_->context, kMatchLimit);
    pcre2_set_depth_limit(code_->context, kDepthLimit);
}

Regex::~Regex() { delete code_; }

Regex::Regex(Regex&& other) noexcept
    : pattern_(std::move(other.pattern_)), error_(std::move(other.error_)), code_(other.code_) {
    // Leaves one owner, so the compiled code is deleted once; the source then behaves like an
    // invalid pattern.
    other.code_ = nullptr;
}

Regex& Regex::operator=(Regex&& other) noexcept {
    // Without this check, self-assignment would delete code_ and then keep the dangling pointer.
    if (this != &other) {
        delete code_;
        pattern_ = std::move(other.pattern_);
        error_ = std::move(other.error_);
        code_ = other.code_;
        other.code_ = nullptr;
    }
    return *this;
}

bool Regex::matches(std::string_view subject) const {
    if (!code_) return false;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    // Anchoring both ends makes PCRE2 backtrack until the match spans the subject: "a|ab" matches
    // "ab" through its second branch. Hitting a limit also counts as no match here, without a log
    // line.
    int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                         PCRE2_ANCHORED | PCRE2_ENDANCHORED, md, code_->context);
    pcre2_match_data_free(md);
    return rc >= 0;
}

std::optional<RegexMatch> Regex::search(std::string_view subject, size_t start) const {
    if (!code_ || start > subject.size()) return std::nullopt;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    // Passes the whole subject with an offset rather than a substring, so look-behind sees the
    // text before start and positions count from the subject's beginning.
    int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, md,
                         code_->context);
    if (rc < 0) {
        if (rc != PCRE2_ERROR_NOMATCH) Log::warning("Regular expression \"" + pattern_ + "\" gave up: " + errorText(rc));
        pcre2_match_data_free(md);
        return std::nullopt;
    }
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    uint32_t pairs = pcre2_get_ovector_count(md);
    RegexMatch m;
    // \K in a look-behind can put the start after the end; treat that as empty.
    size_t begin = ov[0], end = ov[1] < ov[0] ? ov[0] : ov[1];
    m.position = begin;
    m.value = std::string(subject.substr(begin, end - begin));
    uint32_t captures = 0;
    pcre2_pattern_info(code_->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Adds an entry for every group, so group g is at groups[g - 1]. rc is the highest group set
    // plus one: for "(a)|(b)" on "a" rc is 2 and group 2 is not found; on "b" rc is 3 and group 1
    // is unset.
    for (uint32_t g = 1; g <= captures; ++g) {
        RegexMatch::Group group;
        if (g < pairs && ov[2 * g] != PCRE2_UNSET && int(g) < rc) {
            group.found = true;
            group.position = ov[2 * g];
            size_t gEnd = ov[2 * g + 1] < ov[2 * g] ? ov[2 * g] : ov[2 * g + 1];
            group.value = std::string(subject.substr(ov[2 * g], gEnd - ov[2 * g]));
        }
        m.groups.push_back(std::move(group));
    }
    pcre2_match_data_free(md);
    return m;
}

std::vector<RegexMatch> Regex::searchAll(std::string_view subject) const {
    std::vector<RegexMatch> out;
    size_t start = 0;
    // start may equal the size, which allows an empty match at the end. "a*" on "ba" gives "" at
    // 0, "a" at 1 and "" at 2, then start is 3 and the loop ends.
    while (start <= subject.size()) {
        auto m = search(subject, start);
        if (!m) break;
        size_t end = m->position + m->value.size();
        bool empty = m->value.empty();
        out.push_back(std::move(*m));
        // An empty match moves on by one byte so the loop always advances.
        start = empty ? end + 1 : end;
    }
    return out;
}

std::string Regex::replace(std::string_view subject, std::string_view replacement, bool all) const {
    if (!code_) return std::string(subject);
    uint32_t options = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | (all ? PCRE2_SUBSTITUTE_GLOBAL : 0);
    std::string out(subject.size() + replacement.size() + 64, '\0');
    // The first size is a guess. On overflow PCRE2 reports the length needed, and the second
    // attempt uses it. Replacing 10 single-byte matches with 20 bytes each needs 200 plus a
    // terminator, more than the initial 10 + 20 + 64 = 94.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE outLength = out.size();
        int rc = pcre2_substitute(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                                  options, nullptr, code_->context, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                                  replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &outLength);
        if (rc >= 0) {
            // On success outLength leaves out the terminating zero, so this trims the spare room.
            // With no match rc is 0 and out holds a copy of the subject.
            out.resize(outLength);
            return out;
        }
        if (rc == PCRE2_ERROR_NOMEMORY && attempt == 0) {
            out.assign(outLength + 1, '\0');
            continue;
        }
        Log::warning("Regular expression replace with \"" + pattern_ + "\" failed: " + errorText(rc));
        break;
    }
    return std::string(subject);
}

}  // namespace engine
