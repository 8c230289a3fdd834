#!/usr/bin/env bash
# Installs the Debian packages a use of the project needs that are not installed yet: as root
# directly, otherwise through sudo. Without either it names the missing packages and the
# command to run, and exits with status 1. For the tests it then installs their npm packages
# from the lock file of tests/command/kicad_reader (the KiCad file parser that reads the design
# command's schematics back), again only when they are not installed as locked.
#
#   tools/setup.sh [run|test|web|all]
#
# run:  building and running the program (tools/debian-packages-run.txt);
# test: that and the tests, checks, benchmarks and fuzzers (tools/debian-packages-test.txt, and
#       the npm packages);
# web:  that of run and the web page (tools/debian-packages-web.txt);
# all:  every list, the default.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($# <= 1)) || {
  echo "tolvanek set-up: give one of run, test, web or all" >&2
  exit 2
}
use=${1:-all}
case $use in
  run) lists=(run) ;;
  test) lists=(run test) ;;
  web) lists=(run web) ;;
  all) lists=(run test web) ;;
  *)
    echo "tolvanek set-up: \"$use\" is not one of run, test, web or all" >&2
    exit 2
    ;;
esac
wanted=()
for list in "${lists[@]}"; do
  mapfile -t -O "${#wanted[@]}" wanted < <(grep -v '^\s*#' "$here/debian-packages-$list.txt" |
    sed '/^\s*$/d')
done
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

# as_root: the command prefix that runs a command as root; without one, the packages named and
# the command to install them, status 1.
find_root() {
  if [[ $(id -u) -eq 0 ]]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "tolvanek set-up: these Debian packages are missing: $*" >&2
    echo "tolvanek set-up: install them as root, then run this again:" \
      "apt-get update && apt-get install --no-install-recommends $*" >&2
    exit 1
  fi
}

install_debian() {
  find_root "$@"
  echo "Installing: $*"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    "$@"
}

((${#missing[@]} == 0)) || install_debian "${missing[@]}"

# The tests' npm packages, as their lock file has them; the lock file kept beside them once
# installed says that they are.
reader=$(dirname "$here")/tests/command/kicad_reader
if [[ $use == test || $use == all ]] && [[ -f $reader/package-lock.json ]]; then
  # npm comes with Debian's nodejs in its own package, with other builds of nodejs inside it.
  command -v npm >/dev/null 2>&1 || install_debian npm
  if ! cmp -s "$reader/package-lock.json" "$reader/node_modules/.tolvanek-installed-lock.json"; then
    echo "Installing the tests' npm packages in $reader"
    (cd "$reader" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$reader/package-lock.json" "$reader/node_modules/.tolvanek-installed-lock.json"
  fi
fi
