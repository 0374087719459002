#!/usr/bin/env bash
# Brings up the app folder the build laid out: starts the service the way the
# manager and the utility do (through systemd when its unit is installed,
# otherwise detached with its log in the app folder), then opens the manager
# when there is a desktop to show it on.
set -euo pipefail
app=$1
[[ -f "$app/cronsage.mdb" ]] || { echo "no database in $app: the build did not make it" >&2; exit 1; }
echo "Cronsage is laid out in $app"
"$app/Utility" -start
echo "The service runs; its log is $app/cronsage-service.log (stop it with: $app/Utility -stop)"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    echo "Opening the manager; close its window to get this terminal back"
    exec "$app/Cronsage"
fi
echo "No desktop here (neither DISPLAY nor WAYLAND_DISPLAY is set): open the manager"
echo "from a desktop session with: $app/Cronsage"
