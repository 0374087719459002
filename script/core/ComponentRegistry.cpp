/*
 * Keeps a list of component factories and builds objects from it by name. Registration leaves at
 * most one entry per name, ignoring case, so the searches can stop at their first match.
 */
#include "script/core/ComponentRegistry.h"

#include "script/core/VariantOps.h"

namespace cronsage {

void ComponentRegistry::add(std::u16string progId, Factory factory, bool safe) {
    for (Entry& e : entries_)
        if (equalsNoCase(e.progId, progId)) {
            // A repeated name replaces the factory and the safe flag together.
            e = Entry{std::move(progId), std::move(factory), safe};
            return;
        }
    entries_.push_back(Entry{std::move(progId), std::move(factory), safe});
}

bool ComponentRegistry::contains(std::u16string_view progId) const {
    for (const Entry& e : entries_)
        if (equalsNoCase(e.progId, progId)) return true;
    return false;
}

ScriptError ComponentRegistry::create(std::u16string_view progId, const ScriptHost& host,
                                      Ref<Dispatch>& out) const {
    out.reset();
    for (const Entry& e : entries_) {
        if (!equalsNoCase(e.progId, progId)) continue;
        // Checked before the factory runs, so a refused component is never constructed.
        if (!e.safe && host.useSafeSubset) break;
        out = e.factory(host);
        if (!out) break;
        return {};
    }
    return ScriptError(autoErr::kCantCreateObject);
}

} // namespace cronsage
