#!/usr/bin/env bash
# Checks that the C++ lines changed since a base commit follow .clang-format.
# Only the changed lines (and the include blocks they touch) are looked at,
# so the check never fails on old code a change did not touch.
#
#   tools/check-format.sh [BASE]
#
# BASE defaults to CRONSAGE_FORMAT_BASE, else HEAD~1: the last commit, or
# everything a merge brought in. CI on a branch passes the merge base with the
# main branch to check the whole branch.
set -euo pipefail
cd "$(dirname "$0")/.."

base="${1:-${CRONSAGE_FORMAT_BASE:-HEAD~1}}"
if ! git rev-parse --verify --quiet "${base}^{commit}" >/dev/null; then
    if [[ $# -gt 0 || -n "${CRONSAGE_FORMAT_BASE:-}" ]]; then
        echo "check-format: no commit '${base}'" >&2
        exit 2
    fi
    if [[ $(git rev-parse --is-shallow-repository) == true ]]; then
        echo "check-format: ${base} is not in this shallow clone; fetch at least two commits" >&2
        exit 2
    fi
    # The first commit: every line of it is new.
    base=$(git hash-object -t tree /dev/null)
fi

for tool in git-clang-format clang-format; do
    command -v "$tool" >/dev/null || { echo "check-format: $tool is not installed" >&2; exit 2; }
done

# JavaScript and other files clang-format knows are not ours to format.
changes=$(git clang-format --diff --extensions c,cc,cpp,cxx,h,hh,hpp,hxx "$base" HEAD -- 2>&1) || {
    echo "$changes" >&2
    exit 2
}
if [[ "$changes" == diff* ]]; then
    echo "$changes"
    echo >&2
    echo "check-format: the lines above changed since ${base} do not follow .clang-format;" >&2
    echo "run 'git clang-format ${base}' and commit the result." >&2
    exit 1
fi
echo "check-format: changed C++ lines since ${base} follow .clang-format."
