#!/usr/bin/env python3
"""Terminal start-up as a process: the time from starting `tolvanek --terminal` on a
pseudo-terminal to its first screen (the title) having been sent, with a terminal that answers
both start-up queries and with one that never answers the device attributes query; and of it,
the part from the queries to the first screen (the terminal's detection). The anchor is
/bin/true started and ended on the same pseudo-terminal. Medians of --runs runs each.

    python3 bench/terminal_startup.py --binary build/ci/tolvanek
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from fake_terminal import DEVICE_QUERY, FakeTerminal  # noqa: E402

ENV = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": "xterm-256color"}
TITLE = b"TOLVANEK"


def start_up(binary, drive_c, answer_device):
    """Seconds to the first screen, and of them the seconds from the queries to it."""
    terminal = FakeTerminal([binary, "--terminal", "--drive-c", drive_c], ENV,
                            answer_device=answer_device)
    asked = terminal.wait_for(DEVICE_QUERY, 10.0)
    took = terminal.wait_for(TITLE, 10.0)
    terminal.process.terminate()
    terminal.finish(10.0)
    if took is None or asked is None:
        raise SystemExit("the title screen never came")
    return took, took - asked


def anchor():
    terminal = FakeTerminal(["/bin/true"], ENV)
    terminal.process.wait()
    took = time.monotonic() - terminal.started
    terminal.finish(1.0)
    return took, 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--drive-c")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    drive_c = args.drive_c or os.path.join(os.path.dirname(os.path.abspath(args.binary)),
                                           "drive-c")
    rows = [
        ("/bin/true (anchor)", lambda: anchor()),
        ("terminal answers both queries", lambda: start_up(args.binary, drive_c, True)),
        ("terminal never answers the device query",
         lambda: start_up(args.binary, drive_c, False)),
    ]
    print("%-42s %14s %22s" % ("", "to first screen", "queries to first screen"))
    for name, run in rows:
        results = [run() for _ in range(args.runs)]
        total = statistics.median(r[0] for r in results) * 1000
        detection = statistics.median(r[1] for r in results) * 1000
        print("%-42s %11.1f ms %19.2f ms" % (name, total, detection))
    print("(medians of %d runs)" % args.runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
