#pragma once

// Reads a backup file's text (hexadecimal, or the XML itself) into the rows to
// import, checking the whole document before anything touches the database.

#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// One column element: the column name before the last "_", the type code
// after it, and the decoded value.
struct BackupColumnValue {
    std::string column;
    int typeCode = 0;
    std::string value;
};

// One row element; an operation's parameter rows are nested in it.
struct BackupRowData {
    std::vector<BackupColumnValue> columns;
    std::vector<BackupRowData> params;
};

struct BackupContent {
    int options = 0;                       // the options the rows were selected with
    std::vector<BackupRowData> settings;   // every settings row, in file order
    std::vector<BackupRowData> operations; // every operation, in file order
};

struct BackupReadResult {
    BackupContent content;
    std::string error; // empty when the file was read
    bool ok() const { return error.empty(); }
};

// The document text of a file's content: decoded from hexadecimal unless the
// text holds ">" or "</", with every `<?xml version="2.6"?>` removed.
// Returns false with a description in error when the hexadecimal is damaged.
bool BackupDocumentText(std::string_view fileText, std::string& documentText, std::string& error);

// Reads a file's content with the given options (0: those of the file's root
// element). Only the blocks those options select are read: Settings and
// Operations under the root, OperationParams inside an operation's row; other
// blocks are skipped. Fails with a description for damaged hexadecimal, text
// that is not XML, and a column element whose name lacks "_" or a final digit.
BackupReadResult ReadBackup(std::string_view fileText, int options);

// The options recorded in the root element's name ("O3" gives 3); 0 when the
// text cannot be read or the name carries no number.
int ReadBackupOptions(std::string_view fileText);

} // namespace cronsage
