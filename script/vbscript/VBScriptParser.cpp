#include "script/vbscript/VBScriptParser.h"

#include "script/core/VariantOps.h"
#include "script/vbscript/VbsParser.h"

namespace cronsage {

namespace {

// Below this many names a look along them is as quick as a hash of the name.
constexpr size_t kIndexFrom = 16;

} // namespace

void VbsClass::index(const std::u16string& added, int32_t entry) {
    if (fields.size() + members.size() < kIndexFrom) return;
    if (byName_.empty()) { // the first time past the threshold: every name so far
        for (size_t i = 0; i < fields.size(); ++i)
            byName_.emplace(foldCase(fields[i].name), static_cast<int32_t>(i));
        for (size_t i = 0; i < members.size(); ++i)
            byName_.emplace(foldCase(members[i].name), -static_cast<int32_t>(i) - 1);
        return;
    }
    byName_.emplace(foldCase(added), entry);
}

void VbsClass::addField(VbsField f) {
    fields.push_back(std::move(f));
    index(fields.back().name, static_cast<int32_t>(fields.size()) - 1);
}

VbsMember& VbsClass::addMember(const std::u16string& memberName) {
    members.push_back(VbsMember{memberName});
    index(memberName, -static_cast<int32_t>(members.size()));
    return members.back();
}

int32_t VbsClass::findField(std::u16string_view n) const {
    if (!byName_.empty()) {
        auto it = byName_.find(foldCase(n));
        return it != byName_.end() && it->second >= 0 ? it->second + 1 : -1;
    }
    for (size_t i = 0; i < fields.size(); ++i)
        if (equalsNoCase(fields[i].name, n)) return static_cast<int32_t>(i + 1);
    return -1;
}

int32_t VbsClass::findMember(std::u16string_view n) const {
    if (!byName_.empty()) {
        auto it = byName_.find(foldCase(n));
        return it != byName_.end() && it->second < 0
                   ? static_cast<int32_t>(fields.size()) - it->second
                   : -1;
    }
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
