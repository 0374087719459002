#pragma once

// A TextStream of Scripting.FileSystemObject: reading takes the whole file (or
// a program's captured output) at open and serves it line by line, accepting
// CRLF and LF endings alike; writing appends UTF-8 with LF line ends.

#include "script/core/clsAutomationObject.h"

#include <cstdio>
#include <string>

namespace cronsage {

class clsTextStream final : public clsAutomationObject {
public:
    enum class IoMode { Reading = 1, Writing = 2, Appending = 8 };

    // A stream over text already in memory (read-only).
    explicit clsTextStream(std::u16string content);
    ~clsTextStream() override;

    // Opens path; fills err on failure (53 for a missing file, 70 ...).
    static Ref<Dispatch> open(const std::string& path, IoMode mode, bool create, ScriptError& err);

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"TextStream"; }

protected:
    std::span<const MemberInfo> members() const override;

private:
    clsTextStream() = default;
    ScriptError write(std::u16string_view text);
    // The error of a write that failed with errno error: a full disk says so.
    static ScriptError writeError(int error);
    void close();

    IoMode mode_ = IoMode::Reading;
    std::u16string content_; // reading
    size_t pos_ = 0;
    int32_t line_ = 1;
    std::FILE* file_ = nullptr; // writing
    bool closed_ = false;
};

} // namespace cronsage
