#pragma once

// The error report the service sends the manager when a procedure call failed:
// "error:" followed by six fields, each written as its value, its tag and
// "\r\n" (proc, numb, line, colu, sour, desc).
//
// Limits of the format, kept because the receiver reads it this way: each
// value loses the spaces at its two ends; a value that itself contains its own
// tag followed by "\r\n" (":proc\r\n" inside the statement, for example) ends
// early there. Line breaks and apostrophes anywhere else come through as sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

struct ErrorReport {
    std::string proc; // the statement that was executed
    std::int32_t number = 0;
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::string source;
    std::string description;

    // The message text, "error:" included.
    std::string Text() const;

    // Reads a message text back: the verb before the first ":" must be
    // "error" (any case), and all six tags must be there with 32-bit decimal
    // numbers; otherwise there is no report.
    static std::optional<ErrorReport> Parse(std::string_view messageText);

    friend bool operator==(const ErrorReport&, const ErrorReport&) = default;
};

} // namespace cronsage
