#pragma once

// "Scripting.FileSystemObject": the members real scripts use, on
// std::filesystem. Text is UTF-8 on disk. Wildcards (* and ?) in the last
// part of a source path of CopyFile, MoveFile, DeleteFile and DeleteFolder
// work as scripts expect.

#include "script/core/clsAutomationObject.h"

#include <filesystem>
#include <string>

namespace cronsage {

class clsFileSystemObject final : public clsAutomationObject {
public:
    clsFileSystemObject() = default;

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"FileSystemObject"; }

    // Shared with File and Folder objects.
    static ScriptError copy(const std::string& from, const std::string& to, bool overwrite,
                            bool folders);
    static ScriptError move(const std::string& from, const std::string& to, bool folders);
    static ScriptError remove(const std::string& pattern, bool folders);
    static double modifiedDate(const std::filesystem::path& p);
    static ScriptError fsError(const std::error_code& ec, const std::string& path);

protected:
    std::span<const MemberInfo> members() const override;
};

} // namespace cronsage
