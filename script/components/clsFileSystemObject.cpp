/*
 * Carries out script calls on paths through std::filesystem. invoke turns the first argument into
 * UTF-8 once, then picks the case for the member; copy, move and remove do the work that can touch
 * several paths. These three expand a wildcard first, then handle the matches one by one and stop
 * at the first failure, leaving earlier matches already done. Errors from the system pass through
 * fsError to become script error numbers. The members that take a name apart work on the text
 * alone and never touch the disk.
 */
#include "script/components/clsFileSystemObject.h"

#include "base/Utf.h"
#include "script/components/clsFile.h"
#include "script/components/clsTextStream.h"
#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fnmatch.h>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace cronsage {

namespace {

// The ids join the name table to the switch in invoke. A new member needs an entry in all three
// places; without a case it ends in the default branch as an unknown member.
enum : DispId {
    kFileExists = 1,
    kFolderExists,
    kGetFile,
    kGetFolder,
    kCreateTextFile,
    kOpenTextFile,
    kCopyFile,
    kMoveFile,
    kDeleteFile,
    kCopyFolder,
    kMoveFolder,
    kCreateFolder,
    kDeleteFolder,
    kBuildPath,
    kGetFileName,
    kGetBaseName,
    kGetExtensionName,
    kGetParentFolderName,
    kGetAbsolutePathName,
    kGetTempName,
    kGetSpecialFolder,
};

constexpr std::array kMembers{
    MemberInfo{u"FileExists", kFileExists, true},
    MemberInfo{u"FolderExists", kFolderExists, true},
    MemberInfo{u"GetFile", kGetFile, true},
    MemberInfo{u"GetFolder", kGetFolder, true},
    MemberInfo{u"CreateTextFile", kCreateTextFile, true},
    MemberInfo{u"OpenTextFile", kOpenTextFile, true},
    MemberInfo{u"CopyFile", kCopyFile, true},
    MemberInfo{u"MoveFile", kMoveFile, true},
    MemberInfo{u"DeleteFile", kDeleteFile, true},
    MemberInfo{u"CopyFolder", kCopyFolder, true},
    MemberInfo{u"MoveFolder", kMoveFolder, true},
    MemberInfo{u"CreateFolder", kCreateFolder, true},
    MemberInfo{u"DeleteFolder", kDeleteFolder, true},
    MemberInfo{u"BuildPath", kBuildPath, true},
    MemberInfo{u"GetFileName", kGetFileName, true},
    MemberInfo{u"GetBaseName", kGetBaseName, true},
    MemberInfo{u"GetExtensionName", kGetExtensionName, true},
    MemberInfo{u"GetParentFolderName", kGetParentFolderName, true},
    MemberInfo{u"GetAbsolutePathName", kGetAbsolutePathName, true},
    MemberInfo{u"GetTempName", kGetTempName, true},
    MemberInfo{u"GetSpecialFolder", kGetSpecialFolder, true},
};

bool hasWildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// The paths a source names: itself, or the matches of a wildcard in its last
// part.
std::vector<fs::path> expand(const std::string& pattern, bool folders) {
    fs::path p(pattern);
    std::string leaf = p.filename().string();
    // A plain path is returned without a look at the disk, so callers must test that it exists.
    if (!hasWildcard(leaf)) return {p};
    std::vector<fs::path> out;
    // A bare pattern such as "*.txt" has an empty parent, which cannot be opened as a folder; "."
    // searches the current one.
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::error_code ec;
    // The error_code forms keep a failure from throwing. A folder that cannot be opened gives an
    // empty list, which the callers report as not found. The order of the matches is not defined.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // Links are followed here, so a link to a folder counts as a folder.
        if (it->is_directory(typeEc) != folders) continue;
        // With flags 0 a star also matches names that begin with a dot, and upper and lower case
        // differ.
        if (fnmatch(leaf.c_str(), it->path().filename().c_str(), 0) == 0) out.push_back(it->path());
    }
    return out;
}

