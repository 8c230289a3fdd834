#!/usr/bin/env bash
# Installs the Debian packages a use of the project needs that are not installed yet: as root
# directly, otherwise through sudo. Without either it names the missing packages and the
# command to run, and exits with status 1.
#
#   tools/setup.sh [run|test|web|all]
#
# run:  building and running the program (tools/debian-packages-run.txt);
# test: that and the tests, checks, benchmarks and fuzzers (tools/debian-packages-test.txt);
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
((${#missing[@]})) || exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "tolvanek set-up: these Debian packages are missing: ${missing[*]}" >&2
  echo "tolvanek set-up: install them as root, then run this again:" \
    "apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
