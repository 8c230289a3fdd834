#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program alone (no tests, no benchmarks) and
# starts it. Arguments go to tolvanek.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" run >&2  # the packages to build and run it, no more
cmake --preset release -S "$top" >/dev/null
cmake --build "$top/build/release" --target tolvanek >&2  # standard output is the program's
exec "$top/build/release/tolvanek" "$@"
