#!/usr/bin/env bash
# Runs one libFuzzer target of the fuzz build for FUZZ_SECONDS (default 60),
# keeping its corpus under build/fuzz-corpus/NAME.
set -euo pipefail
name=${1:?usage: scripts/fuzz.sh FUZZER_NAME}
seconds=${FUZZ_SECONDS:-60}
program=$(find build/fuzz -type f -name "$name" -perm -u+x | head -n 1)
[ -n "$program" ] || { echo "No fuzzer named $name in build/fuzz (run make fuzz first)." >&2; exit 1; }
corpus=build/fuzz-corpus/$name
mkdir -p "$corpus"
seeds=$(dirname "$0")/../fuzz/seeds/$name
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
exec "$program" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
