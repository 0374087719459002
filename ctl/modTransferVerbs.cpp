/*
 * Writes chosen operations to a file and reads such a file back into the database. Export turns
 * its operands into IDs, reads them all in one transaction and writes a single document. Import
 * opens one write transaction and lets the file reader hand over the operations one at a time to
 * Importer, which checks and writes each; a problem anywhere leaves the transaction uncommitted. A
 * dry run does the same checks and writes, then rolls back. Messages to the service and lines for
 * the user wait until the whole file has been accepted.
 */
#include "ctl/modTransferVerbs.h"

#include "backup/BackupFileDevice.h"
#include "backup/BackupFormat.h"
#include "backup/modBackupFile.h"
#include "base/modText.h"
#include "ctl/modCtlArguments.h"
#include "ctl/modCtlDraft.h"
#include "ctl/modCtlStore.h"
#include "ctl/modOperationFile.h"
#include "operations/modScript.h"
#include "operations/modWizardRules.h"
#include "shared/MessageVocabulary.h"
#include "shared/Transaction.h"

#include <algorithm>
#include <set>

namespace cronsage {

namespace {

constexpr CtlOptionSpec kImportOptions[] = {{"--dry-run", 0}, {"--replace", 0}};

// The type a declared parameter is stored with (OperationParams.ParamType).
ParamType StoredType(std::string_view typeWord) {
    // Text and Browse share one stored type. Enumeration leaves the switch and gets the type
    // returned after it.
    switch (ParamKindOf(typeWord)) {
    case ParamKind::Boolean:
        return ParamType::Boolean;
    case ParamKind::Numeric:
        return ParamType::Number;
    case ParamKind::Text:
    case ParamKind::Browse:
        return ParamType::Text;
    case ParamKind::Enumeration:
        break;
    }
    return ParamType::EnumMember;
}

// What one operation of the file does, said once the whole file is stored.
struct Outcome {
    // The ID the operation has in this database, whether it was newly given or belongs to the one
    // replaced.
    std::int64_t id = 0;
    std::string name;
    bool replaced = false;
};

// Checks each operation of a file as add checks it and writes it inside the
// caller's transaction.
class Importer {
public:
    // The context, connection and annotations are kept as references, so they must outlive the
    // importer; the language name is its own copy, used for messages.
    Importer(CtlContext& context, clsDBConnection& db, const clsAnnotationCatalogue& annotations,
             std::string language, bool replace)
        : context_(context), db_(db), annotations_(annotations), language_(std::move(language)),
          replace_(replace) {}

    // Returns an empty text when the operation was written, else the reason with the operation's
    // place in front: the third one, named Backup, gives "operation 3 ("Backup"): " and the
    // reason.
    std::string Import(const FileOperation& operation) {
        const std::string label =
            "operation " + std::to_string(operation.place) +
            (operation.row.name.empty() ? std::string() : " (\"" + operation.row.name + "\")");
        std::string why = Check(operation);
        return why.empty() ? std::string() : label + ": " + why;
    }

