#pragma once
// Number formatting and parsing in the invariant culture ("." decimal point,
// "," group separator), independent of the C and C++ locales.
//
// Formats are those of the C#-style runtime the game's texts were written for:
//   ""/"G"/"R"  shortest text that reads back to the same float (1.5 -> "1.5",
//              0.1f -> "0.1", 1e-6f -> "1E-06"); exponent form below 1e-4 and
//              from 1e9 (floats) / 1e17 (doubles) up. "Gn": n significant digits.
//   "Fn"       n decimals (no n: 2).            "Nn"  grouped, n decimals (no n: 2).
//   "En"       d.ddd...E+ddd (no n: 6).         "Pn"  times 100, grouped, " %" (no n: 2).
//   "Dn"/"Xn"  integers only: zero-padded decimal / hexadecimal.
//   anything else is a custom pattern: '0' digit or zero, '#' digit if any
//   (so "#.##" writes 0.5 as ".5" and 0 as ""), '.', ',' between digits
//   groups by thousands, ',' just before the point divides by 1000, '%'
//   times 100, 'quoted' or \escaped literals, and ';' sections
//   (positive;negative;zero).
//
// Rounding acts on the shortest decimal form of the value, halves away from
// zero: 2.5 "N0" -> "3", 0.125 "F2" -> "0.13", 1.005 "F2" -> "1.01" (the
// value as written, not its binary neighbour). Custom patterns first round a
// float to 7 significant digits (15 for doubles), as the runtime does.
// A result that rounds to zero carries no minus sign ("-0.001" "F2" -> "0.00").
// NaN and infinities print as "NaN", "Infinity", "-Infinity".

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

std::string toString(float value);
std::string toString(double value);
std::string toString(float value, std::string_view format);
std::string toString(double value, std::string_view format);
// "True" / "False".
std::string toString(bool value);

namespace detail {
std::string formatInteger(bool negative, uint64_t magnitude, int bits, std::string_view format);
}

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string toString(T value, std::string_view format = {}) {
    bool negative = value < 0;
    uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(static_cast<int64_t>(value))
                                  : static_cast<uint64_t>(value);
    // Hexadecimal of a negative value shows its two's complement at the type's width.
    if (negative && !format.empty() && (format[0] == 'X' || format[0] == 'x'))
        return detail::formatInteger(false, static_cast<uint64_t>(static_cast<int64_t>(value)), int(sizeof(T) * 8),
                                     format);
    return detail::formatInteger(negative, magnitude, int(sizeof(T) * 8), format);
}

// Invariant parsing: optional surrounding whitespace, optional sign, "." decimals,
// exponent, "Infinity"/"-Infinity"/"NaN". The whole text must be the number.
bool tryParseFloat(std::string_view text, float& out);
bool tryParseDouble(std::string_view text, double& out);
bool tryParseInt(std::string_view text, int& out);
bool tryParseInt64(std::string_view text, int64_t& out);

}  // namespace engine
