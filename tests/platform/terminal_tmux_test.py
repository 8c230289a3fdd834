#!/usr/bin/env python3
"""The terminal front end in a real terminal: tolvanek runs in a tmux pane, keys are typed with
send-keys, and at every wait for a key the pane (capture-pane -e) must show the text, colours
and cursor that the headless front end dumps for the same keys (NNNN.txt, NNNN.attr, NNNN.png,
snapshots.tsv). Other rows kill the program mid-entry and check that the terminal's modes
come back as they were.

Each row of CASES is one ctest test (--case NAME); --list prints the names. Exits 77 (skip)
when tmux is not installed.
"""

import argparse
import dataclasses
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
WAIT_SECONDS = 15.0

# The PC's colour order in the terminal's ANSI order (PC 1 blue is ANSI 4, PC 4 red is ANSI 1).
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


@dataclasses.dataclass
class Case:
    # The keys typed at each wait for a key, in key-script notation ("12<Enter>", "<Ctrl+Left>").
    # The program must show the headless dump's screen before each group is typed.
    entries: list
    term: str = "tmux-256color"
    size: tuple = (100, 40)
    status: int = 0  # expected exit status
    drive_c: str = ""  # "" for the build's tables; a path for another folder
    stderr: str = ""  # a text the program's standard error must contain
    # Before the first wait: a too-small pane, enlarged once the notice shows.
    small_first: tuple = None
    # After the wait of this number (from 0) has matched: the pane's new size, at which the
    # same screen must show again before the keys are typed.
    resize_at: tuple = None
    # Kill rows: the signal sent after the last group has been typed (no further waits).
    kill: int = 0
    locale: str = "C.UTF-8"


CASES = {
    # The title screen, the menu and the end, under a 16-colour terminal description.
    "title_menu_end": Case(entries=["<Enter>", "5<Enter>"]),
    # The selection notice under an 8-colour description (bright colours as bold), with keys
    # the editor ignores or rejects (F1, Up, Ctrl+G), a typed € (not in code page 437: the
    # bell, nothing typed) and a typed é (code 130) among them.
    "selection_notice_8_colours": Case(
        term="screen",
        entries=["<Enter>", "<F1><Up><Ctrl+G>€é<Enter>", "<Enter>", "5<Enter>"]),
    # A whole low-pass design. The cutoff is built with the editing keys: Esc, Ctrl+Left,
    # Ctrl+End, Home, Del, Ins, Ctrl+Right, Backspace; a wrong decoding changes the value.
    "low_pass_design": Case(entries=[
        "<Enter>", "1<Enter>",
        "junk<Esc>20 33<Ctrl+Left><Ctrl+End><Home><Del><Ins>1<Ctrl+Right><Backspace>00<Enter>",
        "5<Enter>", "<Enter>", "5<Enter>"]),
    # The same under TERM=screen, whose description lacks the modified keys' sequences.
    "low_pass_design_screen_keys": Case(term="screen", entries=[
        "<Enter>", "1<Enter>",
        "junk<Esc>20 33<Ctrl+Left><Ctrl+End><Home><Del><Ins>1<Ctrl+Right><Backspace>00<Enter>",
        "5<Enter>", "<Enter>", "5<Enter>"]),
    # A whole notch design with the control-key forms (Ctrl+U, Ctrl+B, Ctrl+E, Ctrl+K, Ctrl+R,
    # Ctrl+F, Ctrl+N), Tab and Right, then a menu entry the notice turns away.
    "notch_design": Case(entries=[
        "<Enter>", "4<Enter>",
        "99<Ctrl+U>250 7<Ctrl+B><Ctrl+E><Ctrl+K><Ctrl+R>1<Ctrl+F><Backspace>0<Enter>",
        "5<Ctrl+K><Ctrl+N><Tab><Enter>", "<Enter>", "1<Right>0<Enter>", "<Enter>",
        "5<Enter>"]),
    # The results screen, then the pane made smaller: the screen is drawn again, centred anew.
    "resized_on_results_screen": Case(
        entries=["<Enter>", "2<Enter>", "470<Enter>", "10<Enter>", "<Enter>", "5<Enter>"],
        resize_at=(4, (84, 31))),
    # A band-pass design, typed plainly.
    "band_pass_design": Case(entries=[
        "<Enter>", "3<Enter>", "100<Enter>", "10000<Enter>", "1<Enter>", "<Enter>",
        "5<Enter>"]),
    # Ctrl+C at the menu: "*Break*", the key wait, exit status 0.
    "ctrl_c_stops": Case(entries=["<Enter>", "12<Ctrl+C>", "x"]),
    # A missing table folder: the error stop, its key wait, status 255, and the message line
    # on standard error once the terminal is back.
    "error_stop_message_on_stderr": Case(
        entries=["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>", "q"],
        drive_c="/nonexistent/tolvanek-drive-c", status=255,
        stderr="Path not found in module TOLVANEK at address "),
    # Too small a pane: the notice says what is needed; enlarged, the title screen comes.
    "too_small_then_resized": Case(entries=["<Enter>", "5<Enter>"], small_first=(70, 20)),
    # Signals from outside, mid-entry: the terminal's modes come back exactly.
    "sigterm_mid_entry": Case(entries=["<Enter>", "4<Enter>", "12"], kill=signal.SIGTERM,
                              status=128 + signal.SIGTERM),
    "sighup_mid_entry": Case(entries=["<Enter>", "4<Enter>", "12"], kill=signal.SIGHUP,
                             status=128 + signal.SIGHUP),
    # No UTF-8 locale: a message on standard error and status 1, the terminal untouched.
    "no_utf8_locale": Case(entries=[], locale="C", status=1,
                           stderr="the terminal screen needs a UTF-8 locale"),
    "sigint_from_outside": Case(entries=["<Enter>", "9"], kill=signal.SIGINT,
                                status=128 + signal.SIGINT),
}

