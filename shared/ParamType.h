#pragma once

// The type of a stored parameter value (OperationParams.ParamType), as every
// program reads and writes it. A stored code is read into this value once,
// where it leaves the database; a code no version writes stays visible as
// such (nothing), so the reader can refuse the row with its number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace cronsage {

enum class ParamType : int { Boolean = 1, Number = 2, Text = 3, EnumMember = 4 };

// The type of a stored code; nothing for a code no version writes.
std::optional<ParamType> ParseParamType(std::int64_t code);

// The code stored for the type.
constexpr int ParamTypeCode(ParamType type) {
    return static_cast<int>(type);
}

} // namespace cronsage
