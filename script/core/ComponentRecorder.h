#pragma once

// Test mode of the automation components: with a recorder in the ScriptHost
// they write down what they would show, play, start or open instead of doing
// it, so tests see the effect without a desktop, speakers or a browser.

#include <string>
#include <utility>
#include <vector>

namespace cronsage {

struct RecordedAction {
    std::string component; // "popup", "sound", "process", "web", "shell"
    std::vector<std::string> fields;

    // "popup|Title|Message|64": easy to compare in a test.
    std::string line() const {
        std::string out = component;
        for (const auto& f : fields)
            out += "|" + f;
        return out;
    }
};

class ComponentRecorder {
public:
    void record(std::string component, std::vector<std::string> fields) {
        actions_.push_back({std::move(component), std::move(fields)});
    }
    const std::vector<RecordedAction>& actions() const { return actions_; }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& a : actions_)
            out.push_back(a.line());
        return out;
    }
    void clear() { actions_.clear(); }

private:
    std::vector<RecordedAction> actions_;
};

} // namespace cronsage
