#pragma once

// Operation files: single operations with their parameters in the document of
// a backup (backup/), an operations-only backup that carries neither IDs nor
// anything of the machine it came from, so an operation moves between
// machines. The writer keeps to the columns of an operation and its
// parameters; the reader takes only those, each of its own type, and gives
// each operation as the store would hold it.

#include "backup/BackupReader.h"
#include "operations/modWizardStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cronsage {

class clsDBConnection;

// The document of an operation file holding the operations of ids, in that
// order; "" or why it cannot be made.
std::string OperationFileDocument(clsDBConnection& db, std::span<const std::int64_t> ids,
                                  std::string& document);

// One operation of a file: its row and parameter rows as the store would hold
// them (no IDs), and its place in the file (1 for the first).
struct FileOperation {
    int place = 0;
    OperationRow row;
    std::vector<LoadedParam> params; // in file order
};

// Hands each operation of a file to its handler once all its elements are
// read; the handler returns "" to go on or why the import stops. An element
// the format does not give an operation (an ID, an unknown column, a column
// of another type) stops the read with its description.
class OperationFileSink : public BackupRowSink {
public:
    using Handler = std::function<std::string(const FileOperation&)>;
    explicit OperationFileSink(Handler handler) : handler_(std::move(handler)) {}

    std::string Row(BackupRowKind kind, const BackupRowData& row) override;
    // Hands over the last operation; call after a read without error.
    std::string Finish();
    // How many operations were handed over.
    int Count() const { return count_; }

private:
    Handler handler_;
    std::optional<FileOperation> pending_;
    int count_ = 0;
};

} // namespace cronsage
