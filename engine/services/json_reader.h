#pragma once
// Reading JSON from outside (feeds, configuration files) without exceptions
// reaching game code. JsonDocument::parse gives a document or an error text;
// JsonNode accessors answer a default for a missing key or a value of the
// wrong type, so a malformed feed degrades to empty results.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class JsonNode {
public:
    JsonNode() = default;
    // A view of a value someone else keeps alive.
    explicit JsonNode(const nlohmann::json* value) : value_(value) {}
    // A value inside `document`, which the node (and every node taken from it)
    // keeps alive: a node read from a document that has since gone stays valid.
    JsonNode(std::shared_ptr<const nlohmann::json> document, const nlohmann::json* value)
        : document_(std::move(document)), value_(value) {}

    bool exists() const { return value_ != nullptr; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
    bool isBool() const;

    // Object member or array element; an empty node when absent.
    JsonNode operator[](std::string_view key) const;
    JsonNode operator[](size_t index) const;
    bool has(std::string_view key) const;
    // Elements of an array or members of an object; 0 otherwise.
    size_t size() const;
    std::vector<std::string> keys() const;
    std::vector<JsonNode> elements() const;

    std::string getString(std::string_view fallback = {}) const;
    // Integers accept integral numbers only (no fractions, no overflow).
    int32_t getInt(int32_t fallback = 0) const;
    int64_t getInt64(int64_t fallback = 0) const;
    double getDouble(double fallback = 0.0) const;
    float getFloat(float fallback = 0.0f) const;
    bool getBool(bool fallback = false) const;
    std::optional<std::string> string() const;
    std::optional<int64_t> int64() const;

    // The value written back as compact JSON; "" for an empty node.
    std::string dump() const;
    const nlohmann::json* raw() const { return value_; }

private:
    JsonNode child(const nlohmann::json* value) const { return JsonNode(document_, value); }

    std::shared_ptr<const nlohmann::json> document_;
    const nlohmann::json* value_ = nullptr;
};

class JsonDocument {
public:
    // Nesting deeper than this is refused before parsing: no feed needs it, and
    // very deep input would cost stack in the library's recursive teardown.
    static constexpr int kMaxDepth = 128;

    // An empty optional with `error` set when the text is not JSON.
    static std::optional<JsonDocument> parse(std::string_view text, std::string* error = nullptr);

    JsonNode root() const { return JsonNode(value_, value_.get()); }

private:
    std::shared_ptr<nlohmann::json> value_;
};

}  // namespace engine
