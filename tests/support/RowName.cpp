#include "tests/support/RowName.h"

namespace cronsage {

std::string RowName(std::string_view description) {
    std::string name;
    bool gap = false;
    for (const char c : description) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? "empty" : name;
}

} // namespace cronsage
