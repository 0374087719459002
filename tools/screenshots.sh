#!/usr/bin/env bash
# Pictures of the manager's main window for a person to look at: builds the
# screenshot walk, prepares a fresh app folder with a few operations and runs
# the walk under Xvfb, which writes one PNG per window state.
#
# Usage: tools/screenshots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build, BUILD_DIR/screenshots)
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots}
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
cmake --build "$build" --target manager_screens
app=$(mktemp -d)
trap 'rm -rf "$app"' EXIT
mkdir -p "$out"
# No session bus or desktop settings: the pictures show Qt's own look.
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x720x24" "$build/tools/screenshots/manager_screens" "$app" "$out"
# The main window and the wizard's schedule page at twice the scale (on a
# screen twice as large), and the main window in a dark palette.
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 \
    xvfb-run -a -s "-screen 0 2048x1440x24" "$build/tools/screenshots/manager_screens" "$app" "$out" scaled
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x720x24" "$build/tools/screenshots/manager_screens" "$app" "$out" dark
# A help page as a browser shows it, when a headless Chromium is at hand.
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -n "$browser" ] && [ -f "$build/app/Help/index.htm" ]; then
    page="file://$(cd "$build/app/Help" && pwd)/index.htm"
    "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1024,900 \
        --screenshot="$(cd "$out" && pwd)/help-index.png" "$page" 2>/dev/null ||
        echo "the help page could not be rendered" >&2
fi
echo "Look at the pictures in $out"
