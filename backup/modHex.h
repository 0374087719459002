#pragma once

// The outer layer of backup files: text as upper-case hexadecimal digits, two
// per byte of its UTF-8 form, with nothing before, between or after them.

#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

// Value of one hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

std::string HexEncode(std::string_view text);
// Appends HexEncode(text) to out without a temporary.
void AppendHexEncoded(std::string& out, std::string_view text);

// The bytes the digits stand for; std::nullopt when the text has an odd
// number of digits or holds anything else. Blanks and line breaks at the end
// (an editor's final newline) are ignored.
std::optional<std::string> HexDecode(std::string_view text);

// HexDecode over the text's own memory, for files too large to hold twice.
// Returns false, with the text's content unspecified, when HexDecode would
// give std::nullopt.
bool HexDecodeInPlace(std::string& text);

} // namespace cronsage
