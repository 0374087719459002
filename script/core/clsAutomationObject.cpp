/*
 * Gives scriptable objects name lookup, argument reading and error texts. A derived class supplies
 * its table through members(), which getIdOfName and isMethod search from the start on each call.
 * The arg helpers first sort out absent arguments, then take the default value and convert that,
 * so the ScriptError of either step reaches the caller.
 */
#include "script/core/clsAutomationObject.h"

#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

namespace cronsage {

namespace {

// Empty counts as absent, just as an omitted argument does, so an optional parameter given Empty
// keeps its default.
bool missing(std::span<Variant> args, size_t n) {
    return n >= args.size() || isMissing(args[n]) || args[n].isEmpty();
}

} // namespace

DispId clsAutomationObject::getIdOfName(std::u16string_view name) {
    for (const MemberInfo& m : members())
        if (equalsNoCase(m.name, name)) return m.id;
    return kDispIdUnknown;
}

bool clsAutomationObject::isMethod(DispId id) const {
    for (const MemberInfo& m : members())
        if (m.id == id) return m.method;
    return false;
}

ScriptError clsAutomationObject::argText(std::span<Variant> args, size_t n, std::u16string& out,
                                         bool optional) {
    if (missing(args, n)) {
        // Three outcomes: an optional argument leaves out alone, a required one that was passed
        // but blank clears it, and a required one past the end of args is an error.
        if (optional || n < args.size()) {
            if (!optional) out.clear();
            return {};
        }
        return ScriptError(autoErr::kWrongArgCount);
    }
    Variant v;
    if (ScriptError e = defaultValue(args[n], v)) return e;
    // Null reads as empty text here; argLong and argBool leave it to their conversion.
    if (v.isNull()) {
        out.clear();
        return {};
    }
    return toString(v, out);
}

ScriptError clsAutomationObject::argLong(std::span<Variant> args, size_t n, int32_t& out,
                                         bool optional) {
    if (missing(args, n)) {
        if (optional) return {};
        if (n < args.size()) {
            out = 0;
            return {};
        }
        return ScriptError(autoErr::kWrongArgCount);
    }
    Variant v;
    if (ScriptError e = defaultValue(args[n], v)) return e;
    return toLong(v, out);
}

ScriptError clsAutomationObject::argBool(std::span<Variant> args, size_t n, bool& out,
                                         bool optional) {
    if (missing(args, n)) {
        if (optional) return {};
        if (n < args.size()) {
            out = false;
            return {};
        }
        return ScriptError(autoErr::kWrongArgCount);
    }
    Variant v;
    if (ScriptError e = defaultValue(args[n], v)) return e;
    return toBoolean(v, out);
}

const Variant* clsAutomationObject::putValue(std::span<Variant> args) {
    // Index arguments come before the value, so it is the last one; the pointer refers into the
    // caller's args.
    return args.empty() ? nullptr : &args.back();
}

ScriptError clsAutomationObject::failure(int32_t number, std::u16string_view what) {
    std::u16string text(automationErrorText(number));
    if (!what.empty()) {
        text += u": ";
        text += what;
    }
    return ScriptError(number, std::move(text));
}

} // namespace cronsage
