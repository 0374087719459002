/*
 * Holds tables of inputs and expected results for the text helpers: comparison without regard to
 * case, trimming, replacing, and splitting into words. Each row struct feeds one parameterized
 * suite, so a new case is a new row and the test body stays as it is. The rows share no state.
 */
#include "base/modText.h"

#include "tests/base/BaseTestUtil.h"

#include <gtest/gtest.h>

namespace cronsage {
namespace {

struct CaseCase {
    const char* name;
    std::string a;
    std::string b;
    std::string lowerA;
    bool same;
    // Read in one direction only: "ab" does not start with "abc", while an empty b counts as a
    // prefix.
    bool aStartsWithB;
};

class TextCaseTest : public ::testing::TestWithParam<CaseCase> {};

TEST_P(TextCaseTest, IgnoresAsciiCaseOnly) {
    const CaseCase& c = GetParam();
    EXPECT_EQ(Lower(c.a), c.lowerA);
    EXPECT_EQ(SameText(c.a, c.b), c.same);
    EXPECT_EQ(SameText(c.b, c.a), c.same);
    EXPECT_EQ(StartsWithNoCase(c.a, c.b), c.aStartsWithB);
}

// The at sign (0x40) and the backtick (0x60) differ by 0x20 just as 'A' and 'a' do, and so do '['
// and '{'. Folding case by flipping that bit without checking for a letter would fail these rows.
INSTANTIATE_TEST_SUITE_P(
    Table, TextCaseTest,
    ::testing::Values(CaseCase{"Equal", "abc", "abc", "abc", true, true},
                      CaseCase{"Mixed", "HeLLo", "hEllO", "hello", true, true},
                      CaseCase{"Prefix", "HTTPS://x", "https:", "https://x", false, true},
                      CaseCase{"Longer", "ab", "abc", "ab", false, false},
                      CaseCase{"Empty", "", "", "", true, true},
                      CaseCase{"EmptyPrefix", "Ab", "", "ab", false, true},
                      CaseCase{"AtIsNotBacktick", "@", "`", "@", false, false},
                      CaseCase{"BracketsAreNotLetters", "[", "{", "[", false, false},
                      // Bytes of UTF-8 text pass unchanged: no locale folds them.
                      CaseCase{"Utf8Unchanged", "\xC3\x84rger", "\xC3\xA4rger", "\xC3\x84rger",
                               false, false},
                      CaseCase{"Digits", "Id1", "ID1", "id1", true, true}),
    RowName());

struct TrimCase {
    const char* name;
    std::string text;
    // A set of characters that are cut in any order, not a text to match as a whole.
    std::string blanks;
    std::string trimmed;
};

class TrimmedTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimmedTest, CutsBlanksAtBothEnds) {
    EXPECT_EQ(Trimmed(GetParam().text, GetParam().blanks), GetParam().trimmed);
}

// Only the blanks given are cut: with " " a tab at the end stays. Blanks between kept characters
// stay too.
INSTANTIATE_TEST_SUITE_P(
    Table, TrimmedTest,
    ::testing::Values(TrimCase{"Spaces", "  a b  ", " ", "a b"},
                      TrimCase{"OnlySpaces", "   ", " ", ""}, TrimCase{"Empty", "", " ", ""},
                      TrimCase{"TabsStayForSpaces", "\ta\t", " ", "\ta\t"},
                      TrimCase{"WhiteSpace", "\r\n\t\v\f a \f\v\t\n\r", std::string(kWhiteSpace),
                               "a"},
                      TrimCase{"InnerKept", " a \t b ", std::string(kWhiteSpace), "a \t b"},
                      TrimCase{"NothingToCut", "abc", " ", "abc"}),
    RowName());

struct ReplaceCase {
    const char* name;
    std::string text;
    std::string from;
    std::string to;
    std::string result;
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesEveryOccurrence) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result);
}

// Matches are taken from the left and do not overlap: in "aaa" the first "aa" becomes "b" and one
// 'a' remains. The search goes on after the inserted text, so replacing "a" by "aa" comes to an
// end. An empty from has no place to match and leaves the text alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceAllTest,
    ::testing::Values(ReplaceCase{"Every", "a+b+c", "+", " ", "a b c"},
                      ReplaceCase{"LongerPiece", "a%20b%20", "%20", " ", "a b "},
                      ReplaceCase{"ReplacementNotSearchedAgain", "aa", "a", "aa", "aaaa"},
                      ReplaceCase{"NonOverlapping", "aaa", "aa", "b", "ba"},
                      ReplaceCase{"Removal", "a\"b\"", "\"", "", "ab"},
                      ReplaceCase{"Absent", "abc", "x", "y", "abc"},
                      ReplaceCase{"EmptyFromChangesNothing", "abc", "", "x", "abc"},
                      ReplaceCase{"EmptyText", "", "a", "b", ""}),
    RowName());

struct SplitCase {
    const char* name;
    std::string text;
    bool ok;
    std::vector<std::string> words; // or, when not ok, the error text
};

class SplitArgumentsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTest, SplitsLikeAShellWithoutExpanding) {
    const SplitCase& c = GetParam();
    // Starts with a word in it, so a row that expects no words passes only if SplitArguments
    // empties the list.
    std::vector<std::string> words{"left over"};
    std::string error;
    ASSERT_EQ(SplitArguments(c.text, words, error), c.ok) << error;
    if (c.ok)
        EXPECT_EQ(words, c.words);
    else
        EXPECT_EQ(error, c.words.front());
}

// Within double quotes a backslash is dropped before a quote or another backslash but kept before
// 'n'. A closed pair of quotes makes a word even when empty, and pieces with no blank between them
// join. In UnclosedDouble the last quote is escaped, so it closes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitArgumentsTest,
    ::testing::Values(
        SplitCase{"Empty", "", true, {}}, SplitCase{"OnlyBlanks", " \t\r\n ", true, {}},
        SplitCase{"Blanks", " a  b\tc\r\nd ", true, {"a", "b", "c", "d"}},
        SplitCase{"SingleQuotesLiteral", "'a b' '\\\"$x'", true, {"a b", "\\\"$x"}},
        SplitCase{"DoubleQuotesEscapes", R"("a \"b\" \\ \n")", true, {"a \"b\" \\ \\n"}},
        SplitCase{"QuotesJoinAWord", "pre'mid dle'\"post\"", true, {"premid dlepost"}},
        SplitCase{"EmptyQuotesAreAWord", "a '' \"\"", true, {"a", "", ""}},
        SplitCase{"BackslashEscapesBlank", "a\\ b c", true, {"a b", "c"}},
        SplitCase{"OptionAndQuotedWord", "-l \"a b\" c", true, {"-l", "a b", "c"}},
        SplitCase{"AdjacentQuotes", "'it''s' \"say \\\"hi\\\"\"", true, {"its", "say \"hi\""}},
        SplitCase{"DoubleInsideSingle", "a\\ b 'x \"y\" z'", true, {"a b", "x \"y\" z"}},
        SplitCase{"EmptyWordFirst", "\"\" end", true, {"", "end"}},
        SplitCase{"TrailingBackslashKept", "a\\", true, {"a\\"}},
        SplitCase{"NothingExpanded", "$HOME * ; | `x`", true, {"$HOME", "*", ";", "|", "`x`"}},
        SplitCase{"UnclosedSingle", "a 'b", false, {"unclosed ' in the parameters"}},
        SplitCase{"UnclosedDouble", "a \"b\\\"", false, {"unclosed \" in the parameters"}}),
    RowName());

} // namespace
} // namespace cronsage
