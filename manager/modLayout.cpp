/*
 * Computes the places and visibility of the window's controls from the input alone. ComputeLayout
 * first settles the splitter, which may hide the list or the editor, and only then derives the
 * rectangles from the final splitter position.
 */
#include "manager/modLayout.h"

#include <cmath>

namespace cronsage {

int TwipsToPixels(double twips) {
    // Halves round away from zero: 22 twips give 1 pixel, 23 give 2.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

LayoutResult ComputeLayout(const LayoutInput& in) {
    LayoutResult out;
    out.listVisible = in.listVisible;
    out.editorVisible = in.editorVisible;
    out.splitterVisible = in.editorVisible;
    out.splitterTop = in.splitterTop;
    if (in.minimized || in.loading) return out;
    out.applied = true;

    const int listTop = in.toolbarHeight + 60;
    if (out.editorVisible) {
        if (listTop > out.splitterTop) {
            out.listVisible = false;
            out.splitterTop = listTop;
        } else {
            out.listVisible = true;
        }
        // Tests the position already pinned above. With a height of 6000 and a splitter of 100 at
        // 5900, 5940 is less than 6000, so the editor hides and the splitter moves to 5840.
        if (in.scaleHeight - 60 < out.splitterTop + in.splitterHeight) {
            out.editorVisible = false;
            out.splitterTop = in.scaleHeight - in.splitterHeight - 60;
        }
        out.splitter = TwipsRect{60, out.splitterTop, in.scaleWidth - 120, in.splitterHeight};
    }
    out.splitterVisible = out.editorVisible;
    // Without the script view nothing else can take the window: the list
    // shows, even when a splitter pulled above it had hidden it.
    if (!out.editorVisible) out.listVisible = true;

    out.list.left = 60;
    out.list.top = listTop;
    out.list.width = in.scaleWidth - 120;
    out.list.height =
        out.editorVisible ? out.splitterTop - listTop - 20 : in.scaleHeight - listTop - 60;

    if (out.editorVisible) {
        const int editorTop = out.splitterTop + in.splitterHeight + 20;
        // The 180 is the gap of 120 above the console plus the bottom margin of 60.
        out.editor = TwipsRect{60, editorTop, in.scaleWidth - 120,
                               in.scaleHeight - editorTop - in.consoleHeight - 180};
        out.console = TwipsRect{60, in.scaleHeight - in.consoleHeight - 60, in.scaleWidth - 120,
                                in.consoleHeight};
    }
    return out;
}

} // namespace cronsage
