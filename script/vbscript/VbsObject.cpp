#include "script/vbscript/VbsObject.h"

#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

DispId VbsObject::getIdOfName(std::u16string_view name) {
    // The empty name is the default member, as callers from outside ask for it.
    if (name.empty()) return cls_->defaultMember >= 0 ? kDispIdValue : kDispIdUnknown;
    int32_t id = cls_->findField(name);
    if (id > 0) return cls_->fields[static_cast<size_t>(id - 1)].isPublic ? id : kDispIdUnknown;
    id = cls_->findMember(name);
    if (id > 0 && !cls_->members[static_cast<size_t>(id - 1) - cls_->fields.size()].isPublic)
        return kDispIdUnknown;
    return id > 0 ? id : kDispIdUnknown;
}

Dispatch::MemberKind VbsObject::memberKind(DispId id) const {
    const VbsClass& c = *cls_;
    if (id == kDispIdValue) {
        if (c.defaultMember < 0) return MemberKind::Unknown;
        id = static_cast<DispId>(c.fields.size() + static_cast<size_t>(c.defaultMember) + 1);
    }
    if (id >= 1 && static_cast<size_t>(id) <= c.fields.size()) return MemberKind::Property;
    const size_t mi = static_cast<size_t>(id) - c.fields.size() - 1;
    if (id < 1 || mi >= c.members.size()) return MemberKind::Unknown;
    // A Sub or Function is called; Property procedures are read and set.
    const VbsMember& m = c.members[mi];
    return m.method && !m.get ? MemberKind::Method : MemberKind::Property;
}

ScriptError VbsObject::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                              Variant& result) {
    if (!engineAlive()) return ScriptError(vbsErr::kObjectRequired);
    return engine_->invokeObject(*this, id, kind, args, result);
}

void VbsObject::finalRelease() noexcept {
    if (cls_->terminate && engineAlive()) {
        addRef(); // keeps the handler's own use of Me from freeing the object twice
        engine_->terminate(*this);
    }
    fields.clear();
}

} // namespace cronsage
