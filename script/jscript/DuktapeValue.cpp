/*
 * Converts text and values between Duktape's stack and the Variant world, in both directions. Text
 * always passes through UTF-16, with takeCodePoint as the one decoder of engine bytes. pushVariant
 * and variantAt are the two value paths: both recurse for contained values and turn to the bridge
 * for objects. Dates in either direction need the constructor stored under kJsNativeDate, so that
 * global must be set before values are exchanged.
 */
#include "script/jscript/DuktapeValue.h"

#include "base/Utf.h"
#include "script/core/Dispatch.h"
#include "script/core/VariantOps.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

namespace cronsage {

namespace {

// Decodes one sequence at i. Duktape's own strings carry surrogates encoded
// one by one (CESU-8), so an encoded surrogate passes; an overlong form, a
// value past U+10FFFF, a stray or missing continuation byte comes out as
// U+FFFD and never as the ASCII character it would spell.
uint32_t takeCodePoint(std::string_view s, size_t& i) {
    // The index moves past the lead byte before any check, so each call consumes at least one byte
    // and the loop in cesu8ToUtf16 ends on any input.
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra == 0 || b >= 0xF5) return 0xFFFD;
    uint32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed but decoded next as a lead of its own: C3 41 gives
        // U+FFFD and then "A".
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Indexed by extra: the smallest value that needs that many continuation bytes. C1 81 decodes
    // to 0x41, which is below 0x80, and is refused.
    static constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[extra] || c > 0x10FFFF) return 0xFFFD;
    return c;
}

} // namespace

std::string utf16ToCesu8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // Units go out one at a time and pairs are not joined, so U+1F600 becomes the two sequences
    // for D83D and DE00, and the script sees a length of 2.
    for (char16_t c : text)
        appendUtf8(out, c);
    return out;
}

std::u16string cesu8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        uint32_t c = takeCodePoint(bytes, i);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give D83D and the lower ten,
            // 0x200, give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

std::string utf8ToCesu8(std::string_view utf8) {
    // Text from outside is decoded strictly: an encoded surrogate is no
    // character of UTF-8 either.
    return utf16ToCesu8(utf8ToUtf16(utf8));
}

