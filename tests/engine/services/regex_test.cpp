/*
 * Checks how the Regex wrapper searches, captures and replaces, and how it behaves with patterns
 * or subjects it cannot handle. Trouble shows up as an ordinary result: a bad pattern leaves
 * valid() false, search() then finds nothing and replace() returns its subject unchanged. Callers
 * can therefore use a pattern without catching exceptions, but must look at valid() to tell a bad
 * pattern from a plain mismatch.
 */
#include "services_fixture.h"

#include "engine/services/regex.h"

using engine::Regex;

class RegexTest : public ServicesTest {};

TEST_F(RegexTest, PackageNameAfterIdUsesLookBehind) {
    // After "id=" the pattern takes one character at a time and stops before the first & or ?. The
    // repeat may run zero times, so an address ending in "id=" gives an empty match, while one
    // without "id=" gives no match.
    Regex packageName(R"((?<=id=)((?!(&|\?)).)*)");
    ASSERT_TRUE(packageName.valid()) << packageName.error();
    const std::pair<const char*, const char*> cases[] = {
        {"https://play.google.com/store/apps/details?id=com.tamber.bike&hl=en", "com.tamber.bike"},
        {"market://details?id=com.sorrel.drive?ref=x", "com.sorrel.drive"},
        {"https://example.com/id=", ""},
    };
    for (auto [subject, expected] : cases) {
        auto m = packageName.search(subject);
        ASSERT_TRUE(m) << subject;
        EXPECT_EQ(m->value, expected) << subject;
    }
    EXPECT_FALSE(packageName.search("https://example.com/app"));
}

TEST_F(RegexTest, ImageExtensionBehindTheUploadsFolder) {
    // PCRE2 look-behinds have a bounded length, so "text before contains the
    // folder" is written as the folder, a lazy run and \K, which starts the
    // reported match where the look-behind would have ended.
    Regex extension(R"(/uploads/adverts/.*?\K\.[A-z]*[^(\?|\"|\)])");
    ASSERT_TRUE(extension.valid()) << extension.error();
    // The last character class must take one character and refuses "?". For ".png?v=3" the letters
    // first take "png", then give back the "g" for that class, so the match is still ".png". The
    // third address has a dot before the folder, which must not be picked up.
    const std::pair<const char*, const char*> cases[] = {
        {"https://cdn.example.com/uploads/adverts/bike_banner.png?v=3", ".png"},
        {"https://cdn.example.com/uploads/adverts/bike_banner.jpeg", ".jpeg"},
        {"https://cdn.example.com/v1.2/uploads/adverts/a.png", ".png"},
    };
    for (auto [subject, expected] : cases) {
        auto m = extension.search(subject);
        ASSERT_TRUE(m) << subject;
        EXPECT_EQ(m->value, expected) << subject;
    }
    EXPECT_FALSE(extension.search("https://cdn.example.com/images/bike_banner.png"));
    // An unbounded look-behind is refused cleanly rather than misread.
    Regex unbounded(R"((?<=/uploads/adverts/.*)\.[A-z]*)");
    EXPECT_FALSE(unbounded.valid());
    EXPECT_FALSE(unbounded.search("https://cdn.example.com/uploads/adverts/a.png"));
}

TEST_F(RegexTest, MatchSearchAndReplace) {
    Regex digits(R"((\d+)-(\d+))");
    // matches() needs the whole subject to fit, while search() accepts a fit anywhere in it.
    EXPECT_TRUE(digits.matches("12-34"));
    EXPECT_FALSE(digits.matches("x12-34"));
    auto m = digits.search("slot 12-34 and 5-6");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->position, 5u);
    // The groups leave out the whole match, so groups[1] is what a replacement text calls $2.
    ASSERT_EQ(m->groups.size(), 2u);
    EXPECT_EQ(m->groups[1].value, "34");
    EXPECT_EQ(digits.searchAll("slot 12-34 and 5-6").size(), 2u);
    EXPECT_EQ(digits.replace("slot 12-34 and 5-6", "$2:$1"), "slot 34:12 and 6:5");
    // Passing false replaces the first match only.
    EXPECT_EQ(digits.replace("slot 12-34 and 5-6", "#", false), "slot # and 5-6");
    // In "baa" there is an empty match at 0, an "a" at 1, an "a" at 2 and an empty match at the
    // end, which makes four.
    EXPECT_EQ(Regex("a|").searchAll("baa").size(), 4u);  // empty matches advance
    EXPECT_TRUE(Regex("SLOT", Regex::IgnoreCase).search("my slot"));
}

TEST_F(RegexTest, BadPatternLogsAndMatchesNothing) {
    Regex bad("(unclosed");
    EXPECT_FALSE(bad.valid());
    EXPECT_TRUE(log().contains("Bad regular expression"));
    EXPECT_FALSE(bad.matches("(unclosed"));
    EXPECT_FALSE(bad.search("anything"));
    EXPECT_EQ(bad.replace("keep me", "x"), "keep me");
}

TEST_F(RegexTest, HostileInputNeitherHangsNorCrashes) {
    // A run of n letters can be split between the nested repeats in 2^(n-1) ways, and the final
    // "!" makes each split fail at $.
    Regex catastrophic("(a+)+$");
    std::string subject(5000, 'a');
    subject += '!';
    EXPECT_FALSE(catastrophic.search(subject));  // gives up at the match limit
    Regex any(".");
    // The literal is split in two because "\xfea" would be read as one longer hex escape.
    auto m = any.search("\xff\xfe" "a");  // invalid UTF-8 is skipped, not fatal
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value, "a");
}
