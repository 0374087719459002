#pragma once

// The one value type shared by both script engines and every automation
// component. Sixteen bytes: a VarType tag and a payload. Strings and objects are
// reference counted (strings immutable once shared); arrays are copied on copy,
// as VBScript copies arrays on assignment, and moved without copying.

#include "script/core/ScriptError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cronsage {

// VBScript's VarType codes.
enum class VarType : uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    // The integer subtypes components may return; the language has no literal
    // of them and takes part in arithmetic through its own types.
    SByte = 16,
    Byte = 17,
    UInteger = 18,
    ULong = 19,
    LongLong = 20,
    ULongLong = 21,
    Array = 8192, // flag: an array of Variant is Array | Variant (8204)
};

class Dispatch;
class SafeArray;

// Intrusive reference-counted text; immutable while shared (refs > 1).
struct StringRep {
    int refs = 1;
    std::u16string text;
    explicit StringRep(std::u16string t) : text(std::move(t)) {}
};

class Variant {
public:
    Variant() noexcept : type_(VarType::Empty), i64_(0) {}
    ~Variant() { clear(); }

    // Scalars copy, move and clear inline (the interpreter's hot paths); only
    // strings, objects and arrays go out of line.
    Variant(const Variant& o) : type_(o.type_), i64_(o.i64_) {
        if (ownsPayload()) copyOwned(o);
    }
    Variant(Variant&& o) noexcept : type_(o.type_), i64_(o.i64_) {
        o.type_ = VarType::Empty;
        o.i64_ = 0;
    }
    Variant& operator=(const Variant& o) {
        if (this != &o) {
            Variant copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept {
        if (this != &o) {
            // Take the payload first: releasing ours may run a terminate
            // handler that touches `o`'s owner.
            VarType t = o.type_;
            int64_t bits = o.i64_;
            o.type_ = VarType::Empty;
            o.i64_ = 0;
            clear();
            type_ = t;
            i64_ = bits;
        }
        return *this;
    }

    // Typed constructors.
    static Variant null() noexcept { return tagged(VarType::Null); }
    static Variant integer(int16_t v) noexcept {
        Variant r(VarType::Integer);
        r.i16_ = v;
        return r;
    }
    static Variant long_(int32_t v) noexcept {
        Variant r(VarType::Long);
        r.i32_ = v;
        return r;
    }
    static Variant single(float v) noexcept {
        Variant r(VarType::Single);
        r.f32_ = v;
        return r;
    }
    static Variant double_(double v) noexcept {
        Variant r(VarType::Double);
        r.f64_ = v;
        return r;
    }
    // Currency is a 64-bit integer scaled by 10,000.
    static Variant currency(int64_t scaled) noexcept {
        Variant r(VarType::Currency);
        r.i64_ = scaled;
        return r;
    }
    // Dates are OLE automation dates: days since 12/30/1899, time as the fraction.
    static Variant date(double oleDate) noexcept {
        Variant r(VarType::Date);
        r.f64_ = oleDate;
        return r;
    }
    static Variant boolean(bool v) noexcept {
        Variant r(VarType::Boolean);
        r.b_ = v;
        return r;
    }
    static Variant byte(uint8_t v) noexcept {
        Variant r(VarType::Byte);
        r.u8_ = v;
        return r;
    }
    static Variant sbyte(int8_t v) noexcept {
        Variant r(VarType::SByte);
        r.i64_ = v;
        return r;
    }
    static Variant uinteger(uint16_t v) noexcept {
        Variant r(VarType::UInteger);
        r.i64_ = v;
        return r;
    }
    static Variant ulong(uint32_t v) noexcept {
        Variant r(VarType::ULong);
        r.i64_ = v;
        return r;
    }
    static Variant longlong(int64_t v) noexcept {
        Variant r(VarType::LongLong);
        r.i64_ = v;
        return r;
    }
    static Variant ulonglong(uint64_t v) noexcept {
        Variant r(VarType::ULongLong);
        r.u64_ = v;
        return r;
    }
    static Variant error(int32_t scode) noexcept {
        Variant r(VarType::Error);
        r.i32_ = scode;
        return r;
    }
    static Variant string(std::u16string v);
    static Variant string(std::u16string_view v) { return string(std::u16string(v)); }
    static Variant object(Dispatch* obj) noexcept; // adds a reference; nullptr is Nothing
    static Variant array(std::unique_ptr<SafeArray> a) noexcept;

    VarType type() const noexcept { return type_; }
    bool isEmpty() const noexcept { return type_ == VarType::Empty; }
    bool isNull() const noexcept { return type_ == VarType::Null; }
    bool isString() const noexcept { return type_ == VarType::String; }
    bool isObject() const noexcept { return type_ == VarType::Object; }
    bool isNothing() const noexcept { return type_ == VarType::Object && obj_ == nullptr; }
    bool isArray() const noexcept { return type_ == VarType::Array; }
    bool isNumeric() const noexcept; // the number subtypes; Boolean and Date excluded

    // Raw payload access; the caller has checked type().
    int16_t asInteger() const noexcept { return i16_; }
    int32_t asLong() const noexcept { return i32_; }
    float asSingle() const noexcept { return f32_; }
    double asDouble() const noexcept { return f64_; }
    int64_t asCurrency() const noexcept { return i64_; }
    double asDate() const noexcept { return f64_; }
    bool asBoolean() const noexcept { return b_; }
    uint8_t asByte() const noexcept { return u8_; }
    int32_t asError() const noexcept { return i32_; }
    // SByte, UInteger, ULong and LongLong widened; ULongLong as its bits.
    int64_t asInt64() const noexcept { return i64_; }
    uint64_t asUInt64() const noexcept { return u64_; }
    const std::u16string& asString() const noexcept { return str_->text; }
    Dispatch* asObject() const noexcept { return obj_; }
    SafeArray* asArray() const noexcept { return arr_; }

    // Appends in place when this string is not shared: the fast path of `&=`
    // style string building. Converts an Empty variant into "" first.
    void appendString(std::u16string_view tail);

    void clear() noexcept {
        if (ownsPayload())
            clearOwned();
        else {
            type_ = VarType::Empty;
            i64_ = 0;
        }
    }

private:
    bool ownsPayload() const noexcept {
        return type_ == VarType::String || type_ == VarType::Object || type_ == VarType::Array;
    }
    void copyOwned(const Variant& o);
    void clearOwned() noexcept;
    explicit Variant(VarType t) noexcept : type_(t), i64_(0) {}
    static Variant tagged(VarType t) noexcept { return Variant(t); }

    VarType type_;
    union {
        int16_t i16_;
        int32_t i32_;
        float f32_;
        double f64_;
        int64_t i64_;
        uint64_t u64_;
        bool b_;
        uint8_t u8_;
        StringRep* str_;
        Dispatch* obj_;
        SafeArray* arr_;
    };
};

// A VBScript array: any rank, each dimension with its lower and upper bound,
// elements in column-major order as VBScript stores them. `fixed` arrays were
// declared with a size and may not be resized.
class SafeArray {
public:
    struct Bound {
        int32_t lower = 0;
        int32_t upper = -1; // upper < lower: empty dimension
        int32_t count() const noexcept { return upper - lower + 1; }
    };

    SafeArray() = default;
    explicit SafeArray(std::vector<Bound> bounds, bool fixed = false);

    int rank() const noexcept { return static_cast<int>(bounds.size()); }
    size_t size() const noexcept { return data.size(); }

    // Element at the given indices (one per dimension); nullptr when out of
    // range (script error 9).
    Variant* at(const int32_t* indices, int count) noexcept;

    std::vector<Bound> bounds;
    std::vector<Variant> data;
    bool fixed = false;
    VarType elementType = VarType::Variant;
};

// A new zero-based one-dimensional array of the items (Array, Split, Keys ...).
Variant makeArray(std::vector<Variant> items);

} // namespace cronsage
