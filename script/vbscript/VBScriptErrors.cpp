/*
 * Builds one constexpr table from both error lists of the header and answers message lookups from
 * it by binary search. Sorting at compile time leaves the rows of the lists free to stand in any
 * order.
 */
#include "script/vbscript/VBScriptErrors.h"

#include <algorithm>
#include <array>

namespace cronsage {

namespace {

struct Entry {
    int32_t number;
    std::u16string_view text;
};

// The language's own entries and the automation ones it shares, sorted by
// number once at compile time.
constexpr auto kTable = [] {
    // The array's length is deduced from the expanded rows, so a new row in either list needs no
    // change here.
    std::array table{
#define CRONSAGE_VBSCRIPT_SHARED_ENTRY(name)                                                       \
    Entry{autoErr::k##name, automationErrorText(autoErr::k##name)},
        CRONSAGE_VBSCRIPT_SHARED_ERRORS(CRONSAGE_VBSCRIPT_SHARED_ENTRY)
#undef CRONSAGE_VBSCRIPT_SHARED_ENTRY
#define CRONSAGE_VBSCRIPT_ENTRY(name, number, text) Entry{number, u"" text},
            CRONSAGE_VBSCRIPT_ERRORS(CRONSAGE_VBSCRIPT_ENTRY)
#undef CRONSAGE_VBSCRIPT_ENTRY
    };
    // lower_bound below relies on this ascending order; without it a lookup could miss numbers
    // that are present.
    std::sort(table.begin(), table.end(),
              [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return table;
}();

} // namespace

std::u16string_view vbsErrorMessage(int32_t number) noexcept {
    const auto* end = kTable.end();
    // Finds the first entry not below the number: 1002 lands on its own row, while 1004, which has
    // no row, lands on 1005 and fails the equality test, giving an empty view.
    const auto* it = std::lower_bound(kTable.begin(), end, number,
                                      [](const Entry& e, int32_t n) { return e.number < n; });
    if (it != end && it->number == number) return it->text;
    return {};
}

} // namespace cronsage
