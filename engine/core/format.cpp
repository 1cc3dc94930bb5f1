/*
 * Turns numbers into text and text into numbers without consulting any locale. On the way out a
 * value becomes a Decimal, formatDecimal chooses a standard form or a custom pattern, and rounding
 * then works on decimal digits, not on the binary value. Integers pass through formatInteger
 * first, which answers the D and X formats itself and hands the rest on. Parsing is a separate
 * path that trims the text, deals with a leading '+' that std::from_chars would refuse, and writes
 * the caller's variable only on success. No state is kept between calls.
 */
#include "engine/core/format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// A decimal number: 0.d1d2d3... x 10^scale, with no trailing zero digits.
// No digits means zero.
struct Decimal {
    // May be set on a zero, since -0.0 keeps its sign bit; sign() hides it in the output.
    bool negative = false;
    std::string digits;
    // Places before the decimal point: 1500 is "15" with scale 4, 1.5 is "15" with scale 1, and
    // 0.05 is "5" with scale -1.
    int scale = 0;

    bool isZero() const { return digits.empty(); }
};

// Scale counts from the front, so dropping zeros at the back leaves the value unchanged. A number
// with no digits left gets scale 0, the form the other functions expect of zero.
void stripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.scale = 0;
}

template <typename F>
Decimal fromFloating(F value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buf[64];
    // Shortest digits that read back to the same value, in the "C" form whatever the locale.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    size_t e = s.find('e');
    std::string_view mantissa = s.substr(0, e);
    std::string_view exponent = s.substr(e + 1);
    bool expNegative = !exponent.empty() && exponent[0] == '-';
    // std::from_chars takes no leading '+', so the sign is removed here and applied again below.
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
    int exp = 0;
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), exp);
    if (expNegative) exp = -exp;
    for (char c : mantissa)
        if (c != '.') d.digits.push_back(c);
    // Scientific form has one digit before its point, while Decimal has its point before the first
    // digit, hence the 1: "1.5e+00" gives "15" with scale 1.
    d.scale = exp + 1;
    stripTrailingZeros(d);
    return d;
}

Decimal fromInteger(bool negative, uint64_t magnitude) {
    Decimal d;
    d.negative = negative;
    if (magnitude == 0) return d;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    d.digits.assign(buf, res.ptr);
    // Must be read before the zeros are stripped: 1500 has scale 4 and keeps it when its digits
    // shrink to "15".
    d.scale = static_cast<int>(d.digits.size());
    stripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the rest.
void roundKeep(Decimal& d, int keep) {
    if (d.isZero() || keep >= static_cast<int>(d.digits.size())) return;
    // The cut lies above the first digit, so the value is less than a tenth of the rounding unit
    // and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    // keep can be 0 here: 0.6 without decimals has digits "6" and scale 0, so the 6 itself decides
    // and the carry below makes it 1.
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
        // Nines that carry become zeros and drop off. If no digit is left the number grows by a
        // place: 9.96 to one decimal cuts to "99", then becomes "1" with scale 2, which is 10.
        if (d.digits.empty()) {
            d.digits = "1";
            d.scale += 1;
        } else {
            d.digits.back() = static_cast<char>(d.digits.back() + 1);
        }
    }
    stripTrailingZeros(d);
}

// Scale digits stand before the point, so scale + decimals is the count to keep. 1.005 to two
// decimals keeps 3 digits, and the 5 after them lifts "100" to "101".
void roundDecimals(Decimal& d, int decimals) {
    if (!d.isZero()) roundKeep(d, d.scale + decimals);
}

// Integer digits without leading zeros ("" for values below 1).
std::string integerPart(const Decimal& d) {
    if (d.isZero() || d.scale <= 0) return {};
    std::string s = d.digits.substr(0, static_cast<size_t>(std::min<int>(d.scale, int(d.digits.size()))));
    // Puts back the zeros that stripping removed: "15" with scale 4 gives "1500".
    if (d.scale > static_cast<int>(s.size())) s.append(static_cast<size_t>(d.scale) - s.size(), '0');
    return s;
}

// k counts from 0 just after the point. Places outside the stored digits read as zero: 0.05 has
// scale -1, so k 0 gives index -1 and '0', and k 1 gives '5'.
char fractionDigit(const Decimal& d, int k) {
    int idx = d.scale + k;
    if (idx < 0 || idx >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<size_t>(idx)];
}