// The name parts scripts ask for, on the text alone (the path need not exist).
std::string_view trimSlashes(std::string_view s) {
    // Stopping at one character keeps the root "/" from becoming empty.
    while (s.size() > 1 && s.back() == '/')
        s.remove_suffix(1);
    return s;
}
// "/home/a.txt" gives "a.txt" and "dir/" gives "dir"; the root has no name and gives an empty
// string.
std::string fileNameOf(std::string_view s) {
    s = trimSlashes(s);
    if (s == "/") return {};
    auto slash = s.rfind('/');
    return std::string(slash == std::string_view::npos ? s : s.substr(slash + 1));
}
// "/a/b/" gives "/a" and "/a" gives "/". A bare name and the root have no parent and give an empty
// string.
std::string parentOf(std::string_view s) {
    s = trimSlashes(s);
    auto slash = s.rfind('/');
    if (slash == std::string_view::npos || s == "/") return {};
    return slash == 0 ? std::string("/") : std::string(s.substr(0, slash));
}
// Only the text after the last dot counts: "a.tar.gz" gives "gz". A dot in first place starts a
// hidden name, so ".profile" has no extension.
std::string extensionOf(std::string_view s) {
    std::string name = fileNameOf(s);
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}
// Follows the same dot rule as extensionOf, so the two results fit together: "a.tar.gz" gives
// "a.tar", while ".profile" stays whole.
std::string baseNameOf(std::string_view s) {
    std::string name = fileNameOf(s);
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::span<const MemberInfo> clsFileSystemObject::members() const {
    return kMembers;
}

// Maps by error condition and falls back to a general path access error for what the list does not
// name. The quota error is compared by raw value because std::errc has no name for it. The path
// becomes the detail text of the error.
ScriptError clsFileSystemObject::fsError(const std::error_code& ec, const std::string& path) {
    int32_t n = autoErr::kPathFileAccess;
    if (ec == std::errc::no_such_file_or_directory)
        n = autoErr::kFileNotFound;
    else if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        n = autoErr::kPermissionDenied;
    else if (ec == std::errc::file_exists)
        n = autoErr::kFileAlreadyExists;
    else if (ec == std::errc::not_a_directory)
        n = autoErr::kPathNotFound;
    else if (ec == std::errc::no_space_on_device || ec.value() == EDQUOT)
        n = autoErr::kDiskFull;
    return failure(n, utf8ToUtf16(path));
}

// Returns 0 when the path cannot be read, so callers get a date value and no error. The
// nanoseconds are cut to whole milliseconds: 10 s and 250,900,000 ns become 10250 ms.
double clsFileSystemObject::modifiedDate(const fs::path& p) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) return 0;
    return oleDateFromUnixMs(static_cast<double>(st.st_mtim.tv_sec) * 1000.0 +
                             static_cast<double>(st.st_mtim.tv_nsec / 1000000));
}

// Checks and copies each source in turn, so a failure at the third match leaves the first two
// copied.
ScriptError clsFileSystemObject::copy(const std::string& from, const std::string& to,
                                      bool overwrite, bool folders) {
    auto sources = expand(from, folders);
    if (sources.empty()) return failure(autoErr::kFileNotFound, utf8ToUtf16(from));
    std::error_code ec;
    // Decides whether the target is a folder to copy into or the new name itself. Several sources
    // cannot share one name, so they force the first. For folders an existing target is not
    // enough: copying "a" to an existing "b" merges the contents into b, while "b/" gives "b/a".
    bool intoFolder = sources.size() > 1 || (!to.empty() && to.back() == '/') ||
                      (!folders && fs::is_directory(to, ec));
    for (const auto& src : sources) {
        if (folders ? !fs::is_directory(src, ec) : !fs::is_regular_file(src, ec))
            return failure(folders ? autoErr::kPathNotFound : autoErr::kFileNotFound,
                           utf8ToUtf16(src.string()));
        fs::path dest = intoFolder ? fs::path(to) / src.filename() : fs::path(to);
        if (!overwrite && fs::exists(dest, ec))
            return failure(autoErr::kFileAlreadyExists, utf8ToUtf16(dest.string()));
        // An existing target was refused above unless overwriting is allowed, so this option can
        // be set in both cases. Without it fs::copy would report an existing file as an error.
        auto options = fs::copy_options::overwrite_existing;
        if (folders) options |= fs::copy_options::recursive;
        fs::copy(src, dest, options, ec);
        if (ec) return fsError(ec, dest.string());
    }
    return {};
}

