#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, then checks the formatting, builds with warnings as errors
# and runs every test, then builds again with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test once more.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/setup.sh

echo "== formatting"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== layers (every include points down)"
python3 tools/check_layers.py

echo "== build and test (warnings as errors)"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci

echo "== build and test (address and undefined-behaviour sanitizers)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize
