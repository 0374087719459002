/*
 * Checks the backup format from the single value up to the whole document: value encoding,
 * hexadecimal layer, the writer's exact bytes, and the reader's answer to good, damaged and
 * foreign input. Fixture fills in-memory tables that FixtureSource feeds to BackupWriter, and
 * ReadBackup has to recover the same values from that text, plain or in hexadecimal. Hand-written
 * documents cover forms that the sample does not produce. Most groups are parameter tables whose
 * rows carry a name for the test output.
 */
#include "backup/BackupFormat.h"

#include "backup/BackupReader.h"
#include "backup/BackupWriter.h"
#include "backup/ValueCodec.h"
#include "backup/modHex.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

struct AwkwardValue {
    const char* name;
    // A std::string rather than a character pointer, because values may contain zero bytes.
    std::string value;
};

// GoogleTest finds this overload through the argument's namespace and prints the name; otherwise a
// failure would show the raw bytes of the struct.
void PrintTo(const AwkwardValue& c, std::ostream* out) {
    *out << c.name;
}

class ValueCodecTest : public ::testing::TestWithParam<AwkwardValue> {};

// Checks the form of the encoded text first and the way back last, so an encoding that is
// reversible but unfit for an XML element fails too.
TEST_P(ValueCodecTest, RoundTripsAsPrintableTextWithoutMarkup) {
    const std::string& value = GetParam().value;
    std::string encoded = ValueCodec::EncodeValue(value);
    EXPECT_EQ(encoded.find_first_of("<>&\r\n\t"), std::string::npos);
    // Only printable ASCII may remain, so a UTF-8 byte such as 0xC3 has to appear as "%C3".
    for (unsigned char c : encoded)
        EXPECT_TRUE(c >= 0x20 && c < 0x7F);
    // front() and back() are undefined on an empty string, which is a possible encoding of the
    // empty value. Blanks at the ends must be escaped because a reader that trims element text
    // would lose them.
    if (!encoded.empty()) {
        EXPECT_NE(encoded.front(), ' ');
        EXPECT_NE(encoded.back(), ' ');
    }
    EXPECT_EQ(ValueCodec::DecodeValue(encoded), value);
}

