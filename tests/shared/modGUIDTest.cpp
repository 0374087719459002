/*
 * Draws many GUIDs in each form, with and without dashes, and compares every character with a
 * layout string, then makes sure that no text comes twice.
 */
#include "shared/modGUID.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>

namespace cronsage {
namespace {

struct GuidForm {
    const char* what;
    bool withDashes;
    std::string layout; // '-' a dash, 'h' any hex digit, '4' the version, 'v' the variant
};

void PrintTo(const GuidForm& row, std::ostream* os) {
    *os << row.what;
}

class modGUIDForm : public ::testing::TestWithParam<GuidForm> {};

TEST_P(modGUIDForm, FollowsTheLayoutAndNeverRepeats) {
    const GuidForm& form = GetParam();
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string text = NewGuidText(form.withDashes);
        // This stops the test on a wrong length, because the loop below uses positions of the text
        // to index the layout.
        ASSERT_EQ(text.size(), form.layout.size()) << text;
        for (size_t pos = 0; pos < text.size(); ++pos) {
            const char c = text[pos];
            switch (form.layout[pos]) {
            case '-':
                EXPECT_EQ(c, '-') << text;
                break;
            case '4':
                EXPECT_EQ(c, '4') << text;
                break;
            case 'v':
                // The variant's two top bits are 1 and 0, which leaves the digits 8 (1000) to B
                // (1011).
                EXPECT_NE(std::string("89AB").find(c), std::string::npos) << text;
                break;
            default:
                EXPECT_NE(std::string("0123456789ABCDEF").find(c), std::string::npos) << text;
            }
        }
        // The set's insert reports false when the text is already there.
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, modGUIDForm,
    ::testing::Values(GuidForm{"dashed", true, "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh"},
                      GuidForm{"plain", false, "hhhhhhhhhhhh4hhhvhhhhhhhhhhhhhhh"}),
    RowNameOfWhat());

} // namespace
} // namespace cronsage
