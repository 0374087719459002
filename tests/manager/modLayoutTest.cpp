// The main window's layout rules in twips, without widgets.
#include "manager/modLayout.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

// Feeds window measures to the layout function and compares the complete result, visibility flags
// and rectangles together. The rows start from one window of 12000 by 9000 twips with a splitter
// of 100 and a console of 300, and each changes only what its rule is about. The last test covers
// the conversion between twips and pixels.
LayoutInput Window(int splitterTop, bool editor = true) {
    LayoutInput in;
    in.scaleWidth = 12000;
    in.scaleHeight = 9000;
    in.editorVisible = editor;
    in.splitterTop = splitterTop;
    in.splitterHeight = 100;
    in.consoleHeight = 300;
    return in;
}

// In the expected result the second to fourth flags are list, editor and splitter visibility, and
// the rectangles run splitter, list, editor, console; nullopt means that control is not placed.
struct LayoutCase {
    const char* name;
    LayoutInput in;
    LayoutResult expected;
};

LayoutCase Case(const char* name, LayoutInput in, LayoutResult expected) {
    return {name, in, expected};
}

// Works on its own copy, so a row's change never reaches another row. The lambdas passed here must
// not capture, or they would not convert to the function pointer.
LayoutInput With(LayoutInput in, void (*change)(LayoutInput&)) {
    change(in);
    return in;
}

class ComputeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ComputeLayoutTest, PlacesEveryControl) {
    EXPECT_EQ(ComputeLayout(GetParam().in), GetParam().expected);
}

// A result that only repeats the input: the routine did nothing.
LayoutResult Untouched(const LayoutInput& in) {
    // Members not set below keep their defaults, so the row fails if the routine places anything.
    LayoutResult out;
    out.listVisible = in.listVisible;
    out.editorVisible = in.editorVisible;
    out.splitterVisible = in.editorVisible;
    out.splitterTop = in.splitterTop;
    return out;
}

// The margin is 60, so widths are 12000 - 120 = 11880 and the console starts at 9000 - 60 - 300 =
// 8640. For a splitter at 4000 the list ends 20 above it (4000 - 60 - 20 = 3920 high), and the
// editor starts 20 below it at 4120 and ends 120 above the console, 4400 high. The lowest splitter
// place is 9000 - 60 - 100 = 8840: 8840 itself keeps the editor, at 8520 - 8960 = -440 high, while
// 8900 is pulled back to 8840 and hides it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ComputeLayoutTest,
    ::testing::Values(
        Case("ScriptViewShown", Window(4000),
             {true, true, true, true, 4000, TwipsRect{60, 4000, 11880, 100},
              TwipsRect{60, 60, 11880, 3920}, TwipsRect{60, 4120, 11880, 4400},
              TwipsRect{60, 8640, 11880, 300}}),
        Case("ScriptViewHiddenListFillsTheWindow", Window(4000, false),
             {true, true, false, false, 4000, std::nullopt, TwipsRect{60, 60, 11880, 8880},
              std::nullopt, std::nullopt}),
        Case("SplitterAboveTheListHidesItAndIsPinnedToItsTop", Window(30),
             {true, false, true, true, 60, TwipsRect{60, 60, 11880, 100},
              TwipsRect{60, 60, 11880, -20}, TwipsRect{60, 180, 11880, 8340},
              TwipsRect{60, 8640, 11880, 300}}),
        Case("SplitterBackBelowTheListShowsIt",
             With(Window(2000), [](LayoutInput& in) { in.listVisible = false; }),
             {true, true, true, true, 2000, TwipsRect{60, 2000, 11880, 100},
              TwipsRect{60, 60, 11880, 1920}, TwipsRect{60, 2120, 11880, 6400},
              TwipsRect{60, 8640, 11880, 300}}),
        Case("SplitterPastTheBottomMarginHidesTheScriptView", Window(8900),
             {true, true, false, false, 8840, TwipsRect{60, 8840, 11880, 100},
              TwipsRect{60, 60, 11880, 8880}, std::nullopt, std::nullopt}),
        Case("SplitterAtTheBottomMarginKeepsItWithANegativeEditor", Window(8840),
             {true, true, true, true, 8840, TwipsRect{60, 8840, 11880, 100},
              TwipsRect{60, 60, 11880, 8760}, TwipsRect{60, 8960, 11880, -440},
              TwipsRect{60, 8640, 11880, 300}}),
        Case("ToolbarInsideTheWindowPushesTheListDown",
             With(Window(4000), [](LayoutInput& in) { in.toolbarHeight = 450; }),
             {true, true, true, true, 4000, TwipsRect{60, 4000, 11880, 100},
              TwipsRect{60, 510, 11880, 3470}, TwipsRect{60, 4120, 11880, 4400},
              TwipsRect{60, 8640, 11880, 300}}),
        Case("HiddenScriptViewAlwaysShowsTheList",
             With(Window(30, false), [](LayoutInput& in) { in.listVisible = false; }),
             {true, true, false, false, 30, std::nullopt,
              TwipsRect{60, 60, 11880, 8880}, std::nullopt, std::nullopt}),
        Case("MinimizedChangesNothing",
             With(Window(4000), [](LayoutInput& in) { in.minimized = true; }),
             Untouched(With(Window(4000), [](LayoutInput& in) { in.minimized = true; }))),
        Case("LoadingChangesNothing",
             With(Window(8900), [](LayoutInput& in) { in.loading = true; }),
             Untouched(With(Window(8900), [](LayoutInput& in) { in.loading = true; })))),
    [](const auto& row) { return std::string(row.param.name); });

// 100 / 15 is 6.67 and gives 7; -20 / 15 is -1.33 and gives -1.
TEST(TwipsToPixels, FifteenTwipsAPixelRoundedToTheNearest) {
    EXPECT_EQ(TwipsToPixels(0), 0);
    EXPECT_EQ(TwipsToPixels(100), 7);
    EXPECT_EQ(TwipsToPixels(4500), 300);
    EXPECT_EQ(TwipsToPixels(-20), -1);
    // The way back is exact only for multiples of 15: 3600 is 240 pixels, whereas 100 would return
    // as 105.
    EXPECT_EQ(PixelsToTwips(TwipsToPixels(3600)), 3600);
}

} // namespace
} // namespace cronsage
