#pragma once

// One value of the store: what a field of a recordset holds and what a bound
// statement parameter carries.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace cronsage {

class DbValue {
public:
    enum class Kind { Null, Integer, Double, Text, Boolean };

    DbValue() = default; // Null
    DbValue(bool value) : value_(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) DbValue(T value)
        : value_(static_cast<std::int64_t>(value)) {}
    DbValue(double value) : value_(value) {}
    DbValue(const char* text) : value_(std::string(text)) {}
    DbValue(std::string_view text) : value_(std::string(text)) {}
    DbValue(std::string text) : value_(std::move(text)) {}

    static DbValue null() { return {}; }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions for callers that want one form whatever was stored.
    // Text: Null gives "", a Boolean "True" or "False" (the scripts' words),
    // a Double its shortest exact decimal form.
    std::string toText() const;
    // Integer: a Double is truncated toward zero, a Boolean is 1 or 0, a text
    // is read as a decimal number (0 when it is none), Null is 0.
    std::int64_t toInt64() const;
    double toDouble() const;
    // Boolean: numbers are true when not 0; a text is true when it reads
    // "true", "yes", "on" or a number other than 0 (any case, blanks ignored).
    bool toBool() const;

    // The stored alternatives, for code that dispatches on kind().
    std::int64_t integer() const { return std::get<std::int64_t>(value_); }
    double real() const { return std::get<double>(value_); }
    const std::string& text() const { return std::get<std::string>(value_); }
    bool boolean() const { return std::get<bool>(value_); }

    friend bool operator==(const DbValue&, const DbValue&) = default;

private:
    // Alternative order matches Kind.
    std::variant<std::monostate, std::int64_t, double, std::string, bool> value_;
};

} // namespace cronsage
