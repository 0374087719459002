/*
 * Splits a verb's arguments in one pass into options with their values and operands, checked
 * against the verb's list of options; the lookups then walk the options in the order given. Names
 * and values are views into the caller's arguments, so that text must outlive the CtlArguments.
 */
#include "ctl/modCtlArguments.h"

namespace cronsage {

bool CtlArguments::Has(std::string_view name) const {
    for (const Given& given : options)
        if (given.name == name) return true;
    return false;
}

std::optional<std::string_view> CtlArguments::Value(std::string_view name) const {
    std::optional<std::string_view> value;
    // Going on to the end lets a later use of an option replace an earlier one. An option without
    // values gives none here even when it was given; Has tells that.
    for (const Given& given : options)
        if (given.name == name && !given.values.empty()) value = given.values.front();
    return value;
}

std::vector<std::string_view> CtlArguments::Values(std::string_view name) const {
    std::vector<std::string_view> values;
    // Only the first value of each use is listed; the second of a two-value option is read from
    // options itself.
    for (const Given& given : options)
        if (given.name == name && !given.values.empty()) values.push_back(given.values.front());
    return values;
}

std::string_view CtlArguments::LastOf(std::span<const std::string_view> names) const {
    std::string_view last;
    // The outer loop follows the command line, so the order of names does not matter: "--enabled
    // --disabled" gives "--disabled".
    for (const Given& given : options)
        for (const std::string_view name : names)
            if (given.name == name) last = name;
    return last;
}

// No value returned means success. After an error, read still holds what came before the faulty
// argument.
std::optional<std::string> ReadCtlArguments(std::span<const std::string_view> arguments,
                                            std::span<const CtlOptionSpec> spec,
                                            CtlArguments& read) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (arg == "--") {
            read.operands.insert(read.operands.end(), arguments.begin() + static_cast<long>(i) + 1,
                                 arguments.end());
            break;
        }
        if (!arg.starts_with("--")) {
            // A lone "-" and negative numbers are operands; no verb has short options.
            read.operands.push_back(arg);
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> attached;
        // Only the first "=" splits, so "--param=A=B" has the value "A=B".
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            attached = arg.substr(eq + 1);
        }
        const CtlOptionSpec* option = nullptr;
        for (const CtlOptionSpec& known : spec)
            if (known.name == name) option = &known;
        if (option == nullptr) return "unrecognized option '" + std::string(arg) + "'";
        CtlArguments::Given given{name, {}};
        if (option->values == 0) {
            if (attached) return "option '" + std::string(name) + "' doesn't allow an argument";
        } else {
            if (attached) given.values.push_back(*attached);
            // An attached value counts as the first, so an option of two values then takes one
            // more argument. Arguments are taken as they are, even one that begins with "--".
            while (static_cast<int>(given.values.size()) < option->values) {
                if (i + 1 == arguments.size())
                    return "option '" + std::string(name) +
                           (option->values == 1
                                ? "' requires an argument"
                                : "' requires " + std::to_string(option->values) + " arguments");
                given.values.push_back(arguments[++i]);
            }
        }
        read.options.push_back(std::move(given));
    }
    return std::nullopt;
}

} // namespace cronsage
