#pragma once

// A File or Folder of Scripting.FileSystemObject: one class for both, as they
// share nearly every member; a folder adds Files, SubFolders and
// IsRootFolder, a file adds OpenAsTextStream.

#include "script/core/clsAutomationObject.h"

#include <string>

namespace cronsage {

class clsFile final : public clsAutomationObject {
public:
    clsFile(std::string path, bool folder) : path_(std::move(path)), folder_(folder) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return folder_ ? u"Folder" : u"File"; }

protected:
    std::span<const MemberInfo> members() const override;

private:
    std::string path_;
    bool folder_;
};

} // namespace cronsage
