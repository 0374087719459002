#pragma once

#include <string>

namespace cronsage {

// One member of an annotated enumeration, as written in the annotation.
class clsEnumValue {
public:
    std::string EnumName;  // shown name, key form
    std::string EnumValue; // script expression it stands for, e.g. "64"
};

} // namespace cronsage