// Tries a rename first, which is quick and keeps the data in place, and copies only when source
// and target lie on different file systems.
ScriptError clsFileSystemObject::move(const std::string& from, const std::string& to,
                                      bool folders) {
    auto sources = expand(from, folders);
    if (sources.empty()) return failure(autoErr::kFileNotFound, utf8ToUtf16(from));
    std::error_code ec;
    bool intoFolder = sources.size() > 1 || (!to.empty() && to.back() == '/') ||
                      (!folders && fs::is_directory(to, ec));
    for (const auto& src : sources) {
        if (!fs::exists(src, ec)) return failure(autoErr::kFileNotFound, utf8ToUtf16(src.string()));
        fs::path dest = intoFolder ? fs::path(to) / src.filename() : fs::path(to);
        // There is no overwrite choice for a move. The test must come before the rename, which on
        // POSIX replaces an existing file without a word.
        if (fs::exists(dest, ec))
            return failure(autoErr::kFileAlreadyExists, utf8ToUtf16(dest.string()));
        fs::rename(src, dest, ec);
        if (ec == std::errc::cross_device_link) {
            // Another file system: copy, then remove the original.
            ec.clear();
            fs::copy(src, dest, fs::copy_options::recursive, ec);
            // The original goes only after the whole copy succeeded; a failed copy leaves it where
            // it was.
            if (!ec) fs::remove_all(src, ec);
        }
        if (ec) return fsError(ec, src.string());
    }
    return {};
}

// Deletes folders with all their contents, or single files, depending on the flag.
ScriptError clsFileSystemObject::remove(const std::string& pattern, bool folders) {
    auto targets = expand(pattern, folders);
    std::error_code ec;
    // Testing the first target is enough here: matches of a wildcard were just read from the
    // folder, and a plain path is the only entry in its list.
    if (targets.empty() || !fs::exists(targets.front(), ec))
        return failure(folders ? autoErr::kPathNotFound : autoErr::kFileNotFound,
                       utf8ToUtf16(pattern));
    for (const auto& t : targets) {
        // fs::remove would also delete an empty folder, so DeleteFile has to turn folders away
        // first.
        if (folders ? !fs::is_directory(t, ec) : fs::is_directory(t, ec))
            return failure(folders ? autoErr::kPathNotFound : autoErr::kFileNotFound,
                           utf8ToUtf16(t.string()));
        if (folders)
            fs::remove_all(t, ec);
        else
            fs::remove(t, ec);
        if (ec) return fsError(ec, t.string());
    }
    return {};
}

