#!/usr/bin/env bash
# Builds the benchmarks with the ci preset and runs each one, every figure beside its anchor:
# the flood fill beside a memset of the same pixels, a PNG dump beside a plain write of the
# picture, the terminal's frame after one key beside a whole conversion and a plain write, a
# design pass (and one of each kind at each tolerance, and a table lookup alone) beside a memset
# of the graphics screen, the headless start-up beside /bin/true, a million Monte Carlo samples
# of a notch on every core and on one beside a memset of their parts, a batch of 10,000 designs
# beside a plain write of the same bytes (and its rows alone beside a copy of them), the
# joint search of a band pass over E192 and E12 and of a notch over E24 and E12 beside as many
# transfer-function evaluations in a plain loop, the terminal's start-up (with and without an
# answer to its device query) beside /bin/true, and the
# window's processor time and wake-ups while it waits at the title; then, where emscripten and
# chromium are installed (tools/setup.sh web), builds the web page and times its key in headless
# Chromium beside the same key on a blank page.
# Usage: tools/bench.sh [seconds for the window's idle measurement, default 10]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-10}

cmake --preset ci >/dev/null
cmake --build --preset ci -j "${JOBS:-6}" >/dev/null
options=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
for bench in graphics_benchmark png_benchmark terminal_frame_benchmark program_benchmark spread_benchmark \
  design_batch_benchmark search_benchmark; do
  echo "== $bench (medians of 5)"
  "build/ci/bench/$bench" "${options[@]}" 2>/dev/null | grep -E '^-|Benchmark|_median'
done
echo "== terminal start-up as a process (medians of 11)"
python3 bench/terminal_startup.py --binary build/ci/tolvanek --runs 11
echo "== window waiting at the title"
bash tests/platform/window_idle_cpu.sh build/ci/tolvanek "$seconds"
echo "== web page: a key from keydown to its drawing in headless Chromium, beside a blank page"
if command -v emcc >/dev/null && command -v chromium >/dev/null; then
  cmake --preset web >/dev/null
  cmake --build --preset web -j "${JOBS:-6}" >/dev/null
  python=/usr/bin/python3  # Debian's, which has Debian's websockets
  [[ -x $python ]] || python=python3
  "$python" bench/web_keys.py --page build/web/tolvanek.html
else
  echo "skipped: no emscripten or chromium (tools/setup.sh web installs them)"
fi
