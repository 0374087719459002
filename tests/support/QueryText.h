#pragma once

// The rows a query returns as text, for comparing what a database holds:
// each value followed by ";" (a null as "<null>"), each row by a line break.

#include <string>

namespace cronsage {

std::string QueryText(const std::string& folder, const char* sql);

} // namespace cronsage
