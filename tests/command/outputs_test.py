#!/usr/bin/env python3
"""The design command's outputs against the expected files of tests/data/command-outputs.

Each case of cases.tsv runs the real program; its exit status, standard output and standard
error must be the bytes of NAME.out, and a plot the bytes of NAME.svg. A changed byte fails the
case with a unified diff. With --write the files are written anew instead (look at the diff in
git before committing them).
"""

import argparse
import difflib
import os
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path


def read_cases(path):
    cases = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) not in (2, 3):
            sys.exit(f"{path}:{number}: NAME<TAB>ARGUMENTS[<TAB>INPUT] wanted")
        stdin = fields[2].replace("\\n", "\n") if len(fields) == 3 else ""
        cases.append((number, fields[0], fields[1], stdin))
    return cases


def run_case(binary, arguments, stdin, scratch):
    plot = scratch / "plot.svg"
    nowhere = scratch / "no-drive-c"
    words = [
        word.replace("{plot}", str(plot)).replace("{nowhere}", str(nowhere))
        for word in shlex.split(arguments)
    ]
    # One locale and one folder whatever the caller's, so that the bytes are the same anywhere.
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}
    done = subprocess.run([binary] + words, input=stdin.encode("utf-8"), capture_output=True,
                          env=environment, cwd=scratch, timeout=120)
    record = (f"status {done.returncode}\n--- standard output\n".encode() + done.stdout +
              b"--- standard error\n" + done.stderr)
    # The scratch folder's name varies from run to run: it is the same word in the files.
    record = record.replace(str(scratch).encode(), b"SCRATCH")
    picture = plot.read_bytes() if plot.exists() else None
    return record, picture


def differences(name, expected, actual):
    lines = difflib.unified_diff(
        expected.decode("utf-8", "replace").splitlines(keepends=True),
        actual.decode("utf-8", "replace").splitlines(keepends=True),
        fromfile=f"{name} expected", tofile=f"{name} now")
    return "".join(lines) or f"{name}: the bytes differ (not in the lines' text)\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, type=lambda text: str(Path(text).resolve()))
    parser.add_argument("--data", required=True, type=Path)
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args()

    failures = 0
    for number, name, arguments, stdin in read_cases(args.data / "cases.tsv"):
        with tempfile.TemporaryDirectory(prefix="tolvanek-outputs-") as folder:
            record, picture = run_case(args.binary, arguments, stdin, Path(folder).resolve())
        expected_paths = [(args.data / f"{name}.out", record)]
        if picture is not None or (args.data / f"{name}.svg").exists():
            expected_paths.append((args.data / f"{name}.svg", picture or b""))
        for path, actual in expected_paths:
            if args.write:
                path.write_bytes(actual)
                continue
            expected = path.read_bytes() if path.exists() else b""
            if expected != actual:
                failures += 1
                print(f"cases.tsv line {number}: {name}: {path.name} differs", file=sys.stderr)
                sys.stderr.write(differences(path.name, expected, actual))
    if failures:
        sys.exit(f"{failures} output(s) differ from tests/data/command-outputs")


if __name__ == "__main__":
    main()
