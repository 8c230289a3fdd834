#!/usr/bin/env bash
# A failure thrown inside the window front end's module at the results prompt (the test
# build's fault hook): the front end ends as it always does, its window leaves the X server,
# and the program ends with one line and status 1. Exits 77 (skip) without Xvfb or xdotool.
# Usage: window_fault_test.sh PROGRAM FAULT_HOOK_DIR DRIVE_C
set -euo pipefail
usage="usage: $0 program fault-hook-dir drive-c"
program=${1:?$usage}
hooked=${2:?$usage}
drive_c=${3:?$usage}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
  echo "Xvfb or xdotool is not installed: skipped"
  exit 77
}
scratch=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$scratch"' EXIT

# waits_for SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS.
waits_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# A virtual display of its own; Xvfb writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$scratch/display" \
  2>/dev/null &
server=$!
waits_for 10 grep -q . "$scratch/display" || { echo "FAILED: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$scratch/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY

# Under the leak checker: the system's D-Bus library, which SDL loads, keeps what it allocates,
# and the checker's summary of it would be lines on standard error.
printf 'leak:libdbus-1.so\n' >"$scratch/leaks.supp"
export LSAN_OPTIONS="suppressions=$scratch/leaks.supp:print_suppressions=0"

# The program finds its modules beside itself: a copy beside the fault-hook ones.
mkdir "$scratch/run"
cp "$program" "$hooked"/tolvanek-*.so "$scratch/run/"
TOLVANEK_FAULT=error "$scratch/run/tolvanek" --window --drive-c "$drive_c" \
  2>"$scratch/stderr" &
pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^tolvanek$' | head -1)
[[ -n $window ]] || { echo "FAILED: no window named tolvanek"; exit 1; }
xdotool windowfocus --sync "$window"
# The title, a low pass of 1000 Hz at 5 %: the results prompt, where the fault comes.
xdotool key --window "$window" Return 1 Return 1 0 0 0 Return 5 Return
gone() { ! kill -0 "$pid" 2>/dev/null; }
waits_for 10 gone || { kill -9 "$pid"; echo "FAILED: the program did not end"; exit 1; }
set +e
wait "$pid"
status=$?
set -e
failures=0
expected="tolvanek: the fault hook failed at the results prompt"
[[ $status -eq 1 ]] || { echo "FAILED: status $status, not 1"; failures=1; }
[[ $(cat "$scratch/stderr") == "$expected" ]] || {
  echo "FAILED: standard error is not the one line '$expected':"
  cat "$scratch/stderr"
  failures=1
}
if xdotool search --name '^tolvanek$' >/dev/null 2>&1; then
  echo "FAILED: the window is still on the X server"
  failures=1
fi
((failures == 0)) && echo "window fault: all checks passed"
exit "$failures"
