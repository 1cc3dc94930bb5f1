#include "engine/services/json_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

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
    // Numbers written as exact integers are kept as integers by the parser
    // (see parse), so a real-typed value here is a fraction or out of range.
    if (!value_ || !value_->is_number_integer()) return std::nullopt;
    if (value_->is_number_unsigned()) {
        auto u = value_->get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return int64_t(u);
    }
    return value_->get<int64_t>();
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

// The value of a JSON number's text when it is exactly an integer that fits
// int64: "5.0", "1e3" and "-9223372036854775808" are; "1.000000000000000005"
// (a real that a double would round to 1) and "9223372036854775808" are not.
// The text has already passed the parser's grammar check.
std::optional<int64_t> exactInteger(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::string digits;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) digits += text[i++];
    int64_t point = int64_t(digits.size());  // digits before the decimal point
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));) digits += text[i++];
    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        // Saturates: far past any int64, and no digit string is that long.
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), int64_t(1) << 40);
        if (negativeExponent) exponent = -exponent;
    }
    point += exponent;
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    point -= int64_t(first);
    if (point <= 0 || point > 19) return std::nullopt;  // below 1, or more than 19 digits
    for (size_t k = first + size_t(point); k < digits.size(); ++k)
        if (digits[k] != '0') return std::nullopt;  // a fraction
    uint64_t magnitude = 0;
    for (int64_t k = 0; k < point; ++k) {
        const size_t at = first + size_t(k);
        const unsigned d = at < digits.size() ? unsigned(digits[at] - '0') : 0u;
        if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
        magnitude = magnitude * 10 + d;
    }
    constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (magnitude > kLimit + 1) return std::nullopt;
        return magnitude == kLimit + 1 ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
    }
    if (magnitude > kLimit) return std::nullopt;
    return int64_t(magnitude);
}

// Builds the document as nlohmann's own parser does, except that a number is
// judged by its text: an exact integer becomes an integer value, anything
// else a real, instead of the double rounding deciding.
class DocumentBuilder {
public:
    using json = nlohmann::json;
    explicit DocumentBuilder(json& root) : root_(root) {}

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(json::number_integer_t v) { return add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return add(v); }
    bool number_float(json::number_float_t v, const json::string_t& text) {
        if (auto exact = exactInteger(text)) return add(*exact);
        return add(v);
    }
    // Strings and keys are copied, not moved: they are the lexer's own
    // buffer, which would otherwise be grown again for every token.
    bool string(json::string_t& v) { return add(v); }
    bool binary(json::binary_t& v) { return add(v); }
    bool start_object(std::size_t) {
        stack_.push_back(place(json::object()));
        return true;
    }
    bool key(json::string_t& k) {
        key_.assign(k);
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        stack_.push_back(place(json::array()));
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }
    const std::string& error() const { return error_; }

private:
    template <typename T>
    bool add(T&& v) {
        place(json(std::forward<T>(v)));
        return true;
    }
    json* place(json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        json& parent = *stack_.back();
        if (auto* array = parent.get_ptr<json::array_t*>()) {
            array->push_back(std::move(v));
            return &array->back();
        }
        // A repeated key keeps its last value.
        auto* object = parent.get_ptr<json::object_t*>();
        return &object->insert_or_assign(key_, std::move(v)).first->second;
    }

    json& root_;
    std::vector<json*> stack_;
    std::string key_;
    std::string error_;
};

}  // namespace

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<JsonDocument> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The parser takes a NUL byte for the end of the input and would ignore
    // whatever follows it; JSON text never contains one.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos)
        return fail("NUL byte at offset " + std::to_string(nul));
    if (tooDeep(text, kMaxDepth)) return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    try {
        JsonDocument doc;
        doc.value_ = std::make_shared<nlohmann::json>();
        DocumentBuilder builder(*doc.value_);
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder))
            return fail(builder.error().empty() ? "not JSON" : builder.error());
        return doc;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace engine
