#include "base/Utf.h"

namespace cronsage {

namespace {

// The code point of the sequence at i and its length; U+FFFD of length 1 for
// an overlong form, an encoded surrogate, a value past U+10FFFF, a stray
// continuation byte or a sequence cut short.
char32_t decodeAt(std::string_view s, size_t i, size_t& len, bool& ok) noexcept {
    const size_t n = s.size();
    auto c = static_cast<unsigned char>(s[i]);
    len = 1;
    ok = true;
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
    } else {
        ok = false;
        return 0xFFFD;
    }
    bool whole = i + len <= n;
    char32_t v = c & (0xFF >> (len + 1));
    for (size_t k = 1; whole && k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) whole = false;
        v = (v << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (whole && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) return v;
    len = 1; // skip one byte of a broken sequence
    ok = false;
    return 0xFFFD;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        size_t len = 1;
        bool ok = true;
        char32_t cp = decodeAt(s, i, len, ok);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

bool IsValidUtf8(std::string_view s) noexcept {
    for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        bool ok = true;
        decodeAt(s, i, len, ok);
        if (!ok) return false;
        i += len;
    }
    return true;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone surrogate
        }
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace cronsage
