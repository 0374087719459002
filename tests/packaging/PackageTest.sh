#!/usr/bin/env bash
# The Debian package: made with cpack, its control fields and file list, the
# utility run from a folder root made with `dpkg -x`, and the maintainer
# scripts run against that extracted copy.
#
#   PackageTest.sh CPACK BUILD_DIR HELP_SOURCE_DIR COMMANDS PROGRAM...
#   (COMMANDS: command=program pairs separated by ";")
set -euo pipefail

cpack=$1
build=$2
help_source=$3
IFS=';' read -r -a commands <<<"$4"
shift 4
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
debs=("$work"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single .deb" >&2; exit 1; }
deb=${debs[0]}
[[ ${deb##*/} == cronsage_*_*.deb ]] || fail "the package file is named ${deb##*/}"

# Control fields.
[[ $(dpkg-deb -f "$deb" Package) == cronsage ]] || fail "the package is not named cronsage"
[[ $(dpkg-deb -f "$deb" Maintainer) =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\>$ ]] ||
    fail "the Maintainer is not a name and an address: $(dpkg-deb -f "$deb" Maintainer)"
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g' | sort >"$work/depends"
for package in libqt6core6 libqt6gui6 libqt6network6 libqt6widgets6 libsqlcipher0 libduktape207 \
    libpcre2-16-0 libsdl2-mixer-2.0-0; do
    grep -qxF "$package" "$work/depends" || fail "Depends lacks $package"
done

# The files: the programs in their private folder and no database, the
# commands as links, the unit, the manual pages, the documentation, the
# launcher and icons.
lib=/usr/lib/cronsage
{
    for program in "${programs[@]}"; do echo "$lib/$program"; done
    for page in "$help_source"/*.htm "$help_source"/*.css; do echo "$lib/Help/${page##*/}"; done
    for pair in "${commands[@]}"; do
        echo "/usr/bin/${pair%%=*} -> ../lib/cronsage/${pair#*=}"
        echo "/usr/share/man/man1/${pair%%=*}.1.gz"
    done
    echo "/usr/lib/systemd/user/cronsage.service"
    echo "/usr/share/bash-completion/completions/cronsagectl"
    echo "/usr/share/doc/cronsage/copyright"
    echo "/usr/share/doc/cronsage/changelog.gz"
    echo "/usr/share/applications/cronsage.desktop"
    for size in 16 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/cronsage.png"; done
    echo "/usr/share/icons/hicolor/scalable/apps/cronsage.svg"
} | sort >"$work/expected"
dpkg-deb -c "$deb" | awk '$1 ~ /^[-l]/ { sub(/^\./, "", $6); $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
    sort >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "the package's files are not the expected ones"

# The utility runs from a folder root made with dpkg -x.
root=$work/root
dpkg -x "$deb" "$root"
"$root$lib/Utility" --help >"$work/utility-help" || fail "Utility --help ended with $?"
head -n 1 "$work/utility-help" | grep -q '^Usage: Utility ' || fail "Utility --help printed no usage"
grep -qxF "Exec=/usr/bin/cronsage" "$root/usr/share/applications/cronsage.desktop" ||
    fail "the packaged launcher does not start /usr/bin/cronsage"
grep -qxF "ExecStart=\"$lib/CronsageSvc\"" "$root/usr/lib/systemd/user/cronsage.service" ||
    fail "the packaged user unit does not start $lib/CronsageSvc"

# The maintainer scripts, pointed at the extracted copy: its programs, a
# folder for the earlier package's /opt/cronsage and one for root's data, a
# unit folder of its own, a stand-in for the systemd runtime folder, and a
# deb-systemd-invoke that only records its calls.
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
    [[ -x $work/control/$script ]] || fail "the package has no executable $script"
done
units=$work/units
old=$work/opt/cronsage
data=$work/var/lib/cronsage
mkdir -p "$units/multi-user.target.wants" "$work/systemd" "$work/bin"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/calls" >"$work/bin/deb-systemd-invoke"
chmod +x "$work/bin/deb-systemd-invoke"
for script in postinst prerm postrm; do
    sed -e "s|^programs=.*|programs='$root$lib'|" \
        -e "s|^old=.*|old='$old'|" \
        -e "s|^data=.*|data='$data'|" \
        -e "s|^unit=.*|unit='$units/CronsageService.service'|" \
        -e "s|^systemd=.*|systemd='$work/systemd'|" "$work/control/$script" >"$work/$script"
done
# The extracted programs' folder is made portable, so that the service's
# "uninstall" below reads no data folder of this machine.
touch "$root$lib/cronsage.mdb"
run_script() { # SCRIPT ARGUMENT
    PATH="$work/bin:$PATH" CRONSAGE_UNIT_DIR="$units" sh "$work/$1" "$2" >>"$work/scripts.log" 2>&1 ||
        fail "$1 $2 ended with $?"
}
unit_of() { # PROGRAM: a unit file as the service's install writes it, enabled
    printf '[Service]\nExecStart="%s"\n' "$1" >"$units/CronsageService.service"
    ln -sf ../CronsageService.service "$units/multi-user.target.wants/CronsageService.service"
}

# A system service of these programs is restarted on an upgrade and removed
# with the package; one of the earlier package's /opt/cronsage is stopped
# and removed at once; one of another folder is left alone: UNIT PROGRAM|
# SCRIPT ARG|EXPECTED CALLS|UNIT LEFT (yes/no), one case a row.
cases=(
    "$root$lib/CronsageSvc|postinst configure|try-restart CronsageService.service|yes"
    "$old/CronsageSvc|postinst configure|stop CronsageService.service|no"
    "/elsewhere/CronsageSvc|postinst configure||yes"
    "$root$lib/CronsageSvc|prerm upgrade||yes"
    "/elsewhere/CronsageSvc|prerm remove||yes"
    "$root$lib/CronsageSvc|prerm remove|stop CronsageService.service|no"
)
for case in "${cases[@]}"; do
    IFS='|' read -r program call expected_calls unit_left <<<"$case"
    rm -f "$work/calls"
    unit_of "$program"
    run_script ${call}
    calls=$(cat "$work/calls" 2>/dev/null || true)
    [[ $calls == "$expected_calls" ]] || fail "$call with a unit for $program: calls '$calls'"
    left=no
    [[ -f $units/CronsageService.service ]] && left=yes
    [[ $left == "$unit_left" ]] || fail "$call with a unit for $program: unit left: $left"
done
rm -f "$units/CronsageService.service" "$units/multi-user.target.wants/CronsageService.service"
rm -f "$root$lib/cronsage.mdb"

# The postinst makes no database.
run_script postinst configure
[[ ! -e $root$lib/cronsage.mdb && ! -e $data ]] || fail "postinst made a database"

# The earlier package's folder: its lock files go, its data stays with a note
# on how to move it, and an empty folder goes.
mkdir -p "$old/Help"
touch "$old/cronsage.mdb" "$old/cronsage.conf" "$old/cronsage-manager.lock" "$old/cronsage-service.lock"
: >"$work/scripts.log"
run_script postinst configure
for kept in cronsage.mdb cronsage.conf; do [[ -f $old/$kept ]] || fail "postinst took $old/$kept"; done
for gone in cronsage-manager.lock cronsage-service.lock Help; do
    [[ ! -e $old/$gone ]] || fail "postinst left $old/$gone"
done
grep -qF "the database of the earlier installation stays in $old/cronsage.mdb" "$work/scripts.log" ||
    fail "postinst did not say where the earlier database stays"
grep -qF ".local/share/cronsage" "$work/scripts.log" || fail "postinst did not say how to move it"
rm -f "$old"/*
run_script postinst configure
[[ ! -e $old ]] || fail "postinst left the empty $old"

# Purging takes the lock files and empty folders, never data.
mkdir -p "$data" "$old"
touch "$data/cronsage.mdb" "$data/cronsage-service.lock" "$data/cronsage-manager.lock" "$old/cronsage-service.lock"
run_script postrm remove
[[ -f $data/cronsage-service.lock ]] || fail "postrm remove took a lock file"
run_script postrm purge
[[ -f $data/cronsage.mdb ]] || fail "postrm purge took root's database"
[[ ! -e $data/cronsage-service.lock && ! -e $data/cronsage-manager.lock ]] || fail "postrm purge left lock files"
[[ ! -e $old ]] || fail "postrm purge left the empty $old"

if ((failures > 0)); then
    cat "$work/scripts.log" >&2
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package OK"
