#include "core/tt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <string>
#include <vector>

TEST(TT, ColoursWrapTextInTags) {
    EXPECT_EQ(TT::red("GO"), "[F83636]GO[-]");
    EXPECT_EQ(TT::blue("x"), "[DFC960]x[-]");
    EXPECT_EQ(TT::realBlue(3), "[6464DF]3[-]");
    EXPECT_EQ(TT::alpha("faded"), "[88FFFFFF]faded[-]");
    EXPECT_EQ(TT::white(""), "[FFFFFF][-]");
    // Integers are written without grouping inside the tags.
    EXPECT_EQ(TT::green(12345), "[40EE40]12345[-]");
    // Tagged text is wrapped again; nesting is the widget toolkit's business.
    EXPECT_EQ(TT::yellow(TT::red("a")), "[E5E500][F83636]a[-][-]");
}

namespace {

struct DistanceCase {
    float value;
    const char* text;
};
const DistanceCase kDistances[] = {
    {0.0f, "0.0"},        {0.5f, "0.5"},     {12.0f, "12.0"},    {1234.5f, "1,234.5"},
    {0.004f, "0.0"},      {99.999f, "100.0"}, {5000.0f, "5,000.0"}, {1.25f, "1.25"},
    {1234567.0f, "1,234,567.0"},
    // Below zero (a distance still to go, overshot) the fraction keeps its zero.
    {-0.5f, "-0.5"},      {-1234.5f, "-1,234.5"}, {-0.004f, "0.0"},
    // Broken values read as nothing driven.
    {std::nanf(""), "0.0"}, {INFINITY, "0.0"},  {-INFINITY, "0.0"},
};

}  // namespace

TEST(TT, FormatDistanceTable) {
    for (const auto& c : kDistances) EXPECT_EQ(TT::formatDistance(c.value), c.text) << c.value;
}

// Game texts must not follow the machine's locale: under a global locale with
// a comma decimal point and point grouping every distance reads as before.
TEST(TT, FormattingIgnoresTheGlobalLocale) {
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    std::vector<std::string> texts;
    for (const auto& c : kDistances) texts.push_back(TT::formatDistance(c.value));
    std::locale::global(previous);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], kDistances[i].text) << kDistances[i].value;
}
