#pragma once

// The two default scripts the settings row holds in a new or reset database,
// byte for byte (every line ends in "\r\n"). Built in from shared/defaults.

#include <string_view>

namespace cronsage {

std::string_view DefaultVBScript();
std::string_view DefaultJScript();

} // namespace cronsage
