#!/usr/bin/env bash
# Runs one libFuzzer target of the fuzz build (make fuzz) for FUZZ_SECONDS
# (default 60), keeping its corpus under build/fuzz-corpus/NAME; further
# arguments go to libFuzzer (-close_fd_mask=0 shows the program's own messages).
# Works from any folder.
#
#   FUZZ_SECONDS=600 scripts/fuzz.sh NAME [LIBFUZZER-FLAG...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The targets, as the fuzz folders declare them.
targets=$(sed -n 's/^[[:space:]]*qelvo_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' "$root"/fuzz/*/CMakeLists.txt | sort)
name=${1:-}
if [ -z "$name" ] || ! grep -qxF -- "$name" <<<"$targets"; then
  [ -z "$name" ] || echo "fuzz.sh: there is no fuzz target named $name" >&2
  echo "usage: [FUZZ_SECONDS=N] scripts/fuzz.sh NAME [LIBFUZZER-FLAG...]; the targets:" >&2
  sed 's/^/  /' <<<"$targets" >&2
  exit 2
fi
shift
seconds=${FUZZ_SECONDS:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: FUZZ_SECONDS=$seconds is not a whole number of seconds" >&2
  exit 2
fi
program=$(find "$root/build/fuzz" -type f -name "$name" -perm -u+x 2>/dev/null | head -n 1 || true)
if [ -z "$program" ]; then
  echo "fuzz.sh: $name is not built in $root/build/fuzz: run make fuzz first" >&2
  exit 1
fi
corpus=$root/build/fuzz-corpus/$name
mkdir -p "$corpus"
seeds=$root/fuzz/seeds/$name
if [ -d "$seeds" ]; then
  cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
fi
exec "$program" -max_total_time="$seconds" -print_final_stats=1 "$@" "$corpus"
