/*
 * Checks the JSON reader from parsing to typed access. Parsing either gives a document or fails
 * with an error text, while lookups on the resulting nodes do not fail: a wrong type, a missing
 * key or an index out of range leads to the caller's fallback or to a node that does not exist.
 * The remaining tests cover exact integer conversion, the nesting limit and nodes that are used
 * after their document is gone.
 */
#include <gtest/gtest.h>

#include "engine/services/json_reader.h"

using engine::JsonDocument;
using engine::JsonNode;

TEST(JsonReader, ReadsAFeedShapedDocument) {
    auto doc = JsonDocument::parse(R"({"slots":[{"slotid":"1a","active":true,"updatetime":1700000000123,
                                       "imgurl":"https://x/uploads/adverts/a.png"}],"count":2,"ratio":0.5})");
    ASSERT_TRUE(doc);
    auto root = doc->root();
    EXPECT_TRUE(root.isObject());
    EXPECT_EQ(root["slots"].size(), 1u);
    auto slot = root["slots"][0];
    EXPECT_EQ(slot["slotid"].getString(), "1a");
    EXPECT_TRUE(slot["active"].getBool());
    // The value is a millisecond count that does not fit in 32 bits, hence the 64-bit getter.
    EXPECT_EQ(slot["updatetime"].getInt64(), 1700000000123);
    EXPECT_EQ(root["count"].getInt(), 2);
    EXPECT_FLOAT_EQ(root["ratio"].getFloat(), 0.5f);
    // The keys come back in alphabetical order, not in the order of the text, where "slots" is
    // first.
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"count", "ratio", "slots"}));
}

TEST(JsonReader, WrongTypesAndMissingKeysGiveTheFallback) {
    // Each value misses the integer getters for its own reason: "12" is a string and is not
    // converted, 1e30 is out of range, 1.5 is not whole, and 18446744073709551615 is above
    // INT64_MAX.
    auto doc = JsonDocument::parse(R"({"n":"12","big":1e30,"frac":1.5,"list":[1],"neg":-3,"huge":18446744073709551615})");
    ASSERT_TRUE(doc);
    auto root = doc->root();
    EXPECT_EQ(root["n"].getInt(7), 7);
    EXPECT_EQ(root["big"].getInt(7), 7);
    EXPECT_EQ(root["frac"].getInt(7), 7);
    EXPECT_EQ(root["huge"].getInt64(7), 7);
    EXPECT_EQ(root["neg"].getInt(), -3);
    EXPECT_EQ(root["missing"].getString("none"), "none");
    // A lookup on a node that does not exist gives another such node, so a chain needs no check at
    // every step.
    EXPECT_FALSE(root["missing"]["deeper"][3].exists());
    EXPECT_EQ(root["list"]["key"].getString("x"), "x");
    EXPECT_EQ(root["n"][0].size(), 0u);
    EXPECT_FALSE(root["list"][5].exists());
}

TEST(JsonReader, MalformedTextGivesAnErrorAndNoDocument) {
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}}", "\xff\xfe"}) {
        std::string error;
        EXPECT_FALSE(JsonDocument::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // Nothing after a NUL byte may be ignored, nor the byte itself taken for the end.
    using namespace std::string_literals;
    for (const std::string& bad : {"{\"a\":1}\0{\"b\":"s, "{\"a\":1}\0"s, "[\"x\0y\"]"s, "\0"s}) {
        std::string error;
        // Prints the size because the text itself contains NUL bytes.
        EXPECT_FALSE(JsonDocument::parse(bad, &error)) << bad.size();
        EXPECT_NE(error.find("NUL"), std::string::npos) << error;
    }
}

// An integer reading comes from the number as written, not from the double it rounds to.
TEST(JsonReader, IntegersAreReadFromTheTextExactly) {
    // The table sits where a detour through double goes wrong. 1.000000000000000005 would round to
    // 1 and be accepted, though it is not whole. 12345678901234567890e-1 has digits too large for
    // int64_t until the exponent is applied, which gives 1234567890123456789. In
    // 1e-99999999999999999999 the exponent itself overflows 64 bits. An empty value means that no
    // integer reading exists.
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"1.000000000000000005", std::nullopt},
        {"0.99999999999999999999", std::nullopt},
        {"9223372036854775807.5", std::nullopt},
        {"5.0", 5},
        {"-0.0", 0},
        {"1e3", 1000},
        {"12.30e1", 123},
        {"100E-2", 1},
        {"1.23e1", std::nullopt},
        {"12345678901234567890e-1", 1234567890123456789},
        {"-9.223372036854775808e18", INT64_MIN},
        {"1e19", std::nullopt},
        {"1e-99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        auto doc = JsonDocument::parse(std::string("[") + c.text + "]");
        ASSERT_TRUE(doc) << c.text;
        JsonNode n = doc->root()[0];
        EXPECT_TRUE(n.isNumber()) << c.text;
        EXPECT_EQ(n.int64(), c.value) << c.text;
        // The getter must agree with int64(), giving -7 exactly where that is empty.
        EXPECT_EQ(n.getInt64(-7), c.value.value_or(-7)) << c.text;
    }
    auto doc = JsonDocument::parse("[1.000000000000000005, 2.5]");
    EXPECT_DOUBLE_EQ(doc->root()[0].getDouble(), 1.0);  // still a real number to read as one
    EXPECT_EQ(doc->root()[1].getInt(9), 9);
}

TEST(JsonReader, RefusesVeryDeepNesting) {
    // The brackets are balanced in the first call, so depth is the only reason to refuse the text.
    std::string deep(100000, '[');
    std::string error;
    EXPECT_FALSE(JsonDocument::parse(deep + std::string(100000, ']'), &error));
    EXPECT_NE(error.find("nesting"), std::string::npos);
    // Brackets inside strings do not count.
    EXPECT_TRUE(JsonDocument::parse("{\"a\":\"" + deep + "\"}"));
}

TEST(JsonReader, NodesOutliveTheDocumentTheyCameFrom) {
    // The feed is parsed in a helper and only the slot list kept, as feed readers do.
    auto slots = [] {
        // The parsed document is a temporary that is gone when the lambda returns, so the returned
        // node has to keep the data it refers to alive by itself.
        return JsonDocument::parse(R"({"slots":[{"id":"garage","coins":250},{"id":"city","coins":10}]})")
            ->root()["slots"];
    }();
    std::vector<JsonNode> items = slots.elements();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"].getString(), "garage");
    EXPECT_EQ(slots[1]["coins"].getInt(), 10);
}
