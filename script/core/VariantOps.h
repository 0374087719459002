#pragma once

// VBScript's value semantics over Variant: conversions between subtypes, the
// texts numbers and dates print as, parsing of numeric and date texts, and
// every operator with its result subtype, overflow and Null rules. Failures are
// ScriptError values (13 type mismatch, 6 overflow, 94 invalid use of Null, 11
// division by zero, ...); nothing throws.

#include "script/core/AutomationErrors.h"
#include "script/core/ScriptError.h"
#include "script/core/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage {

struct ScriptLocale;

// An argument left out of a call (`MsgBox "x", , "t"`): an Error variant with
// this code, as automation passes missing optional arguments.
inline constexpr int32_t kMissingArgScode = static_cast<int32_t>(0x80020004u);
inline Variant missingArg() noexcept {
    return Variant::error(kMissingArgScode);
}
// The longest text and the most array elements the runtime library builds;
// beyond them a function fails with error 7 "Out of memory" instead of
// exhausting the host.
inline constexpr size_t kMaxTextLength = size_t(1) << 27;
inline constexpr size_t kMaxArrayLength = size_t(1) << 24;

inline bool isMissing(const Variant& v) noexcept {
    return v.type() == VarType::Error && v.asError() == kMissingArgScode;
}

// ---- Text -------------------------------------------------------------------

// Case folding for names and vbTextCompare (simple per-unit folding).
char16_t foldChar(char16_t c) noexcept;
char16_t upperChar(char16_t c) noexcept;
std::u16string foldCase(std::u16string_view s);
std::u16string toUpper(std::u16string_view s);
std::u16string toLower(std::u16string_view s);
bool equalsNoCase(std::u16string_view a, std::u16string_view b) noexcept;
// -1, 0, 1; binary compares code units, text compares folded units.
int compareText(std::u16string_view a, std::u16string_view b, bool textCompare) noexcept;

// ---- Objects ----------------------------------------------------------------

// The value a scalar context sees: the default member's value for an object,
// error 91 for Nothing, 438 when the object has no default member; any other
// value is copied as it is.
ScriptError defaultValue(const Variant& v, Variant& out);

// ---- Conversions (CInt, CLng, ... rules) -------------------------------------

// A component's integer subtype (SByte, UInteger, ULong, LongLong, ULongLong)
// as the language's own subtype that holds its every value, the one it takes
// part in arithmetic as: SByte as Integer, UInteger as Long, the wider ones as
// Double (a 64-bit value past 2^53 rounds). Any other value is copied as it is.
Variant toOwnSubtype(const Variant& v);

ScriptError toInteger(const Variant& v, int16_t& out); // banker's rounding, 6, 13, 94
ScriptError toLong(const Variant& v, int32_t& out);    // banker's rounding
ScriptError toByte(const Variant& v, uint8_t& out);    // banker's rounding
ScriptError toSingle(const Variant& v, float& out);
ScriptError toDouble(const Variant& v, double& out);         // Empty 0, "" is 13, Null 94
ScriptError toCurrency(const Variant& v, int64_t& out);      // scaled by 10,000
ScriptError toDate(const Variant& v, double& out);           // OLE date
ScriptError toBoolean(const Variant& v, bool& out);          // "True"/"False"/numeric text
ScriptError toString(const Variant& v, std::u16string& out); // Null is 94, Empty ""

// Converts to the given subtype (Integer ... Byte, String, Boolean, Date) as the
// matching C* function does.
ScriptError convertTo(const Variant& v, VarType target, Variant& out);

// An If / While / Until condition: Null counts as False.
ScriptError toCondition(const Variant& v, bool& out);

// The rounding VBScript uses for integer conversion: half to even.
double roundHalfEven(double d) noexcept;

// ---- Number and date texts --------------------------------------------------
// Texts follow the locale of the running engine (ScriptLocaleScope), en-us
// outside any engine; the overloads with a locale name it.

