#!/usr/bin/env bash
# The set-up for a user who is neither root nor has sudo: it names the missing packages of the
# lists the chosen use needs (run: the run list alone; test and web: the run list and their
# own; all: every list) and the command that installs them, installs nothing, and exits with
# status 1. A use it does not know is refused with status 2. Last, the project's own lists as
# the set-up reads them.
#
#   setup_test.sh TOOLS/setup.sh
set -euo pipefail
setup=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvanek-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/tools" "$work/bin" "$work/project"
cp "$setup" "$work/tools/setup.sh"
lists=$(dirname "$setup")
cp "$setup" "$lists"/debian-packages-*.txt "$work/project/"
printf '# test list\nbash\ntolvanek-no-such-run\n\ncoreutils\n' >"$work/tools/debian-packages-run.txt"
printf 'tolvanek-no-such-test\n  # indented comment\n' >"$work/tools/debian-packages-test.txt"
printf 'tolvanek-no-such-web\nbash\n' >"$work/tools/debian-packages-web.txt"
# The commands the set-up uses, and no sudo among them.
for command in bash dpkg-query grep sed id dirname cat; do
  ln -s "$(command -v "$command")" "$work/bin/$command"
done
chmod -R a+rX "$work"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# run_setup SCRIPT ARGUMENT...: the set-up as that user with nothing but its commands on PATH;
# sets status, and out and err in $work.
run_setup() {
  local script=$1
  shift
  status=0
  "${as_user[@]}" env -i PATH="$work/bin" bash "$script" "$@" >"$work/out" 2>"$work/err" ||
    status=$?
}

# use | the packages it must name as missing, in the lists' order
cases=(
  "run|tolvanek-no-such-run"
  "test|tolvanek-no-such-run tolvanek-no-such-test"
  "web|tolvanek-no-such-run tolvanek-no-such-web"
  "all|tolvanek-no-such-run tolvanek-no-such-test tolvanek-no-such-web"
  "|tolvanek-no-such-run tolvanek-no-such-test tolvanek-no-such-web"
)
for case in "${cases[@]}"; do
  use=${case%%|*}
  missing=${case#*|}
  run_setup "$work/tools/setup.sh" ${use:+"$use"}
  what="setup.sh ${use:-(no argument)}"
  [[ $status -eq 1 ]] || fail "$what: status $status; $(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "$what: standard output: $(cat "$work/out")"
  grep -qx "tolvanek set-up: these Debian packages are missing: $missing" "$work/err" ||
    fail "$what: $(cat "$work/err")"
  grep -q "apt-get install --no-install-recommends $missing\$" "$work/err" ||
    fail "$what: $(cat "$work/err")"
done
echo "without root or sudo: $(head -1 "$work/err")"

for use in "tests" "run test"; do
  read -ra words <<<"$use"
  run_setup "$work/tools/setup.sh" "${words[@]}"
  [[ $status -eq 2 ]] || fail "setup.sh $use: status $status, wants 2"
  [[ $(wc -l <"$work/err") -eq 1 && $(cat "$work/err") == "tolvanek set-up: "* ]] ||
    fail "setup.sh $use: $(cat "$work/err")"
done

# The project's own lists: each package in one list only, and every list read by the set-up:
# nothing missing, or one line naming what is.
for list in run test web; do
  [[ -s $work/project/debian-packages-$list.txt ]] || fail "no tools/debian-packages-$list.txt"
done
twice=$(cat "$work"/project/debian-packages-{run,test,web}.txt | sed -e 's/#.*//' -e '/^\s*$/d' | sort |
  uniq -d)
[[ -z $twice ]] || fail "in two lists: $twice"
run_setup "$work/project/setup.sh" all
if [[ $status -ne 0 || -s $work/err ]]; then
  if [[ $status -ne 1 ]] ||
    ! grep -q '^tolvanek set-up: these Debian packages are missing: ' "$work/err"; then
    fail "setup.sh all with the project's lists: status $status; $(cat "$work/err")"
  fi
fi
