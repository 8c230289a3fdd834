#!/usr/bin/env bash
# The terminal and window front ends are modules the program loads when it starts them:
# installed, the program finds them; without them, or with one that is not the module it
# expects, it says so in one line with status 1; and a headless run maps none of their
# libraries.
# Usage: front_end_modules_test.sh BUILD_DIR PROGRAM CMAKE ODD_MODULES_DIR
set -euo pipefail
usage="usage: $0 build-dir program cmake odd-modules-dir"
build=${1:?$usage}
program=${2:?$usage}
cmake=${3:?$usage}
odd=${4:?$usage}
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

# A module that is not the one expected: swapped for the other front end, of another interface
# version, left from the first interface, not a shared object at all. One line naming the file
# and what was expected, status 1, and nothing started.
mkdir -p "$scratch/odd"
cp "$program" "$scratch/odd/"
# refused NAME MODULE-FILE FRONT-END REASON
refused() {
  local file="$scratch/odd/tolvanek-$3.so"
  rm -f "$scratch"/odd/*.so
  cp "$2" "$file"
  run "$scratch/odd/tolvanek" --"$3"
  expect_line "$1" "tolvanek: cannot load the $3 front end: $file $4"
}
refused "window as terminal" "$build/tolvanek-window.so" terminal \
  "holds the window front end, and this program expects the terminal front end there"
refused "terminal as window" "$build/tolvanek-terminal.so" window \
  "holds the terminal front end, and this program expects the window front end there"
refused "newer interface" "$odd/tolvanek-newer.so" terminal \
  "is a front-end module of interface version "
refused "first interface" "$odd/tolvanek-older.so" window \
  "is not a front-end module of this program (it has no tolvanek_front_end_module)"
printf 'not a module\n' >"$scratch/junk.so"
rm -f "$scratch"/odd/*.so
cp "$scratch/junk.so" "$scratch/odd/tolvanek-terminal.so"
run "$scratch/odd/tolvanek" --terminal
expect_line "not a shared object" \
  "tolvanek: cannot load the terminal front end: $scratch/odd/tolvanek-terminal.so: "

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
