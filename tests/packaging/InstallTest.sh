#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR: the files of the app folder and
# of share/ with their modes, the launcher, the installed programs running
# from there, a second install that keeps the database, and the launcher's
# Exec line for prefixes that need quoting.
#
#   InstallTest.sh CMAKE BUILD_DIR HELP_SOURCE_DIR PROGRAM...
set -euo pipefail

cmake=$1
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

# install DESTDIR PREFIX [cmake --install options...]
install_into() {
    local destdir=$1 prefix=$2
    shift 2
    if ! DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" "$@" >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        return 1
    fi
}

prefix=/opt/cronsage
root=$work/root
app=$root$prefix
install_into "$root" "$prefix"

# The whole file list with modes: programs executable, the database private.
{
    for program in "${programs[@]}"; do echo "755 $program"; done
    echo "600 cronsage.mdb"
    for page in "$help_source"/*.htm "$help_source"/*.css; do echo "644 Help/${page##*/}"; done
    echo "644 share/applications/cronsage.desktop"
    for size in 16 32 48 64 128 256; do echo "644 share/icons/hicolor/${size}x${size}/apps/cronsage.png"; done
    echo "644 share/icons/hicolor/scalable/apps/cronsage.svg"
} | sort -k2 >"$work/expected"
(cd "$root" && find . -type f -printf '%m %P\n' | sed "s|^\([0-7]*\) ${prefix#/}/|\1 |" | sort -k2) >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "the installed files are not the expected ones"

for page in "$help_source"/*.htm "$help_source"/*.css; do
    cmp -s "$page" "$app/Help/${page##*/}" || fail "Help/${page##*/} differs from its source"
done

# The launcher starts the installed manager and shows the installed icon.
desktop=$app/share/applications/cronsage.desktop
for line in "Type=Application" "Name=Cronsage" "Exec=$prefix/Cronsage" "TryExec=$prefix/Cronsage" \
    "Icon=cronsage" "Categories=System;Utility;" "Terminal=false"; do
    grep -qxF "$line" "$desktop" || fail "the launcher lacks the line $line"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate --no-hints "$desktop" || fail "the launcher does not validate"
fi

# The installed programs run from where they were put.
"$app/Utility" --help | head -n 1 | grep -q '^Usage: Utility ' || fail "Utility --help"
"$app/cronsagectl" calendar --base-time=2027-01-01T00:00:00Z 'daily UTC' | grep -qx '2027-01-02T00:00:00+00:00' ||
    fail "cronsagectl calendar"
help_line=$("$app/CronsageSvc" --help | grep '^Help pages: ' || true)
[[ $help_line == "Help pages: $app/Help/index.htm" ]] || fail "CronsageSvc --help names '$help_line'"
[[ -f ${help_line#Help pages: } ]] || fail "the help pages CronsageSvc names do not exist"

# Installing again over an installation keeps its database.
before=$(sha256sum <"$app/cronsage.mdb")
install_into "$root" "$prefix"
[[ $(sha256sum <"$app/cronsage.mdb") == "$before" ]] || fail "a second install replaced the database"
grep -q "Keeping the database" "$work/install.log" || fail "the second install did not say it kept the database"

# The launcher's Exec line for prefixes with characters a command line or a
# desktop entry reads specially: PREFIX|EXPECTED EXEC LINE, one case a row.
exec_cases=(
    '/srv/my apps/cronsage|Exec="/srv/my apps/cronsage/Cronsage"'
    '/srv/100%/cronsage|Exec=/srv/100%%/cronsage/Cronsage'
    '/srv/$cron/sage|Exec="/srv/\\$cron/sage/Cronsage"'
    '/srv/"quoted"/sage|Exec="/srv/\\"quoted\\"/sage/Cronsage"'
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
