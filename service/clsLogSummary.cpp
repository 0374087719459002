/*
 * Add keeps the first lines whole and, of the later ones, a count and a few IDs. Take turns both
 * into the lines to write and leaves the object empty, with its closing words kept, for the next
 * round.
 */
#include "service/clsLogSummary.h"

#include <string_view>

namespace cronsage {

namespace {

// "operation 12 not loaded" gives "12" and "operation -3" gives "-3"; a line without the prefix
// gives an empty string, which Add does not store.
std::string IdOf(std::string_view line) {
    constexpr std::string_view kPrefix = "operation ";
    if (line.substr(0, kPrefix.size()) != kPrefix) return {};
    line.remove_prefix(kPrefix.size());
    size_t n = 0;
    if (n < line.size() && line[n] == '-') ++n;
    while (n < line.size() && line[n] >= '0' && line[n] <= '9')
        ++n;
    return std::string(line.substr(0, n));
}

} // namespace

void clsLogSummary::Add(const std::string& line) {
    ++count_;
    if (shown_.size() < kLinesShown) {
        shown_.push_back(line);
        return;
    }
    if (ids_.size() < kIdsShown) {
        std::string id = IdOf(line);
        if (!id.empty()) ids_.push_back(std::move(id));
    }
}

std::vector<std::string> clsLogSummary::Take() {
    std::vector<std::string> lines = std::move(shown_);
    if (count_ > lines.size()) {
        std::string summary = std::to_string(count_ - lines.size()) + " more " + what_;
        if (!ids_.empty()) {
            summary += "; the first of them: ";
            for (size_t i = 0; i < ids_.size(); ++i)
                summary += (i ? ", " : "") + ids_[i];
            // Twelve unshown lines with ten IDs get the dots; two with two IDs do not.
            if (count_ - lines.size() > ids_.size()) summary += ", ...";
        }
        lines.push_back(std::move(summary));
    }
    *this = clsLogSummary{std::move(what_)};
    return lines;
}

} // namespace cronsage