TMUX_KEY_NAMES = {
    "Enter": "Enter", "Esc": "Escape", "Tab": "Tab", "Backspace": "BSpace", "Del": "DC",
    "Ins": "IC", "Left": "Left", "Right": "Right", "Up": "Up", "Down": "Down", "Home": "Home",
    "End": "End", "PgUp": "PPage", "PgDn": "NPage", "Ctrl+Left": "C-Left",
    "Ctrl+Right": "C-Right", "Ctrl+Home": "C-Home", "Ctrl+End": "C-End",
}


def tmux_keys(script):
    """A key script as send-keys arguments: ("-l", text) for typed text, (name,) for a key."""
    keys = []
    for match in re.finditer(r"<([^<>]+)>|([^<]+)", script):
        name, text = match.groups()
        if text:
            keys.append(("-l", text))
        elif name in TMUX_KEY_NAMES:
            keys.append((TMUX_KEY_NAMES[name],))
        elif re.fullmatch(r"Ctrl\+[A-Z]", name):
            keys.append(("C-" + name[-1].lower(),))
        elif re.fullmatch(r"F\d+", name):
            keys.append((name,))
        else:
            raise ValueError("no tmux name for <%s>" % name)
    return keys


# --- the headless dumps ---------------------------------------------------------------------

def read_png_indices(path):
    """The colour numbers of a 4-bit palette PNG as written by the headless dumps."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            assert depth == 4 and colour_type == 3, "expected a 4-bit palette picture"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = (width + 1) // 2
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 1] if i else 0
            up, up_left = previous[i], previous[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        pixels = []
        for byte in line:
            pixels += [byte >> 4, byte & 0x0F]
        rows.append(pixels[:width])
    return rows


@dataclasses.dataclass
class Snapshot:
    mode: str
    rows: list  # text of each row, 80 characters
    colours: list  # per row, per column: (foreground, background, blink) or None (no check)
    cursor: tuple  # (row, column) as the console holds it


def load_snapshots(folder):
    table = [line.split("\t") for line in open(os.path.join(folder, "snapshots.tsv"))][1:]
    snapshots = []
    for fields in table:
        if fields[0] == "exit":
            continue
        number, mode, row, column = fields[0], fields[1], int(fields[2]), int(fields[3])
        base = os.path.join(folder, "%04d" % int(number))
        rows = open(base + ".txt", encoding="utf-8").read().split("\n")[:-1]
        colours = []
        if mode == "text":
            for line in open(base + ".attr").read().split():
                attributes = [int(line[i:i + 2], 16) for i in range(0, 160, 2)]
                colours.append([(a & 0x0F, (a >> 4) & 0x07, bool(a & 0x80)) for a in attributes])
        else:
            pixels = read_png_indices(base + ".png")
            for r, line in enumerate(rows):
                colours.append([graphics_text_colour(pixels, r, c) if ch != " " else None
                                for c, ch in enumerate(line)])
        snapshots.append(Snapshot(mode, rows, colours, (row, column)))
    return snapshots


def graphics_text_colour(pixels, row, column):
    """The colour a printed character shows in: the ink of its 8 x 16 cell, on black."""
    counts = {}
    for y in range(row * 16, row * 16 + 16):
        for x in range(column * 8, column * 8 + 8):
            if pixels[y][x]:
                counts[pixels[y][x]] = counts.get(pixels[y][x], 0) + 1
    if not counts:
        return None
    return (max(counts, key=counts.get), 0, False)


# --- the pane --------------------------------------------------------------------------------

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_capture(text):
    """capture-pane -e -p -N output as rows of (character, foreground, background, bold, blink);
    colours are terminal colour numbers, None for the terminal's default."""
    grid = []
    for line in text.split("\n"):
        fg = bg = None
        bold = blink = False
        cells, pos = [], 0
        while pos < len(line):
            match = SGR.match(line, pos)
            if match:
                codes = [int(c) if c else 0 for c in match.group(1).split(";")]
                i = 0
                while i < len(codes):
                    code = codes[i]
                    if code == 0:
                        fg = bg = None
                        bold = blink = False
                    elif code == 1:
                        bold = True
                    elif code == 22:
                        bold = False
                    elif code == 5:
                        blink = True
                    elif code == 25:
                        blink = False
                    elif 30 <= code <= 37:
                        fg = code - 30
                    elif 90 <= code <= 97:
                        fg = code - 90 + 8
                    elif 40 <= code <= 47:
                        bg = code - 40
                    elif 100 <= code <= 107:
                        bg = code - 100 + 8
                    elif code == 39:
                        fg = None
                    elif code == 49:
                        bg = None
                    elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        if code == 38:
                            fg = codes[i + 2]
                        else:
                            bg = codes[i + 2]
                        i += 2
                    i += 1
                pos = match.end()
                continue
            cells.append((line[pos], fg, bg, bold, blink))
            pos += 1
        grid.append(cells)
    return grid


