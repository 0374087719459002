/*
 * Gives scripts access to the engine's error state by name. getIdOfName maps a member name to an
 * id, and invoke uses that id to read or write one of the public fields, clear them all, or build
 * an error for Raise. Raise reads the fields as defaults but does not change them: the new error
 * travels back as invoke's return value, like a failure of any other call.
 */
#include "script/vbscript/VbsErrObject.h"

#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptErrors.h"

#include <utility>

namespace cronsage {

namespace {
// The ids shared by getIdOfName and invoke. A new member needs an entry here, a name in the table
// and a case in the switch.
enum ErrMember : DispId {
    kErrNumber = 0,
    kErrDescription = 1,
    kErrSource,
    kErrHelpFile,
    kErrHelpContext,
    kErrRaise,
    kErrClear
};
}

DispId VbsErrObject::getIdOfName(std::u16string_view name) {
    static constexpr std::pair<std::u16string_view, DispId> kNames[] = {
        {u"number", kErrNumber},     {u"description", kErrDescription}, {u"source", kErrSource},
        {u"helpfile", kErrHelpFile}, {u"helpcontext", kErrHelpContext}, {u"raise", kErrRaise},
        {u"clear", kErrClear}};
    // Names match without regard to case, as everywhere in VBScript.
    for (auto [n, id] : kNames)
        if (equalsNoCase(name, n)) return id;
    return kDispIdUnknown;
}

ScriptError VbsErrObject::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                 Variant& result) {
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // Shared by the three text properties. An assignment takes exactly one argument and converts
    // it into the field; a read takes none.
    auto text = [&](std::u16string& field) -> ScriptError {
        if (put) {
            if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
            return toString(args[0], field);
        }
        if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        result = Variant::string(field);
        return {};
    };
    switch (id) {
    case kErrNumber:
        // Assigning Number stores the converted value as it is. The range check and HRESULT
        // mapping below belong to Raise.
        if (put) {
            if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
            return toLong(args[0], number);
        }
        if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        result = Variant::long_(number);
        return {};
    case kErrDescription:
        return text(description);
    case kErrSource:
        return text(source);
    case kErrHelpFile:
        return text(helpFile);
    case kErrHelpContext:
        if (put) {
            if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
            return toLong(args[0], helpContext);
        }
        result = Variant::long_(helpContext);
        return {};
    case kErrClear:
        if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        clear();
        return {};
    case kErrRaise: {
        // The arguments are number, source, description, help file and help context, in that
        // order; only the number is required.
        if (args.empty() || args.size() > 5) return ScriptError(vbsErr::kWrongArgCount);
        int32_t n;
        if (ScriptError e = toLong(args[0], n)) return e;
        // Script numbers are 1..65535; an HRESULT names the error it stands for.
        if (n < 0) n = errorNumberFromHresult(n);
        // Checked after the mapping, so an HRESULT whose result is outside the range is refused
        // too.
        if (n == 0 || n > 0xFFFF) return ScriptError(vbsErr::kInvalidCall);
        // An argument left out keeps what Err holds from an error not yet
        // cleared; a description left out is the number's own text first.
        auto given = [&](size_t i) { return args.size() > i && !isMissing(args[i]); };
        // Working on copies means a conversion that fails halfway leaves Err as it was. desc
        // starts empty because its default depends on the number.
        std::u16string src = source, desc, file = helpFile;
        int32_t context = helpContext;
        if (given(1))
            if (ScriptError e = toString(args[1], src)) return e;
        if (given(2))
            if (ScriptError e = toString(args[2], desc)) return e;
        if (given(3))
            if (ScriptError e = toString(args[3], file)) return e;
        if (given(4))
            if (ScriptError e = toLong(args[4], context)) return e;
        if (!given(2)) {
            // Without a description the order is the number's own message, then the one Err still
            // holds, then the generic text below.
            desc = std::u16string(vbsErrorMessage(n));
            if (desc.empty()) desc = description;
        }
        // This also catches a description passed as an empty string, so a raised error does not go
        // out without text.
        if (desc.empty()) desc = kVbsUnknownRuntimeError;
        if (src.empty()) src = kVbsErrObjectSource;
        ScriptError raised(n, std::move(desc), std::move(src));
        raised.helpFile = std::move(file);
        raised.helpContext = context;
        // Returning the error is what raises it; result is left untouched.
        return raised;
    }
    default:
        return ScriptError(vbsErr::kNoSuchMember);
    }
}

} // namespace cronsage
