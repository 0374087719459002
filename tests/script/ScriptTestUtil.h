#pragma once

// Compact text forms of script values for table-driven tests:
// "Long:32768", "String:ab", "Null", "Empty", "err 13".

#include "base/Utf.h"
#include "script/core/ScriptError.h"
#include "script/core/Variant.h"
#include "script/core/VariantOps.h"

#include <string>

namespace cronsage::test {

inline std::string describe(const ScriptError& err, const Variant& v) {
    if (err) return "err " + std::to_string(err.number);
    if (v.isNull()) return "Null";
    if (v.isEmpty()) return "Empty";
    if (v.isArray()) {
        std::string out = utf16ToUtf8(typeNameOf(v)) + ":[";
        const SafeArray* a = v.asArray();
        for (size_t i = 0; i < a->data.size(); ++i) {
            std::u16string t;
            toString(a->data[i], t);
            out += (i ? "|" : "") + utf16ToUtf8(t);
        }
        return out + "]";
    }
    std::u16string text;
    if (ScriptError e = toString(v, text)) return utf16ToUtf8(typeNameOf(v)) + ":?";
    return utf16ToUtf8(typeNameOf(v)) + ":" + utf16ToUtf8(text);
}

inline Variant I(int16_t v) {
    return Variant::integer(v);
}
inline Variant L(int32_t v) {
    return Variant::long_(v);
}
inline Variant D(double v) {
    return Variant::double_(v);
}
inline Variant F(float v) {
    return Variant::single(v);
}
inline Variant B(bool v) {
    return Variant::boolean(v);
}
inline Variant Y(uint8_t v) {
    return Variant::byte(v);
}
inline Variant C(int64_t scaled) {
    return Variant::currency(scaled);
}
inline Variant S(const char* utf8) {
    return Variant::string(utf8ToUtf16(utf8));
}
inline Variant N() {
    return Variant::null();
}
inline Variant E() {
    return Variant();
}
// The integer subtypes components return.
inline Variant SB(int8_t v) {
    return Variant::sbyte(v);
}
inline Variant UI(uint16_t v) {
    return Variant::uinteger(v);
}
inline Variant UL(uint32_t v) {
    return Variant::ulong(v);
}
inline Variant LL(int64_t v) {
    return Variant::longlong(v);
}
inline Variant ULL(uint64_t v) {
    return Variant::ulonglong(v);
}
// A date from its parts, for readable tables.
inline Variant Dt(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    double day = 0;
    makeDate(y, m, d, day);
    return Variant::date(day + makeTime(hh, mm, ss));
}

} // namespace cronsage::test
