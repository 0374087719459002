#pragma once

// Names for the rows of table tests, so a failing row is named in the output
// and can be run alone with --gtest_filter.

#include <string>
#include <string_view>

namespace cronsage {

// The row's description as a test name: every run of characters other than
// letters and digits becomes one "_", none at the ends; nothing left gives
// "empty".
std::string RowName(std::string_view description);

// For INSTANTIATE_TEST_SUITE_P: names each row by its `what` member.
struct RowNameOfWhat {
    template <typename Info> std::string operator()(const Info& row) const {
        return RowName(row.param.what);
    }
};

// For INSTANTIATE_TEST_SUITE_P: names each row by its `name` member.
struct RowNameOfName {
    template <typename Info> std::string operator()(const Info& row) const {
        return RowName(row.param.name);
    }
};

// For rows that are texts themselves.
struct RowNameOfText {
    template <typename Info> std::string operator()(const Info& row) const {
        return RowName(row.param);
    }
};

} // namespace cronsage
