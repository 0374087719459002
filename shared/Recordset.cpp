#include "shared/Recordset.h"

#include "base/modText.h"

#include <algorithm>

namespace cronsage {

void Recordset::assign(std::vector<std::string> names, std::vector<std::vector<DbValue>> rows) {
    names_ = std::move(names);
    rows_ = std::move(rows);
    row_ = 0;
    open_ = true;
}

void Recordset::close() {
    open_ = false;
    row_ = 0;
    names_.clear();
    rows_.clear();
}

bool Recordset::moveFirst() {
    if (!open_ || rows_.empty()) return false;
    row_ = 0;
    return true;
}

bool Recordset::moveNext() {
    if (eof()) return false;
    ++row_;
    return true;
}

int Recordset::fieldIndex(std::string_view name) const {
    const auto found = std::find_if(names_.begin(), names_.end(), [name](const std::string& each) {
        return SameText(each, name);
    });
    return found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
}

std::optional<DbValue> Recordset::field(std::string_view name) const {
    return field(fieldIndex(name));
}

std::optional<DbValue> Recordset::field(int index) const {
    if (eof() || index < 0 || index >= fieldCount()) return std::nullopt;
    return rows_[row_][static_cast<std::size_t>(index)];
}

} // namespace cronsage
