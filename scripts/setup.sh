#!/usr/bin/env bash
# Installs the Debian packages that one make target needs, where they are
# missing. As root it runs apt-get; otherwise it prints the command and stops.
#
#   scripts/setup.sh demo|test|fuzz|bench|package
#
#   demo     the release build and the demo (make, make demo, make install)
#   test     the test build and its tests (make test)
#   fuzz     the libFuzzer targets: clang and the runtime of its own version
#   bench    the benchmarks
#   package  the Debian package (make package)
set -euo pipefail

usage() {
  echo "usage: scripts/setup.sh demo|test|fuzz|bench|package" >&2
  exit 2
}
[ $# -eq 1 ] || usage

build=(cmake ninja-build g++ libzip-dev zlib1g-dev libsqlite3-dev libedit-dev)
# help2man makes the installed programs' man pages from their --help and
# --version (make, make install, make package, and the test of the package).
case $1 in
  demo) packages=("${build[@]}" help2man) ;;
  # dpkg-dev and file: the test of the package builds one (dpkg-shlibdeps).
  test) packages=("${build[@]}" help2man libgtest-dev libgmock-dev tmux dpkg-dev file) ;;
  fuzz) packages=("${build[@]}" clang) ;;
  bench) packages=("${build[@]}" libbenchmark-dev unzip) ;;
  package) packages=("${build[@]}" help2man dpkg-dev file) ;;
  *) usage ;;
esac

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

updated=false
install_missing() {
  local missing=() package
  for package in "$@"; do
    is_installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them with:  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$updated" = false ]; then
    apt-get update -qq
    updated=true
  fi
  apt-get install -y -qq "${missing[@]}"
}

# The sanitizer and fuzzer runtime of the clang that is installed, named by
# clang's major version: libclang-rt-NN-dev from clang 14 on, before it
# Debian kept it in libclang-common-NN-dev.
clang_runtime_package() {
  local major
  major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  if [ -z "$major" ]; then
    echo "setup: cannot read the version of clang from 'clang --version'" >&2
    exit 1
  fi
  if [ "$major" -ge 14 ]; then
    echo "libclang-rt-$major-dev"
  else
    echo "libclang-common-$major-dev"
  fi
}

install_missing "${packages[@]}"
if [ "$1" = fuzz ]; then
  runtime=$(clang_runtime_package)
  install_missing "$runtime"
fi
