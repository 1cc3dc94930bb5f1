#include "engine/services/json_reader.h"

#include <cmath>
#include <limits>

namespace engine {

bool JsonNode::isNull() const { return value_ && value_->is_null(); }
bool JsonNode::isObject() const { return value_ && value_->is_object(); }
bool JsonNode::isArray() const { return value_ && value_->is_array(); }
bool JsonNode::isString() const { return value_ && value_->is_string(); }
bool JsonNode::isNumber() const { return value_ && value_->is_number(); }
bool JsonNode::isBool() const { return value_ && value_->is_boolean(); }

JsonNode JsonNode::operator[](std::string_view key) const {
    if (!isObject()) return {};
    auto it = value_->find(key);
    if (it == value_->end()) return {};
    return child(&*it);
}

JsonNode JsonNode::operator[](size_t index) const {
    if (!isArray() || index >= value_->size()) return {};
    return child(&(*value_)[index]);
}

bool JsonNode::has(std::string_view key) const { return (*this)[key].exists(); }

size_t JsonNode::size() const {
    if (isArray() || isObject()) return value_->size();
    return 0;
}

std::vector<std::string> JsonNode::keys() const {
    std::vector<std::string> out;
    if (!isObject()) return out;
    for (auto it = value_->begin(); it != value_->end(); ++it) out.push_back(it.key());
    return out;
}

std::vector<JsonNode> JsonNode::elements() const {
    std::vector<JsonNode> out;
    if (!isArray() && !isObject()) return out;
    for (const auto& v : *value_) out.push_back(child(&v));
    return out;
}

std::optional<std::string> JsonNode::string() const {
    if (!isString()) return std::nullopt;
    return value_->get_ref<const std::string&>();
}

std::string JsonNode::getString(std::string_view fallback) const {
    auto s = string();
    return s ? *s : std::string(fallback);
}

std::optional<int64_t> JsonNode::int64() const {
    if (!value_) return std::nullopt;
    if (value_->is_number_integer()) {
        if (value_->is_number_unsigned()) {
            auto u = value_->get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return int64_t(u);
        }
        return value_->get<int64_t>();
    }
    if (value_->is_number_float()) {
        double d = value_->get<double>();
        // 2^63 is the first double past the int64 range.
        if (std::isfinite(d) && d == std::floor(d) && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
            return int64_t(d);
    }
    return std::nullopt;
}

int64_t JsonNode::getInt64(int64_t fallback) const {
    auto v = int64();
    return v ? *v : fallback;
}

int32_t JsonNode::getInt(int32_t fallback) const {
    auto v = int64();
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return fallback;
    return int32_t(*v);
}

double JsonNode::getDouble(double fallback) const {
    if (!isNumber()) return fallback;
    return value_->get<double>();
}

float JsonNode::getFloat(float fallback) const {
    if (!isNumber()) return fallback;
    return float(value_->get<double>());
}

bool JsonNode::getBool(bool fallback) const {
    if (!isBool()) return fallback;
    return value_->get<bool>();
}

std::string JsonNode::dump() const {
    if (!value_) return {};
    // Replace invalid UTF-8 rather than throw.
    return value_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {
bool tooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
}  // namespace

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    if (tooDeep(text, kMaxDepth)) {
        if (error) *error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        JsonDocument doc;
        doc.value_ = std::make_shared<nlohmann::json>(nlohmann::json::parse(text.begin(), text.end()));
        return doc;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace engine
