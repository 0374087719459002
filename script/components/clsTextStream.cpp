/*
 * Serves text to scripts by position, or passes script text on to a file, depending on the mode
 * fixed when the stream is opened. Reading works on a copy in memory: content_ stays as loaded and
 * pos_ only moves forward, never past content_.size(). Writing goes through write() to file_,
 * which stays null on a reading stream, and that null is what refuses writes there. Once the
 * stream is closed, invoke() accepts nothing but Close.
 */
#include "script/components/clsTextStream.h"

#include "base/Utf.h"
#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cronsage {

namespace {

// These ids tie kMembers to the switch in invoke(). A member listed in the table without a case
// there ends in kNoSuchMember.
enum : DispId {
    kReadLine = 1,
    kReadAll,
    kRead,
    kSkipLine,
    kWrite,
    kWriteLine,
    kWriteBlankLines,
    kAtEndOfStream,
    kAtEndOfLine,
    kLine,
    kClose,
};

constexpr std::array kMembers{
    MemberInfo{u"ReadLine", kReadLine, true},
    MemberInfo{u"ReadAll", kReadAll, true},
    MemberInfo{u"Read", kRead, true},
    MemberInfo{u"SkipLine", kSkipLine, true},
    MemberInfo{u"Write", kWrite, true},
    MemberInfo{u"WriteLine", kWriteLine, true},
    MemberInfo{u"WriteBlankLines", kWriteBlankLines, true},
    MemberInfo{u"AtEndOfStream", kAtEndOfStream, false},
    MemberInfo{u"AtEndOfLine", kAtEndOfLine, false},
    MemberInfo{u"Line", kLine, false},
    MemberInfo{u"Close", kClose, true},
};

ScriptError openError(int error, const std::string& path) {
    // A missing folder on the way is "Path not found", a missing file "File
    // not found".
    if (error == ENOENT || error == ENOTDIR) {
        // The parent is cut off as text: "/a/b.txt" gives "/a", "/b.txt" gives "/", and a bare
        // "b.txt" gives "." for the current directory.
        auto slash = path.rfind('/');
        std::string parent = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
        // With ec the check does not throw; a parent that cannot be examined counts as no
        // directory.
        std::error_code ec;
        if (!std::filesystem::is_directory(parent, ec))
            return clsAutomationObject::failure(autoErr::kPathNotFound, utf8ToUtf16(path));
    }
    int32_t n = error == ENOENT                                        ? autoErr::kFileNotFound
                : error == EACCES || error == EPERM || error == EISDIR ? autoErr::kPermissionDenied
                                                                       : autoErr::kPathFileAccess;
    return clsAutomationObject::failure(n, utf8ToUtf16(path));
}

} // namespace

clsTextStream::clsTextStream(std::u16string content) : content_(std::move(content)) {}

clsTextStream::~clsTextStream() {
    close();
}

// May run twice, from Close and again from the destructor: setting file_ to null keeps the FILE
// from being closed a second time.
void clsTextStream::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    closed_ = true;
}

std::span<const MemberInfo> clsTextStream::members() const {
    return kMembers;
}

Ref<Dispatch> clsTextStream::open(const std::string& path, IoMode mode, bool create,
                                  ScriptError& err) {
    Ref<clsTextStream> s(new clsTextStream());
    s->mode_ = mode;
    if (mode == IoMode::Reading) {
        // The file is read to its end and released here, so later changes to it do not reach the
        // script.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            err = openError(errno, path);
            return {};
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        s->content_ = utf8ToUtf16(bytes.str());
        return Ref<Dispatch>(s.get());
    }
    // The probe opens for reading because "wb" would create the missing file, which a false create
    // forbids.
    if (!create && mode == IoMode::Writing) {
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe) {
            err = openError(ENOENT, path);
            return {};
        }
        std::fclose(probe);
    }
    if (!create && mode == IoMode::Appending) {
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe) {
            err = openError(ENOENT, path);
            return {};
        }
        std::fclose(probe);
    }
    // "wb" empties an existing file at once, while "ab" puts each write at its end.
    s->file_ = std::fopen(path.c_str(), mode == IoMode::Appending ? "ab" : "wb");
    if (!s->file_) {
        err = openError(errno, path);
        return {};
    }
    return Ref<Dispatch>(s.get());
}

