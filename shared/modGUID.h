#pragma once

#include <string>

namespace cronsage {

// A new random (version 4) GUID as upper-case hexadecimal: 8-4-4-4-12 with
// dashes, or the same 32 digits without. Empty when no randomness is to be had.
std::string NewGuidText(bool withDashes);

} // namespace cronsage
