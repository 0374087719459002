#pragma once

// The global names of one VBScript engine: variables, constants, procedures
// and classes, found without regard to case. Entries never move once made:
// resolved names in the tree point at them.

#include "script/core/Variant.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cronsage {

struct VbsProc;
struct VbsClass;

struct VbsGlobal {
    enum class Kind : uint8_t { Variable, Constant, Procedure, Class };
    std::u16string name;
    Kind kind = Kind::Variable;
    Variant value;
    VbsProc* proc = nullptr;
    std::shared_ptr<VbsClass> cls;
};

class VbsGlobalTable {
public:
    // The entry of a name, made (as an Empty variable) when there is none.
    VbsGlobal& declare(const std::u16string& name);
    // nullptr when the name was never declared.
    VbsGlobal* find(std::u16string_view name);

    std::deque<VbsGlobal>& entries() { return globals_; }
    void clear();

private:
    std::deque<VbsGlobal> globals_;
    std::unordered_map<std::u16string, VbsGlobal*> index_;
};

} // namespace cronsage
