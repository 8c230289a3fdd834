#!/usr/bin/env python3
"""Fails when an #include in src/ points up the layers or a library header leaves its folder,
and when a test program links or includes a layer above the one it tests.

The layers, from the bottom: console, program (the design record, the session, the file-system
interface), the stages (design and result, then app, which drives them), the front ends and
host services (platform), and main.cpp on top. A file may include its own layer and those below.

The tests of tests/ROOM (tests/analysis tests command/analysis, tests/main what main.cpp joins)
may link and include what src/ROOM may include; a front end's tests may also run the stages
(app, design, result) in-process behind the front end. Any test may use the two fixtures the
test support stands on: the key scripts (tolvanek_key_scripts, read by the fake front end) and
this machine's files (tolvanek_host_files, the build's tables).
"""
import pathlib
import re
import sys

PROJECT = pathlib.Path(__file__).resolve().parent.parent
ROOT = PROJECT / "src"
TESTS = PROJECT / "tests"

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

# The room each test folder tests; folders not named here hold no test programs of their own.
TEST_ROOMS = {
    "console": "console",
    "design": "design",
    "result": "result",
    "app": "app",
    "command": "command",
    "analysis": "command",
    "platform": "platform",
    "main": "main",
}

# What a room's tests may use beyond what its sources may include.
TEST_EXTRA = {"platform": {"design", "result", "app"}}

# Libraries from outside src/ that a test may name, and the room each belongs to (None: any).
OUTSIDE_LIBRARIES = {
    "PNG::PNG": None,  # pictures read back
    "tolvanek_warnings": None,  # compile options only
    "PkgConfig::SDL2": "platform",
    "PkgConfig::X11": "platform",
    "PkgConfig::TERMINAL_LIBS": "platform",
}

FIXTURES = {"tolvanek_key_scripts", "tolvanek_host_files"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(path: pathlib.Path) -> str:
    parts = path.relative_to(ROOT).parts
    return "main" if len(parts) == 1 else parts[0]


def calls(text: str, command: str):
    """The arguments of every call of a CMake command, as words (comments left out)."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(r"\b%s\s*\(([^()]*)\)" % command, text):
        yield match.group(1).split()


def libraries():
    """Every library that src/ builds: its room and the headers of its sources."""
    found = {}
    for lists in sorted(ROOT.rglob("CMakeLists.txt")):
        folder = lists.parent.relative_to(ROOT)
        room = folder.parts[0] if folder.parts else "main"
        for words in calls(lists.read_text(encoding="utf-8"), "add_library"):
            if "$" in words[0]:
                continue
            headers = {(folder / word).with_suffix(".h").as_posix() for word in words[1:]
                       if word.endswith(".cpp")}
            found[words[0]] = (room, headers)
    return found


def test_faults():
    """The test programs that link, and the test files that include, a layer above their own."""
    faults = []
    known = libraries()
    fixture_headers = set().union(*(known[name][1] for name in FIXTURES))
    for folder, room in sorted(TEST_ROOMS.items()):
        allowed = ALLOWED[room] | TEST_EXTRA.get(room, set())
        lists = TESTS / folder / "CMakeLists.txt"
        if not lists.exists():
            continue
        text = lists.read_text(encoding="utf-8")
        linked = []
        for words in calls(text, "tolvanek_add_tests"):
            if "LINK" in words:
                rest = words[words.index("LINK") + 1:]
                linked += [(words[0], w) for w in rest if w not in {"SOURCES", "RUNS_PROGRAM"}]
        for words in calls(text, "target_link_libraries"):
            linked += [(words[0], w) for w in words[1:] if w not in {"PRIVATE", "PUBLIC",
                                                                    "INTERFACE"}]
        for program, library in linked:
            where = f"tests/{folder}/CMakeLists.txt: {program}"
            if library in FIXTURES:
                continue
            if library in known:
                target = known[library][0]
            elif library in OUTSIDE_LIBRARIES:
                target = OUTSIDE_LIBRARIES[library]
            else:
                faults.append(f"{where} links {library}, which tools/check_layers.py does not "
                              "place in a room")
                continue
            if target is not None and target not in allowed:
                faults.append(f"{where} links {library} from {target}/, a layer above {room}/")
        for path in sorted((TESTS / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) != '"' or "/" not in match.group(2):
                    continue
                name = match.group(2)
                first = name.split("/")[0]
                if first == "support" or name in fixture_headers:
                    continue
                # A test folder's own header ("command/command_run.h") is of the room it tests.
                target = TEST_ROOMS.get(first, first) if (TESTS / name).exists() else first
                if target not in allowed:
                    faults.append(f"{path.relative_to(PROJECT)}:{number}: a test of {room}/ "
                                  f"includes {name} from {target}/, a layer above it")
    return faults


def main() -> int:
    faults = test_faults()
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
