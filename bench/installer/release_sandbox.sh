# Shared by the installer's kill check and benchmark: builds release disks and
# host folders from plain files with zip, and runs the installer headless.
# Source it; BUILD must name a build folder holding the installer and pkunzip.exe.

installer_program() { echo "$BUILD/installer/installer"; }
pkunzip_program() { echo "$BUILD/tools/pkunzip/pkunzip.exe"; }

# make_archive DISK_FOLDER ARCHIVE FILE_FOLDER: every file of FILE_FOLDER, stored flat.
make_archive() {
  (cd "$3" && zip -q -j -X "$1/$2" ./*)
}

# run_installer SANDBOX KEYS [more env assignments...]: drives A (disk 1) and C.
run_installer() {
  local sandbox=$1 keys=$2
  shift 2
  (cd "$sandbox/c" && env -i PATH="$PATH" PC_BACKEND=headless PC_KEYS="$keys" \
    DOS_DRIVE_A="$sandbox/a" DOS_DRIVE_C="$sandbox/c" "$@" "$sandbox/a/INSTALL.EXE" >/dev/null 2>&1)
}
