#include "backup/BackupFormat.h"
#include "backup/modHex.h"
#include "shared/clsDBConnection.h"
#include "shared/modCommon.h"
#include "shared/modDefaultScripts.h"
#include "tests/support/TempAppFolder.h"
#include "utility/clsArchive.h"

#include <QProcess>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace cronsage {
namespace {

// Every row of the four tables as text, operation keys left out and
// parameter rows listed under their operation, so two databases compare
// equal when they hold the same data under any keys.
std::string Dump(const std::string& folder) {
    clsDBConnection db(folder);
    std::string text;
    auto row = [](const Recordset& rs) {
        std::string line;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            std::string name = rs.fieldNames()[static_cast<std::size_t>(i)];
            if (name == "ID" || name == "ParentID") continue;
            auto value = *rs.field(i);
            line += name + "=" + (value.isNull() ? "<null>" : value.toText()) + ";";
        }
        return line + "\n";
    };
    Recordset rs;
    db.rsQuery(rs, "SELECT * FROM Settings");
    for (; !rs.eof(); rs.moveNext())
        text += "S " + row(rs);
    db.rsQuery(rs, "SELECT * FROM Operations ORDER BY ID");
    for (; !rs.eof(); rs.moveNext()) {
        text += "O " + row(rs);
        Recordset params;
        db.rsQuery(params, "SELECT * FROM OperationParams WHERE ParentID=? ORDER BY ParamNum",
                   {*rs.field("ID")});
        for (; !params.eof(); params.moveNext())
            text += "  P " + row(params);
    }
    db.rsQuery(rs, "SELECT * FROM MessageQueue ORDER BY ID");
    for (; !rs.eof(); rs.moveNext())
        text += "M " + row(rs);
    return text;
}

class ArchiveTest : public ::testing::Test {
protected:
    TempAppFolder app;
    std::string backup = app.path() + "backup.madb";

    // Runs statements on a connection of their own, closed again before the
    // archive works (an open connection blocks the compaction).
    void Run(std::string_view sql, std::initializer_list<DbValue> params = {}) {
        clsDBConnection db(app.path());
        RunOn(db, sql, params);
    }
    static void RunOn(clsDBConnection& db, std::string_view sql,
                      std::initializer_list<DbValue> params = {}) {
        EXPECT_TRUE(db.dbQuery(sql, params));
        ASSERT_EQ(db.lastErrorNumber(), 0) << sql << ": " << db.lastErrorDescription();
    }

    // Two operations with awkward parameter values, a third without any, a
    // changed layout and script language, and a waiting message.
    void Fill() {
        clsDBConnection db(app.path());
        RunOn(db,
              "UPDATE Settings SET Language='JScript', ShowScript=0, wTop=42, "
              "VBScriptText=VBScriptText || ? WHERE ID=1",
              {"\r\n' it's \"quoted\" <&>\r\n\t "});
        RunOn(db, "INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                  "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                  "('Popup', 'Popup_Window', 1, 2, 3, '12/5/2026', '9:05 AM', 1)");
        RunOn(
            db,
            "INSERT INTO Operations (Name, ProcName, Enabled) VALUES ('Run it''s', 'Run_Program', "
            "0)");
        RunOn(db, "INSERT INTO Operations (Name, ProcName) VALUES ('No params', 'Open_Website')");
        const char* values[] = {"Line one\r\nLine two\r\n", " padded ", "it's \"x\" & <y>", "64",
                                "caf\xC3\xA9"};
        for (int i = 0; i < 5; ++i) {
            RunOn(db,
                  "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                  "SELECT ID, ?, 3, ? FROM Operations WHERE Name='Popup'",
                  {i + 1, values[i]});
            RunOn(db,
                  "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                  "SELECT ID, ?, 2, ? FROM Operations WHERE Name='Run it''s'",
                  {i + 1, std::to_string(i * 7)});
        }
        RunOn(db, "INSERT INTO MessageQueue (MessageTo, MessageText) VALUES ('Cronsage.exe', 'x')");
    }
};

