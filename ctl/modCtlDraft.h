#pragma once

// An operation as the wizard holds it before its checks, for the verbs that
// make or change one (add, edit, import): a new one as the wizard starts it,
// one read back from its stored rows as the wizard shows it for editing, and
// the wizard's checks with the machine's year.

#include "ctl/modCtl.h"
#include "operations/clsAnnotationCatalogue.h"
#include "operations/modOperationDraft.h"
#include "operations/modWizardStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// The new operation as the wizard starts it: a set schedule an hour ahead on
// the nearest full hour (30 to 90 minutes away), every day, enabled.
OperationDraft FreshDraft(const CtlContext& context);

// The rows of a procedure's parameters, as the wizard lists them when the
// procedure is chosen.
std::vector<DraftParam> FreshParams(const clsProcedure& procedure);

// A declared procedure by its written or its shown name; null when none is.
const clsProcedure* FindProcedure(const clsAnnotationCatalogue& annotations, std::string_view name);

// The declared procedures' names, joined by ", " ("none" when there are none).
std::string ProcedureList(const clsAnnotationCatalogue& annotations);

// A Boolean parameter's value as the wizard's list shows it, from the
// spellings a person or a file may give; none for any other text.
std::optional<std::string> ShownBoolean(std::string_view text);

// An operation's stored rows as the wizard shows them for editing, over a
// fresh draft. When the active script declares the row's procedure its
// parameters are read into the draft's rows (an enumeration value that no
// member names is kept as it is only when keepUnnamedValues); otherwise the
// draft has no procedure and no parameters.
struct StoredDraft {
    OperationDraft draft;
    bool procedureDeclared = false;
    std::string error; // a stored parameter the procedure does not declare
};
StoredDraft DraftOfStored(const CtlContext& context, const clsAnnotationCatalogue& annotations,
                          const OperationRow& row, const std::vector<LoadedParam>& params,
                          bool keepUnnamedValues);

// The wizard's checks of a whole operation (operations/modOperationDraft),
// two-digit years read against the machine's year.
DraftCheck CheckDraft(const CtlContext& context, const clsAnnotationCatalogue& annotations,
                      const OperationDraft& draft);

} // namespace cronsage
