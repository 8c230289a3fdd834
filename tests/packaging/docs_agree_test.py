#!/usr/bin/env python3
"""The README and the manual page say what the program does, and the same: every option that
`tolvanek --help` and `tolvanek design --help` list is named in both; the terminal size they
and docs/terminal.md ask for is the one the terminal front end needs; their lists of exit
statuses, and the signals that end the terminal, are the same; and docs/tolvanek.1.txt is the
page as man renders it (tools/render_man.sh writes it anew).

    docs_agree_test.py --binary BUILD/tolvanek --source SOURCE_DIR
"""

import argparse
import os
import re
import shutil
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def options_of(binary, *words):
    """The long options the help of `binary words...` lists under "Options:"."""
    help_text = subprocess.run([binary, *words, "--help"], capture_output=True, text=True,
                               check=True).stdout
    section = help_text.split("\nOptions:\n", 1)[1]
    section = re.split(r"\n\S", section, maxsplit=1)[0]  # up to the next heading
    options = re.findall(r"^\s+(?:-\w,)?(--[\w-]+)", section, re.M)
    if not options:
        fail("no options in the help of %s" % " ".join(["tolvanek", *words]))
    return options


def man_text(source):
    """The manual page's source with roff's escapes of - and \\ undone."""
    with open(os.path.join(source, "packaging", "tolvanek.1"), encoding="utf-8") as page:
        return page.read().replace("\\-", "-").replace("\\e", "\\")


def readme_text(source):
    with open(os.path.join(source, "README.md"), encoding="utf-8") as readme:
        return readme.read()


def named(option, text):
    return re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), text) is not None


def sizes_asked(text):
    """Every "at least W x H" of a text, as (W, H)."""
    return {(int(w), int(h)) for w, h in re.findall(r"at least\s+(\d+)\s+x\s+(\d+)", text)}


def terminal_size(source):
    """The smallest terminal the front end draws its screens in."""
    with open(os.path.join(source, "src", "platform", "terminal", "screen_drawing.h"),
              encoding="utf-8") as header:
        rows = re.search(r"kMinimumRows\s*=\s*(\d+)", header.read())
    if not rows:
        fail("screen_drawing.h names no kMinimumRows")
    return (80, int(rows.group(1)))


def readme_statuses(text):
    """The README's list of exit statuses: status -> its text."""
    block = re.search(r"^Exit status:\n\n((?:- .*\n(?:  .*\n)*)+)", text, re.M)
    if not block:
        fail("the README has no list under \"Exit status:\"")
    items = re.findall(r"^- \*\*([^*]+)\*\*(.*(?:\n  .*)*)", block.group(1), re.M)
    return {status.strip(): words for status, words in items}


def man_statuses(text):
    """The manual page's EXIT STATUS section: status -> its text."""
    section = re.search(r"^\.SH EXIT STATUS\n(.*?)(?=^\.SH )", text, re.M | re.S)
    if not section:
        fail("the manual page has no EXIT STATUS section")
    items = re.findall(r"^\.TP\n\.B (.+)\n((?:[^.].*\n|\.I .*\n)*)", section.group(1), re.M)
    return {status.strip(): words for status, words in items}


def signals(words):
    return sorted(set(re.findall(r"\bSIG[A-Z]+\b", words)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    man = man_text(args.source)
    readme = readme_text(args.source)

    options = options_of(args.binary) + options_of(args.binary, "design")
    for option in options:
        for name, text in (("manual page", man), ("README", readme)):
            if not named(option, text):
                fail("the %s does not name %s" % (name, option))

    wanted = terminal_size(args.source)
    with open(os.path.join(args.source, "docs", "terminal.md"), encoding="utf-8") as guide:
        terminal_guide = guide.read()
    for name, text in (("manual page", man), ("README", readme),
                       ("terminal guide", terminal_guide)):
        asked = sizes_asked(text)
        if asked != {wanted}:
            fail("the %s asks for a terminal of at least %s; the program needs %d x %d" % (
                name, " and ".join("%d x %d" % size for size in sorted(asked)) or "nothing",
                *wanted))

    in_readme = readme_statuses(readme)
    in_man = man_statuses(man)
    if sorted(in_readme) != sorted(in_man):
        fail("exit statuses: the README lists %s, the manual page %s" % (
            ", ".join(sorted(in_readme)), ", ".join(sorted(in_man))))
    for status in in_readme:
        if signals(in_readme[status]) != signals(in_man[status]):
            fail("exit status %s: the README names %s, the manual page %s" % (
                status, signals(in_readme[status]), signals(in_man[status])))
    if not signals(in_readme.get("128 + n", "")):
        fail("no signal named for status 128 + n")

    # The rendered copy, where man is there to render it.
    if shutil.which("man"):
        rendered = subprocess.run(
            [os.path.join(args.source, "tools", "render_man.sh"), "--stdout"],
            capture_output=True, text=True, check=True).stdout
        with open(os.path.join(args.source, "docs", "tolvanek.1.txt"), encoding="utf-8") as copy:
            if copy.read() != rendered:
                fail("docs/tolvanek.1.txt is not the manual page as man renders it: run "
                     "tools/render_man.sh")
    else:
        print("man is not installed: the rendered copy is not compared")

    print("%d options, the size %d x %d and %d exit statuses agree" % (
        len(options), *wanted, len(in_readme)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