ScriptError clsFileSystemObject::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                        Variant& result) {
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    std::u16string a0, a1;
    // These two members take no path: one has no argument at all and the other takes a number. For
    // the rest the first argument is read here, and the cases below rely on it.
    if (id != kGetTempName && id != kGetSpecialFolder)
        if (ScriptError e = argText(args, 0, a0)) return e;
    std::string path = utf16ToUtf8(a0);
    std::error_code ec;
    // Stores a string result and returns success, so a case can end in a single return.
    auto text = [&](const std::string& s) {
        result = Variant::string(utf8ToUtf16(s));
        return ScriptError();
    };
    switch (id) {
    case kFileExists:
        // An error counts as False, so asking about a missing or unreachable path never fails the
        // script.
        result = Variant::boolean(fs::is_regular_file(path, ec));
        return {};
    case kFolderExists:
        result = Variant::boolean(fs::is_directory(path, ec));
        return {};
    case kGetFile:
    case kGetFolder: {
        bool folder = id == kGetFolder;
        if (folder ? !fs::is_directory(path, ec) : !fs::is_regular_file(path, ec))
            return failure(folder ? autoErr::kPathNotFound : autoErr::kFileNotFound, a0);
        // The stored path is absolute, so the object still means the same file if the current
        // folder changes later. Normalizing works on the text alone: "/a/./b/../c" becomes "/a/c",
        // and links are not resolved.
        result = Variant::object(
            new clsFile(fs::absolute(path, ec).lexically_normal().string(), folder));
        return {};
    }
    case kCreateTextFile: {
        bool overwrite = true;
        if (ScriptError e = argBool(args, 1, overwrite, true)) return e;
        // Tested before the stream is opened, so a refused file keeps its contents.
        if (!overwrite && fs::exists(path, ec)) return failure(autoErr::kFileAlreadyExists, a0);
        ScriptError err;
        Ref<Dispatch> s = clsTextStream::open(path, clsTextStream::IoMode::Writing, true, err);
        if (err) return err;
        result = Variant::object(s.get());
        return {};
    }
    case kOpenTextFile: {
        int32_t mode = 1;
        bool create = false;
        if (ScriptError e = argLong(args, 1, mode, true)) return e;
        if (ScriptError e = argBool(args, 2, create, true)) return e;
        // The script constants are 1 for reading, 2 for writing and 8 for appending. Other numbers
        // must be stopped before the cast below turns them into an IoMode.
        if (mode != 1 && mode != 2 && mode != 8) return ScriptError(autoErr::kInvalidCall);
        ScriptError err;
        Ref<Dispatch> s =
            clsTextStream::open(path, static_cast<clsTextStream::IoMode>(mode), create, err);
        if (err) return err;
        result = Variant::object(s.get());
        return {};
    }
    case kCopyFile:
    case kCopyFolder: {
        bool overwrite = true;
        if (ScriptError e = argText(args, 1, a1)) return e;
        if (ScriptError e = argBool(args, 2, overwrite, true)) return e;
        return copy(path, utf16ToUtf8(a1), overwrite, id == kCopyFolder);
    }
    case kMoveFile:
    case kMoveFolder:
        if (ScriptError e = argText(args, 1, a1)) return e;
        return move(path, utf16ToUtf8(a1), id == kMoveFolder);
    case kDeleteFile:
    case kDeleteFolder:
        return remove(path, id == kDeleteFolder);
    case kCreateFolder:
        if (fs::exists(path, ec)) return failure(autoErr::kFileAlreadyExists, a0);
        // Creates one level only. A missing parent is reported as a path not found, where fsError
        // would call it a file not found.
        if (!fs::create_directory(path, ec) || ec)
            return ec == std::errc::no_such_file_or_directory ? failure(autoErr::kPathNotFound, a0)
                                                              : fsError(ec, path);
        result =
            Variant::object(new clsFile(fs::absolute(path, ec).lexically_normal().string(), true));
        return {};
    case kBuildPath: {
        if (ScriptError e = argText(args, 1, a1)) return e;
        std::string name = utf16ToUtf8(a1);
        // An empty part yields the other one unchanged. It also has to be handled before back()
        // and front(), which need a non-empty string.
        if (path.empty()) return text(name);
        if (name.empty()) return text(path);
        // Leaves one slash at the joint: "a/" and "/b" give "a/b", "a/" and "b" give "a/b", and
        // "a" and "b" get a slash added.
        bool left = path.back() == '/', right = name.front() == '/';
        return text(left && right   ? path + name.substr(1)
                    : left || right ? path + name
                                    : path + "/" + name);
    }
    case kGetFileName:
        return text(fileNameOf(path));
    case kGetBaseName:
        return text(baseNameOf(path));
    case kGetExtensionName:
        return text(extensionOf(path));
    case kGetParentFolderName:
        return text(parentOf(path));
    case kGetAbsolutePathName:
        // An empty path stands for the current folder.
        return text(fs::absolute(path.empty() ? "." : path, ec).lexically_normal().string());
    case kGetTempName: {
        // Seeded once and shared by all objects of the process, so successive calls continue one
        // sequence.
        static std::mt19937 rng{std::random_device{}()};
        char name[16];
        // The mask keeps the number within five hex digits, so the name has 12 characters and fits
        // the buffer with its end mark; 42 gives "rad0002A.tmp". Only a name is made: no file is
        // created and none is looked for.
        std::snprintf(name, sizeof name, "rad%05X.tmp", static_cast<unsigned>(rng() & 0xFFFFF));
        return text(name);
    }
    case kGetSpecialFolder: {
        int32_t which = 0;
        if (ScriptError e = argLong(args, 0, which)) return e;
        std::string folder;
        // 2 asks for the temporary folder, which the library takes from the environment, for
        // example TMPDIR, or else /tmp.
        if (which == 2) {
            folder = fs::temp_directory_path(ec).string();
        } else if (which == 0 || which == 1) {
            // The system folders of the design's platform have no single
            // counterpart; the root of the system programs stands in.
            folder = which == 0 ? "/usr" : "/usr/bin";
        } else {
            return ScriptError(autoErr::kInvalidCall);
        }
        result = Variant::object(new clsFile(folder, true));
        return {};
    }
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
