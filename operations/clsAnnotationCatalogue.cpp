/*
 * Fills and empties the two keyed collections that hold one script's annotations. Both adding
 * methods build the object, let the collection refuse a key it already holds, and pass the
 * resulting count through Register, so a non-zero result is the position of the element just
 * appended.
 */
#include "operations/clsAnnotationCatalogue.h"

#include <limits>
#include <memory>
#include <string>

namespace cronsage {

namespace {

std::int16_t Register(std::size_t count, bool added) {
    // Positions beyond the 16-bit range cannot be returned; such a script
    // fails at that line rather than wrapping around.
    if (!added || count > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        return 0;
    return static_cast<std::int16_t>(count);
}

} // namespace

std::int16_t clsAnnotationCatalogue::AddProcedure(std::string_view name) {
    // The name goes in twice: as the key, which the collection folds for comparison, and inside
    // the object, which keeps the script's spelling.
    const bool added = procedures_.Add(name, std::make_unique<clsProcedure>(std::string(name)));
    return Register(procedures_.Count(), added);
}

std::int16_t clsAnnotationCatalogue::AddEnumerator(std::string_view name) {
    const bool added = enumerators_.Add(name, std::make_unique<clsEnumerator>(std::string(name)));
    return Register(enumerators_.Count(), added);
}

bool clsAnnotationCatalogue::EnumeratorExists(std::string_view name) const {
    return enumerators_.Exists(name);
}

void clsAnnotationCatalogue::Clear() {
    while (!enumerators_.Empty()) {
        enumerators_.Item(1)->ClearEnumValues();
        enumerators_.Remove(1);
    }
    while (!procedures_.Empty()) {
        procedures_.Item(1)->ClearParameters();
        procedures_.Remove(1);
    }
}

} // namespace cronsage
