#!/usr/bin/env bash
# Checks that every room includes only the rooms ARCHITECTURE.md lets it use:
# the layering is enforced here rather than trusted. Tests, benchmarks and
# fuzzers sit on top of everything and are not checked.
#
#   tools/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# room: the rooms it may include besides its own and base/.
declare -A may_use=(
    [base]=""
    [shared]=""
    [script/core]=""
    [script/vbscript]="script/core"
    [script/jscript]="script/core"
    [script/components]="script/core"
    [script]="script/core script/vbscript script/jscript script/components"
    [gui]="shared"
    [manager/editor]=""
    [operations]="shared"
    [backup]="shared"
    [service]="shared script script/core"
    [manager]="manager/editor operations gui shared script script/core"
    [utility]="backup gui shared"
    [ctl]="operations backup shared script script/core"
    [popup]="gui shared"
    [tools]="operations gui shared manager manager/editor script script/core"
)

globs=()
table=""
for r in "${!may_use[@]}"; do
    globs+=("$r/*.cpp" "$r/*.h")
    table+="$r=${may_use[$r]};"
done

# Each include as file:line:target, judged in one awk pass; a room is the
# longest room name that is a folder prefix of a path.
report=$(git ls-files -- "${globs[@]}" | sort -u |
    xargs grep -n -o -E '^\s*#\s*include\s+"[^"]+"' /dev/null |
    awk -F: -v table="$table" '
        function room_of(path,   r, best) {
            best = ""
            for (r in uses)
                if (index(path, r "/") == 1 && length(r) > length(best)) best = r
            return best
        }
        BEGIN {
            n = split(table, rows, ";")
            for (i = 1; i <= n; i++) {
                if (rows[i] == "") continue
                split(rows[i], kv, "=")
                uses[kv[1]] = " " kv[2] " "
            }
        }
        {
            target = $3; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
            from = room_of($1); to = room_of(target)
            if (to == "" || to == from || to == "base") next
            if (index(uses[from], " " to " ") == 0)
                printf "%s:%s: %s/ may not include %s (%s/ is not below it)\n", $1, $2, from, target, to
        }')

faults=0
if [[ -n $report ]]; then
    echo "$report" >&2
    faults=$(wc -l <<<"$report")
fi

if ((faults > 0)); then
    echo "check-layers: $faults include(s) reach a room that is not below" >&2
    exit 1
fi
echo "check-layers: every include stays in its room or below"
