#pragma once

#include "operations/KeyedCollection.h"
#include "operations/clsEnumValue.h"

#include <string>
#include <string_view>

namespace cronsage {

// An annotated enumeration: shown names with the script values they stand for.
class clsEnumerator {
public:
    explicit clsEnumerator(std::string name = {}) : EnumeratorName(std::move(name)) {}
    ~clsEnumerator() { ClearEnumValues(); }
    clsEnumerator(const clsEnumerator&) = delete;
    clsEnumerator& operator=(const clsEnumerator&) = delete;

    // Adds a member under its shown name; false when a member of that name
    // (in any letter case) is already present.
    bool AddEnumValue(std::string_view name, std::string_view value);
    // Removes all members, first to last.
    void ClearEnumValues();

    std::string EnumeratorName;
    KeyedCollection<clsEnumValue> EnumValues;
};

} // namespace cronsage
