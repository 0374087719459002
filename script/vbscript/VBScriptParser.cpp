#include "script/vbscript/VBScriptParser.h"

#include "script/core/VariantOps.h"
#include "script/vbscript/VbsParser.h"

namespace cronsage {

int32_t VbsClass::findField(std::u16string_view n) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (equalsNoCase(fields[i].name, n)) return static_cast<int32_t>(i + 1);
    return -1;
}

int32_t VbsClass::findMember(std::u16string_view n) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (equalsNoCase(members[i].name, n)) return static_cast<int32_t>(fields.size() + i + 1);
    return -1;
}

bool parseVBScript(std::u16string_view source, VbsParseMode mode, VbsUnit& unit,
                   VbsParseError& err) {
    err = VbsParseError{};
    VbsTokenStream toks(source);
    VbsParser p(toks, unit, err);
    const bool ok = mode == VbsParseMode::Program ? p.program() : p.expression();
    // A lexical error anywhere in the text is the one reported, even when the
    // parser stopped earlier or read the text cut short at it.
    const LexError& lexErr = toks.finish();
    if (lexErr.number) {
        err.number = lexErr.number;
        err.line = lexErr.line;
        err.column = lexErr.column;
        return false;
    }
    return ok;
}

} // namespace cronsage
