/*
 * Turns bytes into upper-case hexadecimal digits and back. Both decoders drop trailing white
 * space, refuse an odd count of digits and join two digits into one byte; one fills a new string,
 * the other writes over its own input. Both take digit values from HexDigitValue, directly or
 * through a table filled from it, so they accept the same text.
 */
#include "backup/modHex.h"

#include <array>

namespace cronsage {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void AppendHexEncoded(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t at = out.size();
    // This may move out's memory, so text must not be a view into out.
    out.resize(at + text.size() * 2);
    for (char ch : text) {
        // As a signed char, 0xC3 would be negative and index before the table; as 195 it gives 12
        // and 3, "C3".
        auto c = static_cast<unsigned char>(ch);
        out[at++] = kDigits[c >> 4];
        out[at++] = kDigits[c & 0x0F];
    }
}

std::string HexEncode(std::string_view text) {
    std::string out;
    AppendHexEncoded(out, text);
    return out;
}

std::optional<std::string> HexDecode(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' ||
                             text.back() == '\t'))
        text.remove_suffix(1);
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out(text.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        int high = HexDigitValue(text[2 * i]);
        int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out[i] = static_cast<char>(high * 16 + low);
    }
    return out;
}

bool HexDecodeInPlace(std::string& text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' ||
                             text.back() == '\t'))
        text.pop_back();
    if (text.size() % 2 != 0) return false;
    // A table, as files of hundreds of megabytes pass through here.
    static const auto kValues = [] {
        std::array<signed char, 256> values{};
        for (int c = 0; c < 256; ++c)
            values[static_cast<std::size_t>(c)] =
                static_cast<signed char>(HexDigitValue(static_cast<char>(c)));
        return values;
    }();
    // Byte i comes from digits 2i and 2i+1, never behind the place it goes to.
    const std::size_t bytes = text.size() / 2;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int high = kValues[static_cast<unsigned char>(text[2 * i])];
        const int low = kValues[static_cast<unsigned char>(text[2 * i + 1])];
        // Valid digits are 0 to 15 and -1 has its sign bit set, so the OR is negative exactly when
        // either digit is bad. Earlier bytes are already overwritten by then.
        if ((high | low) < 0) return false;
        text[i] = static_cast<char>(high * 16 + low);
    }
    text.resize(bytes);
    return true;
}

} // namespace cronsage
