#!/usr/bin/env python3
"""The terminal front end's start: what reaches the terminal before the program is sure it can
use it (nothing), and its two start-up queries with a terminal that answers both, only the
second, or neither, while keys are typed meanwhile. The terminal is played by a script on a
pseudo-terminal (tests/support/fake_terminal.py).

Each row of CASES is one ctest test (--case NAME); --list prints the names.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from fake_terminal import ALTERNATE_SCREEN, FakeTerminal  # noqa: E402

WAIT_SECONDS = 15.0


def environment(term, lang="C.UTF-8"):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": lang}
    if term is not None:
        env["TERM"] = term
    return env


def refused(term, lang, reason):
    """A terminal the program cannot use: one line, status 1, not a byte sent to it."""
    def check(binary, drive_c):
        terminal = FakeTerminal([binary, "--terminal", "--drive-c", drive_c],
                                environment(term, lang))
        status, stderr = terminal.finish(WAIT_SECONDS)
        assert status == 1, "exit status %d, wants 1; stderr %r" % (status, stderr)
        lines = stderr.splitlines()
        assert len(lines) == 1 and lines[0].startswith("tolvanek: ") and reason in lines[0], (
            "standard error %r, wants one line saying %r" % (stderr, reason))
        assert terminal.sent == b"", "sent to the terminal before refusing: %r" % terminal.sent
    return check


def typed_during_start(answer_device, answer_position):
    """Keys typed before the terminal answers (and between its answers) are the program's
    first keys: Enter on the title screen, 5 and Enter at the menu end the program."""
    def check(binary, drive_c):
        terminal = FakeTerminal([binary, "--terminal", "--drive-c", drive_c],
                                environment("xterm-256color"), answer_device=False,
                                answer_position=False)
        assert terminal.wait_for(b"\x1b[6n", WAIT_SECONDS), "no queries sent: %r" % terminal.sent
        assert terminal.sent.startswith(b"\x1b[c\x1b[6n"), (
            "the queries are not the first bytes: %r" % terminal.sent)
        terminal.type(b"\r5")
        if answer_device:
            terminal.type(terminal.device_answer)
        terminal.type(b"\r")
        if answer_position:
            terminal.type(b"\x1b[1;1R")
        status, stderr = terminal.finish(WAIT_SECONDS)
        assert status == 0, "exit status %d, wants 0 (typed keys lost?); stderr %r" % (
            status, stderr)
        assert ALTERNATE_SCREEN in terminal.sent, "the program never took the screen"
        assert b"[?62;22c" not in terminal.sent[terminal.sent.find(ALTERNATE_SCREEN):], (
            "the answer was typed into the program")
    return check


CASES = {
    "refused_without_cursor_addressing": refused("dumb", "C.UTF-8", "cannot place the cursor"),
    "refused_unknown_terminal_type": refused("tolvanek-no-such-terminal", "C.UTF-8",
                                             "no terminal description"),
    "refused_without_terminal_type": refused(None, "C.UTF-8", "TERM is not set"),
    "refused_without_utf8_locale": refused("xterm-256color", "C", "UTF-8 locale"),
    "typed_keys_kept_terminal_answers_both": typed_during_start(True, True),
    "typed_keys_kept_terminal_answers_position_only": typed_during_start(False, True),
    "typed_keys_kept_terminal_answers_neither": typed_during_start(False, False),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--case")
    parser.add_argument("--binary")
    parser.add_argument("--drive-c")
    args = parser.parse_args()
    if args.list:
        print("\n".join(CASES))
        return 0
    try:
        CASES[args.case](args.binary, args.drive_c)
    except AssertionError as failure:
        print("FAILED %s: %s" % (args.case, failure))
        return 1
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
