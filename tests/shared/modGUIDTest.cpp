#include "shared/modGUID.h"

#include <gtest/gtest.h>
#include <set>

namespace cronsage {
namespace {

TEST(modGUID, FormsAndUniqueness) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string dashed = NewGuidText(true);
        ASSERT_EQ(dashed.size(), 36u);
        for (size_t pos = 0; pos < dashed.size(); ++pos) {
            const bool dash = pos == 8 || pos == 13 || pos == 18 || pos == 23; // 9th, 14th, ...
            if (dash) {
                EXPECT_EQ(dashed[pos], '-') << dashed;
            } else {
                EXPECT_NE(std::string("0123456789ABCDEF").find(dashed[pos]), std::string::npos)
                    << dashed;
            }
        }
        EXPECT_EQ(dashed[14], '4') << dashed;                               // version
        EXPECT_NE(std::string("89AB").find(dashed[19]), std::string::npos); // variant
        EXPECT_TRUE(seen.insert(dashed).second);

        const std::string plain = NewGuidText(false);
        ASSERT_EQ(plain.size(), 32u);
        EXPECT_EQ(plain.find_first_not_of("0123456789ABCDEF"), std::string::npos) << plain;
    }
}

} // namespace
} // namespace cronsage
