#!/usr/bin/env bash
# Records the expected dumps of screen scripts: tools/record_screens.sh NAME... (all when none).
# Runs build/ci/tolvanek; read every file it writes before you commit it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${TOLVANEK:-$top/build/ci/tolvanek}
screens=$top/tests/data/screens
names=("$@")
if ((${#names[@]} == 0)); then
  for folder in "$screens"/*/; do names+=("$(basename "$folder")"); done
fi
for name in "${names[@]}"; do
  folder=$screens/$name
  rm -rf "$folder/expected"
  "$program" --headless --keys "$folder/keys" --dump "$folder/expected" \
    --drive-c "$(dirname "$program")/drive-c" || true
  rm -f "$folder"/expected/*.png
  echo "$name: $(($(wc -l <"$folder/expected/snapshots.tsv") - 2)) snapshots, $(tail -1 "$folder/expected/snapshots.tsv")"
done
