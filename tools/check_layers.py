#!/usr/bin/env python3
"""Fails when an #include in src/ points up the layers or a library header leaves its folder.

The layers, from the bottom: console, program (the design record, the session, the file-system
interface), the stages (design and result, then app, which drives them), the front ends and
host services (platform), and main.cpp on top. A file may include its own layer and those below.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"

# What each room may include, besides itself and the standard library.
ALLOWED = {
    "console": {"console"},
    "program": {"console", "program"},
    "design": {"console", "program", "design"},
    "result": {"console", "program", "result"},
    "app": {"console", "program", "design", "result", "app"},
    "command": {"console", "program", "design", "result", "command"},
    "platform": {"console", "program", "platform"},
    "main": {"console", "program", "design", "result", "app", "command", "platform"},
}

# System headers of a front end's library, and the only folder that may include them.
LIBRARY_HEADERS = [
    (re.compile(r"^(n?curses|term|chafa|glib)"), "platform/terminal"),
    (re.compile(r"^SDL"), "platform/window"),
    (re.compile(r"^emscripten"), "platform/web"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(path: pathlib.Path) -> str:
    parts = path.relative_to(ROOT).parts
    return "main" if len(parts) == 1 else parts[0]


def main() -> int:
    faults = []
    for path in sorted(ROOT.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        room = room_of(path)
        folder = path.relative_to(ROOT).parent.as_posix()
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = f"src/{path.relative_to(ROOT)}:{number}"
            if kind == '"':
                target = name.split("/")[0] if "/" in name else room
                if target not in ALLOWED.get(room, set()):
                    faults.append(f"{where}: {room}/ includes {name} from {target}/, a layer above it")
            else:
                for pattern, home in LIBRARY_HEADERS:
                    if pattern.match(name) and not (folder + "/").startswith(home + "/"):
                        faults.append(f"{where}: <{name}> belongs to {home}/ only")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
