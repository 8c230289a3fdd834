#!/usr/bin/env bash
# The terminal and window front ends are modules the program loads when it starts them:
# installed, the program finds them; without them it says so in one line with status 1; and a
# headless run maps none of their libraries.
# Usage: front_end_modules_test.sh BUILD_DIR PROGRAM [CMAKE]
set -euo pipefail
build=${1:?usage: $0 build-dir program [cmake]}
program=${2:?usage: $0 build-dir program [cmake]}
cmake=${3:-cmake}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs the rest of the line with no display and no terminal; sets output and status.
run() {
  set +e
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$@" \
    </dev/null 2>&1)
  status=$?
  set -e
}

# expect_line NAME PREFIX: the output is one line that starts with PREFIX, the status 1.
expect_line() {
  [[ $status -eq 1 ]] || fail "$1: status $status, not 1"
  [[ $(printf '%s\n' "$output" | wc -l) -eq 1 ]] || fail "$1: more than one line: $output"
  [[ $output == "$2"* ]] || fail "$1: $output"
}

# Installed into a prefix of its own, the program finds its modules and its tables.
"$cmake" --install "$build" --prefix "$scratch/prefix" >/dev/null
installed="$scratch/prefix/bin/tolvanek"
run "$installed" --window
expect_line "installed window" "tolvanek: cannot open a window: no display ("
run "$installed" --terminal
expect_line "installed terminal" "tolvanek: standard input and output must be a terminal"
printf '\n5\n' >"$scratch/quit.keys"
run "$installed" --headless --keys "$scratch/quit.keys" --dump "$scratch/dump"
[[ $status -eq 0 ]] || fail "installed headless run: status $status: $output"

# A program without its modules beside it or in ../lib/tolvanek.
mkdir -p "$scratch/alone/bin"
cp "$program" "$scratch/alone/bin/"
for name in terminal window; do
  run "$scratch/alone/bin/tolvanek" --"$name"
  expect_line "no $name module" "tolvanek: the $name front end is missing: no tolvanek-$name.so in"
done

# The loader's own record of every shared object it maps, those of a module among them.
libraries='lib(SDL2|chafa|ncurses|tinfo)'
run env LD_DEBUG=files "$program" --headless --keys "$scratch/quit.keys"
if grep -E "file=$libraries" <<<"$output"; then fail "a headless run maps a front end's library"; fi
run env LD_DEBUG=files "$program" --window
grep -qE "file=libSDL2" <<<"$output" || fail "the window's module maps no SDL2: $output"

if ((failures > 0)); then
  echo "0 passed, $failures failed"
  exit 1
fi
echo "front-end modules: all checks passed"