def terminal_colours(pc_fg, pc_bg, blink, colours16):
    """What the terminal shows for PC colours: (foreground, background, bold, blink)."""
    fg = ANSI_OF_PC[pc_fg & 7]
    bg = ANSI_OF_PC[pc_bg & 7] + (pc_bg & 8 if colours16 else 0)
    if colours16:
        return (fg + (pc_fg & 8), bg, False, blink)
    return (fg, bg, pc_fg >= 8, blink)


class Pane:
    def __init__(self, socket, size):
        self.socket = socket  # a private server's socket, inside the row's own folder
        self.width, self.height = size

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", os.devnull] + list(args),
                              check=check, capture_output=True, text=True)

    def start(self, command, env):
        # A placeholder first, so that the options are set before the program starts.
        self.tmux("-u", "new-session", "-d", "-s", "main", "-x", str(self.width), "-y",
                  str(self.height), "exec sleep 600")
        self.tmux("set", "-g", "escape-time", "0")
        self.tmux("set", "-g", "status", "off")
        self.tmux("set", "-g", "remain-on-exit", "on")
        self.tmux("respawn-pane", "-k", "-t", "main", "env " + " ".join(
            "%s=%s" % (k, shlex.quote(v)) for k, v in env.items()) + " " + command)

    def resize(self, size):
        self.width, self.height = size
        self.tmux("resize-window", "-t", "main", "-x", str(self.width), "-y", str(self.height))

    def send(self, script):
        for key in tmux_keys(script):
            self.tmux("send-keys", "-t", "main", *key)
            if key == ("Escape",):
                time.sleep(0.1)  # a lone Esc, not the start of a sequence

    def capture(self):
        return self.tmux("capture-pane", "-t", "main", "-e", "-p", "-N").stdout

    def value(self, name):
        return self.tmux("display", "-p", "-t", "main", "#{%s}" % name).stdout.strip()

    def stop(self):
        self.tmux("kill-server", check=False)


