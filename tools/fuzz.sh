#!/usr/bin/env bash
# Builds the fuzzers (the fuzz preset) and runs each on its seed corpus for a bounded time, all
# at once: fuzz/corpus/<name>/ is read, new inputs go to a scratch folder that is removed
# again. A crash or a sanitizer report fails the run and leaves the input that shows it in the
# scratch folder's artifacts/, which is then kept and named.
#   tools/fuzz.sh [SECONDS]        (default 30)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolvanek-fuzz-XXXXXX")
names=(number_reading key_script program_keys table_bytes terminal_keys design_batch stock_file)
pids=()
for name in "${names[@]}"; do
  mkdir -p "$scratch/$name/corpus" "$scratch/$name/artifacts"
  build/fuzz/fuzz/${name}_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$scratch/$name/artifacts/" \
    "$scratch/$name/corpus" "fuzz/corpus/$name" >"$scratch/$name/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name/log")
    echo "fuzz $name: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    failed=1
    echo "fuzz $name: FAILED, see $scratch/$name/log and $scratch/$name/artifacts/" >&2
    tail -n 30 "$scratch/$name/log" >&2
  fi
done
if [ "$failed" -eq 0 ]; then rm -rf "$scratch"; fi
exit "$failed"
