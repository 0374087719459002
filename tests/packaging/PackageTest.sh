#!/usr/bin/env bash
# The Debian package: made with cpack, its control fields and file list, the
# utility run from a folder root made with `dpkg -x`, and the maintainer
# scripts run against that extracted copy.
#
#   PackageTest.sh CPACK BUILD_DIR HELP_SOURCE_DIR PROGRAM...
set -euo pipefail

cpack=$1
build=$2
help_source=$3
shift 3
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
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g' | sort >"$work/depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libsqlcipher0 libduktape207 \
    libpcre2-16-0 libsdl2-mixer-2.0-0; do
    grep -qxF "$package" "$work/depends" || fail "Depends lacks $package"
done

# The files: the app folder without a database (the installation's own data,
# made by the postinst), and the launcher and icons where desktops look.
app=/opt/cronsage
{
    for program in "${programs[@]}"; do echo "$app/$program"; done
    for page in "$help_source"/*.htm "$help_source"/*.css; do echo "$app/Help/${page##*/}"; done
    echo "/usr/share/applications/cronsage.desktop"
    for size in 16 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/cronsage.png"; done
    echo "/usr/share/icons/hicolor/scalable/apps/cronsage.svg"
} | sort >"$work/expected"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "the package's files are not the expected ones"

# The utility runs from a folder root made with dpkg -x.
root=$work/root
dpkg -x "$deb" "$root"
"$root$app/Utility" --help >"$work/utility-help" || fail "Utility --help ended with $?"
head -n 1 "$work/utility-help" | grep -q '^Usage: Utility ' || fail "Utility --help printed no usage"
grep -qxF "Exec=$app/Cronsage" "$root/usr/share/applications/cronsage.desktop" ||
    fail "the packaged launcher does not start $app/Cronsage"

# The maintainer scripts, pointed at the extracted copy: its app folder, a
# unit folder of its own, a stand-in for the systemd runtime folder, and a
# systemctl that only records its calls.
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
    [[ -x $work/control/$script ]] || fail "the package has no executable $script"
done
units=$work/units
mkdir -p "$units" "$work/systemd" "$work/bin"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/systemctl.calls" >"$work/bin/systemctl"
chmod +x "$work/bin/systemctl"
for script in postinst prerm postrm; do
    sed -e "s|^app=.*|app='$root$app'|" \
        -e "s|^unit=.*|unit='$units/CronsageService.service'|" \
        -e "s|^systemd=.*|systemd='$work/systemd'|" "$work/control/$script" >"$work/$script"
done
run_script() { # SCRIPT ARGUMENT
    PATH="$work/bin:$PATH" CRONSAGE_UNIT_DIR="$units" sh "$work/$1" "$2" >>"$work/scripts.log" 2>&1 ||
        fail "$1 $2 ended with $?"
}
unit_of() { # PROGRAM: a unit file as the service's install writes it
    printf '[Service]\nExecStart="%s"\n' "$1" >"$units/CronsageService.service"
}
db=$root$app/cronsage.mdb

# The first configure makes the database; a second (an upgrade) keeps it.
run_script postinst configure
[[ -f $db && $(stat -c %a "$db") == 600 ]] || fail "postinst made no private database"
before=$(sha256sum <"$db")
run_script postinst configure
[[ $(sha256sum <"$db") == "$before" ]] || fail "a second postinst replaced the database"
env -u DISPLAY -u WAYLAND_DISPLAY "$root$app/Utility" -setupbackup </dev/null || fail "Utility -setupbackup on the made database ended with $?"
[[ -s $root$app/installer.madb ]] || fail "the utility wrote no backup from the extracted folder"

# A system service of this folder is restarted on an upgrade and removed with
# the package; one of another folder is left alone: UNIT PROGRAM|SCRIPT ARG|
# EXPECTED SYSTEMCTL CALLS|UNIT LEFT (yes/no), one case a row.
cases=(
    "$root$app/CronsageSvc|postinst configure|try-restart CronsageService.service|yes"
    "/elsewhere/CronsageSvc|postinst configure||yes"
    "$root$app/CronsageSvc|prerm upgrade||yes"
    "/elsewhere/CronsageSvc|prerm remove||yes"
    "$root$app/CronsageSvc|prerm remove|stop CronsageService.service|no"
)
for case in "${cases[@]}"; do
    IFS='|' read -r program call expected_calls unit_left <<<"$case"
    rm -f "$work/systemctl.calls"
    unit_of "$program"
    run_script ${call}
    calls=$(cat "$work/systemctl.calls" 2>/dev/null || true)
    [[ $calls == "$expected_calls" ]] || fail "$call with a unit for $program: systemctl '$calls'"
    left=no
    [[ -f $units/CronsageService.service ]] && left=yes
    [[ $left == "$unit_left" ]] || fail "$call with a unit for $program: unit left: $left"
done

# Purging takes the installation's data but leaves backups.
echo "DatabasePassword=x" >"$root$app/cronsage.conf"
touch "$root$app/cronsage-service.log" "$root$app/cronsage-20250101-000000.mdb.old"
run_script postrm remove
[[ -f $db ]] || fail "postrm remove took the database"
run_script postrm purge
for gone in cronsage.mdb cronsage.conf cronsage-service.log cronsage-20250101-000000.mdb.old; do
    [[ ! -e $root$app/$gone ]] || fail "postrm purge left $gone"
done
[[ -f $root$app/installer.madb ]] || fail "postrm purge took the backup installer.madb"

if ((failures > 0)); then
    cat "$work/scripts.log" >&2
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package OK"
