/*
 * Checks the engine's string helpers against literal results, one call per line with no shared
 * state. The formatting cases follow .NET composite-format conventions: numbered placeholders,
 * optional width, optional format code.
 */
#include <gtest/gtest.h>

#include "engine/core/strings.h"

using namespace engine;
using namespace engine::strings;

TEST(Strings, CaseAndAffixes) {
    EXPECT_EQ(toLowerInvariant("Player_ONE \xc3\x9c"), "player_one \xc3\x9c");  // non-ASCII bytes untouched
    EXPECT_EQ(toUpperInvariant("iInI"), "IINI");  // no Turkish dotted capital
    EXPECT_TRUE(equalsIgnoreCase("Garage", "gARAGE"));
    EXPECT_FALSE(equalsIgnoreCase("Garage", "Garag"));
    EXPECT_TRUE(startsWith("Zombie(Clone)", "Zombie"));
    EXPECT_FALSE(startsWith("Zo", "Zombie"));
    EXPECT_TRUE(endsWith("Zombie(Clone)", "(Clone)"));
    EXPECT_FALSE(endsWith("e)", "(Clone)"));
    EXPECT_TRUE(startsWithIgnoreCase("TrafficCar", "traffic"));
    EXPECT_TRUE(contains("level_3_city", "_3_"));
    EXPECT_EQ(trim("  \t pad \r\n"), "pad");
    EXPECT_TRUE(isNullOrWhiteSpace(" \t"));
    EXPECT_FALSE(isNullOrWhiteSpace(" x"));
}

TEST(Strings, SplitJoinReplace) {
    EXPECT_EQ(split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    // Splitting never drops empty pieces, so empty text still yields one piece and a trailing
    // separator yields a final empty one.
    EXPECT_EQ(split("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(split("a::b::", "::"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(join({"x", "y", "z"}, ", "), "x, y, z");
    // Replaced text is not scanned again; otherwise growing "a" into "aa" would never finish. An
    // empty search string leaves the text unchanged.
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(padLeft("7", 3, '0'), "007");
    EXPECT_EQ(padRight("ab", 4), "ab  ");
}

TEST(Strings, CompositeFormatting) {
    // 3.25 is exact in binary, so this pins ties rounding away from zero: 3.3, not 3.2.
    EXPECT_EQ(compose("{0} km in {1:F1} s", 12, 3.25f), "12 km in 3.3 s");
    EXPECT_EQ(compose("Score: {0:N0}", 1234567), "Score: 1,234,567");
    EXPECT_EQ(compose("{1}{0}{1}", "a", 'b'), "bab");
    EXPECT_EQ(compose("{{{0}}}", 5), "{5}");
    EXPECT_EQ(compose("[{0,5}|{0,-5}]", 42), "[   42|42   ]");
    EXPECT_EQ(compose("{0:#.##} {1}", 0.5, true), ".5 True");
    // Placeholders that cannot be filled are copied through verbatim: an index past the arguments,
    // a non-numeric name, an unclosed brace.
    EXPECT_EQ(compose("{2} {x} {0", 1), "{2} {x} {0");
    EXPECT_EQ(compose("{0}", std::string("owned")), "owned");
    EXPECT_EQ(compose("{0:D3}", 7u), "007");
}
