#pragma once

// Path, text and whole-file helpers every program compiles in, and the message
// pump that keeps a program responsive while it waits.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace cronsage {

// Error numbers and descriptions the helpers report, in the numbering the
// scripts and the programs' messages know.
struct HelperError {
    int number = 0;          // 0: no error
    std::string description; // e.g. "File not found"
    std::string source;      // the running program's name
    explicit operator bool() const { return number != 0; }
};

inline constexpr int errFileNotFound = 53;
inline constexpr int errDeviceIO = 57;
inline constexpr int errDiskFull = 61;
inline constexpr int errPermissionDenied = 70;
inline constexpr int errPathFileAccess = 75;
inline constexpr int errPathNotFound = 76;

// The description of one of the numbers above ("File not found" for 53).
std::string_view HelperErrorText(int number);

// The folder holding the running executable, ending in "/".
std::string AppFolder();

// The running program's file name without its extension ("CronsageSvc").
std::string ProgramName();

// Folder part of a path. A "/" anywhere makes "/" the separator, else "\";
// without either the result is empty. A lone leading separator is returned
// as itself.
std::string ParentFolder(std::string_view path);

// File part of a path, separator chosen as in ParentFolder; a path without a
// separator is returned unchanged.
std::string FileNameOf(std::string_view path);

// Whether the path names something on disk. mustBeFile true: only a file
// (not a folder) counts, and a path without a folder part is false without
// touching the disk; false: a path ending in a separator is false. Never fails.
bool PathExists(std::string_view path, std::optional<bool> mustBeFile = std::nullopt);

// Cuts the first token off text at the first delimiter (case-sensitive, any
// length). Returns the text before it, trimmed of spaces; text keeps what
// follows, trimmed. Without the delimiter the whole trimmed text is returned
// and text becomes empty.
std::string NextToken(std::string& text, std::string_view delimiter);

// Remove every leading / trailing / both copies of piece, repeatedly. An
// empty piece leaves the text unchanged.
std::string StripLeading(std::string_view text, std::string_view piece);
std::string StripTrailing(std::string_view text, std::string_view piece);
std::string StripEnds(std::string_view text, std::string_view piece);

struct ReadResult {
    std::string text; // the file's bytes, one for one
    HelperError error;
    bool ok() const { return !error; }
};

// The whole file as bytes; a missing file (or a folder) gives error 53.
ReadResult ReadWholeFile(std::string_view path);

// Mode given to a file that WriteWholeFile creates; an existing file keeps its own.
enum class NewFileMode {
    Default, // 0666 less the process umask
    Private, // 0600: owner only
};

// Replaces the file's content with text, byte for byte, nothing added. The
// bytes go to a temporary file in the same folder that is renamed over the
// target, so a failure never leaves a half-written file.
HelperError WriteWholeFile(std::string_view path, std::string_view text,
                           NewFileMode newFileMode = NewFileMode::Default);

// Handles the events waiting for the calling thread's event loop, so timers
// and handlers of the program run while a caller waits. Handlers may re-enter
// the caller. Does nothing without a Qt core application.
void PumpMessages();

} // namespace cronsage
