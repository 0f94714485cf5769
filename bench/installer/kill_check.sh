#!/bin/bash
# Kills the installer with SIGKILL at many points of an update and runs it again
# to the end, then compares the host folder with an uninterrupted update:
# the operator's text blocks, module names and disabled state must survive.
#
#   bench/installer/kill_check.sh BUILD_FOLDER [RUNS]
set -u
BUILD=$(realpath "${1:?build folder}")
RUNS=${2:-100}
. "$(dirname "$0")/release_sandbox.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The release: message files, module definitions and plain members.
mkdir -p "$work/files"
printf 'LANGUAGE {English/ANSI}\r\n\r\nBYE1 {Release farewell}\r\n\r\nBYE2 {Second}\r\n' > "$work/files/QELVO.MSG"
printf 'LANGUAGE {English/ANSI}\r\n\r\nHELLO {Release hello}\r\n' > "$work/files/OTHER.MSG"
printf 'Module Name: QELVO Account Actions\r\nLibrary: QELVO\r\n' > "$work/files/QELVO.MDF"
printf 'Module Name: Other Release Name\r\nLibrary: OTHER\r\n' > "$work/files/OTHER.MDF"
for n in $(seq 1 20); do head -c 20000 /dev/urandom > "$work/files/DATA$n.BIN"; done
printf 'Notes\r\n' > "$work/files/QELVO.RLN"

fresh_sandbox() {
  local box=$1
  rm -rf "$box"
  mkdir -p "$box/a" "$box/c/DRUMO"
  cp "$(installer_program)" "$box/a/INSTALL.EXE"
  cp "$(pkunzip_program)" "$box/a/PKUNZIP.EXE"
  printf '1 26 2000000 English/ANSI\r\n' > "$box/a/DISK1.DID"
  make_archive "$box/a" QELVO.ZIP "$work/files"
  # The operator's host: edited texts, a renamed module, a disabled one.
  printf 'LANGUAGE {English/ANSI}\r\n\r\nBYE1 {Operator farewell}\r\n' > "$box/c/DRUMO/QELVO.MSG"
  printf 'LANGUAGE {English/ANSI}\r\n\r\nHELLO {Operator hello}\r\n' > "$box/c/DRUMO/OTHER.MSG"
  printf 'Module Name: Member Services\r\nLibrary: OLD\r\n' > "$box/c/DRUMO/QELVO.MDF"
  printf 'Module Name: Disabled One\r\nLibrary: OLD\r\n' > "$box/c/DRUMO/OTHER.DMD"
  printf 'LNG=English/ANSI\r\n' > "$box/c/DRUMO/NUVARO.CFG"
}

keys='{Enter}{Enter}{Enter}{Down}{Enter}{Esc}'   # UPDATE NEW, then leave the notes
# Work files an interrupted run leaves behind ("nmsg*.new", "nmdf*.new") are
# counted apart: they hold nothing the operator loses.
is_work_file() { [[ $1 =~ ^NM(SG|DF)[0-9]+\.NEW$ ]]; }
listing() {
  (cd "$1/c/DRUMO" && for f in $(ls | grep -v '^CATASTRO.TXT$' | sort); do
    is_work_file "$f" || echo "$f $(md5sum < "$f")"
  done)
}

fresh_sandbox "$work/reference"
start=$(date +%s%N)
run_installer "$work/reference" "$keys" || { echo "the uninterrupted run failed"; exit 1; }
span=${KILL_SPAN_US:-$(( ($(date +%s%N) - start) / 1000 ))}   # microseconds
listing "$work/reference" > "$work/reference.txt"
echo "uninterrupted run: ${span} us; killing at $RUNS points"

failures=0
litter=0
for run in $(seq 1 "$RUNS"); do
  box="$work/run"
  fresh_sandbox "$box"
  delay=$(( span * run / RUNS ))
  # In a process group of its own, so that the kill takes a running
  # pkunzip.exe with it, as a power cut would.
  (cd "$box/c" && exec setsid env -i PATH="$PATH" PC_BACKEND=headless PC_KEYS="$keys" DOS_DRIVE_A="$box/a" \
    DOS_DRIVE_C="$box/c" "$box/a/INSTALL.EXE" >/dev/null 2>&1) &
  child=$!
  sleep "$(printf '0.%06d' "$delay")"
  kill -KILL -- "-$child" 2>/dev/null
  wait "$child" 2>/dev/null
  run_installer "$box" "$keys"
  status=$?
  listing "$box" > "$work/run.txt"
  for f in "$box"/c/DRUMO/*; do is_work_file "$(basename "$f")" && litter=$((litter + 1)); done
  if [ $status -ne 0 ] || ! diff -q "$work/reference.txt" "$work/run.txt" >/dev/null; then
    failures=$((failures + 1))
    echo "kill after ${delay} us: status $status"
    diff "$work/reference.txt" "$work/run.txt" | sed 's/^/    /'
    [ -f "$box/c/DRUMO/CATASTRO.TXT" ] && sed "s/^/    stop: /" "$box/c/DRUMO/CATASTRO.TXT"
    for f in QELVO.MDF OTHER.DMD OTHER.MDF QELVO.MSG; do
      [ -f "$box/c/DRUMO/$f" ] && printf '    %s: %s\n' "$f" "$(tr -d '\r' < "$box/c/DRUMO/$f" | head -3 | tr '\n' '|')"
    done
  fi
done
echo "$failures of $RUNS interrupted runs ended differently; $litter work files left behind"
[ "$failures" -eq 0 ]
