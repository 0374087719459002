#pragma once

// The codec of column values inside backup files.
//
// EncodeValue writes a value as text that can stand as XML element content
// and that every XML reader returns unchanged: each byte outside printable
// ASCII (controls such as CR, LF and tab, DEL, every byte of a non-ASCII UTF-8
// character), the characters % < > &, and a space at either end of the value
// become "%" and two upper-case hexadecimal digits of the byte ("%0D%0A" for a
// line break, "%C3%A9" for e-acute, "%20" for a leading blank). Everything
// else, quotes and inner blanks included, is written as it is.
//
// DecodeValue turns each "%" followed by two hexadecimal digits back into its
// byte and keeps any other character, so DecodeValue(EncodeValue(v)) == v for
// every byte string v, and hand-written text without escapes reads as itself.

#include <string>
#include <string_view>

namespace cronsage {

class ValueCodec {
public:
    static std::string EncodeValue(std::string_view value);
    static std::string DecodeValue(std::string_view text);
    // Appends EncodeValue(value) to out without a temporary.
    static void AppendEncoded(std::string& out, std::string_view value);
};

} // namespace cronsage
