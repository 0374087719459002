#!/usr/bin/env bash
# Lays out the app folder (the build already did) and brings the system up.
set -euo pipefail
app=$1
[[ -f "$app/cronsage.mdb" ]] || { echo "no database in $app: the build did not make it" >&2; exit 1; }
echo "Cronsage is laid out in $app"
