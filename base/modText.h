#pragma once

// Text helpers every room uses. Case rules are ASCII only, the same under any
// process locale: names, keywords and switches compared here are ASCII.

#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// The characters isspace() knows in the C locale.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

std::string Lower(std::string_view text);

// Equal, ignoring ASCII case.
bool SameText(std::string_view a, std::string_view b) noexcept;
bool StartsWithNoCase(std::string_view text, std::string_view prefix) noexcept;

// The text without any of `blanks` at either end.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " ") noexcept;

// Every occurrence of `from`, left to right, replaced by `to`; what `to`
// brings in is not searched again. An empty `from` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Whether the whole text is a number of the one numeric rule the wizard and
// the service share: an optional sign, digits, an optional fraction (".5" and
// "1.5", not "1."), an optional exponent. ASCII only; no blanks, no thousands
// separators, no hexadecimal.
bool IsNumberText(std::string_view text) noexcept;

// Splits a parameter text into an argument vector the way a shell splits
// words, without expanding anything: blanks outside quotes separate; '...'
// keeps everything literally; "..." keeps blanks and takes \" and \\ as
// escapes; a backslash outside quotes escapes the next character. False (and
// `error` set) for an unclosed quote.
bool SplitArguments(std::string_view text, std::vector<std::string>& out, std::string& error);

} // namespace cronsage
