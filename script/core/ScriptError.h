#pragma once

#include <cstdint>
#include <string>

namespace cronsage {

// A script-visible failure carried as a value: number 0 means success. An empty
// description stands for the language's own text for the number (see the error
// table); an empty source for the engine's "runtime error" source. A help file
// and context travel with it from Err.Raise or a component to the script's Err.
struct ScriptError {
    int32_t number = 0;
    int32_t helpContext = 0;
    std::u16string description;
    std::u16string source;
    std::u16string helpFile;

    ScriptError() = default;
    explicit ScriptError(int32_t n) : number(n) {}
    ScriptError(int32_t n, std::u16string desc) : number(n), description(std::move(desc)) {}
    ScriptError(int32_t n, std::u16string desc, std::u16string src)
        : number(n), description(std::move(desc)), source(std::move(src)) {}

    explicit operator bool() const noexcept { return number != 0; }
};

} // namespace cronsage
