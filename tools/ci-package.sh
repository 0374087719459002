#!/usr/bin/env bash
# The package as a machine and a user meet it (CI, as root, on a fresh
# Debian 12 machine without a systemd session): make it, check it with
# lintian and desktop-file-validate, install it, and as a new user open the
# manager offscreen, let the service run a minutely operation and read its
# history row; then purge the package and remove the user.
#
#   tools/ci-package.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
[[ $(id -u) == 0 ]] || { echo "ci-package: run as root (it installs the package and adds a user)" >&2; exit 1; }

cmake --build "$build" --target package
debs=("$build"/cronsage_*.deb)
deb=$(realpath "${debs[-1]}")
echo "== $deb"

echo "== lintian"
lintian --fail-on error --display-info "$deb" | tee "$build/lintian.txt"

echo "== desktop-file-validate"
work=$(mktemp -d)
user=cronsage-ci-$$
cleanup() {
    if [[ -n ${service_pid:-} ]]; then kill "$service_pid" 2>/dev/null || true; fi
    if [[ -n ${manager_pid:-} ]]; then kill "$manager_pid" 2>/dev/null || true; fi
    if id "$user" >/dev/null 2>&1; then userdel -r "$user" 2>/dev/null || true; fi
    if dpkg-query -W cronsage >/dev/null 2>&1; then apt-get purge -y -qq cronsage >/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
dpkg -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/cronsage.desktop"

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
for command in cronsage cronsage-service cronsage-utility cronsagectl; do
    command -v "$command" >/dev/null || { echo "ci-package: $command is not on the PATH" >&2; exit 1; }
done
[[ ! -e /usr/lib/cronsage/cronsage.mdb ]] || { echo "ci-package: the package made a database" >&2; exit 1; }

echo "== as the user $user"
useradd --create-home --shell /bin/sh "$user"
home=$(getent passwd "$user" | cut -d: -f6)
data=$home/.local/share/cronsage
install -d -m 700 -o "$user" -g "$user" "$home/.runtime"
# A prefix of simple commands, not a function: setpriv and env replace
# themselves by the program, so $! of a background start is the program's pid.
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups
    env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8
    XDG_RUNTIME_DIR="$home/.runtime" QT_QPA_PLATFORM=offscreen)
wait_for() { # SECONDS TEST...: true once the test holds
    local seconds=$1
    shift
    for ((i = 0; i < seconds * 5; i++)); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# The manager, the user's first program, makes the database.
"${as_user[@]}" cronsage >"$work/manager.log" 2>&1 </dev/null &
manager_pid=$!
wait_for 30 test -s "$data/cronsage-manager.lock" ||
    { cat "$work/manager.log"; echo "ci-package: the manager did not start" >&2; exit 1; }
grep -F "Made your Cronsage database $data/cronsage.mdb" "$work/manager.log"
[[ $(stat -c '%a %U' "$data/cronsage.mdb") == "600 $user" ]]

# A minutely operation that runs a program, then the service, detached as
# the user would have it without a systemd session.
sql() { "${as_user[@]}" sqlcipher -batch "$data/cronsage.mdb" "PRAGMA key = 'qzvlopa'; $1"; }
now_date=$(date +%-m/%-d/%Y)
now_time=$(date '+%-I:%M %p')
sql "INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, IncrementInterval,
         ExecuteDate, ExecuteTime, Enabled) VALUES ('ci', 'Run_Program', 1, 0, 1, '$now_date', '$now_time', 1);
     INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue)
         SELECT ID, 1, 3, '/bin/true' FROM Operations WHERE Name = 'ci';
     INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue)
         SELECT ID, 2, 3, '' FROM Operations WHERE Name = 'ci';
     INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue)
         SELECT ID, 3, 4, '0' FROM Operations WHERE Name = 'ci';" >/dev/null
"${as_user[@]}" cronsage-service >"$work/service.log" 2>&1 </dev/null &
service_pid=$!
ran() {
    [[ $(sql "SELECT COUNT(*) FROM RunHistory h JOIN Operations o ON o.ID = h.OperationID
              WHERE o.Name = 'ci' AND h.Outcome = 0;" 2>/dev/null | tail -n 1) -ge 1 ]]
}
if ! wait_for 150 ran; then
    cat "$work/service.log"
    sql "SELECT * FROM RunHistory;" || true
    echo "ci-package: the service ran no minutely operation within 150 s" >&2
    exit 1
fi
echo "the service ran the operation:"
sql "SELECT OperationID, StartedUtc, Outcome, ProcedureText FROM RunHistory;" | grep -vx ok

[[ $(cat "$data/cronsage-service.lock") == "$service_pid" ]] ||
    { echo "ci-package: the service's lock file does not name it" >&2; exit 1; }
kill -TERM "$service_pid" "$manager_pid"
wait "$service_pid" || true
wait "$manager_pid" || true
service_pid='' manager_pid=''
[[ -z $(find /usr/lib/cronsage -newer "$deb" -name 'cronsage*' ! -type d) ]] ||
    { echo "ci-package: data appeared in /usr/lib/cronsage" >&2; exit 1; }

echo "== purge"
apt-get purge -y -qq cronsage >/dev/null
[[ ! -e /usr/lib/cronsage && -f $data/cronsage.mdb ]] ||
    { echo "ci-package: the purge left the programs or took the user's data" >&2; exit 1; }
echo "package check OK"
