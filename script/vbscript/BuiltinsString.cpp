// String built-ins. Lengths and positions count UTF-16 units as the language
// does; the B variants count bytes of that UTF-16 text.
#include "script/vbscript/BuiltinsCommon.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace cronsage::builtins {
namespace {

// A string argument that passes Null through: returns true when the result is
// already decided (Null) or an error occurred.
bool nullOrString(const Variant& in, std::u16string& s, Variant& r, ScriptError& err) {
    // On Null, err keeps its empty value, so a caller's "return err" reports success with Null
    // already in r. The text in s may be used only after a false result.
    if (passNull(in, r)) return true;
    err = stringArg(in, s);
    return static_cast<bool>(err);
}

// Rejects negative lengths, so callers can cast the result to size_t without it wrapping to a huge
// value.
ScriptError lengthArg(const Variant& in, int64_t& out) {
    int32_t n;
    if (ScriptError e = longArg(in, n)) return e;
    if (n < 0) return ScriptError(vbsErr::kInvalidCall);
    out = n;
    return {};
}

// The US 8-bit code page (Windows-1252) where it differs from Latin-1:
// 0x80..0x9F. Unassigned positions keep their own code.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t fromCodePage(int32_t code) {
    // Only 0x80 to 0x9F go through the table: 0x80 gives 0x20AC, while 0x41 and 0xE9 keep their
    // value. The code must already be within 0 to 255, as fnChr checks.
    return code >= 0x80 && code <= 0x9F ? kCp1252High[code - 0x80] : static_cast<char16_t>(code);
}

// The code page value of a character; "?" for one the code page lacks.
int toCodePage(char16_t c) {
    // These ranges are the same in both sets, so only the 32 table entries need a search.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    // Reverse lookup, where the index is the offset from 0x80: 0x20AC stands first and gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return 0x80 + i;
    return '?';
}

ScriptError fnAsc(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    if (ScriptError e = stringArg(a[0], s)) return e;
    // The handlers of this family read s[0], so empty text has to be an error here.
    if (s.empty()) return ScriptError(vbsErr::kInvalidCall);
    r = Variant::integer(static_cast<int16_t>(toCodePage(s[0])));
    return {};
}
ScriptError fnAscB(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    if (ScriptError e = stringArg(a[0], s)) return e;
    if (s.empty()) return ScriptError(vbsErr::kInvalidCall);
    // Takes the low byte of the first unit, which is the first byte of the little-endian text,
    // without a code page conversion.
    r = Variant::integer(static_cast<int16_t>(s[0] & 0xFF));
    return {};
}
ScriptError fnAscW(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    if (ScriptError e = stringArg(a[0], s)) return e;
    if (s.empty()) return ScriptError(vbsErr::kInvalidCall);
    // The result is a signed 16-bit integer, so units from 0x8000 up come back negative: 0xFFFF
    // gives -1. fnChrW accepts such values again.
    r = Variant::integer(static_cast<int16_t>(s[0]));
    return {};
}

ScriptError fnChr(BuiltinContext&, Args a, Variant& r) {
    int32_t c;
    if (ScriptError e = longArg(a[0], c)) return e;
    if (c < 0 || c > 255) return ScriptError(vbsErr::kInvalidCall);
    r = Variant::string(std::u16string(1, fromCodePage(c)));
    return {};
}
ScriptError fnChrW(BuiltinContext&, Args a, Variant& r) {
    int32_t c;
    if (ScriptError e = longArg(a[0], c)) return e;
    // Takes both the signed values AscW returns and plain unsigned codes; the mask below maps -1
    // and 65535 to the same unit, 0xFFFF.
    if (c < -32768 || c > 65535) return ScriptError(vbsErr::kInvalidCall);
    r = Variant::string(std::u16string(1, static_cast<char16_t>(c & 0xFFFF)));
    return {};
}
ScriptError fnChrB(BuiltinContext&, Args a, Variant& r) {
    // One byte: half a UTF-16 unit. Kept as a unit with that low byte, which is
    // what byte-wise string building with ChrB & ChrB(0) reassembles.
    int32_t c;
    if (ScriptError e = longArg(a[0], c)) return e;
    if (c < 0 || c > 255) return ScriptError(vbsErr::kInvalidCall);
    // Unlike fnChr this skips the code page table, so 0x80 stays 0x80 and does not become 0x20AC.
    r = Variant::string(std::u16string(1, static_cast<char16_t>(c)));
    return {};
}

