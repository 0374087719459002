#pragma once

// UTF-8 and UTF-16 conversion. Decoding is strict: an overlong form, an
// encoded surrogate, a value past U+10FFFF, a stray continuation byte or a
// sequence cut short each become one U+FFFD for their first byte, and decoding
// goes on with the next byte, so no input is ever rejected or dropped whole.

#include <string>
#include <string_view>

namespace cronsage {

std::u16string utf8ToUtf16(std::string_view utf8);

// Whether the bytes are UTF-8 that utf8ToUtf16 decodes without a U+FFFD of
// its own making.
bool IsValidUtf8(std::string_view utf8) noexcept;

// A lone surrogate (half a pair) becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of one code point (at most U+10FFFF). Surrogate
// values are encoded as they are, which is what CESU-8 writers need.
inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace cronsage