    // In the order of the file, and complete only once the file has been read through.
    const std::vector<Outcome>& Outcomes() const { return outcomes_; }

private:
    // Also writes, despite its name: after the last test has passed, the record goes into the
    // database. The first problem found is returned, so an operation that fails a test has written
    // nothing itself.
    std::string Check(const FileOperation& operation) {
        const OperationRow& row = operation.row;
        // Has to come first, because the lines below read scheduleType and incrementType through
        // their pointers or optionals without a test of their own.
        if (auto problem = OperationRowProblem(row)) return *problem;
        if (*row.scheduleType < stManual || *row.scheduleType > stCalendar)
            return "its ScheduleType " + std::to_string(*row.scheduleType) +
                   " is none of 0 (manual), 1 (every), 2 (once) and 3 (calendar)";
        if (*row.incrementType < itMinutes || *row.incrementType > itDays)
            return "its IncrementType " + std::to_string(*row.incrementType) +
                   " is none of 0 (minutes), 1 (hours) and 2 (days)";
        // An operation is accepted only if the active script declares its procedure; the refusal
        // lists the declared ones to choose from.
        const clsProcedure* procedure = annotations_.Procedures().Item(row.procName);
        if (procedure == nullptr)
            return "the active " + language_ + " script declares no procedure \"" + row.procName +
                   "\" (declared: " + ProcedureList(annotations_) + ")";
        // Parameter numbers met in this operation; insert reports false for one that is there
        // already.
        std::set<std::int64_t> numbers;
        for (const LoadedParam& param : operation.params) {
            if (!numbers.insert(param.paramNum).second)
                return "parameter " + std::to_string(param.paramNum) + " is given twice";
            // Parameters count from 1. With two declared, 2 gives the second, while 0 and 3 give
            // null without asking Item. The range test also keeps a negative number from becoming
            // a huge index in the cast.
            const clsParameter* declared =
                param.paramNum < 1 ||
                        param.paramNum > static_cast<std::int64_t>(procedure->Parameters.Count())
                    ? nullptr
                    : procedure->Parameters.Item(static_cast<std::size_t>(param.paramNum));
            if (declared == nullptr) continue; // said by the draft below
            const ParamType type = StoredType(declared->ParamType);
            // The type in the file must be the one the declaration leads to, so a value written
            // for another version of the procedure's parameter is refused and not reinterpreted.
            if (param.type != type)
                return "parameter " + std::to_string(param.paramNum) + " (\"" +
                       ParamRowText(declared->ParamName) + "\") of " + procedure->ProcedureName +
                       " is declared " + declared->ParamType + ", stored as ParamType " +
                       std::to_string(ParamTypeCode(type)) + ", but the file gives ParamType " +
                       std::to_string(ParamTypeCode(param.type));
            // Tested on the text as the file gives it, before the draft is built from it.
            if (type == ParamType::Boolean && !ShownBoolean(param.value))
                return "The value of \"" + ParamRowText(declared->ParamName) +
                       "\" must be true or false (yes, no, on, off, 1, 0).";
        }
        // The row is turned into the same kind of draft that the next call checks, so an imported
        // operation meets the rules of one entered by hand.
        StoredDraft stored = DraftOfStored(context_, annotations_, row, operation.params, false);
        if (!stored.error.empty()) return stored.error;
        DraftCheck check = CheckDraft(context_, annotations_, stored.draft);
        if (!check.record) return check.error;
        // These values are taken from the row after the draft check, straight into the record. A
        // delay without retries is dropped: count 0 with delay 5 stores 0, count 3 with delay 5
        // stores 5.
        check.record->missedRuns = row.missedRuns;
        check.record->retryCount = row.retryCount;
        check.record->retryDelayMinutes = row.retryCount > 0 ? row.retryDelayMinutes : 0;

        // Names are how operations are told apart here, so one stays one
        // operation's, in the file as in the database.
        if (!seen_.insert(Lower(check.record->name)).second)
            return "the file holds another operation named \"" + check.record->name + "\"";
        const std::vector<std::int64_t> same = OperationsNamed(db_, check.record->name);
        // An empty list may also mean that the query failed, so the error is looked at before the
        // name is taken to be free.
        if (db_.lastErrorNumber() != 0)
            return "the operations cannot be read: " + db_.lastErrorDescription();
        // 0 asks for a new record; the ID of an existing operation makes the write replace that
        // one.
        std::int64_t editId = 0;
        if (!same.empty()) {
            if (!replace_)
                return "an operation named \"" + check.record->name + "\" exists already (ID " +
                       std::to_string(same.front()) + "); give --replace to replace it";
            // With two or more operations of the name there is no telling which is meant, so even
            // --replace is refused.
            if (same.size() > 1)
                return std::to_string(same.size()) + " operations are named \"" +
                       check.record->name + "\"; remove all but one first";
            editId = same.front();
        }
        // The row lands in the caller's open transaction and lasts only if that is committed.
        const SaveResult saved = WriteOperationRecord(db_, editId, *check.record);
        if (!saved.error.empty()) return "The operation could not be saved: " + saved.error + ".";
        outcomes_.push_back({saved.id, check.record->name, editId != 0});
        return {};
    }

    CtlContext& context_;
    clsDBConnection& db_;
    const clsAnnotationCatalogue& annotations_;
    std::string language_;
    bool replace_;
    // Names in lower case, so "Backup" and "backup" in one file clash. The set is asked before the
    // database, which by then also holds the rows written earlier from this file; a repeat is thus
    // reported as the file's own and cannot replace its predecessor.
    std::set<std::string> seen_;
    std::vector<Outcome> outcomes_;
};

} // namespace

int RunExportVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "export";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, {}, read))
        return CtlUsageError(context, verb, *problem);
    // The last operand is the file and those before it are operations, so two is the least that
    // makes sense.
    if (read.operands.size() < 2)
        return CtlUsageError(context, verb,
                             read.operands.empty() ? "missing NAME|ID and FILE" : "missing FILE");
    const std::string file(read.operands.back());
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    // "export Job1 Job2" would otherwise write over a file named Job2.
    if (file.find('/') == std::string::npos && FindOperation(*db, file).id != 0)
        return CtlUsageError(context, verb,
                             "'" + file + "' names an operation; give the FILE to write last (./" +
                                 file + " for a file of that name)");
    std::vector<std::int64_t> ids;
    std::vector<std::string> names;
    for (const std::string_view operand :
         std::span(read.operands).first(read.operands.size() - 1)) {
        // The first operand that cannot be resolved ends the export, before the file has been
        // touched.
        const auto found = FindOperationOrSay(context, verb, *db, operand);
        if (!found) return kCtlFailure;
        // An operation given twice, or once by name and once by ID, is exported once, at its first
        // place.
        if (std::find(ids.begin(), ids.end(), found->id) != ids.end()) continue;
        ids.push_back(found->id);
        names.push_back(found->name);
    }
    std::string document;
    {
        // One read of the store, so an operation is written with the
        // parameters it has at that moment; nothing is written, so it ends
        // rolled back.
        Transaction snapshot(db->database());
        // Deferred fits a block that only reads: no write lock is asked for at the start.
        static_cast<void>(snapshot.begin(TransactionMode::Deferred));
        if (std::string error = OperationFileDocument(*db, ids, document); !error.empty())
            return CtlError(context, verb, error);
    }
    // Written after the block above has closed its transaction, so a slow disk does not keep the
    // snapshot open.
    if (std::string error = WriteDocumentFile(file, document); !error.empty())
        return CtlError(context, verb, file + ": " + error);
    // ids and names were filled together, so one index serves both. The lines appear only once the
    // file is written.
    for (std::size_t i = 0; i < ids.size(); ++i)
        context.out << "Exported operation " << ids[i] << " \"" << names[i] << "\".\n";
    return kCtlSuccess;
}

int RunImportVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "import";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kImportOptions, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.size() != 1)
        return CtlUsageError(context, verb,
                             read.operands.empty() ? "missing FILE" : "one FILE at a time");
    const std::string file(read.operands.front());
    const bool dryRun = read.Has("--dry-run");
    BackupFileDevice device;
    // The file is opened before the database, so a wrong path is reported without the data folder
    // being needed.
    if (std::string error = device.Open(file); !error.empty())
        return CtlError(context, verb, file + ": " + error);
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    clsAnnotationCatalogue annotations;
    // The annotations of the active script are loaded once and serve as the measure for all
    // operations in the file.
    const std::string language = LoadAnnotations(*db, annotations);

    // The whole file is one unit: an operation refused half way, or a file
    // that turns out damaged at its end, leaves every row as it was.
    Transaction unit(db->database());
    // Immediate takes the write lock at the start. Another writer is thus met here and not half
    // way through, and no one else can take a name between the check for it and the commit.
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun)
        return CtlError(context, verb, "the database cannot be written: " + begun.message());
    Importer importer(context, *db, annotations, language, read.Has("--replace"));
    // The sink calls back for an operation it has put together; a text that is not empty tells it
    // that the operation was refused.
    OperationFileSink sink(
        [&](const FileOperation& operation) { return importer.Import(operation); });
    const BackupReadSummary summary = ReadBackupRows(device, optOperations, sink);
    // A read error of the device goes before the reader's own message, which may be no more than
    // its consequence.
    std::string error = !device.ReadError().empty() ? device.ReadError() : summary.error;
    // Finish is asked only after a read without errors, and can still find a problem of its own.
    if (error.empty()) error = sink.Finish();
    // A well-formed file without operations is an error, so the user does not take an import that
    // did nothing for a success.
    if (error.empty() && sink.Count() == 0) error = "the file holds no operations";
    if (!error.empty()) return CtlError(context, verb, file + ": " + error);

    if (dryRun) {
        // Rolled back before anything is printed. The ID is shown only for a replaced operation,
        // which still exists; the one given to an added row went with the rollback.
        static_cast<void>(unit.rollback());
        for (const Outcome& outcome : importer.Outcomes()) {
            if (outcome.replaced)
                context.out << "Would replace operation " << outcome.id << " \"" << outcome.name
                            << "\".\n";
            else
                context.out << "Would add operation \"" << outcome.name << "\".\n";
        }
        context.out << "Nothing was changed (--dry-run).\n";
        return kCtlSuccess;
    }
    // The messages go with the rows or not at all.
    for (const Outcome& outcome : importer.Outcomes())
        TellService(context, *db,
                    std::string(kVerbUpdateOperation) + ":" + std::to_string(outcome.id));
    // Until this succeeds nothing is stored, so the lines saying "Added" and "Replaced" come after
    // it.
    if (DbStatus committed = unit.commit(); !committed)
        return CtlError(context, verb, "the operations cannot be stored: " + committed.message());
    for (const Outcome& outcome : importer.Outcomes())
        context.out << (outcome.replaced ? "Replaced" : "Added") << " operation " << outcome.id
                    << " \"" << outcome.name << "\".\n";
    return kCtlSuccess;
}

} // namespace cronsage
