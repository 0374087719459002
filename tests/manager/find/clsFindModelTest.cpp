// The find window's search and replace as pure steps on a CR LF text:
// successive presses of "Find Next" in each direction and scope, the turning
// "All" mode, the case rule, "&Replace" followed by its search, and
// "Replace &All" in both scopes.
#include "manager/find/clsFindModel.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

namespace cronsage {

// Stands in cronsage and not in the unnamed namespace below, because gtest finds it by
// argument-dependent lookup, which does not look into an unnamed namespace nested in the type's
// own.
void PrintTo(const TextSelection& s, std::ostream* out) {
    *out << "{" << s.start << ", " << s.length << "}";
}

namespace {

using Press = std::optional<TextSelection>; // the match, or a miss

// Builds the options of a row. Left-out arguments mean the whole text, any case and an empty
// replacement. Since the replacement comes last, a row that replaces has to spell out scope and
// case as well.
FindOptions Options(const char16_t* what, FindDirection direction,
                    FindScope scope = FindScope::AllText, bool matchCase = false,
                    const char16_t* with = u"") {
    FindOptions options;
    options.what = QString::fromUtf16(what);
    options.with = QString::fromUtf16(with);
    options.direction = direction;
    options.scope = scope;
    options.matchCase = matchCase;
    return options;
}

constexpr auto Down = FindDirection::Down;
constexpr auto Up = FindDirection::Up;
// A direction: forward until nothing is left, then backward. It does not mean the whole text; that
// is Whole, a scope.
constexpr auto All = FindDirection::All;
// Limits the search to the selection held when the search began. The model captures that range,
// because the editor's selection moves on to each match.
constexpr auto Selected = FindScope::SelectedText;
constexpr auto Whole = FindScope::AllText;

// ---- Find Next, pressed again and again ----

struct WalkRow {
    // Label of the row. It contains spaces, which a gtest name cannot, so RowNameOfWhat builds the
    // test name from it.
    const char* what;
    const char16_t* text;
    TextSelection selection; // before the first press
    FindOptions options;
    // The expected outcome of each press in order; an empty entry is a miss.
    std::vector<Press> presses;
};

class FindWalkTest : public ::testing::TestWithParam<WalkRow> {};

// Each press starts from the selection the one before left, as the editor
// keeps it: a match is selected, a miss leaves the selection as it was.
TEST_P(FindWalkTest, EachPressSelectsTheNextMatchOrMisses) {
    const WalkRow& row = GetParam();
    const QString text = QString::fromUtf16(row.text);
    clsFindModel model;
    // Starts the model without a captured selection and with "All" facing forward. The model then
    // lives through all presses of the row, since both are kept between them.
    model.Reset();
    TextSelection selection = row.selection;
    for (std::size_t i = 0; i < row.presses.size(); ++i) {
        const FindResult result = model.FindNext(text, selection, row.options);
        // Adds the number of the press, counted from 1, to a failure inside the loop.
        SCOPED_TRACE(testing::Message() << "press " << i + 1);
        if (row.presses[i]) {
            // Fatal, because the selection of a miss would mislead the presses that follow.
            ASSERT_EQ(result.outcome, FindOutcome::Found);
            EXPECT_EQ(result.selection, *row.presses[i]);
            selection = result.selection;
        } else {
            // The selection is left alone here, so a second miss in a row starts from the same
            // place as the first.
            EXPECT_EQ(result.outcome, FindOutcome::NotFound);
        }
    }
}

// In "x ab ab x ab" the matches stand at 2, 5 and 10. "All" goes forward through them, turns
// within the fourth press and yields 5, then 2, and turns again to 5. If the only match is already
// selected, neither way has another, so the press misses. In "ab ab ab ab" the selection {3, 5}
// covers the second and third match; the first press starts at its edge rather than behind it, and
// the matches at 0 and 9 stay out of reach. In "aaa" the scope yields "aa" at 0 and again at 1.
INSTANTIATE_TEST_SUITE_P(
    Directions, FindWalkTest,
    ::testing::Values(
        WalkRow{"down walks forward then misses",
                u"ab ab ab",
                {0, 0},
                Options(u"ab", Down),
                {TextSelection{0, 2}, TextSelection{3, 2}, TextSelection{6, 2}, std::nullopt,
                 std::nullopt}},
        WalkRow{"down starts after the selection",
                u"ab ab ab",
                {0, 2},
                Options(u"ab", Down),
                {TextSelection{3, 2}}},
        WalkRow{"up walks backward then misses",
                u"ab ab ab",
                {8, 0},
                Options(u"ab", Up),
                {TextSelection{6, 2}, TextSelection{3, 2}, TextSelection{0, 2}, std::nullopt}},
        WalkRow{"up starts before the selection",
                u"ab ab ab",
                {3, 2},
                Options(u"ab", Up),
                {TextSelection{0, 2}, std::nullopt}},
        WalkRow{"all turns at each end",
                u"x ab ab x ab",
                {0, 0},
                Options(u"ab", All),
                {TextSelection{2, 2}, TextSelection{5, 2}, TextSelection{10, 2},
                 TextSelection{5, 2}, TextSelection{2, 2}, TextSelection{5, 2}}},
        WalkRow{"all with the only match selected misses both ways",
                u"ab",
                {0, 2},
                Options(u"ab", All),
                {std::nullopt, std::nullopt}},
        WalkRow{"all with no match misses", u"abc", {1, 0}, Options(u"x", All), {std::nullopt}},
        WalkRow{"without match case any case matches",
                u"Dim dim DIM",
                {0, 0},
                Options(u"dim", Down),
                {TextSelection{0, 3}, TextSelection{4, 3}, TextSelection{8, 3}}},
        WalkRow{"with match case only the same case",
                u"Dim dim DIM",
                {0, 0},
                Options(u"dim", Down, Whole, true),
                {TextSelection{4, 3}, std::nullopt}},
        WalkRow{"line breaks count two",
                u"a\r\nfind\r\n\r\nfind",
                {0, 0},
                Options(u"find", Down),
                {TextSelection{3, 4}, TextSelection{11, 4}}},
        WalkRow{"up over line breaks",
                u"find\r\nx\r\nfind",
                {13, 0},
                Options(u"FIND", Up),
                {TextSelection{9, 4}, TextSelection{0, 4}}},
        WalkRow{"accents and surrogate pairs count in utf 16 units",
                u"é😀x é😀x",
                {0, 0},
                Options(u"É😀X", Down),
                {TextSelection{0, 4}, TextSelection{5, 4}, std::nullopt}},
        WalkRow{"accents keep their case with match case",
                u"é😀x É😀x",
                {0, 0},
                Options(u"É😀x", Down, Whole, true),
                {TextSelection{5, 4}, std::nullopt}},
        WalkRow{"selected text walks forward inside the captured selection",
                u"ab ab ab ab",
                {3, 5},
                Options(u"ab", Down, Selected),
                {TextSelection{3, 2}, TextSelection{6, 2}, std::nullopt}},
        WalkRow{"selected text walks backward inside the captured selection",
                u"ab ab ab ab",
                {3, 5},
                Options(u"ab", Up, Selected),
                {TextSelection{6, 2}, TextSelection{3, 2}, std::nullopt}},
        WalkRow{"selected text at the first character is captured",
                u"ab ab x ab",
                {0, 5},
                Options(u"ab", Down, Selected),
                {TextSelection{0, 2}, TextSelection{3, 2}, std::nullopt}},
        WalkRow{"selected text in all mode turns inside the captured selection",
                u"ab ab ab ab",
                {3, 5},
                Options(u"ab", All, Selected),
                {TextSelection{3, 2}, TextSelection{6, 2}, TextSelection{3, 2}, TextSelection{6, 2},
                 TextSelection{3, 2}}},
        WalkRow{"selected text in all mode walks back from the last match",
                u"ab ab ab ab x",
                {0, 11},
                Options(u"ab", All, Selected),
                {TextSelection{0, 2}, TextSelection{3, 2}, TextSelection{6, 2}, TextSelection{9, 2},
                 TextSelection{6, 2}, TextSelection{3, 2}, TextSelection{0, 2},
                 TextSelection{3, 2}}},
        WalkRow{"selected text in all mode with the only match misses both ways",
                u"x ab x",
                {0, 6},
                Options(u"ab", All, Selected),
                {TextSelection{2, 2}, std::nullopt, std::nullopt}},
        WalkRow{"selected text finds overlapping matches",
                u"aaa",
                {0, 3},
                Options(u"aa", Down, Selected),
                {TextSelection{0, 2}, TextSelection{1, 2}, std::nullopt}},
        WalkRow{"a selection past the end is clamped",
                u"ab",
                {10, 4},
                Options(u"ab", Up),
                {TextSelection{0, 2}}},
        WalkRow{"the empty find text matches nowhere",
                u"ab",
                {0, 0},
                Options(u"", Down),
                {std::nullopt}},
        WalkRow{
            "the empty find text in all mode", u"ab", {1, 0}, Options(u"", All), {std::nullopt}},
        WalkRow{"the empty find text in selected text",
                u"ab",
                {0, 2},
                Options(u"", Down, Selected),
                {std::nullopt}}),
    RowNameOfWhat{});

// An unset direction has an outcome of its own, so a caller can tell it from a search that found
// nothing.
TEST(FindModelTest, NoDirectionChosenDoesNothing) {
    clsFindModel model;
    model.Reset();
    const FindResult result =
        model.FindNext(QStringLiteral("ab"), {0, 0}, Options(u"ab", FindDirection::None));
    EXPECT_EQ(result.outcome, FindOutcome::NoDirection);
}

TEST(FindModelTest, AllTextSearchForgetsTheCapturedSelection) {
    clsFindModel model;
    model.Reset();
    const QString text = QStringLiteral("ab ab ab");
    // A search in the selected text captures {3, 5}, the range that is selected at this moment.
    ASSERT_TRUE(model.FindText(text, {3, 5}, true, Options(u"ab", Down, Selected)));
    EXPECT_EQ(model.Captured(), (TextSelection{3, 5}));
    // Switching to the whole text must drop the captured range. If it stayed, a later search in
    // selected text would run in a stale region.
    ASSERT_TRUE(model.FindText(text, {3, 2}, true, Options(u"ab", Down, Whole)));
    EXPECT_EQ(model.Captured(), TextSelection{});
    EXPECT_EQ(model.Scope(), TextSelection{});
}

TEST(FindModelTest, AllModeKeepsItsTurnBetweenPresses) {
    clsFindModel model;
    model.Reset();
    EXPECT_TRUE(model.AllForward());
    const QString text = QStringLiteral("ab ab");
    const FindOptions all = Options(u"ab", All);
    // The last match is already selected, so nothing lies ahead; the same press turns round and
    // finds the one at 0.
    ASSERT_EQ(model.FindNext(text, {3, 2}, all).selection, (TextSelection{0, 2}));
    // The turn outlasts the press: the next one goes on backward until it meets the start or the
    // model is reset.
    EXPECT_FALSE(model.AllForward());
    model.Reset();
    EXPECT_TRUE(model.AllForward());
}

// ---- "&Replace": replace a matching selection, then search from there ----

struct ReplaceRow {
    // Label of the row, turned into the test name by RowNameOfWhat.
    const char* what;
    const char16_t* text;
    TextSelection selection;
    // Holds the replacement as well as the find text; an empty replacement deletes the match.
    FindOptions options;
    bool findFirst; // press "Find Next" once before the replace presses
    // Number of replace presses. Some rows have one more than there are matches, to show that the
    // extra press changes nothing.
    int presses;
    // The whole text after the last press.
    const char16_t* result;
    TextSelection last; // the selection after the last press
};

class ReplacePressTest : public ::testing::TestWithParam<ReplaceRow> {};

// A press replaces when the selection is the find text, then finds as
// "Find Next" does; the replaced text is never searched again.
TEST_P(ReplacePressTest, ReplacesMatchingSelectionsAndFindsOn) {
    const ReplaceRow& row = GetParam();
    // The model does not touch the text. It returns an edit, which the test applies to this copy
    // as an editor would.
    QString text = QString::fromUtf16(row.text);
    TextSelection selection = row.selection;
    clsFindModel model;
    model.Reset();
    // Works on text and selection by reference, so it sees the replaced text. After a miss the
    // selection stays where the replacement put it.
    auto findNext = [&] {
        const FindResult found = model.FindNext(text, selection, row.options);
        if (found.outcome == FindOutcome::Found) selection = found.selection;
    };
    // In the selected scope this first search captures the range and moves the selection to a
    // match. Without it the first press would compare the whole range with the find text and
    // replace nothing.
    if (row.findFirst) findNext();
    for (int i = 0; i < row.presses; ++i) {
        // Empty when the selection is not the find text under the case rule; the press then only
        // searches.
        if (const auto edit = model.Replace(text, selection, row.options)) {
            text.replace(edit->range.start, edit->range.length, edit->text);
            // The position from which the search goes on: behind the new text when going down,
            // before it when going up. That keeps a replacement that holds the find text from
            // being matched again.
            selection = edit->after;
        }
        // Runs whether or not something was replaced, so one press can do both.
        findNext();
    }
    EXPECT_EQ(text, QString::fromUtf16(row.result));
    EXPECT_EQ(selection, row.last);
}

// Going down, "a a" with "aa" becomes "aa a" and the search finds the a at 3; the second press
// gives "aa aa" with the caret at 5, and the third finds nothing. Going up the caret stays before
// each "ba" and ends at 0. In "a a a a" with {2, 3} captured, the range 2 to 5 grows by one with
// each replacement and ends at 7, so the last a, now at 8, stays outside. In "Dim x" the longer
// Const moves the next dim from 7 to 9.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReplacePressTest,
    ::testing::Values(ReplaceRow{"a matching selection is replaced",
                                 u"Dim x\r\ndim y",
                                 {0, 3},
                                 Options(u"dim", Down, Whole, false, u"Const"),
                                 false,
                                 1,
                                 u"Const x\r\ndim y",
                                 {9, 3}},
                      ReplaceRow{"with match case a differing selection is only passed",
                                 u"Dim x\r\ndim y",
                                 {0, 3},
                                 Options(u"dim", Down, Whole, true, u"Const"),
                                 false,
                                 1,
                                 u"Dim x\r\ndim y",
                                 {7, 3}},
                      ReplaceRow{"a selection other than the find text only finds",
                                 u"ab cd ab",
                                 {3, 2},
                                 Options(u"ab", Down, Whole, false, u"x"),
                                 false,
                                 1,
                                 u"ab cd ab",
                                 {6, 2}},
                      ReplaceRow{"down never finds inside its own replacement",
                                 u"a a",
                                 {0, 1},
                                 Options(u"a", Down, Whole, false, u"aa"),
                                 false,
                                 3,
                                 u"aa aa",
                                 {5, 0}},
                      ReplaceRow{"up never finds inside its own replacement",
                                 u"a a",
                                 {2, 1},
                                 Options(u"a", Up, Whole, false, u"ba"),
                                 false,
                                 3,
                                 u"ba ba",
                                 {0, 0}},
                      ReplaceRow{"replacing with nothing",
                                 u"x\r\nx\r\n",
                                 {0, 1},
                                 Options(u"x", Down, Whole, false, u""),
                                 false,
                                 2,
                                 u"\r\n\r\n",
                                 {2, 0}},
                      ReplaceRow{"selected text follows the length change",
                                 u"a a a a",
                                 {2, 3},
                                 Options(u"a", Down, Selected, false, u"aa"),
                                 true,
                                 3,
                                 u"a aa aa a",
                                 {7, 0}},
                      ReplaceRow{"selected text upward",
                                 u"a a a a",
                                 {2, 3},
                                 Options(u"a", Up, Selected, false, u"bb"),
                                 true,
                                 3,
                                 u"a bb bb a",
                                 {2, 0}},
                      ReplaceRow{"non ascii selection",
                                 u"é😀 x é😀",
                                 {0, 3},
                                 Options(u"É😀", Down, Whole, false, u"ü"),
                                 false,
                                 2,
                                 u"ü x ü",
                                 {5, 0}},
                      ReplaceRow{"the empty find text replaces nothing",
                                 u"ab",
                                 {1, 0},
                                 Options(u"", Down, Whole, false, u"x"),
                                 false,
                                 1,
                                 u"ab",
                                 {1, 0}}),
    RowNameOfWhat{});

// ---- "Replace &All" ----

struct ReplaceAllRow {
    // Label of the row, turned into the test name by RowNameOfWhat.
    const char* what;
    const char16_t* text;
    // A caret or selection in the old text; in the selected scope it is also the range to replace
    // in, unless a search has captured one before.
    TextSelection selection;
    FindOptions options;
    bool findFirst; // press "Find Next" once first (captures in "Selected &Text")
    // The whole text afterwards, equal to the input in the rows where nothing changes.
    const char16_t* result;
    std::optional<TextSelection> after; // none: nothing changes
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceAllRow> {};

TEST_P(ReplaceAllTest, ReplacesEveryOccurrenceInTheScope) {
    const ReplaceAllRow& row = GetParam();
    QString text = QString::fromUtf16(row.text);
    TextSelection selection = row.selection;
    clsFindModel model;
    model.Reset();
    // After this search the selection is just one match, so the rows that use it show that the
    // captured range counts and not the current selection.
    if (row.findFirst) {
        const FindResult found = model.FindNext(text, selection, row.options);
        // Without a match nothing would be captured and the row would test something else, so the
        // test stops.
        ASSERT_EQ(found.outcome, FindOutcome::Found);
        selection = found.selection;
    }
    // The whole replacement comes back as a single edit, which an editor can apply as one step.
    const auto edit = model.ReplaceAll(text, selection, row.options);
    // Fatal, since row.after is dereferenced below whenever there is an edit.
    ASSERT_EQ(edit.has_value(), row.after.has_value());
    if (edit) {
        text.replace(edit->range.start, edit->range.length, edit->text);
        EXPECT_EQ(edit->after, *row.after);
    }
    // Checked without an edit too, where the text must be unchanged.
    EXPECT_EQ(text, QString::fromUtf16(row.result));
}

// In the whole text the selection collapses to a caret that moves with the text before it: in "ab
// ab x ab" two replacements that are each two longer take it from 6 to 10. A caret inside a match
// goes to the start of its replacement, 3 to 2 in "x abc y". In the selected scope the range is
// selected again at its new length: {3, 5} holds two matches and becomes {3, 3} with "x" or {3, 7}
// with "xyz". A match must lie wholly inside, so with {0, 4} the second line break, at 4, is kept.
INSTANTIATE_TEST_SUITE_P(
    Scopes, ReplaceAllTest,
    ::testing::Values(ReplaceAllRow{"all text without match case",
                                    u"Dim a\r\ndim b\r\nDIM c",
                                    {3, 0},
                                    Options(u"dim", Down, Whole, false, u"Const"),
                                    false,
                                    u"Const a\r\nConst b\r\nConst c",
                                    TextSelection{5, 0}},
                      ReplaceAllRow{"the caret moves with the text before it",
                                    u"ab ab x ab",
                                    {6, 2},
                                    Options(u"ab", Down, Whole, false, u"abcd"),
                                    false,
                                    u"abcd abcd x abcd",
                                    TextSelection{10, 0}},
                      ReplaceAllRow{"a caret inside an occurrence goes to its replacement",
                                    u"x abc y",
                                    {3, 0},
                                    Options(u"abc", Down, Whole, false, u"Z"),
                                    false,
                                    u"x Z y",
                                    TextSelection{2, 0}},
                      ReplaceAllRow{"a caret at the end stays at the end",
                                    u"a\r\na",
                                    {4, 0},
                                    Options(u"a", Down, Whole, false, u""),
                                    false,
                                    u"\r\n",
                                    TextSelection{2, 0}},
                      ReplaceAllRow{"all text with match case",
                                    u"Dim a\r\ndim b\r\nDIM c",
                                    {0, 0},
                                    Options(u"dim", Down, Whole, true, u"Const"),
                                    false,
                                    u"Dim a\r\nConst b\r\nDIM c",
                                    TextSelection{0, 0}},
                      ReplaceAllRow{"a replacement holding the find text",
                                    u"a a",
                                    {0, 0},
                                    Options(u"a", Down, Whole, false, u"aa"),
                                    false,
                                    u"aa aa",
                                    TextSelection{0, 0}},
                      ReplaceAllRow{"non ascii text",
                                    u"é😀\r\nÉ😀",
                                    {0, 0},
                                    Options(u"é😀", Down, Whole, false, u"ü"),
                                    false,
                                    u"ü\r\nü",
                                    TextSelection{0, 0}},
                      ReplaceAllRow{"no occurrence changes nothing",
                                    u"abc",
                                    {0, 0},
                                    Options(u"x", Down, Whole, false, u"y"),
                                    false,
                                    u"abc",
                                    std::nullopt},
                      ReplaceAllRow{"the empty find text does nothing",
                                    u"abc",
                                    {0, 3},
                                    Options(u"", Down, Whole, false, u"y"),
                                    false,
                                    u"abc",
                                    std::nullopt},
                      ReplaceAllRow{"the empty find text in selected text",
                                    u"abc",
                                    {0, 3},
                                    Options(u"", Down, Selected, false, u"y"),
                                    false,
                                    u"abc",
                                    std::nullopt},
                      ReplaceAllRow{"selected text works on the current selection",
                                    u"ab ab ab ab",
                                    {3, 5},
                                    Options(u"AB", Down, Selected, false, u"x"),
                                    false,
                                    u"ab x x ab",
                                    TextSelection{3, 3}},
                      ReplaceAllRow{"selected text selects the captured selection again",
                                    u"ab ab ab ab",
                                    {3, 5},
                                    Options(u"ab", Down, Selected, false, u"xyz"),
                                    true,
                                    u"ab xyz xyz ab",
                                    TextSelection{3, 7}},
                      ReplaceAllRow{"a captured selection at the first character is selected again",
                                    u"ab ab ab",
                                    {0, 5},
                                    Options(u"ab", Down, Selected, false, u"x"),
                                    true,
                                    u"x x ab",
                                    TextSelection{0, 3}},
                      ReplaceAllRow{"selected text over line breaks",
                                    u"a\r\na\r\na",
                                    {0, 4},
                                    Options(u"\r\n", Down, Selected, false, u" "),
                                    false,
                                    u"a a\r\na",
                                    TextSelection{0, 3}}),
    RowNameOfWhat{});

TEST(FindModelTest, ReplaceAllCountsWhatItReplaced) {
    clsFindModel model;
    model.Reset();
    // Starts at a value no call can return, so a count that was not written would show.
    int count = -1;
    EXPECT_TRUE(model.ReplaceAll(QStringLiteral("ab ab ab"), {0, 0},
                                 Options(u"ab", Down, Whole, false, u"x"), &count));
    EXPECT_EQ(count, 3);
    // The count is also written when nothing is found; a stale 3 from the call before would fail
    // here.
    EXPECT_FALSE(model.ReplaceAll(QStringLiteral("ab ab ab"), {0, 0},
                                  Options(u"zz", Down, Whole, false, u"x"), &count));
    EXPECT_EQ(count, 0);
    // The range from 2 to 8 begins behind the first match and holds the other two.
    EXPECT_TRUE(model.ReplaceAll(QStringLiteral("ab ab ab"), {2, 6},
                                 Options(u"ab", Down, Selected, false, u"x"), &count));
    EXPECT_EQ(count, 2);
}

TEST(FindModelTest, ReplaceAllInSelectedTextKeepsTheResultCaptured) {
    clsFindModel model;
    model.Reset();
    QString text = QStringLiteral("ab ab ab ab");
    const FindOptions options = Options(u"ab", Down, Selected, false, u"abab");
    // Nothing has been captured yet, so the current selection {0, 5} becomes the range.
    const auto edit = model.ReplaceAll(text, {0, 5}, options);
    ASSERT_TRUE(edit);
    text.replace(edit->range.start, edit->range.length, edit->text);
    // Both matches grew from two to four characters, so the range went from 5 to 9 and now covers
    // "abab abab".
    EXPECT_EQ(model.Captured(), (TextSelection{0, 9}));
    // The next search stays inside the replaced region.
    const FindResult found = model.FindNext(text, {0, 0}, Options(u"ab", Up, Selected));
    // The caret passed in is at 0, with nothing before it, yet the upward search starts from the
    // end of the captured range. It finds the last "ab" that ends at 9 and not the ones at 10 and
    // 13.
    EXPECT_EQ(found.selection, (TextSelection{7, 2}));
}

} // namespace
} // namespace cronsage
