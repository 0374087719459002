#pragma once

// Reads a backup file's text (hexadecimal, or the XML itself) into the rows to
// import. The document is read as a stream: rows go to a sink one at a time,
// so memory stays in proportion to the file however many rows it holds.

#include <string>
#include <string_view>
#include <vector>

class QIODevice;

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

// What a row of the stream is. An operation arrives with the columns before
// its parameter block, then its parameter rows, then (rarely, in a
// hand-written file) the columns that follow the block as an update.
enum class BackupRowKind { Settings, Operation, OperationUpdate, OperationParam };

class BackupRowSink {
public:
    virtual ~BackupRowSink() = default;
    // Called once with the options the rows are selected with, before the
    // first row. Returns "" to go on, or the description of a failure.
    virtual std::string Begin(int /*options*/) { return {}; }
    // Returns "" to go on, or the description of a failure that stops the read.
    // row.params is always empty: parameter rows arrive on their own.
    virtual std::string Row(BackupRowKind kind, const BackupRowData& row) = 0;
};

struct BackupReadSummary {
    int options = 0;   // the options the rows were selected with
    std::string error; // empty when the whole document was read
    bool ok() const { return error.empty(); }
};

// Turns a file's content into its document text in place: decoded from
// hexadecimal unless the text holds ">" or "</", with every
// `<?xml version="2.6"?>` removed. Returns "" or a description.
std::string BackupDocumentInPlace(std::string& text);

// Reads a document text with the given options (0: those of the root
// element). Only the blocks those options select reach the sink: Settings and
// Operations under the root, OperationParams inside an operation's row; other
// blocks are skipped. Fails with a description for text that is not XML, a
// document type declaration, a column element whose name lacks "_" or a final
// digit, and a document without any Settings or Operations block ("not a
// Cronsage backup"). Rows already delivered stay delivered.
BackupReadSummary ReadBackupRows(std::string_view documentText, int options, BackupRowSink& sink);
// The same over a document that arrives as a stream (a file read a piece at
// a time, BackupFileDevice).
BackupReadSummary ReadBackupRows(QIODevice& document, int options, BackupRowSink& sink);

// ReadBackupRows with every row read, checked and dropped: whether the
// document would import, and with which options.
BackupReadSummary CheckBackupRows(std::string_view documentText, int options);

// Reads a file's content (hexadecimal or XML) whole, into rows held in memory.
BackupReadResult ReadBackup(std::string_view fileText, int options);

// The options recorded in the root element's name ("O3" gives 3); 0 when the
// text cannot be read or the name carries no number.
int ReadBackupOptions(std::string_view fileText);

} // namespace cronsage
