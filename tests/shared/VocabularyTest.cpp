/*
 * Checks that script languages and parameter types survive the trip between their stored form and
 * their enum. Each table row pairs a stored name or code with the enum value it must give, or with
 * nullopt where it must be refused. The parameterised tests parse the row's input and, when a
 * value is expected, turn that value back into its stored form, so reader and writer cannot drift
 * apart. The name in a row ends the generated test name, so it must be unique in its suite and
 * made of letters and digits.
 */
#include "shared/ParamType.h"
#include "shared/ScriptLanguage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// A stored language name: the known ones in any case, as the schema compares
// them; anything else is no language (and says so), never a default.
struct LanguageCase {
    const char* name;
    const char* stored;
    std::optional<ScriptLanguage> language;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct; failures then show the stored text instead of raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << '"' << c.stored << '"';
}

class ScriptLanguageParseTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ScriptLanguageParseTest, ReadsTheStoredName) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(ParseScriptLanguage(c.stored), c.language);
    if (c.language) { // the name written back is the language's own spelling
        // For "vbscript" the name written back is "VBScript", so the check parses it again instead
        // of comparing it with the row's text.
        EXPECT_EQ(ParseScriptLanguage(ScriptLanguageName(*c.language)), c.language);
    }
}

// The rows from Empty on must be refused: no trimming, no prefix match, and no folding of a
// non-ASCII character into a letter. The last literal is split because a hex escape swallows
// following hex digits, and the c of "cript" is one.
INSTANTIATE_TEST_SUITE_P(
    Names, ScriptLanguageParseTest,
    ::testing::Values(LanguageCase{"VBScript", "VBScript", ScriptLanguage::VBScript},
                      LanguageCase{"JScript", "JScript", ScriptLanguage::JScript},
                      LanguageCase{"LowerCase", "vbscript", ScriptLanguage::VBScript},
                      LanguageCase{"UpperCase", "JSCRIPT", ScriptLanguage::JScript},
                      LanguageCase{"MixedCase", "jScRiPt", ScriptLanguage::JScript},
                      LanguageCase{"Empty", "", std::nullopt},
                      LanguageCase{"Unknown", "Python", std::nullopt},
                      LanguageCase{"Blanks", " VBScript", std::nullopt},
                      LanguageCase{"Prefix", "VBScrip", std::nullopt},
                      LanguageCase{"Longer", "JScript2", std::nullopt},
                      LanguageCase{"NonAsciiFold",
                                   "J\xc5\xbf"
                                   "cript",
                                   std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// The literals pin the spelling itself; a round trip alone would still pass if reader and writer
// changed together.
TEST(ScriptLanguageTest, NamesAndColumnsAreTheStoredOnes) {
    EXPECT_EQ(ScriptLanguageName(ScriptLanguage::VBScript), "VBScript");
    EXPECT_EQ(ScriptLanguageName(ScriptLanguage::JScript), "JScript");
    EXPECT_EQ(ScriptTextColumn(ScriptLanguage::VBScript), "VBScriptText");
    EXPECT_EQ(ScriptTextColumn(ScriptLanguage::JScript), "JScriptText");
}

// A stored type code: the four a version writes, and any other as unknown.
struct ParamTypeCase {
    const char* name;
    std::int64_t code;
    std::optional<ParamType> type;
};

void PrintTo(const ParamTypeCase& c, std::ostream* out) {
    *out << c.code;
}

class ParamTypeParseTest : public ::testing::TestWithParam<ParamTypeCase> {};

TEST_P(ParamTypeParseTest, ReadsTheStoredCode) {
    const ParamTypeCase& c = GetParam();
    EXPECT_EQ(ParseParamType(c.code), c.type);
    if (c.type) {
        EXPECT_EQ(ParamTypeCode(*c.type), c.code) << "written back as read";
    }
}

// WideAliasOfOne is 4294967297, whose low 32 bits are 1. A parser that narrowed the code before
// checking it would read Boolean here.
INSTANTIATE_TEST_SUITE_P(Codes, ParamTypeParseTest,
                         ::testing::Values(ParamTypeCase{"Boolean", 1, ParamType::Boolean},
                                           ParamTypeCase{"Number", 2, ParamType::Number},
                                           ParamTypeCase{"Text", 3, ParamType::Text},
                                           ParamTypeCase{"EnumMember", 4, ParamType::EnumMember},
                                           ParamTypeCase{"Zero", 0, std::nullopt},
                                           ParamTypeCase{"Five", 5, std::nullopt},
                                           ParamTypeCase{"Negative", -1, std::nullopt},
                                           ParamTypeCase{"WideAliasOfOne",
                                                         (std::int64_t{1} << 32) + 1, std::nullopt},
                                           ParamTypeCase{"Largest", INT64_MAX, std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace cronsage
