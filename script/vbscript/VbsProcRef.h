/*
 * Pairs raw pointers with a weak token, so a reference that a script keeps does not prolong the
 * life of what it calls.
 */
#pragma once

// What GetRef returns: calling its default member calls the procedure.

#include "script/core/Dispatch.h"

#include <memory>

namespace cronsage {

class VbsInterpreter;
struct VbsProc;

class VbsProcRef final : public Dispatch {
public:
    VbsProcRef(VbsInterpreter* e, std::shared_ptr<bool> alive, VbsProc* p)
        : engine_(e), alive_(std::move(alive)), proc_(p) {}
    // Every name is unknown here; invoke accepts only the id kDispIdValue.
    DispId getIdOfName(std::u16string_view) override { return kDispIdUnknown; }
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Object"; }

private:
    VbsInterpreter* engine_;
    std::weak_ptr<bool> alive_;
    VbsProc* proc_;
};

} // namespace cronsage
