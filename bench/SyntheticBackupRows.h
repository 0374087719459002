/*
 * Generates backup rows on demand and hands them to a visitor one at a time, so even a large
 * backup needs no row set in memory. Within a call one BackupRow is reused: the column names are
 * set once and the values replaced for each row, so a visitor must not hold on to a reference to
 * it. Ids come from counters, so the same operation count gives the same ids. A non-empty text
 * from the visitor is an error, which ends the walk and is returned; an empty one means success.
 */
#pragma once

// The rows of a user's backup made up for benchmarks: both default scripts,
// and operations of five short parameters each, as many as a wanted size
// takes. Written as the export writes them, without a database.

#include "backup/BackupFormat.h"
#include "backup/BackupWriter.h"
#include "shared/DbValue.h"
#include "shared/modDefaultScripts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage {

// Sizes the two lists of parameter values and types and also spaces the parameter ids. Raising it
// without extending the lists leaves null texts, from which no std::string can be made.
constexpr int kSyntheticParams = 5;

class SyntheticRows : public BackupRowSource {
public:
    explicit SyntheticRows(std::int64_t operations) : operations_(operations) {}

    std::string ForEachRow(std::string_view table, std::int64_t parentId,
                           const RowVisitor& each) override {
        BackupRow row;
        if (table == kTableSettings) {
            // Names and values are matched by position, so a column added here needs its value at
            // the same place.
            row.names = {"ID", "VBScriptText", "JScriptText", "Language", "ShowScript", "wTop"};
            row.values = {DbValue(std::int64_t{1}),
                          DbValue(DefaultVBScript()),
                          DbValue(DefaultJScript()),
                          DbValue(std::string("VBScript")),
                          DbValue(true),
                          DbValue(std::int64_t{1500})};
            return each(row);
        }
        if (table == kTableOperations) {
            row.names = {"ID",           "Name",          "ProcName",
                         "ScheduleType", "IncrementType", "IncrementInterval",
                         "ExecuteDate",  "ExecuteTime",   "Enabled"};
            // Ids start at 1; a count of zero gives no rows and still succeeds.
            for (std::int64_t id = 1; id <= operations_; ++id) {
                row.values = {DbValue(id),
                              DbValue("Operation " + std::to_string(id)),
                              DbValue(std::string("Popup_Window_with_Sound")),
                              DbValue(std::int64_t{1}),
                              DbValue(std::int64_t{0}),
                              DbValue(std::int64_t{15}),
                              DbValue(std::string("12/5/2026")),
                              DbValue(std::string("9:05 AM")),
                              DbValue(true)};
                if (auto error = each(row); !error.empty()) return error;
            }
            return {};
        }
        // Reached for every other table name; only here does parentId matter.
        row.names = {"ID", "ParentID", "ParamNum", "ParamType", "ParamValue"};
        // Arguments as users type them: short texts, an icon code, a flag, a count.
        static const char* const kValues[kSyntheticParams] = {"Backup done, it's \"ok\"",
                                                              "Cronsage", "64", "True", "3"};
        // Paired by index with the texts above, so \"64\" has type 4 and \"True\" type 1; the
        // value itself is stored as text whatever its type.
        static const std::int64_t kTypes[kSyntheticParams] = {3, 3, 4, 1, 2};
        for (int p = 1; p <= kSyntheticParams; ++p) {
            // Gives each parent its own block of ids: parent 1 has 6 to 10, parent 2 has 11 to 15,
            // with no overlap.
            row.values = {DbValue(parentId * kSyntheticParams + p), DbValue(parentId),
                          DbValue(std::int64_t{p}), DbValue(kTypes[p - 1]),
                          DbValue(std::string(kValues[p - 1]))};
            if (auto error = each(row); !error.empty()) return error;
        }
        return {};
    }

private:
    std::int64_t operations_;
};

} // namespace cronsage
