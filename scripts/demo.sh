#!/usr/bin/env bash
# The demo: a QELVO release made afresh from sample/release with the programs of a
# build, a copy of the sample host folder to update, and the installer run on them
# from A:. In a terminal the installer is yours to drive; without one (CI=true, or
# standard input or output not a terminal) a scripted pass accepts every default
# and leaves the release notes with ESC (PC_KEYS, when set, types other keys).
# Then the summary tells what the run did: where it installed, or that nothing
# was installed. Last, mergemsg --report says what either update mode does to
# each of the sysop's texts.
#
#   scripts/demo.sh [BUILD_FOLDER [INSTALLER ARGUMENT...]]
#
# Any installer argument gives the monochrome display. DOS_FREE_C and the other
# DOS_ and PC_ settings of the environment reach the installer.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
shift $(($# > 0 ? 1 : 0))
installer_arguments=("$@")

demo=$root/build/demo
disks=$demo/disks         # drive A: every disk of the release in one folder
drive_c=$demo/drive_c     # drive C:
host=$drive_c/DRUMO       # C:\DRUMO, the installer's default destination
screens=$demo/screens.txt
keys_left=$demo/keys_left.txt
children=$demo/children.log  # what pkunzip.exe and the compile step print
report=$demo/report          # scratch folder of the merge reports
scripted_keys=${PC_KEYS:-'{Enter}{Enter}{Enter}{Enter}{Esc}'}  # start, source, destination, UPDATE ALL, notes
run_started=$demo/run_started  # made just before the installer starts

for program in installer/installer tools/mkdist/mkdist tools/pkunzip/pkunzip.exe tools/mergemsg/mergemsg module/libqelvo.so; do
  if [ ! -e "$build/$program" ]; then
    echo "demo: $build/$program is missing; run 'make build' first." >&2
    exit 1
  fi
done

make_release() {
  rm -rf "$demo"
  mkdir -p "$drive_c"
  "$build/tools/mkdist/mkdist" --one-folder --search "$build/module" \
    --installer "$build/installer/installer" --pkunzip "$build/tools/pkunzip/pkunzip.exe" \
    "$root/sample/release/QELVO.DSC" "$disks"
  cp -r "$root/sample/host" "$host"
  # A host folder of a built host stand-in has its programs: BBS for the typed
  # start command, KALMEX.EXE for the installer's compile step.
  if [ -x "$build/host/BBS" ] && [ -x "$build/tools/kalmex/kalmex" ] && [ -f "$root/host/install_host_programs.sh" ]; then
    bash "$root/host/install_host_programs.sh" "$host" "$build"
  fi
}

is_interactive() {
  [ "${CI:-}" != true ] && [ -t 0 ] && [ -t 1 ]
}

# The installer as the operator starts it: from A:, with C: holding the host folder.
run_installer() {
  (cd "$drive_c" && exec env DOS_DRIVE_A="$disks" DOS_DRIVE_C="$drive_c" DOS_CHILD_OUTPUT="$children" "$@" \
    "$disks/INSTALL.EXE" ${installer_arguments[@]+"${installer_arguments[@]}"})
}

terminal_command() {
  echo "cd $drive_c && PC_BACKEND=terminal DOS_DRIVE_A=$disks DOS_DRIVE_C=$drive_c" \
    "$disks/INSTALL.EXE" ${installer_arguments[@]+"${installer_arguments[@]}"}
}

# The last screen of a headless run: the glyph rows of the dump's final section.
show_final_screen() {
  awk '/^=== end/ { in_end = 1; rows = 0; next } in_end && rows < 25 { print; rows++ }' "$screens"
}

# The folder the run installed into, empty when it installed nothing. Headless,
# the folder the keys left (BBS and Enter) were meant for: the installer types
# them last, in its destination. In the terminal, which prints those words
# itself, the folder of C: whose files a run that ended well wrote.
installed_folder() {
  local status=$1
  if [ "$backend" = headless ]; then
    if [ -s "$keys_left" ] && [ -n "$(head -n 1 "$keys_left")" ]; then sed -n 2p "$keys_left"; fi
  elif [ "$status" -eq 0 ]; then
    find "$drive_c" -type f -cnewer "$run_started" -printf '%h\n' | sort -u | head -n 1
  fi
}

# C:\NAME for a folder of drive C:.
dos_name() {
  local inside=${1#"$drive_c"}
  inside=${inside#/}
  echo "C:\\${inside//\//\\}"
}

show_result() {
  local status=$1 destination=$2
  echo
  echo "== The installer ended with status $status."
  if [ -z "$destination" ]; then
    if [ "$status" -eq 0 ]; then
      echo "== Nothing was installed: the run was left with ESC before the copy began."
    else
      echo "== The installation stopped before its end."
    fi
  else
    echo "== Installed into $(dos_name "$destination"), the folder $destination:"
    (cd "$destination" && ls -l)
    echo "== QELVO.MDF names the module: $(grep -i '^Module Name:' "$destination/QELVO.MDF" | tr -d '\r')"
  fi
  if [ -s "$children" ]; then
    echo "== What the programs the installer started printed ($children):"
    cat "$children"
  fi
  if [ -z "$destination" ]; then return; fi
  if [ "$destination" -ef "$host" ]; then
    echo "== QELVO.MSG: the operator's old copy (sample/host) against the merged one:"
    if diff -u --strip-trailing-cr --label "old QELVO.MSG" --label "merged QELVO.MSG" \
      "$root/sample/host/QELVO.MSG" "$host/QELVO.MSG"; then
      echo "(no difference: nothing was merged into C:\\DRUMO)"
    fi
  else
    echo "== $(dos_name "$destination") had no QELVO.MSG of an operator to merge: it holds the release's."
  fi
}

# Both update modes on copies of the sysop's QELVO.MSG and the release's, as an
# operator would look before an update: which texts each keeps or replaces.
show_update_reports() {
  mkdir -p "$report"
  cp "$root/sample/host/QELVO.MSG" "$report/INSTALL.MSG"
  cp "$root/sample/release/QELVO.MSG" "$report/RELEASE.MSG"
  echo
  echo "== What each update mode does to the sysop's texts: mergemsg --report in $report"
  local mode arguments
  for mode in "UPDATE NEW" "UPDATE ALL"; do
    arguments=(--report INSTALL.MSG RELEASE.MSG)
    if [ "$mode" = "UPDATE NEW" ]; then arguments+=(UPDNEW.MSG); else arguments+=(UPDALL.MSG English/ANSI); fi
    echo "-- $mode: mergemsg ${arguments[*]}"
    (cd "$report" && env DOS_DRIVE_C="$report" "$build/tools/mergemsg/mergemsg" "${arguments[@]}" 2>&1)
  done
}

# How the host would start where the run installed: on the PC, the keys it left
# in the keyboard buffer start it there.
show_host_hint() {
  local destination=$1
  echo
  echo "== On the PC the command interpreter would now run BBS in $(dos_name "$destination")."
  if [ -x "$destination/BBS" ]; then
    echo "== Start the host in the installed folder, as the typed BBS would:"
    echo "   cd $destination && ./BBS"
    echo "   or give it its command lines as arguments, one each: ./BBS modules \"logon 0 SYSOP\" \"enter 0 IV=YES KG=GOLD\" \"account SYSOP\""
  elif [ -x "$build/host/BBS" ]; then
    echo "== The demo put the host stand-in BBS into C:\\DRUMO only. Put it into $(dos_name "$destination") and start it there:"
    echo "   bash $root/host/install_host_programs.sh $destination $build && cd $destination && ./BBS"
  else
    echo "== The host stand-in BBS is not in this build yet. Once it is, the demo puts it into"
    echo "   C:\\DRUMO and the host starts there with: cd $host && ./BBS"
  fi
}

make_release
echo "== Release disks in $disks (drive A:), host folder $host (C:\\DRUMO)."

status=0
touch "$run_started"
if is_interactive; then
  backend=terminal
  echo "== Running the installer in this terminal (80x25 or larger):"
  echo "   $(terminal_command)"
  # The terminal back end prints the keys left below the final screen itself.
  run_installer PC_BACKEND=terminal || status=$?
else
  backend=headless
  echo "== No terminal here: in one, the demo would run"
  echo "   $(terminal_command)"
  echo "== A scripted headless pass instead, keys $scripted_keys:"
  run_installer PC_BACKEND=headless PC_KEYS="$scripted_keys" PC_DUMP="$screens" PC_KEYS_LEFT="$keys_left" || status=$?
  show_final_screen
fi
destination=$(installed_folder "$status")
show_result "$status" "$destination"
show_update_reports
if [ -n "$destination" ]; then show_host_hint "$destination"; fi
exit "$status"
