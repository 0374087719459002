#pragma once

// Moving values between Duktape's stack and Variant. Duktape keeps text as
// CESU-8 (a surrogate pair is two 3-byte sequences), which is what keeps
// String.length counting UTF-16 units as JScript does; the helpers here
// convert between that and UTF-16 and accept plain UTF-8 on the way in.

#include "script/core/Variant.h"

#include <duktape.h>
#include <string>
#include <string_view>

namespace cronsage {

class Dispatch;

// The engine's own Date constructor, kept under this global name by the
// host additions (the script's Date reads JScript's text forms).
inline constexpr const char* kJsNativeDate = "__csNativeDate";

// How the engine wraps automation objects; the value layer knows no more of
// wrappers than this.
class DuktapeObjectBridge {
public:
    virtual ~DuktapeObjectBridge() = default;
    // Pushes a script object for obj (null for nullptr).
    virtual void pushObject(duk_context* ctx, Dispatch* obj) = 0;
    // The automation object behind the value at idx; nullptr when it is none.
    virtual Dispatch* objectAt(duk_context* ctx, duk_idx_t idx) = 0;
    // A script object (plain object, array, function) as an object a
    // component can call back.
    virtual Variant scriptObject(duk_context* ctx, duk_idx_t idx) = 0;
};

std::string utf16ToCesu8(std::u16string_view text);
// Accepts CESU-8 and UTF-8 (4-byte sequences become surrogate pairs).
std::u16string cesu8ToUtf16(std::string_view bytes);
std::string utf8ToCesu8(std::string_view utf8);
std::string cesu8ToUtf8(std::string_view bytes);

void pushText(duk_context* ctx, std::u16string_view text);
// The text of the string at idx (no coercion; "" for a non-string).
std::u16string textAt(duk_context* ctx, duk_idx_t idx);
// Any value as text through a coercion that catches its own errors.
std::u16string safeTextAt(duk_context* ctx, duk_idx_t idx);

void pushVariant(duk_context* ctx, const Variant& v, DuktapeObjectBridge& bridge);
Variant variantAt(duk_context* ctx, duk_idx_t idx, DuktapeObjectBridge& bridge);

} // namespace cronsage
