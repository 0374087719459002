#include "script/components/clsFile.h"

#include "base/Utf.h"
#include "script/core/VariantOps.h"
#include "script/components/clsFileCollection.h"
#include "script/components/clsFileSystemObject.h"
#include "script/components/clsTextStream.h"
#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>

namespace fs = std::filesystem;

namespace cronsage {

namespace {

enum : DispId {
    kPath = kDispIdValue,
    kName = 1,
    kSize,
    kDateLastModified,
    kParentFolder,
    kFiles,
    kSubFolders,
    kIsRootFolder,
    kDelete,
    kCopy,
    kMove,
    kOpenAsTextStream,
    kType,
};

constexpr std::array kFileMembers{
    MemberInfo{u"Path", kPath, false},
    MemberInfo{u"Name", kName, false},
    MemberInfo{u"Size", kSize, false},
    MemberInfo{u"DateLastModified", kDateLastModified, false},
    MemberInfo{u"ParentFolder", kParentFolder, false},
    MemberInfo{u"Type", kType, false},
    MemberInfo{u"Delete", kDelete, true},
    MemberInfo{u"Copy", kCopy, true},
    MemberInfo{u"Move", kMove, true},
    MemberInfo{u"OpenAsTextStream", kOpenAsTextStream, true},
};

constexpr std::array kFolderMembers{
    MemberInfo{u"Path", kPath, false},
    MemberInfo{u"Name", kName, false},
    MemberInfo{u"Size", kSize, false},
    MemberInfo{u"DateLastModified", kDateLastModified, false},
    MemberInfo{u"ParentFolder", kParentFolder, false},
    MemberInfo{u"Type", kType, false},
    MemberInfo{u"Files", kFiles, false},
    MemberInfo{u"SubFolders", kSubFolders, false},
    MemberInfo{u"IsRootFolder", kIsRootFolder, false},
    MemberInfo{u"Delete", kDelete, true},
    MemberInfo{u"Copy", kCopy, true},
    MemberInfo{u"Move", kMove, true},
};

Variant collection(const std::string& folder, bool wantFolders) {
    std::vector<std::pair<std::string, std::string>> found; // name, path
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        bool isDir = it->is_directory(typeEc);
        if (isDir == wantFolders)
            found.emplace_back(it->path().filename().string(), it->path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::u16string> names;
    std::vector<Ref<Dispatch>> items;
    for (auto& [name, path] : found) {
        names.push_back(utf8ToUtf16(name));
        items.emplace_back(new clsFile(path, wantFolders));
    }
    return Variant::object(new clsFileCollection(std::move(names), std::move(items)));
}

uintmax_t folderSize(const std::string& folder) {
    uintmax_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeEc;
        if (it->is_regular_file(sizeEc)) {
            auto n = it->file_size(sizeEc);
            if (!sizeEc) total += n;
        }
    }
    return total;
}

} // namespace

std::span<const MemberInfo> clsFile::members() const {
    if (folder_) return kFolderMembers;
    return kFileMembers;
}

ScriptError clsFile::invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant& result) {
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    fs::path p(path_);
    std::error_code ec;
    switch (id) {
    case kPath:
        result = Variant::string(utf8ToUtf16(path_));
        return {};
    case kName:
        result = Variant::string(utf8ToUtf16(p.filename().string()));
        return {};
    case kType:
        result = Variant::string(folder_ ? std::u16string(u"File folder")
                                         : utf8ToUtf16(p.extension().string()) + u" File");
        return {};
    case kSize: {
        uintmax_t n = folder_ ? folderSize(path_) : fs::file_size(p, ec);
        if (ec) return clsFileSystemObject::fsError(ec, path_);
        result = n <= INT32_MAX ? Variant::long_(static_cast<int32_t>(n))
                                : Variant::double_(static_cast<double>(n));
        return {};
    }
    case kDateLastModified:
        if (!fs::exists(p, ec)) return failure(autoErr::kFileNotFound, utf8ToUtf16(path_));
        result = Variant::date(clsFileSystemObject::modifiedDate(p));
        return {};
    case kParentFolder: {
        fs::path parent = p.parent_path();
        if (parent.empty() || parent == p) {
            result = Variant::object(nullptr);
        } else {
            result = Variant::object(new clsFile(parent.string(), true));
        }
        return {};
    }
    case kFiles:
        result = collection(path_, false);
        return {};
    case kSubFolders:
        result = collection(path_, true);
        return {};
    case kIsRootFolder:
        result = Variant::boolean(p == p.root_path());
        return {};
    case kDelete:
        return clsFileSystemObject::remove(path_, folder_);
    case kCopy: {
        std::u16string to;
        bool overwrite = true;
        if (ScriptError e = argText(args, 0, to)) return e;
        if (ScriptError e = argBool(args, 1, overwrite, true)) return e;
        return clsFileSystemObject::copy(path_, utf16ToUtf8(to), overwrite, folder_);
    }
    case kMove: {
        std::u16string to;
        if (ScriptError e = argText(args, 0, to)) return e;
        std::string dest = utf16ToUtf8(to);
        if (ScriptError e = clsFileSystemObject::move(path_, dest, folder_)) return e;
        path_ = fs::is_directory(dest, ec) && !folder_ ? (fs::path(dest) / p.filename()).string()
                                                       : dest;
        return {};
    }
    case kOpenAsTextStream: {
        int32_t mode = 1;
        if (ScriptError e = argLong(args, 0, mode, true)) return e;
        if (mode != 1 && mode != 2 && mode != 8) return ScriptError(autoErr::kInvalidCall);
        ScriptError err;
        Ref<Dispatch> s =
            clsTextStream::open(path_, static_cast<clsTextStream::IoMode>(mode), true, err);
        if (err) return err;
        result = Variant::object(s.get());
        return {};
    }
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
