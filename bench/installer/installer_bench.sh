#!/bin/bash
# The installer's whole run on a generated release of 3 disks and 300 members,
# 20 of them message files merged into the operator's copies, side by side with
# the work the design cannot avoid (a shell loop running pkunzip.exe once per
# member) and with unzip -o of the same archives; and the peak resident memory.
#
#   bench_installer [ROUNDS]      (built into the build folder's bench/installer)
set -euo pipefail
INSTALLER="@INSTALLER@"
PKUNZIP="@PKUNZIP@"
ROUNDS=${1:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The release: 3 archives of 100 members; the host: 20 edited message files.
mkdir -p "$work/members" "$work/host"
message_file() {  # NAME TEXT: LANGUAGE and 100 options of about 100 bytes
  {
    printf 'LANGUAGE {English/ANSI}\r\n\r\n'
    for option in $(seq 1 100); do
      printf 'OPT%d {%s text of option %d, long enough to be a real text block of a module.}\r\n\r\n' \
        "$option" "$2" "$option"
    done
  } > "$1"
}
member=0
for disk in 1 2 3; do
  mkdir -p "$work/members/$disk"
  for index in $(seq 1 100); do
    member=$((member + 1))
    if [ $((member % 15)) -eq 0 ]; then
      message_file "$work/members/$disk/MSG$member.MSG" "Release"
      message_file "$work/host/MSG$member.MSG" "Operator"
    else
      head -c 8192 /dev/urandom > "$work/members/$disk/FILE$member.BIN"
    fi
  done
done
messages=$(ls "$work/host" | wc -l)
mkdir -p "$work/disks"
for disk in 1 2 3; do
  (cd "$work/members/$disk" && zip -q -X "$work/disks/DISK$disk.ZIP" ./*)
  : > "$work/disks/DISK$disk.DID"
done
printf '3 300 20000000\r\n' > "$work/disks/DISK1.DID"
cp "$INSTALLER" "$work/disks/INSTALL.EXE"
cp "$PKUNZIP" "$work/disks/PKUNZIP.EXE"

fresh_host() {
  rm -rf "$work/c"
  mkdir -p "$work/c/DRUMO"
  cp "$work/host/"* "$work/c/DRUMO/"
}

now() { date +%s%N; }
best=()
measure() {  # NAME COMMAND...: the best of ROUNDS, in milliseconds
  local name=$1 round start elapsed least=
  shift
  for round in $(seq 1 "$ROUNDS"); do
    fresh_host
    start=$(now)
    "$@"
    elapsed=$(( ($(now) - start) / 1000000 ))
    if [ -z "$least" ] || [ "$elapsed" -lt "$least" ]; then least=$elapsed; fi
  done
  best+=("$name=$least")
  printf '%-34s %6d ms\n' "$name" "$least"
}

run_installer() {
  (cd "$work/c" && env -i PATH="$PATH" PC_BACKEND=headless PC_KEYS='{Enter}{Enter}{Enter}' \
    DOS_DRIVE_A="$work/disks" DOS_DRIVE_C="$work/c" "$@" "$work/disks/INSTALL.EXE" >/dev/null 2>&1)
}
installer_run() {
  run_installer
  [ -f "$work/c/DRUMO/MSG15.MSG" ] && ! grep -q CATASTRO <(ls "$work/c/DRUMO")
}
pkunzip_loop() {
  cd "$work/c/DRUMO"
  cp "$work/disks/"DISK*.ZIP "$work/disks/PKUNZIP.EXE" .
  for archive in DISK1.ZIP DISK2.ZIP DISK3.ZIP; do
    for entry in $(unzip -Z1 "$archive"); do ./PKUNZIP.EXE -# -o "$archive" "$entry"; done
  done
  cd - >/dev/null
}
unzip_all() {
  cd "$work/c/DRUMO"
  for archive in "$work/disks/"DISK*.ZIP; do unzip -o -q "$archive"; done
  cd - >/dev/null
}

echo "release: 3 disks, 300 members, $messages message files merged; best of $ROUNDS"
measure "installer (headless, whole run)" installer_run
measure "shell loop, pkunzip.exe per member" pkunzip_loop
measure "unzip -o of the three archives" unzip_all
installer_ms=${best[0]#*=}
loop_ms=${best[1]#*=}
awk -v a="$installer_ms" -v b="$loop_ms" 'BEGIN { printf "installer / pkunzip loop: %.2f (goal: at most 1.30)\n", a / b }'
if [ -x /usr/bin/time ]; then
  fresh_host
  peak=$( { /usr/bin/time -f '%M' bash -c "cd '$work/c' && env -i PATH='$PATH' PC_BACKEND=headless \
    PC_KEYS='{Enter}{Enter}{Enter}' DOS_DRIVE_A='$work/disks' DOS_DRIVE_C='$work/c' \
    '$work/disks/INSTALL.EXE' >/dev/null 2>&1"; } 2>&1 | tail -1)
  echo "peak resident memory of the run's largest process: ${peak} KiB"
fi
