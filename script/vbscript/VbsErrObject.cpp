#include "script/vbscript/VbsErrObject.h"

#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptErrors.h"

#include <utility>

namespace cronsage {

namespace {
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
    for (auto [n, id] : kNames)
        if (equalsNoCase(name, n)) return id;
    return kDispIdUnknown;
}

ScriptError VbsErrObject::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                 Variant& result) {
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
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
        if (args.empty() || args.size() > 5) return ScriptError(vbsErr::kWrongArgCount);
        int32_t n;
        if (ScriptError e = toLong(args[0], n)) return e;
        std::u16string src, desc;
        if (args.size() > 1 && !isMissing(args[1]))
            if (ScriptError e = toString(args[1], src)) return e;
        if (args.size() > 2 && !isMissing(args[2]))
            if (ScriptError e = toString(args[2], desc)) return e;
        if (desc.empty()) {
            desc = std::u16string(vbsErrorMessage(n));
            if (desc.empty()) desc = kVbsUnknownRuntimeError;
        }
        if (n == 0) return ScriptError(vbsErr::kInvalidCall);
        return ScriptError(n, std::move(desc), std::move(src));
    }
    default:
        return ScriptError(vbsErr::kNoSuchMember);
    }
}

} // namespace cronsage