ScriptError fnLen(BuiltinContext&, Args a, Variant& r) {
    if (passNull(a[0], r)) return {};
    std::u16string s;
    if (ScriptError e = stringArg(a[0], s)) return e;
    r = Variant::long_(static_cast<int32_t>(s.size()));
    return {};
}
ScriptError fnLenB(BuiltinContext&, Args a, Variant& r) {
    if (passNull(a[0], r)) return {};
    std::u16string s;
    if (ScriptError e = stringArg(a[0], s)) return e;
    // Each UTF-16 unit counts as two bytes, so "abc" gives 6.
    r = Variant::long_(static_cast<int32_t>(s.size() * 2));
    return {};
}

ScriptError fnLCase(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    // The text is either usable after this line or the handler has returned, with Null in r or
    // with an error.
    if (nullOrString(a[0], s, r, err)) return err;
    r = Variant::string(toLower(s));
    return {};
}
ScriptError fnUCase(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    if (nullOrString(a[0], s, r, err)) return err;
    r = Variant::string(toUpper(s));
    return {};
}

ScriptError fnLeft(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    int64_t n;
    // The length is checked before the text, so a negative length is an error even when the text
    // is Null. fnRight and the byte variants keep the same order.
    if (ScriptError e = lengthArg(a[1], n)) return e;
    if (nullOrString(a[0], s, r, err)) return err;
    r = Variant::string(
        s.substr(0, static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(s.size())))));
    return {};
}
ScriptError fnRight(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    int64_t n;
    if (ScriptError e = lengthArg(a[1], n)) return e;
    if (nullOrString(a[0], s, r, err)) return err;
    // Capped at the text's size, because s.size() - k is unsigned and would wrap if k were larger.
    const size_t k = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(s.size())));
    r = Variant::string(s.substr(s.size() - k));
    return {};
}
ScriptError fnMid(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    int32_t start;
    if (ScriptError e = longArg(a[1], start)) return e;
    if (start < 1) return ScriptError(vbsErr::kInvalidCall);
    // Stands for "to the end" when no length is given, as substr clips a count that runs past the
    // text.
    int64_t n = INT32_MAX;
    if (given(a, 2))
        if (ScriptError e = lengthArg(a[2], n)) return e;
    if (nullOrString(a[0], s, r, err)) return err;
    const size_t from = static_cast<size_t>(start - 1);
    // The test is needed because substr throws when its start lies beyond the end. Mid("abc", 5)
    // therefore gives empty text, not an error.
    r = Variant::string(from >= s.size() ? std::u16string()
                                         : s.substr(from, static_cast<size_t>(n)));
    return {};
}

