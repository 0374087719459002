// Case folding for the script engines: names, vbTextCompare, UCase and LCase.
#include "script/core/VariantOps.h"

#include <clocale>
#include <cwctype>

namespace cronsage {

namespace {

// Case mapping of the whole of Unicode whatever the process locale is: the
// service may run under the plain C locale, which maps ASCII only.
locale_t unicodeCType() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

} // namespace

char16_t foldChar(char16_t c) noexcept {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // Latin-1 and the rest without depending on the process locale where we can.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    if (c < 0x100 || (c >= 0xD800 && c <= 0xDFFF)) return c;
    auto l = towlower_l(static_cast<wint_t>(c), unicodeCType());
    return l <= 0xFFFF ? static_cast<char16_t>(l) : c;
}

char16_t upperChar(char16_t c) noexcept {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c < 0x100 || (c >= 0xD800 && c <= 0xDFFF)) return c;
    auto u = towupper_l(static_cast<wint_t>(c), unicodeCType());
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

std::u16string foldCase(std::u16string_view s) {
    return toLower(s);
}

std::u16string toUpper(std::u16string_view s) {
    std::u16string r(s);
    for (char16_t& c : r)
        c = upperChar(c);
    return r;
}

std::u16string toLower(std::u16string_view s) {
    std::u16string r(s);
    for (char16_t& c : r)
        c = foldChar(c);
    return r;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldChar(a[i]) != foldChar(b[i])) return false;
    return true;
}

int compareText(std::u16string_view a, std::u16string_view b, bool textCompare) noexcept {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        if (textCompare) {
            x = foldChar(x);
            y = foldChar(y);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace cronsage