// A comma goes in where the digits still to come are a multiple of three. The text must be bare
// digits, since a sign would be counted as one.
std::string group(const std::string& digits) {
    std::string out;
    size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Ask for this after rounding, so that a value that has become zero loses its minus.
std::string sign(const Decimal& d) { return d.negative && !d.isZero() ? "-" : ""; }

// Rounds its own copy before splitting it, so that a carry reaches the integer part: 9.96 with one
// decimal gives "10.0".
std::string fixed(Decimal d, int decimals, bool grouping) {
    roundDecimals(d, decimals);
    std::string ip = integerPart(d);
    if (ip.empty()) ip = "0";
    if (grouping) ip = group(ip);
    std::string out = sign(d) + ip;
    if (decimals > 0) {
        out.push_back('.');
        for (int k = 0; k < decimals; ++k) out.push_back(fractionDigit(d, k));
    }
    return out;
}

// Pads the exponent to minDigits but never shortens it.
std::string exponentText(int exp, int minDigits, char letter) {
    std::string e(1, letter);
    e.push_back(exp < 0 ? '-' : '+');
    std::string n = std::to_string(exp < 0 ? -exp : exp);
    if (static_cast<int>(n.size()) < minDigits) e.append(static_cast<size_t>(minDigits) - n.size(), '0');
    return e + n;
}

// The general form: fixed when the decimal exponent is within [-4, threshold), else exponent form.
std::string general(const Decimal& d, int threshold, char expLetter) {
    if (d.isZero()) return "0";
    std::string out = sign(d);
    // Scale is the exponent plus one. 0.0001 has scale -3 and stays fixed, while 0.00001 has scale
    // -4 and prints as "1E-05".
    if (d.scale > threshold || d.scale < -3) {
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) out += "." + d.digits.substr(1);
        return out + exponentText(d.scale - 1, 2, expLetter);
    }
    if (d.scale <= 0) return out + "0." + std::string(static_cast<size_t>(-d.scale), '0') + d.digits;
    out += integerPart(d);
    if (static_cast<int>(d.digits.size()) > d.scale) out += "." + d.digits.substr(static_cast<size_t>(d.scale));
    return out;
}

// One digit stands before the point, so precision + 1 are kept: 12345 with precision 2 keeps "123"
// and gives "1.23E+004".
std::string scientific(Decimal d, int precision, char letter) {
    roundKeep(d, precision + 1);
    std::string out = sign(d);
    out.push_back(d.isZero() ? '0' : d.digits[0]);
    if (precision > 0) {
        out.push_back('.');
        for (int k = 1; k <= precision; ++k)
            out.push_back(k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(k)] : '0');
    }
    return out + exponentText(d.isZero() ? 0 : d.scale - 1, 3, letter);
}

// ---- custom patterns ----

enum class Tok { Zero, Hash, Point, Comma, Percent, Literal };
struct Token {
    Tok kind;
    std::string text;
};

// Cuts at semicolons outside quotes and escapes. Quotes and backslashes stay in the text, because
// tokenize needs them to tell literals from placeholders. There is at least one section, even for
// an empty pattern.
std::vector<std::string> splitSections(std::string_view pattern) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            sections.back().push_back(c);
            c = pattern[++i];
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back().push_back(c);
    }
    return sections;
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    auto literal = [&out](std::string_view text) {
        if (!out.empty() && out.back().kind == Tok::Literal)
            out.back().text += text;
        else
            out.push_back({Tok::Literal, std::string(text)});
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        switch (c) {
            case '0': out.push_back({Tok::Zero, {}}); break;
            case '#': out.push_back({Tok::Hash, {}}); break;
            case '.': out.push_back({Tok::Point, {}}); break;
            case ',': out.push_back({Tok::Comma, {}}); break;
            case '%': out.push_back({Tok::Percent, {}}); break;
            case '\\':
                // A backslash at the very end has nothing to escape and is dropped.
                if (i + 1 < s.size()) literal(s.substr(++i, 1));
                break;
            case '\'':
            case '"': {
                size_t end = s.find(c, i + 1);
                // An unclosed quote runs to the end of the section.
                if (end == std::string_view::npos) end = s.size();
                literal(s.substr(i + 1, end - i - 1));
                i = end;
                break;
            }
            default: literal(s.substr(i, 1)); break;
        }
    }
    return out;
}