std::u16string doubleToText(double d); // "0.1", "1E+20", "-1.5E-05"
std::u16string singleToText(float f);  // seven significant digits
std::u16string currencyToText(int64_t scaled);
std::u16string dateToText(double oleDate); // "12/15/2026 1:05:00 PM", date or time only
std::u16string dateToText(double oleDate, const ScriptLocale& loc);

// Parses numeric text as VBScript accepts it: blanks around, sign, decimals,
// group separators, exponent, "&H"/"&O" prefixes. False when the text is not
// a number.
bool parseNumber(std::u16string_view text, double& out);
bool parseNumber(std::u16string_view text, double& out, const ScriptLocale& loc);
// Parses a date and/or time text ("12/15/2026", "Dec 15, 2026", "2026-12-15",
// "1:05 PM", "13:05:00" ...); numbers alone are read in the locale's order of
// day, month and year, and month names of the locale count besides English.
bool parseDate(std::u16string_view text, double& out);
bool parseDate(std::u16string_view text, double& out, const ScriptLocale& loc);
// IsNumeric / IsDate.
bool isNumericValue(const Variant& v);
bool isDateValue(const Variant& v);

// ---- Dates ------------------------------------------------------------------

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};
// False when the date is outside 1/1/100 .. 12/31/9999.
bool makeDate(int year, int month, int day, double& out) noexcept; // months/days roll over
double makeTime(int hour, int minute, int second) noexcept;        // fraction of a day
DateParts splitDate(double oleDate) noexcept;
int weekdayOf(double oleDate) noexcept; // 1 = Sunday
// OLE date (local wall time) <-> milliseconds since the Unix epoch.
double unixMsFromOleDate(double oleDate);
double oleDateFromUnixMs(double ms);
inline constexpr double kMinDate = -657434.0;        // 1/1/100
inline constexpr double kMaxDate = 2958465.99998843; // 12/31/9999 23:59:59

// ---- Operators ----------------------------------------------------------------

enum class BinaryOp : uint8_t {
    Add,
    Concat,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

// Where an operand came from, for the one rule that depends on it: a string
// compared with a number converts the string when the number is written as a
// literal (not negated, not a constant), the number to its text when only the
// string is written as a literal, and otherwise the number is the smaller.
enum class Operand : uint8_t { Value, NumericLiteral, StringLiteral };

ScriptError binaryOp(BinaryOp op, const Variant& a, const Variant& b, Variant& result,
                     Operand aKind = Operand::Value, Operand bKind = Operand::Value);

ScriptError opAdd(const Variant& a, const Variant& b, Variant& r);
ScriptError opConcat(const Variant& a, const Variant& b, Variant& r);
ScriptError opSub(const Variant& a, const Variant& b, Variant& r);
ScriptError opMul(const Variant& a, const Variant& b, Variant& r);
ScriptError opDiv(const Variant& a, const Variant& b, Variant& r);
ScriptError opIntDiv(const Variant& a, const Variant& b, Variant& r);
ScriptError opMod(const Variant& a, const Variant& b, Variant& r);
ScriptError opPow(const Variant& a, const Variant& b, Variant& r);
ScriptError opNeg(const Variant& a, Variant& r);
ScriptError opNot(const Variant& a, Variant& r);

// `target = target & tail` in place when target holds an unshared string.
ScriptError appendConcat(Variant& target, const Variant& tail);

// Comparison with VBScript's string/number/Boolean/Null rules. `result` is a
// Boolean, or Null when either side is Null.
ScriptError opCompare(BinaryOp op, const Variant& a, const Variant& b, Variant& result,
                      Operand aKind = Operand::Value, Operand bKind = Operand::Value);

// Three-way comparison for Select Case, Filter and sorting: -1, 0, 1, or 2
// when either side is Null. `textCompare` compares strings case-insensitively.
ScriptError compareValues(const Variant& a, const Variant& b, int& cmp, bool textCompare = false,
                          Operand aKind = Operand::Value, Operand bKind = Operand::Value);

// VarType / TypeName as the script sees them.
int varTypeOf(const Variant& v);
std::u16string typeNameOf(const Variant& v);

} // namespace cronsage
