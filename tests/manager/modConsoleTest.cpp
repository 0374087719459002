// The immediate console's rules: the hint's transitions, typing a mark, what
// a line asks for, and the text a result shows as.

#include "manager/modConsole.h"

#include "script/core/Variant.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// Runs three steps of the immediate console as plain functions, with no widget. One group checks
// which preview state a text leads to, one checks how typing a mark key rewrites the line around
// the selection, and one checks how a finished line splits into an action and its code. A last
// test checks what text a result value shows as. The mark and line groups are tables of rows, so a
// new rule is usually one more row.
TEST(ConsolePreviewTest, EmptyShowsTheHintAndTheHintGivesWay) {
    EXPECT_EQ(DebugPreview(u""), ConsolePreview::ShowHint);
    EXPECT_EQ(DebugPreview(kConsoleHint), ConsolePreview::ClearHint);
    EXPECT_EQ(DebugPreview(u"? 1"), ConsolePreview::Keep);
    EXPECT_EQ(DebugPreview(u" "), ConsolePreview::Keep);
    // The wording is pinned because the "Hint" row further down repeats it literally: a hint left
    // in the line must read as Usage, which works since it starts with "T" and not with a mark.
    EXPECT_EQ(kConsoleHint, "Type ! or ? and a statement to debug.");
}

struct MarkCase {
    const char* name;
    const char* text;
    int selStart;
    int selLength;
    char key;
    std::optional<const char*> expected; // nothing: the key is typed as it is
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of MarkCase;
// failures then show the row's name instead of raw bytes.
void PrintTo(const MarkCase& row, std::ostream* out) {
    *out << row.name;
}

class ConsoleMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ConsoleMarkTest, SetsTheMarkOnlyAsTheFirstCharacter) {
    const MarkCase& row = GetParam();
    const auto typed =
        TypeConsoleMark(QString::fromUtf8(row.text), row.selStart, row.selLength, QChar(row.key));
    // Must be an ASSERT: the lines below dereference both optionals.
    ASSERT_EQ(typed.has_value(), row.expected.has_value());
    if (!typed) return;
    EXPECT_EQ(typed->text, QString::fromUtf8(*row.expected));
    // The caret lands behind the mark and its one blank, whatever code follows.
    EXPECT_EQ(typed->caret, 2);
}

// A mark counts only when the selection starts at 0. With "? a + b" and the first 3 characters
// selected, " + b" is left; its leading blank goes and "? " comes in front, giving "? + b". At
// caret 2 or 4 the key stays an ordinary character, so the script operators ! and ?: can still be
// typed.
INSTANTIATE_TEST_SUITE_P(
    Marks, ConsoleMarkTest,
    ::testing::Values(MarkCase{"EmptyLineExecute", "", 0, 0, '!', "! "},
                      MarkCase{"EmptyLineEvaluate", "", 0, 0, '?', "? "},
                      MarkCase{"BeforeCodeKeepsIt", "x = 1", 0, 0, '!', "! x = 1"},
                      MarkCase{"ReplacesTheMarkBefore", "? 1+1", 0, 0, '!', "! 1+1"},
                      MarkCase{"OverTheSelectedResult", "2", 0, 1, '?', "? "},
                      MarkCase{"OverASelectionFromTheStart", "? a + b", 0, 3, '?', "? + b"},
                      MarkCase{"JsNotInsideTheLine", "? !done", 2, 0, '!', std::nullopt},
                      MarkCase{"JsConditionalInsideTheLine", "? a ", 4, 0, '?', std::nullopt},
                      MarkCase{"SelectionNotFromTheStart", "? abc", 2, 3, '!', std::nullopt},
                      MarkCase{"OtherKey", "", 0, 0, 'x', std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

struct LineCase {
    const char* name;
    const char* text;
    ConsoleAction action;
    const char* code;
};

void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

class ConsoleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLineTest, ReadsTheMarkAndTheCode) {
    const ConsoleCommand command = ReadConsoleLine(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(command.action, GetParam().action);
    // The code is everything behind the mark, blank included: "! MsgBox 1" gives " MsgBox 1".
    EXPECT_EQ(command.code, QString::fromUtf8(GetParam().code));
}

// Leading blanks are not skipped, so " ? 1" is Usage although it holds a mark.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleLineTest,
    ::testing::Values(LineCase{"Execute", "! MsgBox 1", ConsoleAction::Execute, " MsgBox 1"},
                      LineCase{"Evaluate", "? 1+1", ConsoleAction::Evaluate, " 1+1"},
                      LineCase{"MarkWithoutSpace", "?x", ConsoleAction::Evaluate, "x"},
                      LineCase{"MarkAlone", "!", ConsoleAction::Execute, ""},
                      LineCase{"NoMark", "1+1", ConsoleAction::Usage, ""},
                      LineCase{"MarkNotFirst", " ? 1", ConsoleAction::Usage, ""},
                      LineCase{"Empty", "", ConsoleAction::Usage, ""},
                      LineCase{"Hint", "Type ! or ? and a statement to debug.",
                               ConsoleAction::Usage, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// An empty Variant has a text, the empty one, while Null, objects and arrays have none; nullopt
// keeps the two apart.
TEST(ConsoleValueTest, ShowsTheScriptsTextOrNothing) {
    EXPECT_EQ(ConsoleValueText(Variant::integer(2)), "2");
    EXPECT_EQ(ConsoleValueText(Variant::double_(0.5)), "0.5");
    EXPECT_EQ(ConsoleValueText(Variant::boolean(true)), "True");
    EXPECT_EQ(ConsoleValueText(Variant::string(std::u16string(u"Grüße"))), "Grüße");
    EXPECT_EQ(ConsoleValueText(Variant()), "");
    EXPECT_EQ(ConsoleValueText(Variant::null()), std::nullopt);
    EXPECT_EQ(ConsoleValueText(Variant::object(nullptr)), std::nullopt) << "Nothing";
    EXPECT_EQ(ConsoleValueText(Variant::array(
                  std::make_unique<SafeArray>(std::vector<SafeArray::Bound>{{0, 1}}))),
              std::nullopt);
}

} // namespace
} // namespace cronsage
