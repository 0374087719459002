#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the files with their modes, the
# commands, the user unit and the launcher; then the installed programs run
# from the prefix made read-only, by a user whose HOME and XDG folders are
# temporary: the data appears in that user's data folder and nowhere else.
# Run as root, the programs run as the unprivileged user nobody, since root's
# data folder is /var/lib/cronsage.
#
#   InstallTest.sh CMAKE BUILD_DIR HELP_SOURCE_DIR COMMANDS PROGRAM...
#   (COMMANDS: command=program pairs separated by ";")
set -euo pipefail

cmake=$1
build=$2
help_source=$3
IFS=';' read -r -a commands <<<"$4"
shift 4
programs=("$@")

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# install DESTDIR PREFIX [cmake --install options...]
install_into() {
    local destdir=$1 prefix=$2
    shift 2
    if ! DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" "$@" >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        return 1
    fi
}

prefix=$work/prefix
install_into "" "$prefix"
lib=$prefix/lib/cronsage

# The whole file list with modes: programs executable, no database.
{
    for program in "${programs[@]}"; do echo "755 lib/cronsage/$program"; done
    for page in "$help_source"/*.htm "$help_source"/*.css; do echo "644 lib/cronsage/Help/${page##*/}"; done
    for pair in "${commands[@]}"; do echo "644 share/man/man1/${pair%%=*}.1.gz"; done
    echo "644 lib/systemd/user/cronsage.service"
    echo "644 share/bash-completion/completions/cronsagectl"
    echo "644 share/applications/cronsage.desktop"
    for size in 16 32 48 64 128 256; do echo "644 share/icons/hicolor/${size}x${size}/apps/cronsage.png"; done
    echo "644 share/icons/hicolor/scalable/apps/cronsage.svg"
} | sort -k2 >"$work/expected"
(cd "$prefix" && find . -type f -printf '%m %P\n' | sort -k2) >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "the installed files are not the expected ones"

# The commands: relative links into the programs' folder.
for pair in "${commands[@]}"; do
    command=${pair%%=*} program=${pair#*=}
    [[ $(readlink "$prefix/bin/$command") == "../lib/cronsage/$program" ]] ||
        fail "bin/$command does not lead to $program"
done

# The completion offers the commands and, after one that names an operation,
# the operations' names from the installed cronsagectl.
completion=$prefix/share/bash-completion/completions/cronsagectl
offered=$(PATH="$prefix/bin:$PATH" bash -c '
    source "$1"
    COMP_WORDS=(cronsagectl hi); COMP_CWORD=1; _cronsagectl; echo "${COMPREPLY[*]}"
    COMP_WORDS=(cronsagectl add Job --every 5 ""); COMP_CWORD=5; _cronsagectl; echo "${COMPREPLY[*]}"
' completion "$completion")
[[ $offered == $'history\nminutes hours days' ]] || fail "the completion offered: $offered"

# The user unit starts the installed service, written as the service writes it.
grep -qxF "ExecStart=\"$lib/CronsageSvc\"" "$prefix/lib/systemd/user/cronsage.service" ||
    fail "the user unit does not start $lib/CronsageSvc"

# The launcher starts the installed manager.
desktop=$prefix/share/applications/cronsage.desktop
for line in "Type=Application" "Name=Cronsage" "Exec=$prefix/bin/cronsage" "TryExec=$prefix/bin/cronsage" \
    "Icon=cronsage" "Categories=Utility;" "Terminal=false"; do
    grep -qxF "$line" "$desktop" || fail "the launcher lacks the line $line"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "the launcher does not validate"
fi

# The manual pages name no folder of this build.
for pair in "${commands[@]}"; do
    page=$prefix/share/man/man1/${pair%%=*}.1.gz
    if zcat "$page" | grep -qF "$build"; then fail "${page##*/} names the build folder"; fi
done

# The programs of the read-only prefix, run by a user of temporary folders.
home=$work/home
mkdir -p "$home/runtime" "$work/cwd"
chmod 700 "$home/runtime"
as_user=()
if [[ $(id -u) == 0 ]]; then
    chown -R 65534:65534 "$home" "$work/cwd"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod -R a-w "$prefix"
user_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8)
run_user() { # COMMAND ARGUMENT...: in the temporary working folder
    (cd "$work/cwd" && "${as_user[@]}" "${user_env[@]}" "$@")
}
data=$home/data/cronsage
before=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort | sha256sum)

help_out=$(run_user "$prefix/bin/cronsage-utility" --help)
grep -qxF "Data folder: $data/" <<<"$help_out" || fail "cronsage-utility --help names no data folder $data/"
grep -qxF "Settings:    $home/config/cronsage/cronsage.conf" <<<"$help_out" ||
    fail "cronsage-utility --help names no settings file"