TEST_F(ArchiveTest, RoundTripGivesTheSameRows) {
    Fill();
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, backup, false), "");
    std::string before = Dump(app.path());
    before.erase(before.find("M "));
    auto file = ReadWholeFile(backup).text;
    EXPECT_TRUE(HexDecode(file)->starts_with("<?xml version=\"2.6\"?>\r\n<O3>\r\n\t<T>"));
    EXPECT_EQ(std::filesystem::status(backup).permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);

    // The message queue is emptied; the service is asked to reload the script
    // and every operation, so it never runs one the restore removed, and the
    // manager to load them again, so it never stores its script over them.
    const std::string told = "M MessageTo=CronsageSvc.exe;MessageText=updatescript;\n"
                             "M MessageTo=CronsageSvc.exe;MessageText=updateoperations;\n"
                             "M MessageTo=Cronsage.exe;MessageText=reload;\n";
    ASSERT_EQ(archive.ResetDatabase(optAll, true, true), "");
    ASSERT_NE(Dump(app.path()), before);
    ASSERT_EQ(archive.ImportFromBackup(0, backup, false), "");
    EXPECT_EQ(Dump(app.path()), before + told);

    // The decoded XML imports the same way.
    WriteWholeFile(backup, *HexDecode(file));
    ASSERT_EQ(archive.ImportFromBackup(optAll, backup, false), "");
    EXPECT_EQ(Dump(app.path()), before + told);
}

// Well-formed XML that is no backup of ours, restored the way the installer
// does it (options 3) and the way the restore switch does (options of the
// file): refused, and not a row changes.
struct ForeignFile {
    const char* name;
    const char* xml;
};

void PrintTo(const ForeignFile& c, std::ostream* out) {
    *out << c.name;
}

