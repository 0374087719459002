#pragma once

// What `Me` stands for outside a class: the script's global scope as an
// object. Its members are the global variables, constants and procedures of
// the engine that made it; once that engine is gone every call answers
// "Object required".

#include "script/core/Dispatch.h"

#include <memory>
#include <vector>

namespace cronsage {

class VbsInterpreter;
class VbsGlobalTable;
struct VbsGlobal;

class VbsGlobalObject final : public Dispatch {
public:
    VbsGlobalObject(VbsInterpreter* engine, std::shared_ptr<bool> alive, VbsGlobalTable* globals)
        : engine_(engine), alive_(std::move(alive)), globals_(globals) {}

    DispId getIdOfName(std::u16string_view name) override;
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Object"; }

private:
    VbsInterpreter* engine_;
    std::weak_ptr<bool> alive_;
    VbsGlobalTable* globals_;
    // Ids handed out so far: entry i answers to id i + 1. Table entries never
    // move, so the pointers stay good for the engine's life.
    std::vector<VbsGlobal*> ids_;
};

} // namespace cronsage
