#pragma once

// Test names for table rows (TEST_P): each row's label reduced to letters,
// digits and underscores, so a failing row is named and can be run alone
// (--gtest_filter=*/Name). A label an earlier row already has gets _2, _3 ...

#include <cctype>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace cronsage::test {

inline std::string rowName(std::string_view label) {
    std::string out;
    for (char c : label) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out.size() > 80) out.resize(80);
    return out.empty() ? "row" : out;
}

template <class Row, size_t N, class Label> auto rowNames(const Row (&rows)[N], Label label) {
    return [&rows, label](const ::testing::TestParamInfo<Row>& info) {
        const std::string name = rowName(label(rows[info.index]));
        int same = 1;
        for (size_t i = 0; i < info.index; ++i)
            if (rowName(label(rows[i])) == name) ++same;
        return same == 1 ? name : name + "_" + std::to_string(same);
    };
}

} // namespace cronsage::test
