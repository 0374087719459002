#pragma once

// Where the main window's controls go, in twips, as a pure function of the
// window's inner size and the controls' state, so the rules are tested
// without widgets. The window applies the result to its widgets.

#include <optional>

namespace cronsage {

// Qt device-independent pixels are laid out and stored as 15 twips each.
inline constexpr int kTwipsPerPixel = 15;

inline constexpr int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}
// Rounded to the nearest pixel.
int TwipsToPixels(double twips);

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

struct LayoutInput {
    bool minimized = false;
    bool loading = false;
    int scaleWidth = 0;  // the window's inner width
    int scaleHeight = 0; // the window's inner height
    int toolbarHeight = 0;
    bool editorVisible = true;
    bool listVisible = true;
    int splitterTop = 0;
    int splitterHeight = 100;
    int consoleHeight = 0;
};

struct LayoutResult {
    // False when the routine does nothing (minimized or loading); the rest
    // then repeats the input.
    bool applied = false;
    bool listVisible = true;
    bool editorVisible = true; // the console follows the editor
    bool splitterVisible = true;
    int splitterTop = 0;
    // Set only when the routine places that control. Heights may come out
    // negative in a tiny window; the window shows those as 0.
    std::optional<TwipsRect> splitter;
    TwipsRect list;
    std::optional<TwipsRect> editor;
    std::optional<TwipsRect> console;
    friend bool operator==(const LayoutResult&, const LayoutResult&) = default;
};

// 60 twips of margin left, right and at the bottom; the splitter sits 20
// below the list and 20 above the editor; the console 120 below the editor.
// A splitter pulled above the list hides the list and is pinned to the list's
// top; one pulled past the bottom margin hides the script view. Without the
// script view the list fills the window.
LayoutResult ComputeLayout(const LayoutInput& in);

} // namespace cronsage
