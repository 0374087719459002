#pragma once

// The lines one load of the operations has to say about rows it could not use
// or arm, or one pass about messages it ignored. A few are written as they
// are; past those, one summary line gives the count and the first IDs, so a
// table of thousands of bad rows (or a queue of thousands of malformed
// messages) writes a handful of lines, not one each. Holds a bounded amount
// whatever the count.

#include <cstdint>
#include <string>
#include <vector>

namespace cronsage {

class clsLogSummary {
public:
    // `what` ends the summary line: "<count> more <what>".
    explicit clsLogSummary(std::string what = "operations could not be loaded or armed")
        : what_(std::move(what)) {}

    static constexpr std::size_t kLinesShown = 5;
    static constexpr std::size_t kIdsShown = 10;

    // A line about one operation; one that starts "operation <ID>" names it.
    void Add(const std::string& line);

    // The lines to write: the first kLinesShown as added, then (when more came)
    // one summary. Empties the summary.
    std::vector<std::string> Take();

    std::uint64_t Count() const { return count_; }

private:
    std::vector<std::string> shown_;
    std::vector<std::string> ids_; // of the lines not shown
    std::uint64_t count_ = 0;
    std::string what_;
};

} // namespace cronsage