def differences(snapshot, grid, pane, colours16):
    """What the pane shows differently from the snapshot; empty when it matches."""
    rows = len(snapshot.rows)
    top, left = (pane.height - rows) // 2, (pane.width - 80) // 2
    problems = []
    for r in range(rows):
        line = grid[top + r] if top + r < len(grid) else []
        shown = "".join(cell[0] for cell in line[left:left + 80])
        wanted = snapshot.rows[r]
        if snapshot.mode == "graphics":
            # Cells without printed text show the drawing as block symbols.
            shown = "".join(s if w != " " else " " for s, w in zip(shown, wanted))
        if shown != wanted:
            problems.append("row %d shows %r\n         wants %r" % (r + 1, shown, wanted))
            continue
        for c in range(80):
            expected = snapshot.colours[r][c] if snapshot.colours else None
            if expected is None:
                continue
            want = terminal_colours(*expected, colours16)
            _, fg, bg, bold, blink = line[left + c]
            if (fg, bg, bold, blink) != want:
                problems.append("row %d column %d %r: colours %s, wants %s" % (
                    r + 1, c + 1, wanted[c], (fg, bg, bold, blink), want))
                break
    if not problems and pane.value("cursor_flag") == "1":
        row, column = snapshot.cursor
        where = (int(pane.value("cursor_y")), int(pane.value("cursor_x")))
        if where != (top + row - 1, left + min(column, 80) - 1):
            problems.append("cursor at pane %s, wants row %d column %d" % (where, row, column))
    return problems


def cpu_ticks(pid):
    """User and system CPU time of a process so far, in clock ticks."""
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        result = condition()
        if result is True or (result is not False and not result):
            return
        if time.monotonic() > deadline:
            raise AssertionError("%s\n%s" % (what, result if result not in (True, False) else ""))
        time.sleep(0.05)


# --- one row ---------------------------------------------------------------------------------

FLAGS = ("import fcntl; print(fcntl.fcntl(0, fcntl.F_GETFL), fcntl.fcntl(1, fcntl.F_GETFL), "
         "fcntl.fcntl(2, fcntl.F_GETFL))")