// Byte views of a UTF-16 string (little-endian, as the platform stores it).
std::string toBytes(const std::u16string& s) {
    std::string b;
    b.reserve(s.size() * 2);
    for (char16_t c : s) {
        // Low byte first, then high: "A" becomes 41 00. fromBytes relies on this order.
        b.push_back(static_cast<char>(c & 0xFF));
        b.push_back(static_cast<char>(c >> 8));
    }
    return b;
}
std::u16string fromBytes(std::string_view b) {
    std::u16string s;
    for (size_t i = 0; i < b.size(); i += 2) {
        // Goes through unsigned char because a plain char may be signed, and 0xE9 would then widen
        // to 0xFFE9.
        char16_t lo = static_cast<unsigned char>(b[i]);
        // An odd byte at the end becomes a unit with a zero high byte, so three bytes make two
        // units.
        char16_t hi = i + 1 < b.size() ? static_cast<unsigned char>(b[i + 1]) : 0;
        s.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return s;
}

ScriptError fnLeftB(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    int64_t n;
    if (ScriptError e = lengthArg(a[1], n)) return e;
    if (nullOrString(a[0], s, r, err)) return err;
    std::string b = toBytes(s);
    // The view clips a count beyond the end. An odd count splits a unit: LeftB("AB", 3) keeps 41
    // 00 42, and fromBytes fills in the missing zero, giving "AB" again.
    r = Variant::string(fromBytes(std::string_view(b).substr(0, static_cast<size_t>(n))));
    return {};
}
ScriptError fnRightB(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    int64_t n;
    if (ScriptError e = lengthArg(a[1], n)) return e;
    if (nullOrString(a[0], s, r, err)) return err;
    std::string b = toBytes(s);
    const size_t k = std::min(static_cast<size_t>(n), b.size());
    // An odd count shifts the pairing of bytes: the last three of "AB" are 00 42 00, which become
    // the units 0x4200 and 0.
    r = Variant::string(fromBytes(std::string_view(b).substr(b.size() - k)));
    return {};
}
ScriptError fnMidB(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    int32_t start;
    if (ScriptError e = longArg(a[1], start)) return e;
    if (start < 1) return ScriptError(vbsErr::kInvalidCall);
    int64_t n = INT32_MAX;
    if (given(a, 2))
        if (ScriptError e = lengthArg(a[2], n)) return e;
    if (nullOrString(a[0], s, r, err)) return err;
    std::string b = toBytes(s);
    // The start counts bytes from 1, so start 3 is the first byte of the second character. An even
    // start begins in the middle of a unit.
    const size_t from = static_cast<size_t>(start - 1);
    r = Variant::string(from >= b.size()
                            ? std::u16string()
                            : fromBytes(std::string_view(b).substr(from, static_cast<size_t>(n))));
    return {};
}

// The values are bits, with Both being Left and Right together, so fnTrim can test each side
// separately.
enum class TrimSide { Left = 1, Right = 2, Both = 3 };
template <TrimSide Side> ScriptError fnTrim(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    if (nullOrString(a[0], s, r, err)) return err;
    size_t b = 0, e = s.size();
    // Only the space character is trimmed; tabs and line breaks stay.
    if (static_cast<int>(Side) & 1)
        while (b < e && s[b] == u' ')
            ++b;
    // The bound e > b matters for text made only of spaces: the first loop may already have moved
    // b up to e, and the result is then empty.
    if (static_cast<int>(Side) & 2)
        while (e > b && s[e - 1] == u' ')
            --e;
    r = Variant::string(s.substr(b, e - b));
    return {};
}

// Position (0-based) of `what` in `s` from `from`, or npos.
size_t findText(const std::u16string& s, const std::u16string& what, size_t from, bool text) {
    if (!text) return s.find(what, from);
    // Answered without folding, as empty text is found right where the search starts.
    if (what.empty()) return from <= s.size() ? from : std::u16string::npos;
    // Positions found in the folded copy are used for the original text, so this relies on
    // foldCase keeping one unit for each unit.
    const std::u16string fs = foldCase(s), fw = foldCase(what);
    return fs.find(fw, from);
}
size_t rfindText(const std::u16string& s, const std::u16string& what, size_t from, bool text) {
    if (!text) return s.rfind(what, from);
    // Here from is the last position at which a match may begin, not the end of the searched part.
    return foldCase(s).rfind(foldCase(what), from);
}

// InStr([start, ]string1, string2[, compare])
ScriptError instrCommon(Args a, Variant& r, bool bytes) {
    size_t si = 0;
    int32_t start = 1;
    // The argument count decides the layout: with two arguments both are texts, with three or more
    // the first is the start. A compare mode can therefore be given only together with a start. si
    // is the index of the searched text.
    if (a.size() >= 3) {
        if (a[0].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
        if (ScriptError e = longArg(a[0], start)) return e;
        if (start < 1) return ScriptError(vbsErr::kInvalidCall);
        si = 1;
    }
    bool text = false;
    if (a.size() == 4)
        if (ScriptError e = compareArg(a, 3, text)) return e;
    // Null texts are looked at after start and compare, so errors in those win over a Null result.
    if (a[si].isNull() || a[si + 1].isNull()) {
        r = Variant::null();
        return {};
    }
    std::u16string s, what;
    if (ScriptError e = stringArg(a[si], s)) return e;
    if (ScriptError e = stringArg(a[si + 1], what)) return e;
    if (bytes) {
        std::string b = toBytes(s), w = toBytes(what);
        // Folding works on characters, so it has to come before the split into bytes.
        if (text) {
            b = toBytes(foldCase(s));
            w = toBytes(foldCase(what));
        }
        // Empty search text may also be found one place past the end; other text may not.
        if (static_cast<size_t>(start) > b.size() + (w.empty() ? 1 : 0)) {
            r = Variant::long_(0);
            return {};
        }
        // The search goes byte by byte and may match at any offset. InStrB("AB", "B") finds 42 00
        // at offset 2 and returns 3.
        size_t p = b.find(w, static_cast<size_t>(start - 1));
        r = Variant::long_(p == std::string::npos ? 0 : static_cast<int32_t>(p + 1));
        return {};
    }
    // An empty text is never searched; an empty search text is found at start.
    if (s.empty() || static_cast<size_t>(start) > s.size()) {
        r = Variant::long_(0);
        return {};
    }
    size_t p = findText(s, what, static_cast<size_t>(start - 1), text);
    // The position counts from the beginning of the text, not from start: InStr(3, "abcabc", "a")
    // searches from offset 2, finds 3 and returns 4.
    r = Variant::long_(p == std::u16string::npos ? 0 : static_cast<int32_t>(p + 1));
    return {};
}
ScriptError fnInStr(BuiltinContext&, Args a, Variant& r) {
    return instrCommon(a, r, false);
}
ScriptError fnInStrB(BuiltinContext&, Args a, Variant& r) {
    return instrCommon(a, r, true);
}

// InStrRev(string1, string2[, start[, compare]])
ScriptError fnInStrRev(BuiltinContext&, Args a, Variant& r) {
    int32_t start = -1;
    if (given(a, 2)) {
        if (a[2].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
        if (ScriptError e = longArg(a[2], start)) return e;
        // -1 is the one negative value allowed, and it means the search starts at the end.
        if (start == 0 || start < -1) return ScriptError(vbsErr::kInvalidCall);
    }
    bool text = false;
    if (ScriptError e = compareArg(a, 3, text)) return e;
    if (a[0].isNull() || a[1].isNull()) {
        r = Variant::null();
        return {};
    }
    std::u16string s, what;
    if (ScriptError e = stringArg(a[0], s)) return e;
    if (ScriptError e = stringArg(a[1], what)) return e;
    // Empty text turns start into 0 here, and the next test then returns 0 for it.
    if (start == -1) start = static_cast<int32_t>(s.size());
    if (static_cast<size_t>(start) > s.size() || s.empty()) {
        r = Variant::long_(0);
        return {};
    }
    if (what.empty()) {
        r = Variant::long_(start);
        return {};
    }
    // Text longer than start cannot fit before it. The test also keeps the unsigned subtraction
    // below from wrapping.
    if (what.size() > static_cast<size_t>(start)) {
        r = Variant::long_(0);
        return {};
    }
    // A match has to end at or before start. For InStrRev("abcabc", "bc", 5) it may begin at
    // offset 3 at the latest, so the one at offset 4 is passed over and the one at offset 1 gives
    // 2.
    size_t p = rfindText(s, what, static_cast<size_t>(start) - what.size(), text);
    r = Variant::long_(p == std::u16string::npos ? 0 : static_cast<int32_t>(p + 1));
    return {};
}

// Replace(expression, find, replacewith[, start[, count[, compare]]])
ScriptError fnReplace(BuiltinContext&, Args a, Variant& r) {
    for (size_t i = 0; i < 3; ++i)
        if (a[i].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    std::u16string s, find, repl;
    if (ScriptError e = stringArg(a[0], s)) return e;
    if (ScriptError e = stringArg(a[1], find)) return e;
    if (ScriptError e = stringArg(a[2], repl)) return e;
    // A count of -1 means no limit on the replacements.
    int32_t start = 1, count = -1;
    if (given(a, 3))
        if (ScriptError e = longArg(a[3], start)) return e;
    if (given(a, 4))
        if (ScriptError e = longArg(a[4], count)) return e;
    if (start < 1 || count < -1) return ScriptError(vbsErr::kInvalidCall);
    bool text = false;
    if (ScriptError e = compareArg(a, 5, text)) return e;
    // Also catches empty text with the default start, since 1 > 0, so the result is empty in both
    // cases.
    if (static_cast<size_t>(start) > s.size()) {
        r = Variant::string(std::u16string());
        return {};
    }
    // The result starts at `start`, as the language's Replace does.
    std::u16string src = s.substr(static_cast<size_t>(start - 1));
    // Empty search text has to leave here: the search loop below advances by the needle's length
    // and would never move on.
    if (find.empty() || count == 0) {
        r = Variant::string(std::move(src));
        return {};
    }
    // Matches are sought in the folded copies, but the output is copied from src, so text outside
    // the matches keeps its case. This needs folding to leave positions unchanged.
    const std::u16string hay = text ? foldCase(src) : src;
    const std::u16string needle = text ? foldCase(find) : find;
    // Find every match first: the result's size is then known before any of
    // it is built.
    std::vector<size_t> hits;
    // Each search resumes behind the previous match, so matches never overlap: "aa" occurs once in
    // "aaa".
    for (size_t p = hay.find(needle);
         p != std::u16string::npos && (count < 0 || hits.size() < static_cast<size_t>(count));
         p = hay.find(needle, p + needle.size()))
        hits.push_back(p);
    // Computed in doubles because the length difference can be negative and the product very
    // large. Six units with two matches of length 2 replaced by one unit each give 6 + 2 * (1 - 2)
    // = 4.
    const double size = static_cast<double>(src.size()) +
                        static_cast<double>(hits.size()) *
                            (static_cast<double>(repl.size()) - static_cast<double>(needle.size()));
    if (size > static_cast<double>(kMaxTextLength)) return ScriptError(vbsErr::kOutOfMemory);
    std::u16string out;
    out.reserve(static_cast<size_t>(size));
    size_t pos = 0;
    // Copies the stretch before each match, then the replacement, and moves pos behind the match.
    // The append after the loop adds what follows the last one.
    for (size_t p : hits) {
        out.append(src, pos, p - pos).append(repl);
        pos = p + needle.size();
    }
    out.append(src, pos, std::u16string::npos);
    r = Variant::string(std::move(out));
    return {};
}

ScriptError fnSpace(BuiltinContext&, Args a, Variant& r) {
    int64_t n;
    if (ScriptError e = lengthArg(a[0], n)) return e;
    // Checked before the text is built, so an oversized request fails without allocating it.
    if (static_cast<size_t>(n) > kMaxTextLength) return ScriptError(vbsErr::kOutOfMemory);
    r = Variant::string(std::u16string(static_cast<size_t>(n), u' '));
    return {};
}

ScriptError fnString(BuiltinContext&, Args a, Variant& r) {
    // The two arguments treat Null differently: a Null count is an error, a Null character makes
    // the result Null. Both tests precede the conversion of the count, so a negative count with a
    // Null character gives Null.
    if (a[0].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    if (passNull(a[1], r)) return {};
    int64_t n;
    if (ScriptError e = lengthArg(a[0], n)) return e;
    if (static_cast<size_t>(n) > kMaxTextLength) return ScriptError(vbsErr::kOutOfMemory);
    Variant c;
    if (ScriptError e = scalarArg(a[1], c)) return e;
    char16_t ch;
    // A string argument supplies its first character even if it looks like a number: "5" repeats
    // the digit 5, while the number 5 is a character code.
    if (c.isString()) {
        if (c.asString().empty()) return ScriptError(vbsErr::kInvalidCall);
        ch = c.asString()[0];
    } else {
        int32_t code;
        if (ScriptError e = toLong(c, code)) return e;
        // Codes outside 0 to 255 wrap around: 321 gives 65. Adding 256 before the second remainder
        // handles negatives, so -1 gives 255.
        ch = static_cast<char16_t>(code > 255 || code < 0 ? (code % 256 + 256) % 256 : code);
    }
    r = Variant::string(std::u16string(static_cast<size_t>(n), ch));
    return {};
}

ScriptError fnStrComp(BuiltinContext&, Args a, Variant& r) {
    bool text = false;
    // An invalid compare mode is an error even when one of the texts is Null.
    if (ScriptError e = compareArg(a, 2, text)) return e;
    if (a[0].isNull() || a[1].isNull()) {
        r = Variant::null();
        return {};
    }
    std::u16string x, y;
    if (ScriptError e = stringArg(a[0], x)) return e;
    if (ScriptError e = stringArg(a[1], y)) return e;
    r = Variant::integer(static_cast<int16_t>(compareText(x, y, text)));
    return {};
}

ScriptError fnStrReverse(BuiltinContext&, Args a, Variant& r) {
    if (a[0].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    std::u16string s;
    if (ScriptError e = stringArg(a[0], s)) return e;
    std::reverse(s.begin(), s.end());
    r = Variant::string(std::move(s));
    return {};
}

bool keepsEscaped(char16_t c) {
    // The percent sign is not in this set, so a literal one becomes %25 and cannot be mistaken for
    // the start of an escape.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'@' || c == u'*' || c == u'_' || c == u'+' || c == u'-' || c == u'.' || c == u'/';
}

ScriptError fnEscape(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    if (nullOrString(a[0], s, r, err)) return err;
    std::u16string out;
    // The longest form, such as %u20AC, has six characters and a terminator, which fits in eight.
    char buf[8];
    for (char16_t c : s) {
        if (keepsEscaped(c)) {
            out.push_back(c);
            continue;
        }
        // Units below 256 take two hex digits, others the longer form with four: 0xE9 gives %E9
        // and 0x20AC gives %u20AC.
        if (c < 256)
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned>(c));
        else
            std::snprintf(buf, sizeof buf, "%%u%04X", static_cast<unsigned>(c));
        for (const char* p = buf; *p; ++p)
            out.push_back(static_cast<char16_t>(*p));
        // Tested while the text grows, because one unit can turn into six.
        if (out.size() > kMaxTextLength) return ScriptError(vbsErr::kOutOfMemory);
    }
    r = Variant::string(std::move(out));
    return {};
}

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    // Callers rely on a negative result to tell that the character is no hex digit.
    return -1;
}

ScriptError fnUnescape(BuiltinContext&, Args a, Variant& r) {
    std::u16string s;
    ScriptError err;
    if (nullOrString(a[0], s, r, err)) return err;
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'%') {
            // The bound makes sure all four digits exist before they are read. The letter u may be
            // in either case.
            if (i + 5 < s.size() && (s[i + 1] == u'u' || s[i + 1] == u'U')) {
                int v = 0;
                bool ok = true;
                for (size_t k = 2; k < 6; ++k) {
                    int d = hexDigit(s[i + k]);
                    // The loop runs on after a bad digit, but v is then discarded because ok is
                    // false.
                    if (d < 0) ok = false;
                    v = v * 16 + d;
                }
                if (ok) {
                    out.push_back(static_cast<char16_t>(v));
                    // Five here and one from the loop header step over the six characters of the
                    // escape.
                    i += 5;
                    continue;
                }
            } else if (i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
                // The value becomes one unit directly, with no code page or UTF-8 decoding: %41
                // gives 4 * 16 + 1 = 65, the letter A.
                out.push_back(static_cast<char16_t>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2])));
                i += 2;
                continue;
            }
        }
        // Reached by ordinary characters and by a percent sign without a complete escape behind
        // it. Only that sign is copied, and the scan goes on with the next character, so "%zz"
        // comes out unchanged.
        out.push_back(s[i]);
    }
    r = Variant::string(std::move(out));
    return {};
}

