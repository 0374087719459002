/*
 * Keeps entries in a deque and finds them through an index keyed by the case-folded name.
 */
#include "script/vbscript/VbsGlobalTable.h"

#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptAst.h"

namespace cronsage {

VbsGlobal& VbsGlobalTable::declare(const std::u16string& name) {
    std::u16string key = foldCase(name);
    auto it = index_.find(key);
    // A repeated name gets the existing entry unchanged, with its first spelling.
    if (it != index_.end()) return *it->second;
    // Growing a deque at its end leaves earlier entries in place, so index_ can hold pointers.
    globals_.emplace_back();
    VbsGlobal& g = globals_.back();
    g.name = name;
    index_.emplace(std::move(key), &g);
    return g;
}

VbsGlobal* VbsGlobalTable::find(std::u16string_view name) {
    auto it = index_.find(foldCase(name));
    return it == index_.end() ? nullptr : it->second;
}

void VbsGlobalTable::clear() {
    index_.clear();
    globals_.clear();
}

} // namespace cronsage
