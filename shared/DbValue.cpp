#include "shared/DbValue.h"

#include "base/modText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace cronsage {

namespace {

double parseDouble(std::string_view text) {
    text = Trimmed(text, kWhiteSpace);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double result = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    return (ec == std::errc() && end == text.data() + text.size()) ? result : 0.0;
}

std::int64_t truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (value <= lowest) return std::numeric_limits<std::int64_t>::min();
    if (value >= highest) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

} // namespace

std::string DbValue::toText() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return std::to_string(integer());
    case Kind::Double: {
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, real());
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    case Kind::Text:
        return text();
    case Kind::Boolean:
        return boolean() ? "True" : "False";
    }
    return {};
}

std::int64_t DbValue::toInt64() const {
    switch (kind()) {
    case Kind::Integer:
        return integer();
    case Kind::Double:
        return truncated(real());
    case Kind::Text: {
        const std::string_view digits = Trimmed(text(), kWhiteSpace);
        std::int64_t result = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), result);
        if (ec == std::errc() && end == digits.data() + digits.size()) return result;
        return truncated(parseDouble(digits));
    }
    case Kind::Boolean:
        return boolean() ? 1 : 0;
    case Kind::Null:
        break;
    }
    return 0;
}

double DbValue::toDouble() const {
    switch (kind()) {
    case Kind::Integer:
        return static_cast<double>(integer());
    case Kind::Double:
        return real();
    case Kind::Text:
        return parseDouble(text());
    case Kind::Boolean:
        return boolean() ? 1.0 : 0.0;
    case Kind::Null:
        break;
    }
    return 0.0;
}

bool DbValue::toBool() const {
    switch (kind()) {
    case Kind::Integer:
        return integer() != 0;
    case Kind::Double:
        return real() != 0.0;
    case Kind::Boolean:
        return boolean();
    case Kind::Text: {
        const std::string word = Lower(Trimmed(text(), kWhiteSpace));
        if (word == "true" || word == "yes" || word == "on") return true;
        return parseDouble(word) != 0.0;
    }
    case Kind::Null:
        break;
    }
    return false;
}

} // namespace cronsage