// fwrite fills the stdio buffer, so success here does not mean the bytes are on disk; a late
// failure can still surface in Close. Empty text writes nothing and succeeds.
ScriptError clsTextStream::write(std::u16string_view text) {
    if (!file_) return ScriptError(autoErr::kBadFileMode);
    std::string bytes = utf16ToUtf8(text);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return writeError(errno);
    return {};
}

ScriptError clsTextStream::writeError(int error) {
    return ScriptError(error == ENOSPC || error == EDQUOT ? autoErr::kDiskFull
                                                          : autoErr::kPathFileAccess);
}

ScriptError clsTextStream::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                  Variant& result) {
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    // Close stays allowed on a closed stream: file_ is null by then, so it succeeds without doing
    // anything.
    if (closed_ && id != kClose) return ScriptError(autoErr::kBadFileMode);
    bool reading = mode_ == IoMode::Reading;
    switch (id) {
    case kReadLine:
    case kSkipLine: {
        if (!reading) return ScriptError(autoErr::kBadFileMode);
        if (pos_ >= content_.size()) return ScriptError(autoErr::kInputPastEnd);
        // With "ab\r\ncd" and pos_ at 0, end is 3, next is 4 and stop is 2, so the line is "ab".
        // The following call finds no '\n': end and next both become 6 and the line is "cd".
        size_t end = content_.find(u'\n', pos_);
        size_t next = end == std::u16string::npos ? content_.size() : end + 1;
        if (end == std::u16string::npos) end = content_.size();
        // The test end > pos_ keeps the look back inside the current line; for an empty line at
        // pos_ 0 it would otherwise read before the text.
        size_t stop = end > pos_ && content_[end - 1] == u'\r' ? end - 1 : end;
        if (id == kReadLine) result = Variant::string(content_.substr(pos_, stop - pos_));
        pos_ = next;
        ++line_;
        return {};
    }
    case kReadAll:
        if (!reading) return ScriptError(autoErr::kBadFileMode);
        // An empty source gives an empty string instead of an error, so ReadAll works on a program
        // that printed nothing. Text that was there and is used up is an error.
        if (pos_ >= content_.size() && !content_.empty())
            return ScriptError(autoErr::kInputPastEnd);
        result = Variant::string(content_.substr(pos_));
        pos_ = content_.size();
        return {};
    case kRead: {
        if (!reading) return ScriptError(autoErr::kBadFileMode);
        int32_t count = 0;
        if (ScriptError e = argLong(args, 0, count)) return e;
        if (count < 0) return ScriptError(autoErr::kInvalidCall);
        if (pos_ >= content_.size()) return ScriptError(autoErr::kInputPastEnd);
        // substr stops at the end of the text, so a larger count returns what is left.
        std::u16string part = content_.substr(pos_, static_cast<size_t>(count));
        for (char16_t c : part)
            if (c == u'\n') ++line_;
        pos_ += part.size();
        result = Variant::string(std::move(part));
        return {};
    }
    case kWrite:
    case kWriteLine: {
        std::u16string text;
        if (ScriptError e = argText(args, 0, text, id == kWriteLine)) return e;
        if (id == kWriteLine) text += u'\n';
        return write(text);
    }
    case kWriteBlankLines: {
        int32_t count = 0;
        if (ScriptError e = argLong(args, 0, count)) return e;
        // A negative count becomes 0, as the cast to size_t would turn it into a huge length.
        return write(std::u16string(static_cast<size_t>(count > 0 ? count : 0), u'\n'));
    }
    case kAtEndOfStream:
        if (!reading) return ScriptError(autoErr::kBadFileMode);
        result = Variant::boolean(pos_ >= content_.size());
        return {};
    case kAtEndOfLine:
        if (!reading) return ScriptError(autoErr::kBadFileMode);
        // A CRLF counts as the line's end from its '\r' on; a '\r' with no '\n' behind it is
        // ordinary text here.
        result = Variant::boolean(
            pos_ >= content_.size() || content_[pos_] == u'\n' ||
            (content_[pos_] == u'\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == u'\n'));
        return {};
    case kLine:
        result = Variant::long_(line_);
        return {};
    case kClose: {
        // What stayed buffered is written now: a full disk shows here, and a
        // script that closed its file must not think the text is in it.
        const bool writing = file_ != nullptr;
        const bool written = !writing || std::fflush(file_) == 0;
        // errno is kept before close(), whose fclose may overwrite it.
        const int error = errno;
        close();
        if (!written) return writeError(error);
        return {};
    }
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
