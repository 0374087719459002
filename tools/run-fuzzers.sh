#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for the given number of seconds each.
set -euo pipefail
build=$1 seconds=$2
shopt -s nullglob
ran=0
for f in "$build"/fuzz/fuzz_*; do
    [[ -x "$f" && -f "$f" ]] || continue
    name=$(basename "$f")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [[ -d fuzz/seeds/$name ]] && seeds=(fuzz/seeds/$name)
    # The language test scripts are the interpreter's best seeds.
    [[ $name == fuzz_vbscript ]] && seeds+=(tests/script/vbs)
    echo "== $name for ${seconds}s"
    "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$corpus" "${seeds[@]}" 2>&1 | tail -n 15
    ran=$((ran + 1))
done
echo "$ran fuzzers ran"
