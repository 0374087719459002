#pragma once

// What cronsagectl's verbs share around the data folder: its database opened,
// an operation found by name or ID, the active script's annotations read, the
// service told of a change, and a question asked on the terminal.

#include "ctl/modCtl.h"
#include "operations/clsAnnotationCatalogue.h"
#include "shared/clsDBConnection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

// The context's data folder, made ready on first use when it is the one the
// programs find; with --data it must hold a database. Writes why not and
// gives empty.
std::string CtlDataFolder(CtlContext& context, std::string_view verb);

// The data folder's database; null (and why, on err) when it cannot be opened.
std::unique_ptr<clsDBConnection> OpenCtlDatabase(CtlContext& context, std::string_view verb);

// An operation named by "NAME" or "ID": a whole number is an ID first, then a
// name; names compare without regard to case and must name one operation.
struct FoundOperation {
    std::int64_t id = 0; // 0: not found
    std::string name;    // as stored
    std::string error;   // why none was found
};
FoundOperation FindOperation(clsDBConnection& db, std::string_view nameOrId);
// Finds it, or writes why not and gives none.
std::optional<FoundOperation> FindOperationOrSay(CtlContext& context, std::string_view verb,
                                                 clsDBConnection& db, std::string_view nameOrId);

// The IDs of the operations with exactly this name (any case).
std::vector<std::int64_t> OperationsNamed(clsDBConnection& db, std::string_view name);

// Reads the annotations of the active language's stored script into the
// command's own catalogue, as the manager does when it loads; the language.
std::string LoadAnnotations(clsDBConnection& db, clsAnnotationCatalogue& annotations);

// Whether the service of the context's data folder runs (its lock is held).
bool ServiceRuns(const CtlContext& context);

// Tells the service of a change, as the manager does: only when it runs.
void TellService(CtlContext& context, clsDBConnection& db, std::string_view message);

// Asks on the terminal; yes only for an answer starting with y or Y.
bool CtlConfirm(CtlContext& context, std::string_view question);

} // namespace cronsage
