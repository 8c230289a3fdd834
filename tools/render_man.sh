#!/usr/bin/env bash
# Renders the manual page as man shows it in 80 columns into docs/tolvanek.1.txt, the copy the
# docs link to (tests/packaging/docs_agree_test.py checks that it is in step):
#
#   tools/render_man.sh [--stdout]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
render() { LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -l "$top/packaging/tolvanek.1"; }
if [[ ${1:-} == --stdout ]]; then
  render
else
  render >"$top/docs/tolvanek.1.txt"
fi
