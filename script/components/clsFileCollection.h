#pragma once

// The Files and SubFolders collections of a Folder: Count, Item(name) and
// For Each over the objects.

#include "script/core/clsAutomationObject.h"

#include <vector>

namespace cronsage {

class clsFileCollection final : public clsAutomationObject {
public:
    clsFileCollection(std::vector<std::u16string> names, std::vector<Ref<Dispatch>> items)
        : names_(std::move(names)), items_(std::move(items)) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Files"; }
    ScriptError newEnum(std::unique_ptr<Enumerator>& out) override;

protected:
    std::span<const MemberInfo> members() const override;

private:
    std::vector<std::u16string> names_;
    std::vector<Ref<Dispatch>> items_;
};

} // namespace cronsage