// The percent row guards against confusing text with escapes: the literal "%41" must come back as
// these three characters and not as "A". The last row shows that a value is treated as bytes and
// need not be valid UTF-8. Row names become part of the test names, so they consist of letters and
// digits and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueCodecTest,
    ::testing::Values(AwkwardValue{"Empty", ""}, AwkwardValue{"Blank", " "},
                      AwkwardValue{"BlanksAtBothEnds", "  both ends  "},
                      AwkwardValue{"Tabs", "\t\ttabs\t"},
                      AwkwardValue{"LineBreaks", "line\r\nbreak\rcr\nlf"},
                      AwkwardValue{"Quotes", "quotes ' and \" stay"},
                      AwkwardValue{"Markup", "markup <a href=\"x\">&amp;</a> ]]>"},
                      AwkwardValue{"PercentSigns", "100% sure %41"},
                      AwkwardValue{"Utf8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      AwkwardValue{"NulAndDel", std::string("nul\0byte and \x7F del", 20)},
                      AwkwardValue{"NotUtf8", "\xFF\xFE not UTF-8"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ValueCodec, EscapesBlanksAtTheEndsAndLineBreaks) {
    // Only the blank at the start becomes "%20"; the one between "a" and "b" stays readable. CR
    // and LF become "%0D" and "%0A".
    EXPECT_EQ(ValueCodec::EncodeValue(" a b\r\n"), "%20a b%0D%0A");
}

TEST(ValueCodec, TextWrittenByHandWithoutEscapesReadsAsItself) {
    // Neither " o" nor "zz" is a pair of hexadecimal digits, so both percent signs stand for
    // themselves and the text is not refused.
    EXPECT_EQ(ValueCodec::DecodeValue("50% off %zz"), "50% off %zz");
}

TEST(HexLayer, EncodesUpperCaseAndRefusesDamage) {
    EXPECT_EQ(HexEncode("<O3>\r\n\xC3\xA9"), "3C4F333E0D0AC3A9");
    // Lower case is accepted on reading although the encoder writes upper case.
    EXPECT_EQ(HexDecode("3c4F333E0D0AC3A9"), "<O3>\r\n\xC3\xA9");
    // A line break after the last digit is ignored, as an editor or a transfer may add one. A
    // blank between digits, an odd number of digits and a letter beyond F are refused below.
    EXPECT_EQ(HexDecode("3C4F\r\n"), "<O");
    EXPECT_FALSE(HexDecode("3C4"));
    EXPECT_FALSE(HexDecode("3C 4F"));
    EXPECT_FALSE(HexDecode("ZZ"));
}

// Rows held in memory, standing in for the database.
class FixtureSource : public BackupRowSource {
public:
    std::map<std::string, std::vector<BackupRow>> tables;
    // A parentId of -1 visits all rows of the table; another value visits only the rows that
    // belong to that parent.
    std::string ForEachRow(std::string_view table, std::int64_t parentId,
                           const RowVisitor& each) override {
        // The index operator creates a table that is missing, so an unknown name gives no rows
        // rather than an error.
        for (const auto& row : tables[std::string(table)]) {
            // The parent is expected in the second column, so rows of a child table in a fixture
            // must keep ParentID at index 1.
            if (parentId != -1 && row.values[1] != DbValue(parentId)) continue;
            // The visitor's first error text ends the walk and is passed on; an empty text means
            // success.
            if (auto error = each(row); !error.empty()) return error;
        }
        return {};
    }
};

FixtureSource Fixture() {
    FixtureSource source;
    // One row with a text, a null, a Boolean and a number, so that each of the type codes 3, 0, 1
    // and 2 occurs. The text holds markup, a line break, a tab and a blank at its end.
    source.tables["Settings"] = {{{"ID", "VBScriptText", "Language", "ShowScript", "wTop"},
                                  {1, "a<b & \"c\"\r\n\tz ", DbValue::null(), true, 1500}}};
    // The second row spells its key "id", which checks that the key column is left out of the
    // document in either case. It has no parameters, so its parameter block must come out empty.
    source.tables["Operations"] = {
        {{"ID", "Name", "Enabled"}, {7, "Op", false}},
        {{"id", "Name", "Enabled"}, {9, "Empty", true}},
    };
    // Both rows belong to operation 7. Their ID and ParentID do not appear in the document, where
    // nesting expresses the relation.
    source.tables["OperationParams"] = {
        {{"ID", "ParentID", "ParamNum", "ParamValue"}, {1, 7, 1, "x y"}},
        {{"ID", "ParentID", "ParamNum", "ParamValue"}, {2, 7, 2, "\xC3\xA9"}},
    };
    return source;
}

TEST(BackupWriter, WritesTheDocumentByteForByte) {
    FixtureSource source = Fixture();
    clsString out;
    // 3 is the sum of 1 for the settings and 2 for the operations, and it reappears in the root
    // element as "O3".
    ASSERT_EQ(BackupWriter(source).Write(3, out), "");
    // Each column element is named after the column, an underscore and its type code, as in
    // "wTop_2" for a number. Tabs and CR LF line ends are part of the comparison, so a change in
    // layout fails here even if the reader would still accept it.
    const std::string expected =
        "<?xml version=\"2.6\"?>\r\n"
        "<O3>\r\n"
        "\t<T>\r\n"
        "\t\t<Settings>\r\n"
        "\t\t\t<R>\r\n"
        "\t\t\t\t<VBScriptText_3>a%3Cb %26 \"c\"%0D%0A%09z%20</VBScriptText_3>\r\n"
        "\t\t\t\t<Language_0></Language_0>\r\n"
        "\t\t\t\t<ShowScript_1>True</ShowScript_1>\r\n"
        "\t\t\t\t<wTop_2>1500</wTop_2>\r\n"
        "\t\t\t</R>\r\n"
        "\t\t</Settings>\r\n"
        "\t</T>\r\n"
        "\t<T>\r\n"
        "\t\t<Operations>\r\n"
        "\t\t\t<R>\r\n"
        "\t\t\t\t<Name_3>Op</Name_3>\r\n"
        "\t\t\t\t<Enabled_1>False</Enabled_1>\r\n"
        "\t\t\t\t<T>\r\n"
        "\t\t\t\t\t<OperationParams>\r\n"
        "\t\t\t\t\t\t<R>\r\n"
        "\t\t\t\t\t\t\t<ParamNum_2>1</ParamNum_2>\r\n"
        "\t\t\t\t\t\t\t<ParamValue_3>x y</ParamValue_3>\r\n"
        "\t\t\t\t\t\t</R>\r\n"
        "\t\t\t\t\t\t<R>\r\n"
        "\t\t\t\t\t\t\t<ParamNum_2>2</ParamNum_2>\r\n"
        "\t\t\t\t\t\t\t<ParamValue_3>%C3%A9</ParamValue_3>\r\n"
        "\t\t\t\t\t\t</R>\r\n"
        "\t\t\t\t\t</OperationParams>\r\n"
        "\t\t\t\t</T>\r\n"
        "\t\t\t</R>\r\n"
        "\t\t\t<R>\r\n"
        "\t\t\t\t<Name_3>Empty</Name_3>\r\n"
        "\t\t\t\t<Enabled_1>True</Enabled_1>\r\n"
        "\t\t\t\t<T>\r\n"
        "\t\t\t\t\t<OperationParams>\r\n"
        "\t\t\t\t\t</OperationParams>\r\n"
        "\t\t\t\t</T>\r\n"
        "\t\t\t</R>\r\n"
        "\t\t</Operations>\r\n"
        "\t</T>\r\n"
        "</O3>\r\n";
    EXPECT_EQ(out.GetString(), expected);
}

struct BlockCase {
    // Bit 1 selects the settings, bit 2 the operations.
    int options;
    const char* expected; // the start of the document
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.options;
}

class BackupWriterOptionsTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BackupWriterOptionsTest, SelectTheBlocks) {
    const BlockCase& c = GetParam();
    FixtureSource source = Fixture();
    // With no operations left, the block can appear only because the option asks for it and not
    // because there are rows.
    source.tables["Operations"].clear();
    clsString out;
    ASSERT_EQ(BackupWriter(source).Write(c.options, out), "");
    EXPECT_TRUE(out.GetString().starts_with(c.expected)) << out.GetString();
    // Compares presence with the bit in both directions: a block that is missing fails, and so
    // does one that was not asked for.
    EXPECT_EQ(out.GetString().find("Settings") != std::string_view::npos, (c.options & 1) != 0);
    EXPECT_EQ(out.GetString().find("Operations") != std::string_view::npos, (c.options & 2) != 0);
}

// With options 0 only the XML declaration and an empty root are written.
INSTANTIATE_TEST_SUITE_P(
    Options, BackupWriterOptionsTest,
    ::testing::Values(
        BlockCase{1, "<?xml version=\"2.6\"?>\r\n<O1>\r\n\t<T>\r\n\t\t<Settings>\r\n"},
        BlockCase{2, "<?xml version=\"2.6\"?>\r\n<O2>\r\n\t<T>\r\n\t\t<Operations>\r\n"},
        BlockCase{0, "<?xml version=\"2.6\"?>\r\n<O0>\r\n</O0>\r\n"}),
    [](const auto& row) { return "Options" + std::to_string(row.param.options); });

// An empty block carries meaning: the reader accepts a document with an empty Operations block as
// a backup with no operations, but refuses a root without any block.
TEST(BackupWriter, EmptyOperationsTableOpensAndClosesItsBlock) {
    FixtureSource source = Fixture();
    source.tables["Operations"].clear();
    clsString out;
    ASSERT_EQ(BackupWriter(source).Write(2, out), "");
    EXPECT_NE(out.GetString().find("\t<T>\r\n\t\t<Operations>\r\n\t\t</Operations>\r\n\t</T>\r\n"),
              std::string_view::npos);
}

// The writer's document as it is, and in the hexadecimal layer of a file.
class BackupReaderFormTest : public ::testing::TestWithParam<bool> {};

TEST_P(BackupReaderFormTest, ReadsWhatTheWriterWrote) {
    FixtureSource source = Fixture();
    clsString out;
    ASSERT_EQ(BackupWriter(source).Write(3, out), "");
    // The parameter true selects the hexadecimal form; the reader gets no hint and has to tell the
    // two forms apart by the content.
    const std::string file = GetParam() ? HexEncode(out.GetString()) : std::string(out.GetString());
    // Options 0 leave the selection to the root element, hence the 3 expected below.
    BackupReadResult read = ReadBackup(file, 0);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.content.options, 3);
    ASSERT_EQ(read.content.settings.size(), 1u);
    // Index 0 is VBScriptText and not ID, because the writer leaves the key out.
    const auto& script = read.content.settings[0].columns[0];
    EXPECT_EQ(script.column, "VBScriptText");
    EXPECT_EQ(script.typeCode, 3);
    EXPECT_EQ(script.value, "a<b & \"c\"\r\n\tz ");
    ASSERT_EQ(read.content.operations.size(), 2u);
    EXPECT_EQ(read.content.operations[0].params.size(), 2u);
    // The second parameter's second column is ParamValue, written as "%C3%A9" and decoded back to
    // its two bytes.
    EXPECT_EQ(read.content.operations[0].params[1].columns[1].value, "\xC3\xA9");
    EXPECT_TRUE(read.content.operations[1].params.empty());
    EXPECT_EQ(ReadBackupOptions(file), 3);
}

