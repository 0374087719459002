#pragma once

// The registry that CreateObject (VBScript) and new ActiveXObject (JScript)
// consult. It starts empty: the script control fills it with the components
// the product ships (script/components/modHostComponents.h). Names are matched without regard to
// case. A component marked unsafe (files, processes, network) is refused while the script control's
// UseSafeSubset is on, with the same error 429 as an unknown name.

#include "script/core/Dispatch.h"
#include "script/core/ScriptHost.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

class ComponentRegistry {
public:
    using Factory = std::function<Ref<Dispatch>(const ScriptHost& host)>;

    void add(std::u16string progId, Factory factory, bool safe);
    bool contains(std::u16string_view progId) const;

    // Error 429 "ActiveX component can't create object" for an unknown name, or
    // an unsafe component under the safe subset.
    ScriptError create(std::u16string_view progId, const ScriptHost& host,
                       Ref<Dispatch>& out) const;

private:
    struct Entry {
        std::u16string progId;
        Factory factory;
        bool safe;
    };
    std::vector<Entry> entries_;
};

} // namespace cronsage
