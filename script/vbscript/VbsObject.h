#pragma once

// An instance of a class a script declared (Class ... End Class). Its members
// run in the engine that made it; once that engine is gone the object answers
// every call with "Object required".

#include "script/core/Dispatch.h"
#include "script/vbscript/VBScriptAst.h"

#include <memory>
#include <vector>

namespace cronsage {

class VbsInterpreter;

class VbsObject final : public Dispatch {
public:
    VbsObject(VbsInterpreter* engine, std::shared_ptr<bool> alive, std::shared_ptr<VbsClass> cls)
        : engine_(engine), alive_(std::move(alive)), cls_(std::move(cls)) {
        fields.resize(cls_->fields.size());
    }

    DispId getIdOfName(std::u16string_view name) override;
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return cls_->name; }
    MemberKind memberKind(DispId id) const override;

    VbsClass& cls() const { return *cls_; }
    bool engineAlive() const { return !alive_.expired(); }
    VbsInterpreter* engine() const { return engine_; }

    std::vector<Variant> fields;

protected:
    void finalRelease() noexcept override;

private:
    VbsInterpreter* engine_;
    std::weak_ptr<bool> alive_;
    std::shared_ptr<VbsClass> cls_;
};

} // namespace cronsage
