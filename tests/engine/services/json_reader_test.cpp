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
    EXPECT_EQ(slot["updatetime"].getInt64(), 1700000000123);
    EXPECT_EQ(root["count"].getInt(), 2);
    EXPECT_FLOAT_EQ(root["ratio"].getFloat(), 0.5f);
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"count", "ratio", "slots"}));
}

TEST(JsonReader, WrongTypesAndMissingKeysGiveTheFallback) {
    auto doc = JsonDocument::parse(R"({"n":"12","big":1e30,"frac":1.5,"list":[1],"neg":-3,"huge":18446744073709551615})");
    ASSERT_TRUE(doc);
    auto root = doc->root();
    EXPECT_EQ(root["n"].getInt(7), 7);
    EXPECT_EQ(root["big"].getInt(7), 7);
    EXPECT_EQ(root["frac"].getInt(7), 7);
    EXPECT_EQ(root["huge"].getInt64(7), 7);
    EXPECT_EQ(root["neg"].getInt(), -3);
    EXPECT_EQ(root["missing"].getString("none"), "none");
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
}

TEST(JsonReader, RefusesVeryDeepNesting) {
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
        return JsonDocument::parse(R"({"slots":[{"id":"garage","coins":250},{"id":"city","coins":10}]})")
            ->root()["slots"];
    }();
    std::vector<JsonNode> items = slots.elements();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"].getString(), "garage");
    EXPECT_EQ(slots[1]["coins"].getInt(), 10);
}
