/*
 * Checks Base64 in both directions and the decoder's refusals, which must come with a reason.
 */
#include <gtest/gtest.h>

#include "engine/services/base64.h"

using engine::Base64;

TEST(Base64, EncodesTheStandardVectorsAndDecodesThemBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Base64::encode(std::string_view(plain)), encoded);
        auto decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<uint8_t> bytes;
    // 256 bytes are 85 groups of three and one byte over, so this also covers the "==" ending.
    for (int i = 0; i < 256; ++i) bytes.push_back(uint8_t(i));
    auto decoded = Base64::decode(Base64::encode(bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, bytes);
}

TEST(Base64, SkipsLineBreaksOfWrappedText) {
    auto decoded = Base64::decode("Zm9v\r\nYmFy\n");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "foobar");
}

TEST(Base64, RefusesMalformedTextWithAReason) {
    // The last three differ from "Zg==", "Zm8=" and "WvLTlMrX9NpYDQlEIFlnDA==" only in unused low bits.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Zg=a", "Z===", "=Zm9", "Zg==Zg==", "Zm9v\x80xyz", "Zm9vYmFy=", "Zh==",
                            "Zm9=", "WvLTlMrX9NpYDQlEIFlnDB=="}) {
        std::string error;
        EXPECT_FALSE(Base64::decode(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}