bool isDigitToken(const Token& t) { return t.kind == Tok::Zero || t.kind == Tok::Hash; }

// Works in passes: choose a section, count its placeholders, scale and round the value, then write
// the tokens in order. The counts come before the rounding because they set the number of
// decimals.
std::string customFormat(Decimal d, std::string_view pattern, int significant) {
    std::vector<std::string> sections = splitSections(pattern);
    // Taken before rounding: 0.001 with "0.0;-0.0;none" stays in the first section and prints
    // "0.0".
    bool wasZero = d.isZero();
    bool dedicatedNegative = false;
    const std::string* chosen = &sections[0];
    if (wasZero && sections.size() >= 3) {
        chosen = &sections[2];
    } else if (d.negative && !wasZero && sections.size() >= 2 && !sections[1].empty()) {
        chosen = &sections[1];
        // A section for negatives brings its own sign, so no minus is added later. If that section
        // is empty, the first one is used and the minus is added.
        dedicatedNegative = true;
    }
    std::vector<Token> toks = tokenize(*chosen);

    // Without a point this stays past the last token, so every placeholder counts as an integer
    // one.
    size_t point = toks.size();
    for (size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind == Tok::Point) {
            point = i;
            break;
        }
    int intPlaces = 0, firstZero = -1, fracPlaces = 0, lastZero = -1, percents = 0;
    size_t lastIntDigit = toks.size();
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.kind == Tok::Percent) ++percents;
        if (!isDigitToken(t)) continue;
        if (i < point) {
            if (t.kind == Tok::Zero && firstZero < 0) firstZero = intPlaces;
            ++intPlaces;
            lastIntDigit = i;
        } else {
            if (t.kind == Tok::Zero) lastZero = fracPlaces;
            ++fracPlaces;
        }
    }
    // Integer places print from the first '0' on: "#00#" has 4 places and firstZero 1, so at least
    // 3 digits.
    int minInt = firstZero < 0 ? 0 : intPlaces - firstZero;
    // Decimals are held up to the last '0': "0.0#" has lastZero 0, so one decimal stays even when
    // it is zero.
    int minFrac = lastZero + 1;
    // Commas between integer digits group; commas right after the last integer digit divide by 1000.
    bool grouping = false;
    int thousands = 0;
    if (lastIntDigit < toks.size()) {
        bool seenDigit = false;
        for (size_t i = 0; i < lastIntDigit; ++i) {
            if (isDigitToken(toks[i])) seenDigit = true;
            if (toks[i].kind == Tok::Comma && seenDigit) grouping = true;
        }
        for (size_t i = lastIntDigit + 1; i < point && toks[i].kind == Tok::Comma; ++i) ++thousands;
    }

    if (significant > 0) roundKeep(d, significant);
    // Must come before the rounding to decimals, which counts places in the value as shown.
    // 1234567 with "0,,.0" goes from scale 7 to 1 and then rounds to 1.2.
    if (!d.isZero()) d.scale += 2 * percents - 3 * thousands;
    roundDecimals(d, fracPlaces);

    std::string ip = integerPart(d);
    // Zero has no integer digits until it is padded here, so "0" prints it and "#" prints nothing.
    if (static_cast<int>(ip.size()) < minInt) ip.insert(0, static_cast<size_t>(minInt) - ip.size(), '0');
    std::string frac;
    for (int k = 0; k < fracPlaces; ++k) frac.push_back(fractionDigit(d, k));
    while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0') frac.pop_back();

    std::string out;
    // The minus goes ahead of any opening literal: -5 with "(0)" gives "-(5)".
    if (!dedicatedNegative) out = sign(d);
    // With "##-##", 12345 has offset 1, so its first digit goes out ahead of the first placeholder
    // and the result is "123-45". For 7 the offset is -3, and the first three placeholders print
    // nothing.
    int offset = static_cast<int>(ip.size()) - intPlaces;  // extra leading digits beyond the placeholders
    int intSeen = 0, fracSeen = 0;
    bool intWritten = false;
    // When grouping, the whole number goes out at the first digit placeholder and the later ones
    // add nothing.
    auto writeWholeInteger = [&]() {
        if (!intWritten) out += grouping ? group(ip) : ip;
        intWritten = true;
    };
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (i < point) {
            if (isDigitToken(t)) {
                if (grouping) {
                    writeWholeInteger();
                } else {
                    if (intSeen == 0 && offset > 0) out += ip.substr(0, static_cast<size_t>(offset));
                    int idx = intSeen + offset;
                    if (idx >= 0) out.push_back(ip[static_cast<size_t>(idx)]);
                    intWritten = true;
                }
                ++intSeen;
            } else if (t.kind == Tok::Literal) {
                out += t.text;
            } else if (t.kind == Tok::Percent) {
                out.push_back('%');
            }
            continue;
        }
        if (i == point) {
            // A pattern with no integer placeholder still shows the integer digits: 12.5 with
            // ".00" gives "12.50".
            if (intPlaces == 0) writeWholeInteger();
            // The point goes when no decimals are left: 3 with "0.##" prints "3".
            if (!frac.empty()) out.push_back('.');
            continue;
        }
        if (isDigitToken(t)) {
            if (fracSeen < static_cast<int>(frac.size())) out.push_back(frac[static_cast<size_t>(fracSeen)]);
            ++fracSeen;
        } else if (t.kind == Tok::Literal) {
            out += t.text;
        } else if (t.kind == Tok::Percent) {
            out.push_back('%');
        }
    }
    if (point == toks.size() && intPlaces == 0 && fracPlaces == 0) {
        // A pattern of literals only prints just them.
    }
    return out;
}