// Gives the least and greatest argument count for each name. Handlers index the required arguments
// directly, so a minimum must not fall below what its handler reads; instrCommon also takes its
// layout from the count.
const BuiltinInfo kStringBuiltins[] = {
    {u"Asc", fnAsc, 1, 1},
    {u"AscB", fnAscB, 1, 1},
    {u"AscW", fnAscW, 1, 1},
    {u"Chr", fnChr, 1, 1},
    {u"ChrB", fnChrB, 1, 1},
    {u"ChrW", fnChrW, 1, 1},
    {u"Escape", fnEscape, 1, 1},
    {u"InStr", fnInStr, 2, 4},
    {u"InStrB", fnInStrB, 2, 4},
    {u"InStrRev", fnInStrRev, 2, 4},
    {u"LCase", fnLCase, 1, 1},
    {u"Left", fnLeft, 2, 2},
    {u"LeftB", fnLeftB, 2, 2},
    {u"Len", fnLen, 1, 1},
    {u"LenB", fnLenB, 1, 1},
    {u"LTrim", fnTrim<TrimSide::Left>, 1, 1},
    {u"Mid", fnMid, 2, 3},
    {u"MidB", fnMidB, 2, 3},
    {u"Replace", fnReplace, 3, 6},
    {u"Right", fnRight, 2, 2},
    {u"RightB", fnRightB, 2, 2},
    {u"RTrim", fnTrim<TrimSide::Right>, 1, 1},
    {u"Space", fnSpace, 1, 1},
    {u"StrComp", fnStrComp, 2, 3},
    {u"String", fnString, 2, 2},
    {u"StrReverse", fnStrReverse, 1, 1},
    {u"Trim", fnTrim<TrimSide::Both>, 1, 1},
    {u"UCase", fnUCase, 1, 1},
    {u"Unescape", fnUnescape, 1, 1},
};

} // namespace

Table stringBuiltins() {
    return {kStringBuiltins, std::size(kStringBuiltins)};
}

} // namespace cronsage::builtins
