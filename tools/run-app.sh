#!/usr/bin/env bash
# Lays out the app folder (the build already did) and brings the system up.
set -euo pipefail
app=$1
[[ -f "$app/cronsage.mdb" ]] || { echo "no database in $app: the build did not make it" >&2; exit 1; }
echo "Cronsage is laid out in $app"
# The service starts as the manager and the utility start it: through systemd
# when its unit is installed, otherwise detached with its log in the app folder.
svcctl=$(dirname "$app")/tools/svcctl/cronsage_svcctl
"$svcctl" start "$app"
echo "Service log: $app/cronsage-service.log (stop it with: $svcctl stop $app)"
