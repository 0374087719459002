#pragma once

// The RegExp object of VBScript (`New RegExp`) and its Match, Matches and
// SubMatches collections, on PCRE2.

#include "script/core/Dispatch.h"

namespace cronsage {

// A new RegExp object: Pattern "", Global, IgnoreCase and Multiline False.
Ref<Dispatch> createRegExp();

} // namespace cronsage
