#pragma once

#include "operations/KeyedCollection.h"
#include "operations/clsParameter.h"

#include <string>
#include <string_view>

namespace cronsage {

// An annotated script procedure with its parameters in call order.
class clsProcedure {
public:
    explicit clsProcedure(std::string name = {}) : ProcedureName(std::move(name)) {}
    ~clsProcedure() { ClearParameters(); }
    clsProcedure(const clsProcedure&) = delete;
    clsProcedure& operator=(const clsProcedure&) = delete;

    // Adds a parameter under its shown name; false when a parameter of that
    // name (in any letter case) is already present.
    bool AddParameter(std::string_view name, std::string_view type);
    // Removes all parameters, first to last.
    void ClearParameters();

    std::string ProcedureName;
    KeyedCollection<clsParameter> Parameters;
};

} // namespace cronsage
