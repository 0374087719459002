#include "shared/ParamType.h"

namespace cronsage {

std::optional<ParamType> ParseParamType(std::int64_t code) {
    switch (code) {
    case ParamTypeCode(ParamType::Boolean):
        return ParamType::Boolean;
    case ParamTypeCode(ParamType::Number):
        return ParamType::Number;
    case ParamTypeCode(ParamType::Text):
        return ParamType::Text;
    case ParamTypeCode(ParamType::EnumMember):
        return ParamType::EnumMember;
    default:
        return std::nullopt;
    }
}

} // namespace cronsage
