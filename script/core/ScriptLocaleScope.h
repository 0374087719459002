#pragma once

// Which locale the conversions of this thread follow. An engine opens a scope
// with its own locale for each call that runs its code, so engines side by
// side each keep theirs; outside every scope the conversions use en-us.

#include "script/core/ScriptLocale.h"

namespace cronsage {

// The locale of the innermost scope open on this thread, or en-us.
const ScriptLocale& currentLocale() noexcept;

class ScriptLocaleScope {
public:
    // `engineLocale` is read at each conversion, so a SetLocale during the
    // call takes effect at once; it must outlive the scope.
    explicit ScriptLocaleScope(const ScriptLocale* const& engineLocale) noexcept;
    ~ScriptLocaleScope();
    ScriptLocaleScope(const ScriptLocaleScope&) = delete;
    ScriptLocaleScope& operator=(const ScriptLocaleScope&) = delete;

private:
    const ScriptLocale* const* previous_;
};

} // namespace cronsage
