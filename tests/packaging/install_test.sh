#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop user gets: the program
# runs from another folder with its installed tables (the same screens as the build's own
# program), the manual page renders without warnings, the desktop entry is valid and names
# the installed icon, bash completes the options, and the README and docs are there.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvanek-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
prefix=$work/prefix

# A low pass at 1000 Hz with 5% resistors, its results, and the end; run from elsewhere so
# that nothing but the installed files can be found.
mkdir "$work/elsewhere"
keys=$'\n1\n1000\n5\n\n5\n'
(cd "$work/elsewhere" && printf '%s' "$keys" | "$prefix/bin/tolvanek" >"$work/installed.txt") ||
  fail "the installed program ended with status $?"
printf '%s' "$keys" | "$build/tolvanek" >"$work/built.txt"
cmp -s "$work/installed.txt" "$work/built.txt" ||
  fail "the installed program's screens differ: $(diff "$work/built.txt" "$work/installed.txt" | head -5)"
grep -q 'R1      1.6 K' "$work/installed.txt" || fail "no resistor was chosen from the installed tables"
[[ -z $(ls -A "$work/elsewhere") ]] || fail "the program wrote into the folder it ran in"

# The manual page.
page=$prefix/share/man/man1/tolvanek.1
[[ -f $page ]] || fail "no manual page at share/man/man1"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/man.txt") || true
[[ -z $warnings ]] || fail "man warns: $warnings"
for option in --headless --terminal --quiet --window --keys --dump --drive-c --scale \
  --fullscreen --visual-bell --help --version; do
  grep -q -- "$option" "$work/man.txt" || fail "the manual page does not mention $option"
done

# The desktop entry and its icon.
entry=$prefix/share/applications/tolvanek.desktop
[[ -f $entry ]] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  problems=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $problems"
  [[ -z $problems ]] || fail "desktop-file-validate: $problems"
fi
grep -qx 'Exec=tolvanek --window' "$entry" || fail "the entry does not start the window"
grep -qx 'Terminal=false' "$entry" || fail "the entry asks for a terminal"
grep -qx 'Icon=tolvanek' "$entry" || fail "the entry names another icon"
for size in 48 96; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/tolvanek.png
  [[ -f $icon ]] || fail "no ${size}x${size} icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $width == "$size" && $height == "$size" ]] || fail "the ${size} icon is ${width}x${height}"
done

# Bash completion: the front ends first, then the options of the chosen one only.
completion=$prefix/share/bash-completion/completions/tolvanek
[[ -f $completion ]] || fail "no bash completion"
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
           _tolvanek; for word in "${COMPREPLY[@]}"; do echo "$word"; done | sort | tr "\n" " "' \
    _ "$completion" "$@"
}
[[ $(complete_words tolvanek --w) == "--window " ]] || fail "--w: $(complete_words tolvanek --w)"
[[ $(complete_words tolvanek --window --s) == "--scale " ]] ||
  fail "--window --s: $(complete_words tolvanek --window --s)"
[[ $(complete_words tolvanek --headless --s) == "" ]] ||
  fail "--headless --s: $(complete_words tolvanek --headless --s)"
[[ $(complete_words tolvanek --headless --) == *"--dump --help --keys --version "* ]] ||
  fail "--headless --: $(complete_words tolvanek --headless --)"
[[ $(complete_words tolvanek design n) == "notch " ]] || fail "design n: $(complete_words tolvanek design n)"
[[ $(complete_words tolvanek design lowpass 1k --format j) == "json " ]] ||
  fail "design --format j: $(complete_words tolvanek design lowpass 1k --format j)"
[[ $(complete_words tolvanek design lowpass 1k --format k) == "kicad " ]] ||
  fail "design --format k: $(complete_words tolvanek design lowpass 1k --format k)"
[[ $(complete_words tolvanek design notch 60 --series E1) == "E12 E192 " ]] ||
  fail "design --series E1: $(complete_words tolvanek design notch 60 --series E1)"
[[ $(complete_words tolvanek design notch 60 --sp) == "--spread " ]] ||
  fail "design --sp: $(complete_words tolvanek design notch 60 --sp)"

# The documents.
for doc in README.md docs/window.md docs/terminal.md docs/architecture.md; do
  [[ -f $prefix/share/doc/tolvanek/$doc ]] || fail "no share/doc/tolvanek/$doc"
done
echo "installed and ran from $prefix"
