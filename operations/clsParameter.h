#pragma once

#include <string>

namespace cronsage {

// One annotated parameter of a procedure, as written in the annotation.
class clsParameter {
public:
    std::string ParamName; // shown name, key form
    std::string ParamType; // type word or enumeration name
};

} // namespace cronsage
