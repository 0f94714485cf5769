#!/bin/bash
# The demo: builds the bundled sample release afresh in build/demo with mkdist,
# maps drive A: to the first disk and C: to a copy of the sample host, and runs
# the installer in this terminal.
#
#   installer/demo.sh [BUILD_FOLDER]     (default build/release)
#
# DEMO_DISKS=one puts every disk into the one folder of drive A:, so that no
# disk is asked for. Otherwise disk 2 waits in build/demo/disks/DISK2: when the
# installer asks for it, copy it into drive A: from another terminal,
#   cp build/demo/disks/DISK2/* build/demo/drive_a/
# and press a key.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build/release}")
DEMO=$(realpath -m build/demo)

for program in "$BUILD/installer/installer" "$BUILD/tools/pkunzip/pkunzip.exe" "$BUILD/tools/mkdist/mkdist"; do
  [ -x "$program" ] || { echo "demo: $program is not built (make build)" >&2; exit 1; }
done

rm -rf "$DEMO"
mkdir -p "$DEMO/drive_c"
one_folder=()
[ "${DEMO_DISKS:-}" = one ] && one_folder=(--one-folder)
"$BUILD/tools/mkdist/mkdist" "${one_folder[@]}" --search "$BUILD/module" --installer "$BUILD/installer/installer" \
  --pkunzip "$BUILD/tools/pkunzip/pkunzip.exe" sample/release/QELVO.DSC "$DEMO/disks"
if [ "${DEMO_DISKS:-}" = one ]; then
  cp -r "$DEMO/disks" "$DEMO/drive_a"
else
  cp -r "$DEMO/disks/DISK1" "$DEMO/drive_a"
fi
cp -r sample/host "$DEMO/drive_c/DRUMO"
# The host's own programs: BBS, which the typed "BBS" starts, and KALMEX.EXE,
# which the compile step's "kalmex quorvane" finds in the host folder.
host_programs=no
if [ -x "$BUILD/host/BBS" ] && [ -x "$BUILD/tools/kalmex/kalmex" ]; then
  host/install_host_programs.sh "$DEMO/drive_c/DRUMO" "$BUILD"
  host_programs=yes
fi
cd "$DEMO/drive_c"
status=0
PC_BACKEND=terminal DOS_DRIVE_A="$DEMO/drive_a" DOS_DRIVE_C="$DEMO/drive_c" \
  DOS_CHILD_OUTPUT="$DEMO/children.log" "$DEMO/drive_a/INSTALL.EXE" || status=$?
echo
echo "The installer ended with status $status. The updated host is $DEMO/drive_c/DRUMO."
if [ "$host_programs" = yes ] && [ "$status" -eq 0 ]; then
  echo "Start the host there as the command interpreter would:  cd $DEMO/drive_c/DRUMO && ./BBS"
fi
exit "$status"
