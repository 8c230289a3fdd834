#!/usr/bin/env bash
# The set-up for a user who is neither root nor has sudo: it names the missing packages and
# the command that installs them, installs nothing, and exits with status 1.
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvanek-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/tools" "$work/bin"
cp "$1" "$work/tools/setup.sh"
printf '# test list\nbash\ntolvanek-no-such-package\n\ncoreutils\n' >"$work/tools/debian-packages.txt"
# The commands the set-up uses, and no sudo among them.
for command in bash dpkg-query grep sed id dirname cat; do
  ln -s "$(command -v "$command")" "$work/bin/$command"
done
chmod -R a+rX "$work"
run=(env -i PATH="$work/bin" bash "$work/tools/setup.sh")
if [[ $(id -u) -eq 0 ]]; then
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}")
fi
status=0
"${run[@]}" >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 1 ]] || fail "status $status; $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "standard output: $(cat "$work/out")"
grep -q 'missing: tolvanek-no-such-package$' "$work/err" || fail "$(cat "$work/err")"
grep -q 'apt-get install --no-install-recommends tolvanek-no-such-package$' "$work/err" ||
  fail "$(cat "$work/err")"
echo "without root or sudo: $(head -1 "$work/err")"