std::string cesu8ToUtf8(std::string_view bytes) {
    std::u16string u = cesu8ToUtf16(bytes);
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        uint32_t c = u[i];
        // Only a high surrogate directly followed by a low one is joined: D83D DE00 gives 0x10000
        // + 0xF400 + 0x200 = 0x1F600. A lone surrogate goes on as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
            u[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

void pushText(duk_context* ctx, std::u16string_view text) {
    std::string bytes = utf16ToCesu8(text);
    duk_push_lstring(ctx, bytes.data(), bytes.size());
}

std::u16string textAt(duk_context* ctx, duk_idx_t idx) {
    duk_size_t len = 0;
    const char* s = duk_get_lstring(ctx, idx, &len);
    return s ? cesu8ToUtf16(std::string_view(s, len)) : std::u16string();
}

std::u16string safeTextAt(duk_context* ctx, duk_idx_t idx) {
    // The coercion replaces the stack slot it works on, so it gets a copy and the caller's value
    // keeps its type.
    duk_dup(ctx, idx);
    duk_size_t len = 0;
    const char* s = duk_safe_to_lstring(ctx, -1, &len);
    std::u16string out = cesu8ToUtf16(std::string_view(s ? s : "", s ? len : 0));
    duk_pop(ctx);
    return out;
}

// Leaves exactly one new value on the stack whatever the type; the array case relies on this for
// its elements.
void pushVariant(duk_context* ctx, const Variant& v, DuktapeObjectBridge& bridge) {
    switch (v.type()) {
    case VarType::Empty:
        duk_push_undefined(ctx);
        break;
    case VarType::Null:
        duk_push_null(ctx);
        break;
    case VarType::Integer:
        duk_push_int(ctx, v.asInteger());
        break;
    case VarType::Long:
        duk_push_int(ctx, v.asLong());
        break;
    case VarType::Single:
        duk_push_number(ctx, v.asSingle());
        break;
    case VarType::Double:
        duk_push_number(ctx, v.asDouble());
        break;
    case VarType::Currency:
        // Currency counts ten-thousandths: 12345 is pushed as 1.2345.
        duk_push_number(ctx, static_cast<double>(v.asCurrency()) / 10000.0);
        break;
    case VarType::Date:
        duk_get_global_string(ctx, kJsNativeDate);
        duk_push_number(ctx, unixMsFromOleDate(v.asDate()));
        duk_new(ctx, 1);
        break;
    case VarType::String:
        pushText(ctx, v.asString());
        break;
    case VarType::Object:
        bridge.pushObject(ctx, v.asObject());
        break;
    case VarType::Error:
        // This one code reads as undefined in script; other error codes arrive as signed numbers.
        if (v.asError() == static_cast<int32_t>(0x80020004u))
            duk_push_undefined(ctx);
        else
            duk_push_int(ctx, v.asError());
        break;
    case VarType::Boolean:
        duk_push_boolean(ctx, v.asBoolean());
        break;
    case VarType::Byte:
        duk_push_uint(ctx, v.asByte());
        break;
    // A component's integer subtypes are numbers: 64-bit values past 2^53
    // round, as every JScript number does.
    case VarType::SByte:
    case VarType::UInteger:
    case VarType::ULong:
    case VarType::LongLong:
        duk_push_number(ctx, static_cast<double>(v.asInt64()));
        break;
    case VarType::ULongLong:
        duk_push_number(ctx, static_cast<double>(v.asUInt64()));
        break;
    case VarType::Array: {
        // Arrays arrive as plain script arrays (multi-dimensional ones
        // flattened in storage order); VBArray().toArray() reads them too.
        duk_idx_t arr = duk_push_array(ctx);
        // A null array pointer leaves the new script array empty. Each element is pushed on top
        // and then taken off by the put, so arr stays valid throughout.
        if (const SafeArray* a = v.asArray()) {
            for (size_t i = 0; i < a->data.size(); ++i) {
                pushVariant(ctx, a->data[i], bridge);
                duk_put_prop_index(ctx, arr, static_cast<duk_uarridx_t>(i));
            }
        }
        break;
    }
    default:
        duk_push_undefined(ctx);
        break;
    }
}

Variant variantAt(duk_context* ctx, duk_idx_t idx, DuktapeObjectBridge& bridge) {
    // A relative index such as -1 would point at something else once the code below pushes values,
    // so it is made absolute first. Each path leaves the stack as it found it.
    idx = duk_normalize_index(ctx, idx);
    switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
        return Variant();
    case DUK_TYPE_NULL:
        return Variant::null();
    case DUK_TYPE_BOOLEAN:
        return Variant::boolean(duk_get_boolean(ctx, idx) != 0);
    case DUK_TYPE_NUMBER: {
        double d = duk_get_number(ctx, idx);
        // Whole numbers in the 32-bit range become Long, so 5 is a Long while 2147483648 and 0.5
        // are Doubles. Negative zero stays a Double to keep its sign; NaN and the infinities fail
        // these tests too.
        if (std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max() && !(d == 0 && std::signbit(d)))
            return Variant::long_(static_cast<int32_t>(d));
        return Variant::double_(d);
    }
    case DUK_TYPE_STRING:
        return Variant::string(textAt(ctx, idx));
    case DUK_TYPE_OBJECT: {
        // Wrapped automation objects are unwrapped first, so a component gets the object itself
        // and not a script wrapper around it.
        if (Dispatch* obj = bridge.objectAt(ctx, idx)) return Variant::object(obj);
        if (duk_is_array(ctx, idx) || duk_is_function(ctx, idx))
            return bridge.scriptObject(ctx, idx);
        duk_get_global_string(ctx, kJsNativeDate);
        bool isDate = duk_instanceof(ctx, idx, -1) != 0;
        duk_pop(ctx);
        if (isDate) {
            duk_get_prop_string(ctx, idx, "getTime");
            duk_dup(ctx, idx);
            // The call replaces the function and its this value with a single result or error,
            // which is why one pop clears up on both paths.
            if (duk_pcall_method(ctx, 0) == DUK_EXEC_SUCCESS && duk_is_number(ctx, -1)) {
                double ms = duk_get_number(ctx, -1);
                duk_pop(ctx);
                // An invalid date has no OLE date; it passes as NaN.
                if (std::isnan(ms)) return Variant::double_(ms);
                return Variant::date(oleDateFromUnixMs(ms));
            }
            duk_pop(ctx);
            return Variant::string(safeTextAt(ctx, idx));
        }
        // Boxed values (new String("x")) pass as their value.
        for (const char* boxed : {"String", "Number", "Boolean"}) {
            duk_get_global_string(ctx, boxed);
            // A script can assign these globals, and instanceof raises an error when its right
            // side is not an object, hence the test before it.
            bool is = duk_is_object(ctx, -1) && duk_instanceof(ctx, idx, -1) != 0;
            duk_pop(ctx);
            if (is) {
                duk_get_prop_string(ctx, idx, "valueOf");
                duk_dup(ctx, idx);
                Variant v;
                // Only a primitive result is converted further; a valueOf that returned an object
                // could otherwise recurse without end. new Number(5) arrives as Long 5.
                if (duk_pcall_method(ctx, 0) == DUK_EXEC_SUCCESS && !duk_is_object(ctx, -1))
                    v = variantAt(ctx, -1, bridge);
                else
                    v = Variant::string(safeTextAt(ctx, idx));
                duk_pop(ctx);
                return v;
            }
        }
        return bridge.scriptObject(ctx, idx);
    }
    // Duktape's remaining types, such as buffers and pointers, are passed as their text.
    default:
        return Variant::string(safeTextAt(ctx, idx));
    }
}

} // namespace cronsage
