// The built-in function table (conversion, inspection, math and the host's
// functions live here; strings, dates, formats and arrays in their own files)
// and the constants.
#include "script/vbscript/VBScriptBuiltins.h"

#include "base/Utf.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/Dispatch.h"
#include "script/vbscript/BuiltinsCommon.h"
#include "script/vbscript/clsRegExp.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/time.h>
#include <unordered_map>

namespace cronsage {

// Uses the host's clock when one is set, otherwise the machine's local time. The whole part comes
// from makeDate, which gets the full year and a month counted from 1, while tm counts years from
// 1900 and months from 0. The fraction is the time of day over 86400 seconds: 18:00:00 adds 64800
// / 86400 = 0.75. randomize relies on this split to get the seconds since midnight.
double RuntimeState::now() const {
    if (clock) return clock();
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    const time_t secs = tv.tv_sec;
    localtime_r(&secs, &tm);
    double day;
    makeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, day);
    return day + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + tv.tv_usec / 1e6) / 86400.0;
}

namespace builtins {

// Reduces an argument to a plain value whose type() can be switched on, as keepType, fnRound and
// radixText do. Arrays are refused before the default value is asked for. Null is not an error
// here, so callers must handle it themselves.
ScriptError scalarArg(const Variant& in, Variant& out) {
    if (in.isArray()) return ScriptError(vbsErr::kTypeMismatch);
    if (ScriptError e = defaultValue(in, out)) return e;
    // A component's integer subtype reaches the math functions as the
    // language's own subtype.
    out = toOwnSubtype(out);
    return {};
}

// Returns true when it has already set the result, and the caller must then return at once. It
// tests the value as given, so an object whose default value is Null does not count; radixText
// therefore calls it on the output of scalarArg.
bool passNull(const Variant& in, Variant& result) {
    if (!in.isNull()) return false;
    result = Variant::null();
    return true;
}

ScriptError stringArg(const Variant& in, std::u16string& out) {
    if (in.isArray()) return ScriptError(vbsErr::kTypeMismatch);
    return toString(in, out);
}

ScriptError longArg(const Variant& in, int32_t& out) {
    if (in.isArray()) return ScriptError(vbsErr::kTypeMismatch);
    return toLong(in, out);
}

ScriptError doubleArg(const Variant& in, double& out) {
    if (in.isArray()) return ScriptError(vbsErr::kTypeMismatch);
    return toDouble(in, out);
}

// Null is refused before toDate sees it, so that a Null date reports an invalid use of Null and an
// array reports a type mismatch.
ScriptError dateArg(const Variant& in, double& out) {
    if (in.isArray()) return ScriptError(vbsErr::kTypeMismatch);
    if (in.isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    return toDate(in, out);
}

ScriptError boolArg(const Variant& in, bool& out) {
    if (in.isArray()) return ScriptError(vbsErr::kTypeMismatch);
    return toBoolean(in, out);
}

// An omitted argument means a binary comparison. The output is set before any check, so it holds
// false on the error paths too. Mode 2 is an invalid call here although vbDatabaseCompare exists
// as a constant.
ScriptError compareArg(Args a, size_t i, bool& textCompare) {
    textCompare = false;
    if (!given(a, i)) return {};
    int32_t mode;
    if (ScriptError e = longArg(a[i], mode)) return e;
    // vbBinaryCompare or vbTextCompare; any other mode is refused.
    if (mode != 0 && mode != 1) return ScriptError(vbsErr::kInvalidCall);
    textCompare = mode != 0;
    return {};
}

namespace {

// ---- Conversion ------------------------------------------------------------------

template <VarType T> ScriptError fnConvert(BuiltinContext&, Args a, Variant& r) {
    // Each conversion function in the table is this template with another target type, so a rule
    // added here applies to all of them, from CBool to CStr.
    if (a[0].isArray()) return ScriptError(vbsErr::kTypeMismatch);
    return convertTo(a[0], T, r);
}

// ---- Inspection ------------------------------------------------------------------

ScriptError fnIsArray(BuiltinContext&, Args a, Variant& r) {
    r = Variant::boolean(a[0].isArray());
    return {};
}
ScriptError fnIsDate(BuiltinContext&, Args a, Variant& r) {
    r = Variant::boolean(isDateValue(a[0]));
    return {};
}
ScriptError fnIsEmpty(BuiltinContext&, Args a, Variant& r) {
    r = Variant::boolean(a[0].isEmpty());
    return {};
}
ScriptError fnIsNull(BuiltinContext&, Args a, Variant& r) {
    r = Variant::boolean(a[0].isNull());
    return {};
}
ScriptError fnIsNumeric(BuiltinContext&, Args a, Variant& r) {
    r = Variant::boolean(isNumericValue(a[0]));
    return {};
}
ScriptError fnIsObject(BuiltinContext&, Args a, Variant& r) {
    r = Variant::boolean(a[0].isObject());
    return {};
}
// The argument goes to typeNameOf as it stands, without first taking an object's default value as
// fnVarType does.
ScriptError fnTypeName(BuiltinContext&, Args a, Variant& r) {
    r = Variant::string(typeNameOf(a[0]));
    return {};
}
ScriptError fnVarType(BuiltinContext&, Args a, Variant& r) {
    // An object with a default member reports the type of that member's value.
    Variant dv;
    // An error from defaultValue is deliberately not returned: the condition is then false and the
    // type of the object itself is reported below. Nothing is excluded first, since it has no
    // member to ask.
    if (a[0].isObject() && !a[0].isNothing() && !defaultValue(a[0], dv)) {
        r = Variant::integer(static_cast<int16_t>(varTypeOf(dv)));
        return {};
    }
    r = Variant::integer(static_cast<int16_t>(varTypeOf(a[0])));
    return {};
}

// ---- Math ------------------------------------------------------------------------

// Applies f to a number, keeping the subtype for Abs, Fix and Int.
template <class IntF, class FloatF>
ScriptError keepType(const Variant& in, Variant& r, IntF intF, FloatF floatF) {
    // intF runs on the whole-number subtypes, widened to 64 bits, and floatF on the rest. The
    // result goes back into the subtype it came from, or into a wider one when it no longer fits.
    Variant v;
    if (ScriptError e = scalarArg(in, v)) return e;
    switch (v.type()) {
    case VarType::Null:
        r = Variant::null();
        return {};
    case VarType::Empty:
        r = Variant::integer(0);
        return {};
    case VarType::Boolean:
        // True becomes the Integer -1 and goes round once more, so Abs(True) is the Integer 1 and
        // not a Boolean.
        return keepType(Variant::integer(v.asBoolean() ? -1 : 0), r, intF, floatF);
    case VarType::Integer: {
        // The 64-bit step leaves room for the one Integer whose negation does not fit: Abs(-32768)
        // gives 32768, which is above 32767 and so is returned as a Long.
        int64_t x = intF(static_cast<int64_t>(v.asInteger()));
        r = x >= -32768 && x <= 32767 ? Variant::integer(static_cast<int16_t>(x))
                                      : Variant::long_(static_cast<int32_t>(x));
        return {};
    }
    case VarType::Byte:
        // The narrowing cast loses nothing with the functions passed in here, since a Byte is 0 to
        // 255 and Abs, Fix and Int all leave such a value unchanged.
        r = Variant::byte(static_cast<uint8_t>(intF(static_cast<int64_t>(v.asByte()))));
        return {};
    case VarType::Long: {
        // The same edge one size up: the absolute value of -2147483648 is 2147483648, which a Long
        // cannot hold, so the result becomes a Double.
        int64_t x = intF(static_cast<int64_t>(v.asLong()));
        r = x >= INT32_MIN && x <= INT32_MAX ? Variant::long_(static_cast<int32_t>(x))
                                             : Variant::double_(static_cast<double>(x));
        return {};
    }
    case VarType::Single:
        r = Variant::single(static_cast<float>(floatF(static_cast<double>(v.asSingle()))));
        return {};
    case VarType::Currency:
        // Currency is stored as an integer count of ten-thousandths, so it is divided before
        // floatF and converted back afterwards. For Int(-1.25) the stored -12500 becomes -1.25,
        // then -2.
        return convertTo(Variant::double_(floatF(static_cast<double>(v.asCurrency()) / 10000.0)),
                         VarType::Currency, r);
    case VarType::Date:
        r = Variant::date(floatF(v.asDate()));
        return {};
    default: {
        double d;
        if (ScriptError e = toDouble(v, d)) return e;
        r = Variant::double_(floatF(d));
        return {};
    }
    }
}

ScriptError fnAbs(BuiltinContext&, Args a, Variant& r) {
    return keepType(
        a[0], r, [](int64_t x) { return x < 0 ? -x : x; }, [](double x) { return std::fabs(x); });
}
// Cuts towards zero, where fnInt goes down to the next lower whole number: for -2.5 this gives -2
// and fnInt gives -3. For positive numbers the two agree, and whole-number subtypes pass through
// both unchanged.
ScriptError fnFix(BuiltinContext&, Args a, Variant& r) {
    return keepType(
        a[0], r, [](int64_t x) { return x; }, [](double x) { return std::trunc(x); });
}
ScriptError fnInt(BuiltinContext&, Args a, Variant& r) {
    return keepType(
        a[0], r, [](int64_t x) { return x; }, [](double x) { return std::floor(x); });
}

// Wraps a plain C math function as a built-in. Null gives Null. The function reports its errors
// through its result: NaN becomes an invalid call and an infinity becomes an overflow, so
// Exp(1000) overflows. A wrapper that wants to refuse an argument therefore returns NAN.
template <double (*F)(double)> ScriptError fnMath(BuiltinContext&, Args a, Variant& r) {
    if (passNull(a[0], r)) return {};
    double d;
    if (ScriptError e = doubleArg(a[0], d)) return e;
    const double v = F(d);
    if (std::isnan(v)) return ScriptError(vbsErr::kInvalidCall);
    if (!std::isfinite(v)) return ScriptError(vbsErr::kOverflow);
    r = Variant::double_(v);
    return {};
}

// std::log(0) is minus infinity, which fnMath would report as an overflow. Returning NAN for zero
// as well as for negatives makes both an invalid call.
double logChecked(double d) {
    return d <= 0 ? NAN : std::log(d);
}
double sqrChecked(double d) {
    return d < 0 ? NAN : std::sqrt(d);
}
// The result is in radians, and the cosine, sine and tangent wrappers below take radians too.
double atnOf(double d) {
    return std::atan(d);
}
double cosOf(double d) {
    return std::cos(d);
}
double sinOf(double d) {
    return std::sin(d);
}
double tanOf(double d) {
    return std::tan(d);
}
double expOf(double d) {
    return std::exp(d);
}

// The two comparisons count as 1 or 0, so -3.5 gives 0 - 1 = -1, zero gives 0 and 7 gives 1 - 0 =
// 1. Null is not passed through as it is in fnMath, but goes to the conversion.
ScriptError fnSgn(BuiltinContext&, Args a, Variant& r) {
    double d;
    if (ScriptError e = doubleArg(a[0], d)) return e;
    r = Variant::integer(static_cast<int16_t>((d > 0) - (d < 0)));
    return {};
}

// Rounds halves to the even neighbour, so Round(2.5) is 2 and Round(3.5) is 4, and keeps the
// argument's subtype where it can. Null is answered before the number of places is looked at, so a
// bad second argument goes unnoticed in that case.
ScriptError fnRound(BuiltinContext&, Args a, Variant& r) {
    if (passNull(a[0], r)) return {};
    int32_t places = 0;
    if (given(a, 1)) {
        if (ScriptError e = longArg(a[1], places)) return e;
        if (places < 0) return ScriptError(vbsErr::kInvalidCall);
    }
    Variant v;
    if (ScriptError e = scalarArg(a[0], v)) return e;
    auto roundTo = [places](double d) {
        if (places == 0) return roundHalfEven(d);
        // A double carries about 15 significant decimal digits, so rounding to more places than
        // that has nothing to change.
        if (places > 15) return d;
        const double scale = std::pow(10.0, places);
        // Round the scaled value first at 15 digits so 2.675 stays 2.675.
        char buf[64];
        // For Round(1.015, 2) the product is 101.49999999999999, which would round down to 101.
        // Printed with 15 digits it is 101.5, a true half, which goes to the even 102 and gives
        // 1.02.
        std::snprintf(buf, sizeof buf, "%.15g", d * scale);
        return roundHalfEven(std::strtod(buf, nullptr)) / scale;
    };
    switch (v.type()) {
    case VarType::Empty:
        r = Variant::integer(0);
        return {};
    // Whole numbers have no decimals to round, so they are returned as they are, subtype included.
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
        r = v;
        return {};
    case VarType::Boolean: // a whole value already, and keeps its subtype
        r = v;
        return {};
    case VarType::Single:
        r = Variant::single(static_cast<float>(roundTo(v.asSingle())));
        return {};
    case VarType::Currency:
        // As in keepType, the stored ten-thousandths are turned into units before rounding and
        // converted back to Currency after it.
        return convertTo(Variant::double_(roundTo(static_cast<double>(v.asCurrency()) / 10000.0)),
                         VarType::Currency, r);
    case VarType::Date:
        r = Variant::date(roundTo(v.asDate()));
        return {};
    default: {
        double d;
        if (ScriptError e = toDouble(v, d)) return e;
        r = Variant::double_(roundTo(d));
        return {};
    }
    }
}

// Hex and Oct print the two's complement of an Integer in 16 bits and of
// anything else in 32.
ScriptError radixText(Args a, Variant& r, int radix) {
    Variant v;
    if (ScriptError e = scalarArg(a[0], v)) return e;
    // This must follow scalarArg, so that an object whose default value is Null also gives Null.
    if (passNull(v, r)) return {};
    uint32_t bits;
    if (v.type() == VarType::Integer || v.type() == VarType::Byte || v.type() == VarType::Boolean ||
        v.isEmpty()) {
        int16_t i;
        if (ScriptError e = toInteger(v, i)) return e;
        // The step through 16 unsigned bits stops the sign from spreading into the upper half: the
        // Integer -1 prints as FFFF, not FFFFFFFF. Empty comes this way too and prints as 0.
        bits = static_cast<uint16_t>(i);
    } else {
        int32_t l;
        if (ScriptError e = toLong(v, l)) return e;
        bits = static_cast<uint32_t>(l);
        // A negative value that is not a Long but lies in the Integer range, such as the Double
        // -1, is also cut to 16 bits and prints as FFFF. An actual Long -1 keeps all 32 and prints
        // as FFFFFFFF.
        if (l >= -32768 && l < 0 && v.type() != VarType::Long) bits = static_cast<uint16_t>(l);
    }
    // The longest text is 32 bits in octal, 11 digits and the terminator, so 16 characters are
    // enough.
    char buf[16];
    std::snprintf(buf, sizeof buf, radix == 16 ? "%X" : "%o", bits);
    r = Variant::string(utf8ToUtf16(buf));
    return {};
}
ScriptError fnHex(BuiltinContext&, Args a, Variant& r) {
    return radixText(a, r, 16);
}
ScriptError fnOct(BuiltinContext&, Args a, Variant& r) {
    return radixText(a, r, 8);
}

// The language's own 24-bit linear congruential generator.
float nextRnd(RuntimeState& s) {
    // The mask keeps the low 24 bits, and unsigned wraparound in the multiplication cannot alter
    // those, so no wider type is needed.
    s.rndSeed = (s.rndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    // Dividing by 2^24 gives a value from 0 up to but not including 1. A float has 24 bits of
    // precision, so the seed converts exactly and the largest one does not round up to 1. The
    // value is stored so that Rnd(0) can repeat it.
    s.lastRnd = static_cast<float>(s.rndSeed) / 16777216.0f;
    return s.lastRnd;
}

// An omitted or positive argument takes the next number of the sequence, 0 repeats the last one
// without moving on, and a negative one sets the seed from its own bits first, so the same
// negative number gives the same result each time.
ScriptError fnRnd(BuiltinContext& ctx, Args a, Variant& r) {
    RuntimeState& s = ctx.state;
    if (given(a, 0)) {
        float x;
        if (ScriptError e = toSingle(a[0], x)) return e;
        if (x == 0) {
            r = Variant::single(s.lastRnd);
            return {};
        }
        if (x < 0) {
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            // The top byte, with the sign and most of the exponent, would be lost to the 24-bit
            // mask, so it is added to the low end first. For -1 the bits are BF800000; adding BF
            // gives BF8000BF, and the seed becomes 8000BF.
            s.rndSeed = (bits + (bits >> 24)) & 0xFFFFFFu;
        }
    }
    r = Variant::single(nextRnd(s));
    return {};
}

// Randomize is a statement in the language's books, but the runtime takes it
// as a function too (`Call Randomize`, `x = Randomize(3)`); its value is Empty.
ScriptError fnRandomize(BuiltinContext& ctx, Args a, Variant& r) {
    // The result is Empty even when the seed cannot be converted. An omitted argument is passed on
    // as a null pointer, which makes randomize use the time of day.
    r = Variant();
    return randomize(ctx.state, given(a, 0) ? &a[0] : nullptr);
}

// A negative component is an error, but one above 255 is lowered to 255. Red sits in the lowest
// byte: RGB(1, 2, 300) is 1 + 2 * 256 + 255 * 65536 = 16712193. The colour constants such as
// vbRed, 0xFF, follow the same layout.
ScriptError fnRGB(BuiltinContext&, Args a, Variant& r) {
    int32_t c[3];
    for (int i = 0; i < 3; ++i) {
        if (ScriptError e = longArg(a[static_cast<size_t>(i)], c[i])) return e;
        if (c[i] < 0) return ScriptError(vbsErr::kInvalidCall);
        if (c[i] > 255) c[i] = 255;
    }
    r = Variant::long_(c[0] + c[1] * 256 + c[2] * 65536);
    return {};
}

// ---- Host and engine -------------------------------------------------------------

ScriptError fnCreateObject(BuiltinContext& ctx, Args a, Variant& r) {
    std::u16string progId;
    if (ScriptError e = stringArg(a[0], progId)) return e;
    // An empty server name counts as this machine, so passing one explicitly still creates the
    // object here.
    if (given(a, 1)) {
        std::u16string server;
        if (ScriptError e = stringArg(a[1], server)) return e;
        if (!server.empty()) return ScriptError(vbsErr::kRemoteServerUnavailable); // not reachable
    }
    // The language's own class is there whatever the host registered.
    if (equalsNoCase(progId, u"VBScript.RegExp")) {
        Ref<Dispatch> re = createRegExp();
        if (!re) return ScriptError(vbsErr::kCantCreateObject);
        r = Variant::object(re.get());
        return {};
    }
    if (!ctx.host.registry) return ScriptError(vbsErr::kCantCreateObject);
    Ref<Dispatch> obj;
    if (ScriptError e = ctx.host.registry->create(progId, ctx.host, obj)) return e;
    r = Variant::object(obj.get());
    return {};
}

ScriptError fnGetObject(BuiltinContext& ctx, Args a, Variant& r) {
    std::u16string path, progId;
    if (given(a, 0))
        if (ScriptError e = stringArg(a[0], path)) return e;
    if (given(a, 1))
        if (ScriptError e = stringArg(a[1], progId)) return e;
    // Only the "new object of a class" form can work: no running-object table
    // and no file monikers here.
    if (!path.empty() || progId.empty()) return ScriptError(vbsErr::kCantCreateObject);
    // The class name was the second argument and must become the first one of fnCreateObject. The
    // span of length 1 also means no server name is seen there. Element 1 surely exists, since
    // progId can be non-empty only if that argument was given.
    return fnCreateObject(ctx, a.subspan(1, 1), r);
}

// Permission is checked before any argument is converted, so a host without a user interface gets
// the same error whatever was passed. The table admits five arguments, but those after the title
// are ignored.
ScriptError fnMsgBox(BuiltinContext& ctx, Args a, Variant& r) {
    if (!ctx.host.allowUI || !ctx.host.messageBox) return ScriptError(vbsErr::kPermissionDenied);
    std::u16string prompt, title = u"VBScript";
    int32_t buttons = 0;
    if (ScriptError e = stringArg(a[0], prompt)) return e;
    if (given(a, 1))
        if (ScriptError e = longArg(a[1], buttons)) return e;
    if (given(a, 2))
        if (ScriptError e = stringArg(a[2], title)) return e;
    // The host callback takes the title before the buttons, the reverse of the script's argument
    // order.
    r = Variant::integer(static_cast<int16_t>(ctx.host.messageBox(prompt, title, buttons)));
    return {};
}

// The text variable carries the default answer into the host callback and the user's answer out of
// it. When the callback returns false the text is cleared, so the script sees an empty string and
// not the default. Arguments after the third are accepted and ignored.
ScriptError fnInputBox(BuiltinContext& ctx, Args a, Variant& r) {
    if (!ctx.host.allowUI || !ctx.host.inputBox) return ScriptError(vbsErr::kPermissionDenied);
    std::u16string prompt, title = u"VBScript", text;
    if (ScriptError e = stringArg(a[0], prompt)) return e;
    if (given(a, 1))
        if (ScriptError e = stringArg(a[1], title)) return e;
    if (given(a, 2))
        if (ScriptError e = stringArg(a[2], text)) return e;
    if (!ctx.host.inputBox(prompt, title, text)) text.clear();
    r = Variant::string(std::move(text));
    return {};
}

ScriptError fnLoadPicture(BuiltinContext&, Args, Variant&) {
    return ScriptError(vbsErr::kInvalidPicture); // no picture objects without a desktop
}

ScriptError fnGetLocale(BuiltinContext& ctx, Args, Variant& r) {
    r = Variant::long_(ctx.state.locale->lcid);
    return {};
}

// The previous locale's id is the result. No argument, 0, and the ids of the
// user's (1024) and the system's (2048) default return to the default, en-us
// here whatever the machine's settings, so that a script runs the same on
// every host. A locale outside our table is an invalid call.
ScriptError fnSetLocale(BuiltinContext& ctx, Args a, Variant& r) {
    // Read before the switch below, because the old id is what the script gets back to restore
    // later.
    const int32_t previous = ctx.state.locale->lcid;
    // The choices that mean the default simply leave this pointer alone; the lookups below replace
    // it, with null when nothing matches.
    const ScriptLocale* next = &defaultLocale();
    if (given(a, 0)) {
        Variant v;
        if (ScriptError e = scalarArg(a[0], v)) return e;
        // A string is looked up by its text, without becoming a number first, which is why the
        // default ids are compared as text here and as numbers in the other branch.
        if (v.isString()) {
            std::u16string_view name = v.asString();
            if (!name.empty() && name != u"0" && name != u"1024" && name != u"2048")
                next = findLocale(name);
        } else {
            int32_t id;
            if (ScriptError e = toLong(v, id)) return e;
            if (id != 0 && id != 1024 && id != 2048) next = findLocale(id);
        }
        // Leaving here keeps the current locale in force, as the state is assigned only after this
        // check.
        if (!next) return ScriptError(vbsErr::kInvalidCall);
    }
    ctx.state.locale = next;
    r = Variant::long_(previous);
    return {};
}

ScriptError fnScriptEngine(BuiltinContext&, Args, Variant& r) {
    r = Variant::string(std::u16string(u"VBScript"));
    return {};
}
// Together with the minor and build functions below, this makes a script read the engine version
// as 5.8.16384.
ScriptError fnScriptEngineMajor(BuiltinContext&, Args, Variant& r) {
    r = Variant::long_(5);
    return {};
}
ScriptError fnScriptEngineMinor(BuiltinContext&, Args, Variant& r) {
    r = Variant::long_(8);
    return {};
}
ScriptError fnScriptEngineBuild(BuiltinContext&, Args, Variant& r) {
    r = Variant::long_(16384);
    return {};
}

// Each row is the name, the function, and the fewest and most arguments. The functions read their
// required arguments without checking the count, so the minimum must cover them, while optional
// ones are tested with given(). builtinMap keeps pointers to these rows, and isConversionBuiltin
// compares the names exactly as spelled here.
const BuiltinInfo kCoreBuiltins[] = {
    {u"Abs", fnAbs, 1, 1},
    {u"Atn", fnMath<atnOf>, 1, 1},
    {u"CBool", fnConvert<VarType::Boolean>, 1, 1},
    {u"CByte", fnConvert<VarType::Byte>, 1, 1},
    {u"CCur", fnConvert<VarType::Currency>, 1, 1},
    {u"CDate", fnConvert<VarType::Date>, 1, 1},
    {u"CDbl", fnConvert<VarType::Double>, 1, 1},
    {u"CInt", fnConvert<VarType::Integer>, 1, 1},
    {u"CLng", fnConvert<VarType::Long>, 1, 1},
    {u"Cos", fnMath<cosOf>, 1, 1},
    {u"CreateObject", fnCreateObject, 1, 2},
    {u"CSng", fnConvert<VarType::Single>, 1, 1},
    {u"CStr", fnConvert<VarType::String>, 1, 1},
    {u"Exp", fnMath<expOf>, 1, 1},
    {u"Fix", fnFix, 1, 1},
    {u"GetLocale", fnGetLocale, 0, 0},
    {u"GetObject", fnGetObject, 0, 2},
    {u"Hex", fnHex, 1, 1},
    {u"InputBox", fnInputBox, 1, 7},
    {u"Int", fnInt, 1, 1},
    {u"IsArray", fnIsArray, 1, 1},
    {u"IsDate", fnIsDate, 1, 1},
    {u"IsEmpty", fnIsEmpty, 1, 1},
    {u"IsNull", fnIsNull, 1, 1},
    {u"IsNumeric", fnIsNumeric, 1, 1},
    {u"IsObject", fnIsObject, 1, 1},
    {u"LoadPicture", fnLoadPicture, 1, 1},
    {u"Log", fnMath<logChecked>, 1, 1},
    {u"MsgBox", fnMsgBox, 1, 5},
    {u"Oct", fnOct, 1, 1},
    {u"RGB", fnRGB, 3, 3},
    {u"Randomize", fnRandomize, 0, 1},
    {u"Rnd", fnRnd, 0, 1},
    {u"Round", fnRound, 1, 2},
    {u"ScriptEngine", fnScriptEngine, 0, 0},
    {u"ScriptEngineBuildVersion", fnScriptEngineBuild, 0, 0},
    {u"ScriptEngineMajorVersion", fnScriptEngineMajor, 0, 0},
    {u"ScriptEngineMinorVersion", fnScriptEngineMinor, 0, 0},
    {u"SetLocale", fnSetLocale, 0, 1},
    {u"Sgn", fnSgn, 1, 1},
    {u"Sin", fnMath<sinOf>, 1, 1},
    {u"Sqr", fnMath<sqrChecked>, 1, 1},
    {u"Tan", fnMath<tanOf>, 1, 1},
    {u"TypeName", fnTypeName, 1, 1},
    {u"VarType", fnVarType, 1, 1},
};

// ---- Constants -------------------------------------------------------------------

struct Constant {
    // Views a string literal, which lives as long as the program, so the entry needs no copy of
    // the name.
    std::u16string_view name;
    Variant value;
};

// Builds a fresh list with each call; findConstant calls it once and moves the values into its
// map. vbNullChar passes its length explicitly, because a view made from the bare literal would
// end at the NUL and be empty.
std::vector<Constant> makeConstants() {
    auto s = [](std::u16string_view t) { return Variant::string(std::u16string(t)); };
    // Casts to 16 bits, so a constant above 32767 must use l instead: 65536 would turn into 0
    // here.
    auto i = [](int v) { return Variant::integer(static_cast<int16_t>(v)); };
    // Makes a 32-bit Long. vbObjectError needs its cast because 0x80040000 is above the signed
    // range; it becomes -2147221504.
    auto l = [](int32_t v) { return Variant::long_(v); };
    return {
        {u"vbCrLf", s(u"\r\n")},
        {u"vbCr", s(u"\r")},
        {u"vbLf", s(u"\n")},
        {u"vbNewLine", s(u"\r\n")},
        {u"vbTab", s(u"\t")},
        {u"vbNullChar", s(std::u16string_view(u"\0", 1))},
        {u"vbNullString", s(u"")},
        {u"vbFormFeed", s(u"\f")},
        {u"vbVerticalTab", s(u"\v")},
        {u"vbBinaryCompare", i(0)},
        {u"vbTextCompare", i(1)},
        {u"vbDatabaseCompare", i(2)},
        {u"vbObjectError", l(static_cast<int32_t>(0x80040000u))},
        {u"vbTrue", i(-1)},
        {u"vbFalse", i(0)},
        {u"vbUseDefault", i(-2)},
        {u"vbEmpty", i(0)},
        {u"vbNull", i(1)},
        {u"vbInteger", i(2)},
        {u"vbLong", i(3)},
        {u"vbSingle", i(4)},
        {u"vbDouble", i(5)},
        {u"vbCurrency", i(6)},
        {u"vbDate", i(7)},
        {u"vbString", i(8)},
        {u"vbObject", i(9)},
        {u"vbError", i(10)},
        {u"vbBoolean", i(11)},
        {u"vbVariant", i(12)},
        {u"vbDataObject", i(13)},
        {u"vbDecimal", i(14)},
        {u"vbByte", i(17)},
        {u"vbArray", i(8192)},
        {u"vbSunday", i(1)},
        {u"vbMonday", i(2)},
        {u"vbTuesday", i(3)},
        {u"vbWednesday", i(4)},
        {u"vbThursday", i(5)},
        {u"vbFriday", i(6)},
        {u"vbSaturday", i(7)},
        {u"vbUseSystemDayOfWeek", i(0)},
        {u"vbUseSystem", i(0)},
        {u"vbFirstJan1", i(1)},
        {u"vbFirstFourDays", i(2)},
        {u"vbFirstFullWeek", i(3)},
        {u"vbGeneralDate", i(0)},
        {u"vbLongDate", i(1)},
        {u"vbShortDate", i(2)},
        {u"vbLongTime", i(3)},
        {u"vbShortTime", i(4)},
        {u"vbOKOnly", i(0)},
        {u"vbOKCancel", i(1)},
        {u"vbAbortRetryIgnore", i(2)},
        {u"vbYesNoCancel", i(3)},
        {u"vbYesNo", i(4)},
        {u"vbRetryCancel", i(5)},
        {u"vbCritical", i(16)},
        {u"vbQuestion", i(32)},
        {u"vbExclamation", i(48)},
        {u"vbInformation", i(64)},
        {u"vbDefaultButton1", i(0)},
        {u"vbDefaultButton2", i(256)},
        {u"vbDefaultButton3", i(512)},
        {u"vbDefaultButton4", i(768)},
        {u"vbApplicationModal", i(0)},
        {u"vbSystemModal", i(4096)},
        {u"vbMsgBoxHelpButton", l(16384)},
        {u"vbMsgBoxSetForeground", l(65536)},
        {u"vbMsgBoxRight", l(524288)},
        {u"vbMsgBoxRtlReading", l(1048576)},
        {u"vbOK", i(1)},
        {u"vbCancel", i(2)},
        {u"vbAbort", i(3)},
        {u"vbRetry", i(4)},
        {u"vbIgnore", i(5)},
        {u"vbYes", i(6)},
        {u"vbNo", i(7)},
        {u"vbBlack", l(0)},
        {u"vbRed", l(0xFF)},
        {u"vbGreen", l(0xFF00)},
        {u"vbYellow", l(0xFFFF)},
        {u"vbBlue", l(0xFF0000)},
        {u"vbMagenta", l(0xFF00FF)},
        {u"vbCyan", l(0xFFFF00)},
        {u"vbWhite", l(0xFFFFFF)},
    };
}

// Case-insensitive name maps, built on first use.
template <class T> struct FoldedMap {
    // The keys must be folded by whoever fills the map, since find folds just the name it is asked
    // for. A key stored with its original capitals might never be found.
    std::unordered_map<std::u16string, T> map;
    // The pointer leads into the map itself and stays valid as long as the entry does. The maps
    // here are static and constant once built, so callers may keep it.
    const T* find(std::u16string_view name) const {
        auto it = map.find(foldCase(name));
        return it == map.end() ? nullptr : &it->second;
    }
};

// Built once, on the first call. emplace does not replace an existing key, so if two tables share
// a name the first one added wins, with the core table ahead of the others. The map holds
// addresses of table rows, so each table must live as long as the program.
const FoldedMap<const BuiltinInfo*>& builtinMap() {
    static const FoldedMap<const BuiltinInfo*> m = [] {
        FoldedMap<const BuiltinInfo*> r;
        auto add = [&](const BuiltinInfo* items, size_t n) {
            for (size_t k = 0; k < n; ++k)
                r.map.emplace(foldCase(items[k].name), &items[k]);
        };
        add(kCoreBuiltins, std::size(kCoreBuiltins));
        for (Table t : {stringBuiltins(), dateBuiltins(), formatBuiltins(), arrayBuiltins()})
            add(t.items, t.count);
        return r;
    }();
    return m;
}

// One continuous list for allBuiltins, with the core table first. The rows are copies, so their
// addresses differ from those findBuiltin returns; match entries from the two by name, not by
// pointer.
const std::vector<BuiltinInfo>& allBuiltinList() {
    static const std::vector<BuiltinInfo> all = [] {
        std::vector<BuiltinInfo> v(std::begin(kCoreBuiltins), std::end(kCoreBuiltins));
        for (Table t : {stringBuiltins(), dateBuiltins(), formatBuiltins(), arrayBuiltins()})
            v.insert(v.end(), t.items, t.items + t.count);
        return v;
    }();
    return all;
}

} // namespace
} // namespace builtins

// Accepts null, which is what findBuiltin gives for an unknown name. The comparison is
// case-sensitive, which works because it reads the table's own spelling and not the script's;
// renaming a row means changing it here too.
bool isConversionBuiltin(const BuiltinInfo* b) {
    if (!b) return false;
    for (std::u16string_view n :
         {u"CBool", u"CByte", u"CCur", u"CDate", u"CDbl", u"CInt", u"CLng", u"CSng", u"CStr"})
        if (b->name == n) return true;
    return false;
}

const BuiltinInfo* findBuiltin(std::u16string_view name) {
    const BuiltinInfo* const* p = builtins::builtinMap().find(name);
    return p ? *p : nullptr;
}

// The span views a static list, so it stays valid after the call.
std::span<const BuiltinInfo> allBuiltins() {
    return builtins::allBuiltinList();
}

// The result points into a static map and so can be kept, as NameRef::constant does; null means
// the name is not a language constant.
const Variant* findConstant(std::u16string_view name) {
    static const builtins::FoldedMap<Variant> constants = [] {
        builtins::FoldedMap<Variant> m;
        // The temporary list lives until the loop ends and is then discarded, so its values can be
        // moved out.
        for (auto& c : builtins::makeConstants())
            m.map.emplace(foldCase(c.name), std::move(c.value));
        return m;
    }();
    return constants.find(name);
}

// Mixes a number into the generator's seed. A conversion error leaves the seed as it was.
ScriptError randomize(RuntimeState& state, const Variant* seed) {
    double d;
    if (seed && !isMissing(*seed)) {
        if (ScriptError e = toDouble(*seed, d)) return e;
    } else {
        // The fraction of the date is the time of day, so 0.75 gives 64800 seconds since midnight.
        d = std::fmod(state.now(), 1.0) * 86400.0; // Timer
    }
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Folds the 64 bits of the double to 32 and then, on the next line, to 16, so that both the
    // exponent and the low digits of the number count. For 1.0 the bits 3FF0000000000000 give
    // 3FF00000, then 3FF0, shifted to 3FF000.
    uint32_t v = static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits);
    v = ((v & 0xFFFFu) ^ (v >> 16)) << 8;
    // Replaces just the middle 16 bits of the seed and keeps its lowest byte, so the same number
    // need not restart the same sequence. For a repeatable one, a script calls Rnd with a negative
    // argument first, which sets the whole seed.
    state.rndSeed = (state.rndSeed & 0xFF0000FFu) | (v & 0x00FFFF00u);
    return {};
}

} // namespace cronsage
