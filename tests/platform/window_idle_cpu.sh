#!/usr/bin/env bash
# Measures the processor time the window front end uses while it waits for a key: the title
# screen's entry (the cursor blinks) for SECONDS seconds. Prints the figures; not a test.
# Usage: window_idle_cpu.sh path/to/tolvanek [seconds]   (starts Xvfb when DISPLAY is unset)
set -euo pipefail
program=${1:?usage: $0 path/to/tolvanek [seconds]}
seconds=${2:-10}
tick=$(getconf CLK_TCK)

xvfb=""
if [[ -z "${DISPLAY:-}" ]]; then
  exec {ready}<> <(:)
  Xvfb -displayfd "$ready" -screen 0 1400x1000x24 -nolisten tcp &
  xvfb=$!
  read -r -u "$ready" number
  export DISPLAY=":$number"
fi
# SDL's own choice of sound driver, as a person gets it: some start a thread of their own with
# the sound subsystem, which the program starts only at the first bell.

"$program" --window &
pid=$!
stop() {
  kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  true
}
trap stop EXIT
sleep 2  # past start-up and the first picture

cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Every thread's, SDL's own threads among them.
wakeups() { cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
before=$(cpu_ticks)
switches_before=$(wakeups)
sleep "$seconds"
after=$(cpu_ticks)
switches_after=$(wakeups)

used=$((after - before))
threads=$(ls /proc/"$pid"/task | wc -l)
awk -v t="$used" -v hz="$tick" -v s="$seconds" -v w=$((switches_after - switches_before)) \
    -v n="$threads" 'BEGIN {
  printf "waiting for a key for %d s: %.2f s of processor time (%.2f%% of one core), %.1f wake-ups a second in %d threads\n",
         s, t / hz, 100 * t / hz / s, w / s, n
}'
