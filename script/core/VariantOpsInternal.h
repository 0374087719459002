#pragma once

// Helpers the VariantOps*.cpp files share; not for use outside them.

#include "script/core/VariantOps.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage::variantops {

inline std::u16string asciiToU16(const char* s) {
    std::u16string r;
    while (*s)
        r.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s++)));
    return r;
}

inline bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

inline std::u16string_view trimBlanks(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A scalar reduced to a number: the subtype it acts as in arithmetic and its
// value (integers and Currency in i, the rest in d).
struct Num {
    VarType t;
    int64_t i;
    double d;
    double value() const {
        switch (t) {
        case VarType::Single:
        case VarType::Double:
        case VarType::Date:
            return d;
        case VarType::Currency:
            return static_cast<double>(i) / 10000.0;
        default:
            return static_cast<double>(i);
        }
    }
};

// Null is reported through `isNull` rather than as an error, so operators can
// propagate it. Strings convert to Double (13 when not numeric); `stringAsDate`
// accepts date texts too.
inline ScriptError toNum(const Variant& in, Num& n, bool& isNull) {
    isNull = false;
    switch (in.type()) {
    case VarType::Empty:
        n = {VarType::Integer, 0, 0};
        return {};
    case VarType::Null:
        isNull = true;
        n = {VarType::Integer, 0, 0};
        return {};
    case VarType::Integer:
        n = {VarType::Integer, in.asInteger(), 0};
        return {};
    case VarType::Boolean:
        n = {VarType::Integer, in.asBoolean() ? -1 : 0, 0};
        return {};
    case VarType::Byte:
        n = {VarType::Byte, in.asByte(), 0};
        return {};
    case VarType::Long:
        n = {VarType::Long, in.asLong(), 0};
        return {};
    case VarType::Single:
        n = {VarType::Single, 0, in.asSingle()};
        return {};
    case VarType::Double:
        n = {VarType::Double, 0, in.asDouble()};
        return {};
    case VarType::Date:
        n = {VarType::Date, 0, in.asDate()};
        return {};
    case VarType::Currency:
        n = {VarType::Currency, in.asCurrency(), 0};
        return {};
    // A component's integer subtypes act as the language's subtype that holds
    // every value of theirs.
    case VarType::SByte:
        n = {VarType::Integer, in.asInt64(), 0};
        return {};
    case VarType::UInteger:
        n = {VarType::Long, in.asInt64(), 0};
        return {};
    case VarType::ULong:
    case VarType::LongLong:
        n = {VarType::Double, 0, static_cast<double>(in.asInt64())};
        return {};
    case VarType::ULongLong:
        n = {VarType::Double, 0, static_cast<double>(in.asUInt64())};
        return {};
    case VarType::String: {
        double v;
        if (!parseNumber(in.asString(), v)) return ScriptError(autoErr::kTypeMismatch);
        n = {VarType::Double, 0, v};
        return {};
    }
    case VarType::Object: {
        Variant dv;
        if (ScriptError e = defaultValue(in, dv)) return e;
        return toNum(dv, n, isNull);
    }
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
}

inline bool isIntType(VarType t) {
    return t == VarType::Byte || t == VarType::Integer || t == VarType::Long;
}

inline bool isComponentInteger(VarType t) {
    return t == VarType::SByte || t == VarType::UInteger || t == VarType::ULong ||
           t == VarType::LongLong || t == VarType::ULongLong;
}

} // namespace cronsage::variantops