def run_case(name, case, binary, build_drive_c):
    work = tempfile.mkdtemp(prefix="tolvanek-terminal-")
    try:
        drive_c = case.drive_c or build_drive_c
        keys_file = os.path.join(work, "keys")
        with open(keys_file, "w", encoding="utf-8") as out:
            out.write("".join(case.entries))
        subprocess.run([binary, "--headless", "--keys", keys_file, "--dump",
                        os.path.join(work, "dump"), "--drive-c", drive_c],
                       capture_output=True, check=False)
        # One snapshot per wait for a key, then the screen at the end. A kill row's keys run
        # out mid-entry: its end screen is the one the signal arrives on.
        snapshots = load_snapshots(os.path.join(work, "dump"))
        if not case.kill:
            snapshots.pop()
        if not case.entries:  # the program does not get as far as its first screen
            snapshots = []
        assert len(snapshots) == len(case.entries) + (1 if case.kill else 0), (
            "the table's key groups (%d) do not match the program's waits (%d)"
            % (len(case.entries), len(snapshots)))

        wrapper = os.path.join(work, "run.sh")
        with open(wrapper, "w") as out:
            out.write("""stty -g > {w}/stty.before
{py} -c {flags} > {w}/flags.before
sh -c 'echo $$ > "$0"; exec "$@"' {w}/pid {binary} --terminal --drive-c {drive} 2> {w}/stderr
echo $? > {w}/status.part
stty -g > {w}/stty.after
{py} -c {flags} > {w}/flags.after
mv {w}/status.part {w}/status
exec sleep 600
""".format(w=work, py=shlex.quote(sys.executable), flags=shlex.quote(FLAGS),
           binary=shlex.quote(binary), drive=shlex.quote(drive_c)))

        pane = Pane(os.path.join(work, "tmux"), case.small_first or case.size)
        colours16 = case.term != "screen"
        env = {"TERM": case.term, "LANG": case.locale, "LC_ALL": "", "LC_CTYPE": ""}
        try:
            pane.start("sh " + shlex.quote(wrapper), env)
            if case.small_first:
                wait_for(lambda: "at least 80 x 25" in pane.capture(),
                         "the too-small notice did not show")
                shown = pane.capture()
                assert "needs a terminal of at least 80 x 25 characters" in shown, shown
                assert "This one has %d x %d" % case.small_first in shown, shown
                pane.resize(case.size)
            def matches(snapshot):
                return lambda: differences(snapshot, parse_capture(pane.capture()), pane,
                                           colours16)

            for index, keys in enumerate(case.entries):
                wait_for(matches(snapshots[index]),
                         "wait %d (before %r) differs from the headless screen" % (index + 1, keys))
                if case.resize_at and case.resize_at[0] == index:
                    pane.resize(case.resize_at[1])
                    wait_for(matches(snapshots[index]),
                             "wait %d differs after the resize" % (index + 1))
                pane.send(keys)
            if case.kill:
                wait_for(matches(snapshots[-1]), "the typed keys differ from the headless screen")
                pid = int(open(os.path.join(work, "pid")).read())
                # Waiting for a key is a blocking wait: a second of it costs no CPU time.
                used = cpu_ticks(pid)
                time.sleep(1.0)
                used = cpu_ticks(pid) - used
                assert used <= 2, "the key wait used %d clock ticks of CPU in a second" % used
                os.kill(pid, case.kill)
            status_file = os.path.join(work, "status")
            wait_for(lambda: os.path.exists(status_file), "the program did not end")
            status = int(open(status_file).read())
            stderr = open(os.path.join(work, "stderr"), errors="replace").read()
            assert status == case.status, "exit status %d, wants %d; stderr: %s" % (
                status, case.status, stderr)
            for what in ("stty", "flags"):
                before = open(os.path.join(work, what + ".before")).read()
                after = open(os.path.join(work, what + ".after")).read()
                assert before == after, "%s before %r, after %r" % (what, before, after)
            assert pane.value("alternate_on") == "0", "the alternate screen is still on"
            assert pane.value("cursor_flag") == "1", "the cursor is still hidden"
            assert case.stderr in stderr, "standard error %r lacks %r" % (stderr, case.stderr)
            if not case.stderr:
                assert "ERROR" not in stderr and "Sanitizer" not in stderr, stderr
        finally:
            pane.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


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
    if not shutil.which("tmux"):
        print("tmux is not installed: skipped")
        return SKIP
    try:
        run_case(args.case, CASES[args.case], args.binary, args.drive_c)
    except AssertionError as failure:
        print("FAILED %s: %s" % (args.case, failure))
        return 1
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
