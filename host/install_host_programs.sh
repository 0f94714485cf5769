#!/usr/bin/env bash
# Puts the host's programs into a host folder: BBS, started there by the typed
# "BBS", and KALMEX.EXE, which the DOS command interpreter finds there when the
# installer runs "kalmex quorvane".
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: host/install_host_programs.sh HOST_FOLDER [BUILD_FOLDER (default build/release)]" >&2
  exit 2
fi
folder=$1
build=${2:-build/release}
install -m 755 "$build/host/BBS" "$folder/BBS"
install -m 755 "$build/tools/kalmex/kalmex" "$folder/KALMEX.EXE"
