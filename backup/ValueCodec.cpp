/*
 * Writes bytes that could upset an XML text as "%" and two hexadecimal digits, and turns such
 * escapes back into bytes.
 */
#include "backup/ValueCodec.h"

#include "backup/modHex.h"

namespace cronsage {

namespace {

bool NeedsEscape(unsigned char c, bool atEnd) {
    // A space inside a value stays, but one at either end is escaped: " a b%" becomes "%20a b%25".
    // Bytes above 0x7E are escaped one by one, so the output is plain ASCII.
    if (c < 0x21 || c > 0x7E) return c != ' ' || atEnd;
    return c == '%' || c == '<' || c == '>' || c == '&';
}

} // namespace

void ValueCodec::AppendEncoded(std::string& out, std::string_view value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto c = static_cast<unsigned char>(value[i]);
        if (NeedsEscape(c, i == 0 || i + 1 == value.size())) {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string ValueCodec::EncodeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size() + value.size() / 8);
    AppendEncoded(out, value);
    return out;
}

std::string ValueCodec::DecodeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = 0, low = 0;
        // A "%" without two hexadecimal digits after it is kept as it stands, so "100%" decodes to
        // itself.
        if (text[i] == '%' && i + 2 < text.size() && (high = HexDigitValue(text[i + 1])) >= 0 &&
            (low = HexDigitValue(text[i + 2])) >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace cronsage
