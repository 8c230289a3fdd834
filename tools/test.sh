#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, then checks the formatting and that every include points
# down the layers, builds with warnings as errors and runs every test, once with GCC and once
# with clang, builds the web page and tests it in headless Chromium against the headless
# pictures, then builds again with AddressSanitizer, UndefinedBehaviorSanitizer and the
# standard library's assertions and runs every test once more.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/setup.sh all

echo "== formatting"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== layers (every include points down)"
python3 tools/check_layers.py

echo "== build and test (warnings as errors)"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci

echo "== build and test with clang (warnings as errors)"
cmake --preset clang >/dev/null
cmake --build --preset clang
ctest --preset clang

echo "== web page (emscripten; headless Chromium against the headless pictures of the ci build)"
cmake --preset web >/dev/null
cmake --build --preset web
ctest --preset web

echo "== build and test (address and undefined-behaviour sanitizers)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

echo "== fuzzing (each fuzzer for 30 s on its seed corpus)"
tools/fuzz.sh 30