INSTANTIATE_TEST_SUITE_P(Forms, BackupReaderFormTest, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Hexadecimal" : "PlainXml"; });

struct SelectionCase {
    const char* name;
    const char* xml;
    // The options passed by the caller; fileOptions is what the root element itself must report.
    int options;
    int fileOptions;
    // Numbers of rows expected in the result.
    std::size_t settings, operations;
};

void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << c.xml;
}

class BackupReaderSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(BackupReaderSelectionTest, RootOptionsAndSelection) {
    const SelectionCase& c = GetParam();
    BackupReadResult read = ReadBackup(c.xml, c.options);
    ASSERT_TRUE(read.ok()) << read.error;
    // The options of the file are read independently of the call, so they stay at 1 in the row
    // where the caller passes 3.
    EXPECT_EQ(ReadBackupOptions(c.xml), c.fileOptions);
    EXPECT_EQ(read.content.settings.size(), c.settings);
    EXPECT_EQ(read.content.operations.size(), c.operations);
}

// Options of the call replace those of the root: "O1" read with 0 gives the settings only, while
// the same text read with 3 gives both blocks. A root without a number, or with "12abc", counts as
// 0 and selects nothing, yet the file is still accepted because it contains a known block. In a
// "T" element only the first child element counts; an XML comment before it is passed over, and a
// second block after it is ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, BackupReaderSelectionTest,
    ::testing::Values(
        SelectionCase{"RootWithoutOptions", "<O><T><Settings><R/></Settings></T></O>", 0, 0, 0, 0},
        SelectionCase{
            "FileOptionsSelect",
            "<O1><T><Settings><R/></Settings></T><T><Operations><R/></Operations></T></O1>", 0, 1,
            1, 0},
        SelectionCase{
            "CallOptionsSelect",
            "<O1><T><Settings><R/></Settings></T><T><Operations><R/></Operations></T></O1>", 3, 1,
            1, 1},
        SelectionCase{"BlanksAndTableNameInAnyCase",
                      "<O3>\n  <T>\n    <settings><R/><R/></settings>\n  </T>\n</O3>", 0, 3, 2, 0},
        SelectionCase{"MessageQueueIsSkipped",
                      "<O3><T><MessageQueue><R><MessageTo_3>x</MessageTo_3></R></MessageQueue></T>"
                      "<T><Settings><R/></Settings></T></O3>",
                      0, 3, 1, 0},
        SelectionCase{"ParametersOutsideAnOperationAreSkipped",
                      "<O3><T><OperationParams><R/></OperationParams></T>"
                      "<T><Operations/></T></O3>",
                      0, 3, 0, 0},
        SelectionCase{"OnlyTheFirstElementOfABlockCounts",
                      "<O3><T><!-- c --><Settings><R/></Settings><Operations><R/></Operations></T>"
                      "</O3>",
                      0, 3, 1, 0},
        SelectionCase{"OptionsThatAreNoNumber", "<O12abc><T><Settings><R/></Settings></T></O12abc>",
                      0, 0, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

struct DamagedFile {
    const char* name;
    std::string text;
};

void PrintTo(const DamagedFile& c, std::ostream* out) {
    *out << c.name;
}

class DamagedBackupTest : public ::testing::TestWithParam<DamagedFile> {};

// Damage has to come back as an error text in the result; an exception would fail the test as
// well.
TEST_P(DamagedBackupTest, GivesADescription) {
    BackupReadResult read = ReadBackup(GetParam().text, 0);
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.error.empty());
}

// Gives 200000 open elements in 600000 characters, none of them closed. A reader that calls itself
// for each level could run out of stack here instead of returning an error.
std::string DeeplyNested() {
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    return deep;
}

// The nine characters of "<O3></O3>" give 18 digits, and cutting them to 7 leaves three bytes and
// half of a fourth. A column name without an underscore or a type digit spoils the whole file,
// also deep inside a parameter block, so no partly read row is accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedBackupTest,
    ::testing::Values(
        DamagedFile{"TruncatedHexadecimal", HexEncode("<O3></O3>").substr(0, 7)},
        DamagedFile{"NotHexadecimal", "this is not a backup"},
        DamagedFile{"NotXml", HexEncode("<O3><T>")},
        DamagedFile{"TruncatedXml", "<O3><T><Settings><R><Name_3>x</Na"},
        DamagedFile{"DeeplyNested", DeeplyNested()},
        DamagedFile{"ColumnWithoutUnderscore",
                    "<O3><T><Operations><R><Name3>x</Name3></R></Operations></T></O3>"},
        DamagedFile{"ColumnWithoutDigit",
                    "<O3><T><Operations><R><Name_x>x</Name_x></R></Operations></T></O3>"},
        DamagedFile{"NestedColumnWithoutDigit", "<O3><T><Operations><R><T><OperationParams><R>"
                                                "<ParamValue_>x</ParamValue_></R></OperationParams>"
                                                "</T></R></Operations></T></O3>"},
        DamagedFile{"Empty", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Documents that are well-formed XML but no backup of ours: each is refused
// as a whole, so a restore never empties the database for them.
struct ForeignDocument {
    const char* name;
    std::string text;
};

void PrintTo(const ForeignDocument& c, std::ostream* out) {
    *out << c.name;
}

class ForeignDocumentTest : public ::testing::TestWithParam<ForeignDocument> {};

TEST_P(ForeignDocumentTest, IsNotACronsageBackup) {
    // 0 follows the root's own options and 3 asks for both blocks; the refusal must not depend on
    // what was selected.
    for (int options : {0, 3}) {
        BackupReadResult read = ReadBackup(GetParam().text, options);
        EXPECT_NE(read.error.find("not a Cronsage backup"), std::string::npos)
            << options << ": " << read.error;
        // The content must be empty besides the error, so rows read before the refusal do not leak
        // out.
        EXPECT_TRUE(read.content.settings.empty());
        EXPECT_TRUE(read.content.operations.empty());
    }
    EXPECT_EQ(ReadBackupOptions(GetParam().text), 0);
}

// Builds a small document that would grow enormously if entities were expanded. Each of the levels
// 1 to 9 refers ten times to the level below, so "l9" stands for 10^9 copies of "lol", or three
// billion characters.
std::string BillionLaughs() {
    std::string dtd = "<!DOCTYPE O3 [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            dtd += "&l" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    return dtd + "]><O3><T><Settings><R><Language_3>&l9;</Language_3></R></Settings></T></O3>";
}

// The entity documents are refused although their root and block look right. The last row holds
// known table names in the wrong places: Settings directly under the root, and a "T" that lies
// inside another element. A table counts only inside a "T" that is a direct child of the root.
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignDocumentTest,
    ::testing::Values(
        ForeignDocument{"BillionLaughs", BillionLaughs()},
        ForeignDocument{"BillionLaughsInHexadecimal", HexEncode(BillionLaughs())},
        ForeignDocument{"EmptyRoot", "<?xml version=\"2.6\"?>\r\n<O3>\r\n</O3>\r\n"},
        ForeignDocument{"EmptyRootInHexadecimal", HexEncode("<O3></O3>")},
        ForeignDocument{"SelfClosedRoot", "<O3/>"},
        ForeignDocument{"AnotherProgramsXml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"x\">"
                        "<target name=\"build\"><echo>hi</echo></target></project>\n"},
        ForeignDocument{"OtherTablesOnly",
                        "<O3><T><MessageQueue><R><MessageTo_3>x</MessageTo_3></R></MessageQueue>"
                        "</T><T><OperationParams><R/></OperationParams></T></O3>"},
        ForeignDocument{"BlocksWhereTheFormatHasNone",
                        "<O3><Settings><R><wTop_2>1</wTop_2></R></Settings>"
                        "<X><T><Operations/></T></X></O3>"}),
    [](const auto& row) { return std::string(row.param.name); });

// ProcName follows the nested parameter block, so after that block closes the reader has to return
// to the operation it was filling.
TEST(BackupReader, ColumnsAfterTheParameterBlockStillBelongToTheOperation) {
    BackupReadResult read =
        ReadBackup("<O2><T><Operations><R><Name_3>a</Name_3><T><OperationParams>"
                   "<R><ParamValue_3>p</ParamValue_3></R></OperationParams></T>"
                   "<ProcName_3>Run</ProcName_3></R><R><Name_3>b</Name_3></R></Operations></T>"
                   "</O2>",
                   0);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.content.operations.size(), 2u);
    const auto& first = read.content.operations[0];
    // Name and ProcName; the parameter's own column must not be counted among them.
    ASSERT_EQ(first.columns.size(), 2u);
    EXPECT_EQ(first.columns[1].column, "ProcName");
    ASSERT_EQ(first.params.size(), 1u);
    EXPECT_EQ(first.params[0].columns[0].value, "p");
    // The second operation has no block of its own, so parameters of the first must not carry over
    // to it.
    EXPECT_TRUE(read.content.operations[1].params.empty());
}

TEST(BackupReader, EntitiesBeyondTheBuiltInFiveAreNeverExpanded) {
    const std::string laughs =
        "<!DOCTYPE O3 [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<O3><T><Settings><R><Language_3>&b;</Language_3></R></Settings></T></O3>";
    BackupReadResult read = ReadBackup(laughs, 0);
    if (read.ok() && !read.content.settings.empty()) {
        EXPECT_LT(read.content.settings[0].columns[0].value.size(), 100u);
    }
}

} // namespace
} // namespace cronsage
