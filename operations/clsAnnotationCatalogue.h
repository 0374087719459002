#pragma once

// The procedures and enumerations that the annotation comments of one script
// declare, as the parser reads them (ParseScript in modScript). Whoever reads
// a script owns one: the manager's main window, which hands it to the wizard,
// its operation page and the parameter editor; cronsagectl for each command.

#include "operations/KeyedCollection.h"
#include "operations/clsEnumerator.h"
#include "operations/clsProcedure.h"

#include <cstdint>
#include <string_view>

namespace cronsage {

class clsAnnotationCatalogue {
public:
    clsAnnotationCatalogue() = default;
    clsAnnotationCatalogue(const clsAnnotationCatalogue&) = delete;
    clsAnnotationCatalogue& operator=(const clsAnnotationCatalogue&) = delete;

    // The annotated procedures, in script order, keyed by ProcedureName.
    const KeyedCollection<clsProcedure>& Procedures() const { return procedures_; }
    // The annotated enumerations, in script order, keyed by EnumeratorName.
    const KeyedCollection<clsEnumerator>& Enumerators() const { return enumerators_; }

    // Registers a procedure or enumeration; returns its 1-based position (the
    // new count), or 0 when the name is already present in any letter case.
    std::int16_t AddProcedure(std::string_view name);
    std::int16_t AddEnumerator(std::string_view name);

    // Whether an enumeration of that name (in any letter case) is registered.
    bool EnumeratorExists(std::string_view name) const;

    // Empties both collections: enumerations first, then procedures.
    void Clear();

private:
    KeyedCollection<clsProcedure> procedures_;
    KeyedCollection<clsEnumerator> enumerators_;
};

} // namespace cronsage