class ForeignFileTest : public ArchiveTest, public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(ForeignFileTest, IsRefusedAsNotACronsageBackup) {
    Fill();
    const std::string before = Dump(app.path());
    clsArchive archive(app.path());
    for (bool hexadecimal : {false, true}) {
        const std::string xml = GetParam().xml;
        ASSERT_FALSE(WriteWholeFile(backup, hexadecimal ? HexEncode(xml) : xml));
        for (int options : {optAll, 0}) {
            EXPECT_NE(archive.ImportFromBackup(options, backup, true).find("not a Cronsage backup"),
                      std::string::npos);
            EXPECT_EQ(Dump(app.path()), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileTest,
    ::testing::Values(
        ForeignFile{"BillionLaughs",
                    "<?xml version=\"1.0\"?><!DOCTYPE O3 [<!ENTITY a \"aaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                    "<O3><T><Settings><R><VBScriptText_3>&c;</VBScriptText_3></R></Settings></T>"
                    "</O3>"},
        ForeignFile{"EmptyRoot", "<?xml version=\"2.6\"?>\r\n<O3>\r\n</O3>\r\n"},
        ForeignFile{"AnotherProgramsXml",
                    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"
                    "<rect width=\"1\" height=\"1\"/></svg>\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Temporary files next to a backup's target: a leftover of a killed backup
// (nobody holds it) goes at the next write; a backup still writing its own
// (it holds a lock on it) and files that only look alike stay.
struct TemporaryCase {
    const char* name;
    const char* file; // in the app folder, next to backup.madb
    bool held;
    bool removed;
};

void PrintTo(const TemporaryCase& c, std::ostream* out) {
    *out << c.name;
}

class StaleTemporaryTest : public ArchiveTest,
                           public ::testing::WithParamInterface<TemporaryCase> {};

TEST_P(StaleTemporaryTest, NextBackupRemovesOnlyLeftovers) {
    const TemporaryCase& c = GetParam();
    const std::string path = app.path() + c.file;
    ASSERT_FALSE(WriteWholeFile(path, "half a backup"));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    if (c.held) {
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    }
    EXPECT_EQ(clsArchive(app.path()).ExportToBackup(optAll, backup, true), "");
    ::close(fd);
    EXPECT_EQ(std::filesystem::exists(path), !c.removed);
    EXPECT_TRUE(std::filesystem::exists(backup));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StaleTemporaryTest,
    ::testing::Values(TemporaryCase{"LeftByAKilledBackup", ".backup.madb.a1B2c3", false, true},
                      TemporaryCase{"OfABackupStillWriting", ".backup.madb.Zz9Yy8", true, false},
                      TemporaryCase{"OfAnotherFile", ".other.madb.a1B2c3", false, false},
                      TemporaryCase{"NotHidden", "backup.madb.a1B2c3", false, false},
                      TemporaryCase{"OtherSuffix", ".backup.madb.swp", false, false},
                      TemporaryCase{"SuffixNotOfLettersAndDigits", ".backup.madb.a1-2c3", false,
                                    false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ArchiveTest, OptionsOfTheFileAndOfTheCall) {
    Fill();
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optSettings, backup, false), "");
    EXPECT_EQ(archive.GetOptionsFromBackup(backup), optSettings);
    Run("UPDATE Settings SET wTop=7");
    // Options 0 takes 1 from the file: operations stay.
    ASSERT_EQ(archive.ImportFromBackup(0, backup, false), "");
    std::string dump = Dump(app.path());
    EXPECT_NE(dump.find("wTop=42;"), std::string::npos);
    EXPECT_NE(dump.find("O Name=Popup;"), std::string::npos);
    // Options 3 empties the operations and restores the settings only.
    ASSERT_EQ(archive.ImportFromBackup(optAll, backup, false), "");
    dump = Dump(app.path());
    EXPECT_NE(dump.find("wTop=42;"), std::string::npos);
    EXPECT_EQ(dump.find("O "), std::string::npos);
}

TEST_F(ArchiveTest, HandWrittenFileRules) {
    WriteWholeFile(backup,
                   "<?xml version=\"2.6\"?>\r\n<O3>\r\n"
                   "<T><Settings>\r\n"
                   "  <R><wTop_2>1</wTop_2><Language_3>JScript</Language_3></R>\r\n"
                   "  <R><wTop_2>2</wTop_2><Unknown_3>x</Unknown_3><wLeft_0>9</wLeft_0>"
                   "<wHeight_2>not a number</wHeight_2><ID_2>5</ID_2></R>\r\n"
                   "</Settings></T>\r\n"
                   "<T><Operations><R><ProcName_3>P</ProcName_3><Enabled_1>maybe</Enabled_1>"
                   "<ID_2>99</ID_2><T><OperationParams><R><ParamValue_3>v</ParamValue_3>"
                   "<ParentID_2>123</ParentID_2></R></OperationParams></T></R></Operations></T>"
                   "</O3>");
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ImportFromBackup(0, backup, false), "");
    clsDBConnection db(app.path());
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Settings"));
    EXPECT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(rs.field("ID")->toInt64(), 1);
    EXPECT_EQ(rs.field("wTop")->toInt64(), 2); // the second row wins
    EXPECT_EQ(rs.field("Language")->toText(), "JScript");
    EXPECT_EQ(rs.field("wLeft")->toInt64(), 1500);    // type code 0: default kept
    EXPECT_EQ(rs.field("wHeight")->toInt64(), 12000); // refused value: default kept
    EXPECT_EQ(rs.field("VBScriptText")->toText(), DefaultVBScript());
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Operations"));
    ASSERT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(rs.field("Name")->toText().size(), 32u); // no name element: temporary key
    EXPECT_NE(rs.field("ID")->toInt64(), 99);
    EXPECT_FALSE(rs.field("Enabled")->toBool());
    auto operationId = rs.field("ID")->toInt64();
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM OperationParams"));
    ASSERT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(rs.field("ParentID")->toInt64(), operationId); // from the nesting
    EXPECT_EQ(rs.field("ParamValue")->toText(), "v");
}

// A backup the restore refuses, made from a good backup of the filled
// database, or a path that holds no backup file.
struct RefusedBackup {
    const char* name;
    std::string (*content)(const std::string& good); // nullptr: path instead
    const char* path;                                // absolute, or in the app folder
};

void PrintTo(const RefusedBackup& c, std::ostream* out) {
    *out << c.name;
}

class RefusedBackupTest : public ArchiveTest,
                          public ::testing::WithParamInterface<RefusedBackup> {};

TEST_P(RefusedBackupTest, LeavesTheDatabaseAsItWas) {
    const RefusedBackup& c = GetParam();
    Fill();
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, backup, false), "");
    const std::string before = Dump(app.path());
    std::string file = backup;
    if (c.content != nullptr)
        ASSERT_FALSE(WriteWholeFile(backup, c.content(ReadWholeFile(backup).text)));
    else
        file = c.path[0] == '/' ? c.path : app.path() + c.path;
    EXPECT_NE(archive.ImportFromBackup(0, file, false), "");
    EXPECT_EQ(Dump(app.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedBackupTest,
    ::testing::Values(
        RefusedBackup{"Truncated",
                      [](const std::string& good) { return good.substr(0, good.size() / 2 + 1); }},
        RefusedBackup{"CutAtAnElement",
                      [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        RefusedBackup{"NotHexadecimal",
                      [](const std::string&) { return std::string("Hello, world"); }},
        RefusedBackup{"NotXml", [](const std::string&) { return HexEncode("just text"); }},
        RefusedBackup{"ColumnWithoutDigit",
                      [](const std::string&) {
                          return std::string("<O3><T><Operations><R><Name_3>a</Name_3></R><R>"
                                             "<Name_>b</Name_></R></Operations></T></O3>");
                      }},
        RefusedBackup{"MissingFile", nullptr, "missing.madb"}, RefusedBackup{"Folder", nullptr, ""},
        RefusedBackup{"Device", nullptr, "/dev/zero"}),
    [](const auto& row) { return std::string(row.param.name); });

// The file is read a mebibyte at a time: a declaration cut by the end of a
// piece is taken out all the same, in the XML form and in the hexadecimal one
// (where a piece holds half a mebibyte of the document).
TEST_F(ArchiveTest, DeclarationAcrossAPieceBoundaryIsTakenOut) {
    Fill();
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, backup, false), "");
    std::string before = Dump(app.path());
    before.erase(before.find("M "));
    const std::string xml = *HexDecode(ReadWholeFile(backup).text);
    const std::size_t root = xml.find("<O3>") + 4;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (const bool hex : {false, true}) {
        for (const std::size_t cut : {std::size_t{1}, std::size_t{10}, std::size_t{20}}) {
            // The declaration begins `cut` bytes before the piece ends.
            const std::size_t end = hex ? kPiece / 2 : kPiece;
            const std::string padded = xml.substr(0, root) + "<!--" +
                                       std::string(end - cut - root - 7, 'x') + "-->" +
                                       std::string(kBackupDeclaration) + xml.substr(root);
            ASSERT_EQ(padded.find(kBackupDeclaration, root), end - cut);
            WriteWholeFile(backup, hex ? HexEncode(padded) : padded);
            EXPECT_EQ(archive.ImportFromBackup(0, backup, false), "") << hex << " " << cut;
            const std::string after = Dump(app.path());
            EXPECT_EQ(after.substr(0, after.find("M ")), before) << hex << " " << cut;
        }
    }
}

TEST_F(ArchiveTest, LargeDamagedFileChangesNothing) {
    Fill();
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, backup, false), "");
    const std::string before = Dump(app.path());
    std::filesystem::resize_file(backup, kMaxBackupFileBytes + 1);
    EXPECT_NE(archive.ImportFromBackup(0, backup, false), "");
    EXPECT_EQ(Dump(app.path()), before);
}

// No size makes a backup unreadable: the file is read as a stream, so one
// past the old limit of 256 MiB (here a backup followed by the line breaks an
// editor may leave, which the format allows) restores like any other.
TEST_F(ArchiveTest, BackupOfAnySizeRestores) {
    Fill();
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, backup, false), "");
    std::string before = Dump(app.path());
    before.erase(before.find("M "));
    {
        std::ofstream out(backup, std::ios::binary | std::ios::app);
        const std::string lines(std::size_t{1} << 20, '\n');
        for (int mib = 0; mib < 257; ++mib)
            out << lines;
    }
    ASSERT_GT(std::filesystem::file_size(backup), std::uintmax_t{256} << 20);
    ASSERT_EQ(archive.ResetDatabase(optAll, true, true), "");
    EXPECT_EQ(archive.ImportFromBackup(0, backup, false), "");
    const std::string after = Dump(app.path());
    EXPECT_EQ(after.substr(0, after.find("M ")), before);
}

TEST_F(ArchiveTest, FailureAfterTheResetRollsBackTheWholeRestore) {
    Fill();
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, backup, false), "");
    // The first parameter row fails, after the reset and the first inserts.
    Run("CREATE TABLE Doomed (x)");
    Run("CREATE TRIGGER Fails AFTER INSERT ON OperationParams BEGIN INSERT INTO Doomed VALUES "
        "(1); END");
    Run("DROP TABLE Doomed");
    const std::string withTrigger = Dump(app.path());
    EXPECT_NE(archive.ImportFromBackup(0, backup, false), "");
    EXPECT_EQ(Dump(app.path()), withTrigger);
}

