/*
 * Checks number formatting and parsing against fixed tables of value, format and expected text.
 * The tables live in one function because two tests run them: once as the process starts, and once
 * with comma-decimal locales installed, where the output must not change. Another test sends many
 * floats through text and back, and the last one covers accepted and refused input.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

#include "engine/core/format.h"

using namespace engine;

namespace {

struct DoubleCase {
    double value;
    const char* format;
    const char* expected;
};

// Floats have a table of their own because the type decides the digits. 0.1f prints as 0.1, but
// widened to double it would need many more digits to read back exactly.
struct FloatCase {
    float value;
    const char* format;
    const char* expected;
};

void checkTables() {
    // Rounding works on the shortest decimal text, not on the binary value. 1.005f is stored
    // slightly below 1.005, yet F2 gives 1.01. A negative value that rounds to zero loses its
    // sign, so -0.001f gives 0.00. In custom patterns a comma right after the last digit divides
    // by a thousand, which turns 1234567 into 1,235K, and semicolons separate the positive,
    // negative and zero forms.
    const FloatCase floats[] = {
        // Shortest round-trip form.
        {1.5f, "", "1.5"},
        {0.1f, "", "0.1"},
        {1e-6f, "", "1E-06"},
        {0.0001f, "", "0.0001"},
        {0.00001f, "", "1E-05"},
        {-2.75f, "", "-2.75"},
        {0.0f, "", "0"},
        {-0.0f, "", "0"},
        {100.0f, "", "100"},
        {-60.0f, "", "-60"},
        {123456.7f, "", "123456.7"},
        {16777216.0f, "", "16777216"},
        {123456789.0f, "", "123456790"},
        {1e9f, "", "1E+09"},
        {3.4028235e38f, "", "3.4028235E+38"},
        {1.0f / 3.0f, "", "0.33333334"},
        {0.3f, "R", "0.3"},
        // Fixed decimals, halves away from zero on the value as written.
        {3.14159f, "F2", "3.14"},
        {2.5f, "F0", "3"},
        {-2.5f, "F0", "-3"},
        {0.125f, "F2", "0.13"},
        {1.005f, "F2", "1.01"},
        {0.145f, "F2", "0.15"},
        {9.995f, "F2", "10.00"},
        {-0.001f, "F2", "0.00"},
        {1234.5f, "F4", "1234.5000"},
        {0.00005f, "F4", "0.0001"},
        {7.0f, "F", "7.00"},
        {12.0f, "F1", "12.0"},
        // Grouped.
        {1234567.0f, "N0", "1,234,567"},
        {999.5f, "N0", "1,000"},
        {0.5f, "N0", "1"},
        {1.5f, "N0", "2"},
        {-1234.5f, "N0", "-1,235"},
        {-0.4f, "N0", "0"},
        {1234.5678f, "N2", "1,234.57"},
        {12.0f, "N", "12.00"},
        // Custom patterns: no leading zero below 1, optional decimals dropped.
        {0.5f, "#.##", ".5"},
        {0.125f, "#.##", ".13"},
        {3.0f, "#.##", "3"},
        {3.456f, "#.##", "3.46"},
        {0.0f, "#.##", ""},
        {0.001f, "#.##", ""},
        {12.3456f, "#.###", "12.346"},
        {0.0625f, "#.###", ".063"},
        {-0.5f, "#.##", "-.5"},
        {1234.5f, "##,###.##", "1,234.5"},
        {1234567.891f, "##,###.##", "1,234,568"},
        {0.75f, "##,###.##", ".75"},
        {12.0f, "##,###.##", "12"},
        {5.0f, "0.00", "5.00"},
        {5.0f, "00", "05"},
        {1.5f, "0.0#", "1.5"},
        {1.555f, "0.0#", "1.56"},
        {0.256f, "0%", "26%"},
        {1234567.0f, "#,##0,K", "1,235K"},
        {42.0f, "'x'0", "x42"},
        {-3.0f, "0;(0)", "(3)"},
        {0.0f, "0;(0);'zero'", "zero"},
        {1.0f, "0;(0);'zero'", "1"},
        {7.0f, "\\#0", "#7"},
        // Other standard forms.
        {1234.5678f, "E2", "1.23E+003"},
        {-0.00012f, "e3", "-1.200e-004"},
        {0.256f, "P1", "25.6 %"},
        {1234.5678f, "G3", "1.23E+03"},
        {0.5f, "G3", "0.5"},
    };
    for (const auto& c : floats)
        EXPECT_EQ(toString(c.value, c.format), c.expected) << "float " << c.value << " \"" << c.format << "\"";

    // The pattern that gave 1,234,568 for the float keeps its decimals here, since a double
    // carries enough digits. NaN and the infinities ignore the format.
    const DoubleCase doubles[] = {
        {0.1, "", "0.1"},
        {0.1 + 0.2, "", "0.30000000000000004"},
        {1e16, "", "10000000000000000"},
        {1e17, "", "1E+17"},
        {1e-5, "", "1E-05"},
        {2.5, "N0", "3"},
        {1234567.891, "##,###.##", "1,234,567.89"},
        {1.005, "F2", "1.01"},
        {std::numeric_limits<double>::quiet_NaN(), "F2", "NaN"},
        {std::numeric_limits<double>::infinity(), "", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "N0", "-Infinity"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(toString(c.value, c.format), c.expected) << "double " << c.value << " \"" << c.format << "\"";

    EXPECT_EQ(toString(1234567), "1234567");
    EXPECT_EQ(toString(1234567, "N0"), "1,234,567");
    EXPECT_EQ(toString(-1234567, "N0"), "-1,234,567");
    EXPECT_EQ(toString(1234, "N2"), "1,234.00");
    EXPECT_EQ(toString(42, "D5"), "00042");
    // The 5 counts digits only, so the minus sign makes the text one character longer.
    EXPECT_EQ(toString(-42, "D5"), "-00042");
    EXPECT_EQ(toString(255, "X"), "FF");
    EXPECT_EQ(toString(255, "x4"), "00ff");
    EXPECT_EQ(toString(-1, "X"), "FFFFFFFF");
    // The smallest 64-bit value has no positive counterpart, so code that negates before printing
    // would overflow.
    EXPECT_EQ(toString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    // Above 2^53 a double cannot hold every integer, so going through one would change the last
    // digits.
    EXPECT_EQ(toString(std::numeric_limits<uint64_t>::max(), "N0"), "18,446,744,073,709,551,615");
    EXPECT_EQ(toString(5, "#.##"), "5");
    EXPECT_EQ(toString(0, "#.##"), "");
    EXPECT_EQ(toString(0, "0"), "0");
    EXPECT_EQ(toString(12345, "##,###.##"), "12,345");
    EXPECT_EQ(toString(7u, "00"), "07");
    EXPECT_EQ(toString(true), "True");
    EXPECT_EQ(toString(0.25f), "0.25");
    EXPECT_EQ(toString(0.25), "0.25");
}

// A C++ locale facet that swaps the usual signs: comma for decimals and point for thousands, in
// groups of three. Formatting that went through a stream using the global locale would show it.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST(Format, InvariantTable) { checkTables(); }

TEST(Format, ShortestFormReadsBackExactly) {
    uint32_t bits = 0x3f800000u;
    for (int i = 0; i < 20000; ++i) {
        // A fixed start and unsigned wraparound give the same sequence of bit patterns on each
        // run, so a failure can be repeated. Using raw bits spreads the values over many
        // magnitudes and both signs.
        bits = bits * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // NaN would fail the equality below even if it were read back correctly.
        if (!std::isfinite(f)) continue;
        float back = 0;
        ASSERT_TRUE(tryParseFloat(toString(f), back)) << toString(f);
        ASSERT_EQ(back, f) << toString(f);
    }
}

TEST(Format, IndependentOfTheLocale) {
    // Prove it with a comma-decimal C locale when one is installed, and always
    // with a comma-decimal C++ global locale.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    bool commaC = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            // A locale that can be set need not use a comma, so the decimal point is checked
            // before the search stops.
            commaC = std::localeconv()->decimal_point[0] == ',';
            if (commaC) break;
        }
    }
    // The locale takes ownership of the facet, so there is no matching delete.
    std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    checkTables();
    float parsed = 0;
    EXPECT_TRUE(tryParseFloat("1.25", parsed));
    EXPECT_EQ(parsed, 1.25f);
    EXPECT_FALSE(tryParseFloat("1,25", parsed));
    // This comes before setlocale on purpose: installing a named C++ locale also sets the C
    // locale, which would undo the restore if the order were swapped.
    std::locale::global(oldGlobal);
    std::setlocale(LC_ALL, previous.c_str());
    if (!commaC) std::printf("note: no comma-decimal C locale installed; checked the C++ global locale only\n");
}

// Blanks around a number and one leading sign are accepted. Values too large become infinity and
// values too small become 0, and both still count as success. In the refused rows the number is
// filler and is not compared.
TEST(Format, Parsing) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},      {" -2.25 ", true, -2.25}, {"+3", true, 3},        {"1e3", true, 1000},
        {"1E-06", true, 1e-6},   {".5", true, 0.5},        {"", false, 0},         {"abc", false, 0},
        {"1.5x", false, 0},      {"1,5", false, 0},        {"--1", false, 0},      {"+-1", false, 0},
        {"Infinity", true, std::numeric_limits<double>::infinity()},
        {"-Infinity", true, -std::numeric_limits<double>::infinity()},
        {"1e999", true, std::numeric_limits<double>::infinity()},
        {"1e-999", true, 0},
    };
    for (const auto& c : cases) {
        double d = -99;
        EXPECT_EQ(tryParseDouble(c.text, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.value) << c.text;
        }
    }
    double nan = 0;
    // Kept out of the table because NaN does not compare equal to itself.
    EXPECT_TRUE(tryParseDouble("NaN", nan));
    EXPECT_TRUE(std::isnan(nan));
    int i = 0;
    EXPECT_TRUE(tryParseInt(" 42 ", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(tryParseInt("-7", i));
    EXPECT_EQ(i, -7);
    // One more than the largest 32-bit int: it has to be refused, not wrapped to a negative number
    // or clamped.
    EXPECT_FALSE(tryParseInt("2147483648", i));
    EXPECT_FALSE(tryParseInt("4.0", i));
    EXPECT_FALSE(tryParseInt("", i));
    int64_t big = 0;
    EXPECT_TRUE(tryParseInt64("9223372036854775807", big));
    EXPECT_EQ(big, std::numeric_limits<int64_t>::max());
}