run_user "$prefix/bin/cronsagectl" calendar --base-time=2027-01-01T00:00:00Z 'daily UTC' |
    grep -qx '2027-01-02T00:00:00+00:00' || fail "cronsagectl calendar"

# The utility makes the database, says so once, and backs up and restores.
run_user "$prefix/bin/cronsage-utility" -setupbackup </dev/null >"$work/utility.out" 2>&1 ||
    fail "cronsage-utility -setupbackup ended with $?: $(cat "$work/utility.out")"
grep -qF "Made your Cronsage database $data/cronsage.mdb" "$work/utility.out" ||
    fail "the first program did not say it made the database"
[[ $(stat -c %a "$data/cronsage.mdb" 2>/dev/null) == 600 ]] || fail "no private database in $data"
[[ $(stat -c %a "$data/installer.madb" 2>/dev/null) == 600 ]] || fail "no private backup in $data"
run_user "$prefix/bin/cronsage-utility" -setuprestore </dev/null >"$work/utility.out" 2>&1 ||
    fail "cronsage-utility -setuprestore ended with $?: $(cat "$work/utility.out")"
if grep -qF "Made your" "$work/utility.out"; then fail "the database was made twice"; fi

# The service runs on the user's database until it is told to stop.
run_user "$prefix/bin/cronsage-service" </dev/null >"$work/service.out" 2>&1 &
service=$!
for _ in $(seq 100); do
    [[ -s $data/cronsage-service.lock ]] && break
    sleep 0.1
done
[[ -s $data/cronsage-service.lock ]] || fail "the service holds no lock in $data: $(cat "$work/service.out")"
# The lock file names the service's own process (the job is its shell); it
# is told to stop once it handles SIGTERM, that is once it runs.
service_pid=$(cat "$data/cronsage-service.lock")
handles_term() { (($(printf '%d' "0x$(awk '/^SigCgt:/ { print $2 }' "/proc/$service_pid/status")") & (1 << 14))); }
for _ in $(seq 100); do
    handles_term 2>/dev/null && break
    sleep 0.1
done
kill -TERM "$service_pid" 2>/dev/null || kill -TERM "$service"
wait "$service" || fail "the service ended with $? after SIGTERM: $(cat "$work/service.out")"

# The manager opens offscreen on the same database.
run_user timeout -s TERM 5 "$prefix/bin/cronsage" >"$work/manager.out" 2>&1 || true
[[ -f $data/cronsage-manager.lock ]] || fail "the manager made no lock in $data: $(cat "$work/manager.out")"
if grep -q "^Cronsage: " "$work/manager.out"; then fail "the manager said: $(cat "$work/manager.out")"; fi

# The data and nowhere else: the data folder, the Qt settings of the
# manager's columns under the config folder, caches.
(cd "$home" && find . -type f ! -path './cache/*' | sort) >"$work/made"
grep -vE '^\./data/cronsage/(cronsage\.mdb|cronsage\.mdb-wal|cronsage\.mdb-shm|installer\.madb|cronsage-(service|manager)\.lock)$' \
    "$work/made" | grep -vE '^\./config/Cronsage/' >"$work/elsewhere" || true
[[ ! -s $work/elsewhere ]] || fail "files outside the data folder: $(tr '\n' ' ' <"$work/elsewhere")"
[[ -z $(ls -A "$work/cwd") ]] || fail "files in the working folder: $(ls -A "$work/cwd")"
after=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort | sha256sum)
[[ $before == "$after" ]] || fail "the prefix changed"
chmod -R u+w "$prefix"

# The launcher's Exec line for prefixes with characters a command line or a
# desktop entry reads specially: PREFIX|EXPECTED EXEC LINE, one case a row.
exec_cases=(
    '/srv/my apps/cronsage|Exec="/srv/my apps/cronsage/bin/cronsage"'
    '/srv/100%/cronsage|Exec=/srv/100%%/cronsage/bin/cronsage'
    '/srv/$cron/sage|Exec="/srv/\\$cron/sage/bin/cronsage"'
    '/srv/"quoted"/sage|Exec="/srv/\\"quoted\\"/sage/bin/cronsage"'
)
row=0
for case in "${exec_cases[@]}"; do
    case_prefix=${case%%|*}
    expected=${case#*|}
    row=$((row + 1))
    install_into "$work/exec$row" "$case_prefix" --component Desktop
    file="$work/exec$row$case_prefix/share/applications/cronsage.desktop"
    actual=$(grep '^Exec=' "$file" || true)
    [[ $actual == "$expected" ]] || fail "prefix $case_prefix: $actual, expected $expected"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate --no-hints "$file" || fail "prefix $case_prefix: the launcher does not validate"
    fi
done

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install layout OK"
