/*
 * Keeps the active locale per thread; each scope remembers the one before it, so scopes must close
 * in the reverse order of opening.
 */
#include "script/core/ScriptLocaleScope.h"

namespace cronsage {

namespace {
thread_local const ScriptLocale* const* tActive = nullptr;
} // namespace

const ScriptLocale& currentLocale() noexcept {
    // A scope whose engine pointer is null also gives the default.
    if (tActive && *tActive) return **tActive;
    return defaultLocale();
}

ScriptLocaleScope::ScriptLocaleScope(const ScriptLocale* const& engineLocale) noexcept
    : previous_(tActive) {
    tActive = &engineLocale;
}

ScriptLocaleScope::~ScriptLocaleScope() {
    tActive = previous_;
}

} // namespace cronsage
