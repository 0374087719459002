/*
 * Builds parameters and appends them to the procedure's keyed collection, so their positions
 * follow the order of the calls; a repeated name is dropped.
 */
#include "operations/clsProcedure.h"

namespace cronsage {

bool clsProcedure::AddParameter(std::string_view name, std::string_view type) {
    auto parameter = std::make_unique<clsParameter>();
    parameter->ParamName = name;
    parameter->ParamType = type;
    return Parameters.Add(name, std::move(parameter));
}

void clsProcedure::ClearParameters() {
    while (!Parameters.Empty())
        Parameters.Remove(1);
}

} // namespace cronsage
