#pragma once

// Backup files on disk: writing one through a temporary file next to it that
// replaces the target only once complete, as hexadecimal digits (the
// utility's backups) or as XML (cronsagectl's operation files). They are read as a stream
// (BackupFileDevice).

#include <string>
#include <string_view>

namespace cronsage {

// Writes the document to path as upper-case hexadecimal, two digits per byte.
// The file is always a new one of the writer, mode 0600, put in place of
// whatever was there (a symbolic link is replaced, not followed).
// Temporary files of earlier writes to the same path that no writer holds
// any more (a backup killed half way) are removed first. Returns "" or a
// description; on failure an existing file stays as it was.
std::string WriteBackupFile(std::string_view path, std::string_view document);

// As WriteBackupFile, with the document written as it is (its XML text).
std::string WriteDocumentFile(std::string_view path, std::string_view document);

// Removes the temporary files of earlier writes to path that no running
// writer holds. Files of other names, and those of writes still going on,
// stay.
void RemoveStaleTemporaryFiles(std::string_view path);

// The prefix of the temporary files of writes to path ("." + its file name +
// "."); each is followed by six letters or digits.
std::string TemporaryFilePrefix(std::string_view path);

} // namespace cronsage
