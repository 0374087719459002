#pragma once

// A verb's arguments as GNU programs read them: "--name=value" or "--name
// value" (an option of two values takes the next arguments), options and
// operands in any order, "--" ending the options.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

struct CtlOptionSpec {
    std::string_view name; // with its "--"
    int values = 0;        // how many values follow it
};

struct CtlArguments {
    struct Given {
        std::string_view name;
        std::vector<std::string_view> values;
    };
    std::vector<std::string_view> operands;
    std::vector<Given> options; // in the order given

    bool Has(std::string_view name) const;
    // The last value of the option; none when it was not given.
    std::optional<std::string_view> Value(std::string_view name) const;
    // The values of every time the option was given, in order.
    std::vector<std::string_view> Values(std::string_view name) const;
    // The last of the named options given; empty when none was.
    std::string_view LastOf(std::span<const std::string_view> names) const;
};

// Reads arguments by spec; the usage error's text when they do not fit.
std::optional<std::string> ReadCtlArguments(std::span<const std::string_view> arguments,
                                            std::span<const CtlOptionSpec> spec,
                                            CtlArguments& read);

} // namespace cronsage