struct Standard {
    char letter = 0;
    int precision = -1;  // -1: not given
};

// A standard format is one letter and up to nine digits; everything else is a custom pattern.
bool parseStandard(std::string_view f, Standard& out) {
    if (f.empty() || !((f[0] >= 'A' && f[0] <= 'Z') || (f[0] >= 'a' && f[0] <= 'z'))) return false;
    // Nine digits keep p within an int; longer text is treated as a custom pattern.
    if (f.size() > 10) return false;
    int p = -1;
    if (f.size() > 1) {
        p = 0;
        for (size_t i = 1; i < f.size(); ++i) {
            if (f[i] < '0' || f[i] > '9') return false;
            p = p * 10 + (f[i] - '0');
        }
    }
    out.letter = f[0];
    out.precision = p;
    return true;
}

std::string nonFinite(double v) {
    // Tested first because NaN compares false with 0 and would come out as "Infinity".
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// roundTripThreshold: decimal exponent from which the shortest form switches to exponent notation.
std::string formatDecimal(Decimal d, std::string_view format, int roundTripThreshold, int customSignificant,
                          bool isInteger) {
    Standard st;
    if (!parseStandard(format, st)) {
        // Integers get the largest possible threshold, so they are written out in full.
        if (format.empty()) return general(d, isInteger ? std::numeric_limits<int>::max() : roundTripThreshold, 'E');
        return customFormat(std::move(d), format, customSignificant);
    }
    char upper = static_cast<char>(st.letter & ~0x20);
    bool lower = st.letter != upper;
    switch (upper) {
        case 'G':
            if (st.precision <= 0) return general(d, isInteger ? std::numeric_limits<int>::max() : roundTripThreshold,
                                                  lower ? 'e' : 'E');
            // The precision is also the threshold: 1234 with "G2" becomes "12" with scale 4, which
            // is above 2, and prints "1.2E+03".
            roundKeep(d, st.precision);
            return general(d, st.precision, lower ? 'e' : 'E');
        case 'R': return general(d, isInteger ? std::numeric_limits<int>::max() : roundTripThreshold, 'E');
        case 'F': return fixed(std::move(d), st.precision < 0 ? 2 : st.precision, false);
        case 'N': return fixed(std::move(d), st.precision < 0 ? 2 : st.precision, true);
        case 'E': return scientific(std::move(d), st.precision < 0 ? 6 : st.precision, lower ? 'e' : 'E');
        case 'P': {
            // Two more places multiply by 100 exactly, so 0.256 gives "25.60 %". Zero must keep
            // scale 0.
            if (!d.isZero()) d.scale += 2;
            return fixed(std::move(d), st.precision < 0 ? 2 : st.precision, true) + " %";
        }
        case 'C': {
            std::string body = fixed(d, st.precision < 0 ? 2 : st.precision, true);
            // Negative amounts swap the minus for parentheses. The test reads the rounded text, so
            // -0.001 with two decimals gets none.
            if (!body.empty() && body[0] == '-') return "(\xC2\xA4" + body.substr(1) + ")";
            return "\xC2\xA4" + body;
        }
        default:
            // Not a format for this type (or no format at all): the plain form.
            return general(d, isInteger ? std::numeric_limits<int>::max() : roundTripThreshold, 'E');
    }
}

std::string_view trim(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

template <typename F>
bool parseFloating(std::string_view text, F& out) {
    std::string_view s = trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    // Only a digit or point may follow the sign. This refuses "--1" and stops std::from_chars from
    // accepting words of its own such as "inf".
    if (!((s[0] >= '0' && s[0] <= '9') || s[0] == '.')) {
        if (equalsIgnoreCase(s, "Infinity")) {
            out = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
            return true;
        }
        if (equalsIgnoreCase(s, "NaN")) {
            out = std::numeric_limits<F>::quiet_NaN();
            return true;
        }
        return false;
    }
    F v{};
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // Refuses leftovers such as the x in "1.5x". It can come before the range check because an
    // out-of-range number still reports where it ended.
    if (res.ptr != s.data() + s.size()) return false;
    if (res.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        size_t e = s.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        v = tiny ? F(0) : std::numeric_limits<F>::infinity();
    } else if (res.ec != std::errc()) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

template <typename I>
bool parseInteger(std::string_view text, I& out) {
    std::string_view s = trim(text);
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        // std::from_chars accepts a minus itself, so "+-5" would otherwise read as -5.
        if (!s.empty() && s[0] == '-') return false;
    }
    if (s.empty()) return false;
    I v{};
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // Unlike the floating version, a number too large for its type fails, and out keeps its old
    // value.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace

// Thresholds for the shortest form (9 and 17: the digits any float or double may need).
std::string toString(float value) { return toString(value, std::string_view{}); }
std::string toString(double value) { return toString(value, std::string_view{}); }

std::string toString(float value, std::string_view format) {
    // NaN and infinities have no digits to fill a Decimal, so they leave here.
    if (!std::isfinite(value)) return nonFinite(value);
    // The value must still be a float at this point: widened to double first, 0.1f would give
    // 0.10000000149011612.
    return formatDecimal(fromFloating(value), format, 9, 7, false);
}

std::string toString(double value, std::string_view format) {
    if (!std::isfinite(value)) return nonFinite(value);
    return formatDecimal(fromFloating(value), format, 17, 15, false);
}

std::string toString(bool value) { return value ? "True" : "False"; }

namespace detail {
std::string formatInteger(bool negative, uint64_t magnitude, int bits, std::string_view format) {
    Standard st;
    if (parseStandard(format, st)) {
        char upper = static_cast<char>(st.letter & ~0x20);
        if (upper == 'D') {
            char buf[32];
            auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
            std::string digits(buf, res.ptr);
            // The padding counts digits without the sign: -5 with "D3" gives "-005".
            if (st.precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(st.precision) - digits.size(), '0');
            return (negative ? "-" : "") + digits;
        }
        if (upper == 'X') {
            // Cuts off the sign extension: -1 in 8 bits arrives as 64 set bits and leaves as FF.
            // At 64 bits there is nothing to cut, and the shift would be undefined.
            if (bits < 64) magnitude &= (uint64_t(1) << bits) - 1;
            char buf[32];
            auto res = std::to_chars(buf, buf + sizeof buf, magnitude, 16);
            std::string digits(buf, res.ptr);
            // std::to_chars writes hexadecimal letters in lower case, so only 'X' needs a change.
            if (st.letter == 'X')
                for (char& c : digits)
                    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
            if (st.precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(st.precision) - digits.size(), '0');
            return digits;
        }
    }
    // The threshold of 0 goes unused for integers, and 0 significant digits turns that rounding
    // off, so large values keep all their digits in custom patterns.
    return formatDecimal(fromInteger(negative, magnitude), format, 0, 0, true);
}
}  // namespace detail

bool tryParseFloat(std::string_view text, float& out) { return parseFloating(text, out); }
bool tryParseDouble(std::string_view text, double& out) { return parseFloating(text, out); }
bool tryParseInt(std::string_view text, int& out) { return parseInteger(text, out); }
bool tryParseInt64(std::string_view text, int64_t& out) { return parseInteger(text, out); }

}  // namespace engine
