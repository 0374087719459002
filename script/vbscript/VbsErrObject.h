#pragma once

// The Err object of one engine: the last error On Error Resume Next took, and
// Err.Raise and Err.Clear.

#include "script/core/Dispatch.h"

#include <cstdint>
#include <string>

namespace cronsage {

class VbsErrObject final : public Dispatch {
public:
    DispId getIdOfName(std::u16string_view name) override;
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"ErrObject"; }

    int32_t number = 0;
    std::u16string description;
    std::u16string source;
    std::u16string helpFile;
    int32_t helpContext = 0;
    void clear() {
        number = 0;
        description.clear();
        source.clear();
        helpFile.clear();
        helpContext = 0;
    }
};

} // namespace cronsage