struct ResetCase {
    const char* name;
    int options;
    bool setOriginal;
    bool settingsDefault, operationsKept, messagesKept;
};

void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << c.name;
}

class ResetTest : public ArchiveTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTest, EmptiesTheSelectedParts) {
    const ResetCase& c = GetParam();
    Fill();
    ASSERT_EQ(clsArchive(app.path()).ResetDatabase(c.options, false, c.setOriginal), "");
    clsDBConnection db(app.path());
    Recordset rs;
    db.rsQuery(rs, "SELECT * FROM Settings");
    ASSERT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(rs.field("ID")->toInt64(), 1);
    EXPECT_EQ(rs.field("VBScriptText")->toText() == DefaultVBScript(), c.settingsDefault);
    EXPECT_EQ(rs.field("JScriptText")->toText(), DefaultJScript());
    EXPECT_EQ(rs.field("Language")->toText(), c.settingsDefault ? "VBScript" : "JScript");
    db.rsQuery(rs, "SELECT * FROM Operations");
    EXPECT_EQ(rs.rowCount() == 3, c.operationsKept);
    db.rsQuery(rs, "SELECT * FROM OperationParams");
    EXPECT_EQ(rs.rowCount() == 10, c.operationsKept);
    db.rsQuery(rs, "SELECT * FROM MessageQueue WHERE MessageTo <> 'CronsageSvc.exe' AND "
                   "MessageText <> 'reload'");
    EXPECT_EQ(rs.rowCount() == 1, c.messagesKept);
    db.rsQuery(rs, "SELECT * FROM MessageQueue WHERE MessageTo = 'Cronsage.exe' AND "
                   "MessageText = 'reload'");
    EXPECT_EQ(rs.rowCount(), c.options != 0 ? 1 : 0) << "the manager is told to load again";
    // A reset of any part tells a running service to reload what it loaded.
    db.rsQuery(rs, "SELECT MessageText FROM MessageQueue WHERE MessageTo = 'CronsageSvc.exe' "
                   "ORDER BY ID");
    std::vector<std::string> told;
    for (; !rs.eof(); rs.moveNext())
        told.push_back(rs.field(0)->toText());
    const std::vector<std::string> reload{"updatescript", "updateoperations"};
    EXPECT_EQ(told, c.options != 0 ? reload : std::vector<std::string>{});
    // The default script the reset writes holds apostrophes: it went in bound.
    EXPECT_NE(DefaultVBScript().find('\''), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ResetTest,
    ::testing::Values(ResetCase{"AllToTheOriginal", optAll, true, true, false, false},
                      ResetCase{"OperationsOnly", optOperations, false, false, false, true},
                      ResetCase{"NoPartsButTheOriginalQueue", 0, true, false, true, false},
                      ResetCase{"SettingsToTheOriginal", optSettings, true, true, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ArchiveTest, CompactionReplacesTheFileAndKeepsTheData) {
    Fill();
    const std::string before = Dump(app.path());
    const std::string copy = app.path() + "cronsage.bak";
    WriteWholeFile(copy, "left over from an earlier run");
    clsArchive archive(app.path());
    ASSERT_EQ(archive.CompactDatabase(false), "");
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(Dump(app.path()), before);
    auto perms = std::filesystem::status(app.databasePath()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
    Run("INSERT INTO MessageQueue (MessageTo, MessageText) VALUES ('a', 'b')");
    EXPECT_EQ(archive.CompactDatabase(false), "");
}

TEST_F(ArchiveTest, CompactionRefusesAnEmptyFileAndLeavesIt) {
    std::filesystem::resize_file(app.databasePath(), 0);
    clsArchive archive(app.path());
    EXPECT_NE(archive.CompactDatabase(false).find("empty file"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(app.databasePath()), 0u);
    EXPECT_FALSE(std::filesystem::exists(app.path() + "cronsage.bak"));
}

TEST_F(ArchiveTest, CompactionRefusesWhileAnotherProgramHoldsTheDatabase) {
    Fill();
    const std::string before = Dump(app.path());
    auto inodeBefore = std::filesystem::hard_link_count(app.databasePath());
    QProcess holder;
    holder.start(QStringLiteral(CRONSAGE_DB_HOLDER), {QString::fromStdString(app.path())});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the holder did not start";
    ASSERT_EQ(holder.readLine().trimmed(), "open");

    clsArchive archive(app.path());
    EXPECT_NE(archive.CompactDatabase(false).find("in use"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(app.path() + "cronsage.bak"));

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(Dump(app.path()), before);
    EXPECT_EQ(std::filesystem::hard_link_count(app.databasePath()), inodeBefore);
    EXPECT_EQ(archive.CompactDatabase(false), "");
}

} // namespace
} // namespace cronsage
