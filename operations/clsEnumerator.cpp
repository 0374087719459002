/*
 * Builds enumeration members and hands them to the keyed collection, which owns them and drops one
 * whose case-folded name is already held.
 */
#include "operations/clsEnumerator.h"

namespace cronsage {

bool clsEnumerator::AddEnumValue(std::string_view name, std::string_view value) {
    auto member = std::make_unique<clsEnumValue>();
    member->EnumName = name;
    member->EnumValue = value;
    return EnumValues.Add(name, std::move(member));
}

void clsEnumerator::ClearEnumValues() {
    while (!EnumValues.Empty())
        EnumValues.Remove(1);
}

} // namespace cronsage
