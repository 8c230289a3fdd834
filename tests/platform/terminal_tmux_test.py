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
import fcntl
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_reader import read_png_indices  # noqa: E402
from waiting import hold_for, wait_for  # noqa: E402

SKIP = 77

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
    # Bytes (hex) arriving from the terminal before the group of this number is typed: late
    # terminal reports, which must change nothing on the screen.
    reports_at: tuple = None
    # Keys typed right behind the group of this number, which the headless run never sees:
    # the error stop that follows must drop them and still wait for a key.
    typeahead_at: tuple = None
    # After the wait of this number has matched: SIGTSTP and, once the terminal is back, SIGCONT.
    suspend_at: int = None
    # Too small a pane first: Ctrl+C at the notice ends the program at once.
    ctrl_c_at_notice: bool = False
    summary: str = ""  # a line the ordinary screen must show once the program has ended
    quiet: bool = False  # run with --quiet: no line of the design is left behind
    # The test build's fault hook in the terminal's module (TOLVANEK_FAULT): "error" or "memory"
    # thrown at the results prompt, after the last group. The program runs from a copy beside
    # the build's fault-hook modules; standard error must be `stderr` exactly.
    fault: str = ""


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
    # A missing table folder: the error stop, its key wait, status 255, and the error with the
    # table's path on standard error once the terminal is back.
    "error_stop_message_on_stderr": Case(
        entries=["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>", "q"],
        drive_c="/nonexistent/tolvanek-drive-c", status=255,
        stderr="tolvanek: error 76: Path not found: C:\\TOLVANEK\\5RESARY.DAT "
               "(/nonexistent/tolvanek-drive-c/TOLVANEK/5RESARY.DAT)\n"),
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
    "sigquit_from_outside": Case(entries=["<Enter>", "9"], kill=signal.SIGQUIT,
                                 status=128 + signal.SIGQUIT),
    # Ctrl+C while the size notice shows ends the program at once, as the break stop does.
    "ctrl_c_at_size_notice": Case(entries=[], small_first=(79, 30), ctrl_c_at_notice=True),
    # The error stop drops the keys typed before it shows: "zz" must not answer it.
    "error_stop_drops_typeahead": Case(
        entries=["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>", "q"],
        drive_c="/nonexistent/tolvanek-drive-c", status=255, typeahead_at=(3, "zz")),
    # A device attributes answer and a position report that come late, at the menu's entry:
    # neither is typed into it.
    "late_terminal_reports_swallowed": Case(
        entries=["<Enter>", "5<Enter>"],
        reports_at=(1, "1b5b3f36323b3463" "1b5b32343b383052")),
    # Stopped from outside mid-entry and continued: the terminal is the shell's meanwhile
    # (normal screen, the terminal's own cursor shape), and the program's again afterwards.
    "suspend_and_resume": Case(
        entries=["<Enter>", "1<Enter>", "12<Enter>", "5<Enter>", "<Enter>", "5<Enter>"],
        suspend_at=2),
    # The parts of the last design shown stay on the ordinary screen after the end, with what
    # they achieve, broken between parts so that an 80-column terminal splits no value.
    "design_summary_after_end": Case(
        entries=["<Enter>", "4<Enter>", "60<Enter>", "5<Enter>", "<Enter>", "5<Enter>"],
        size=(80, 24),
        summary="tolvanek: notch 60 Hz, 5 %: R1 2.7 K\u03a9, R2 2.7 K\u03a9, R3 1.3 K\u03a9, "
                "C1 1 uf, C2 1 uf,\n  C3 2 uf (notch 59.5103 Hz with these parts)\n"),
    "band_pass_summary_after_break": Case(
        entries=["<Enter>", "3<Enter>", "50<Enter>", "5000<Enter>", "7<Enter>", "<Enter>",
                 "<Ctrl+C>", "x"],
        summary="tolvanek: band pass 50 Hz to 5 KHz, 1 %: R1 "),
    "no_summary_when_quiet": Case(
        entries=["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>", "<Enter>", "5<Enter>"],
        quiet=True),
    # A terminal without colours: panels and entry fields in reverse video, the screen's own
    # paper and the shadows in normal video.
    "monochrome_vt100": Case(term="vt100", entries=[
        "<Enter>", "7<Enter>", "<Enter>", "3<Enter>", "100<Enter>", "10000<Enter>", "1<Enter>",
        "<Enter>", "5<Enter>"]),
    # A failure thrown inside the terminal's module at the results prompt: the terminal is
    # given back, then one line and status 1.
    "front_end_fault_restores_terminal": Case(
        entries=["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>"], fault="error", status=1,
        stderr="tolvanek: the fault hook failed at the results prompt\n"),
    # Out of memory inside the terminal's module at the results prompt: the error stop of
    # error 7 on the screen, its key wait, status 255 and its line.
    "front_end_out_of_memory_is_error_7": Case(
        entries=["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>"], fault="memory", status=255,
        stderr="tolvanek: error 7: Out of memory\n"),
}

# A design of each kind, the selection notice and the error stop in the smallest terminal that
# shows them (80 x 24) and in one row more: blank rows are left out where rows are short.
FIT_DESIGNS = {
    "low_pass": ["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>", "<Enter>", "5<Enter>"],
    "high_pass": ["<Enter>", "2<Enter>", "15000<Enter>", "10<Enter>", "<Enter>", "5<Enter>"],
    "band_pass": ["<Enter>", "3<Enter>", "50<Enter>", "5000<Enter>", "1<Enter>", "<Enter>",
                  "5<Enter>"],
    "notch": ["<Enter>", "4<Enter>", "60<Enter>", "5<Enter>", "<Enter>", "8<Enter>", "<Enter>",
              "5<Enter>"],
    "no_standard_resistor_notice": ["<Enter>", "1<Enter>", "0.0001<Enter>", "5<Enter>",
                                    "<Enter>", "5<Enter>"],
}
for _rows in (24, 25):
    for _name, _entries in FIT_DESIGNS.items():
        CASES["fit_%s_80x%d" % (_name, _rows)] = Case(entries=_entries, size=(80, _rows))
    CASES["fit_error_stop_80x%d" % _rows] = Case(
        entries=["<Enter>", "1<Enter>", "1000<Enter>", "5<Enter>", "q"], size=(80, _rows),
        drive_c="/nonexistent/tolvanek-drive-c", status=255,
        stderr="tolvanek: error 76: Path not found: C:\\TOLVANEK\\5RESARY.DAT ")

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


# --- rows left out in a short terminal -------------------------------------------------------

def blank_rows(snapshot):
    """The rows (numbered from 1) that show nothing but paper: blanks on one background on the
    text screen; on the graphics screen, bands whose 16 pixel rows are all alike."""
    blank = set()
    for r in range(len(snapshot.rows)):
        if snapshot.mode == "text":
            backgrounds = {colour[1] for colour in snapshot.colours[r]}
            if snapshot.rows[r].strip(" \u00a0") == "" and len(backgrounds) == 1:
                blank.add(r + 1)
        elif all(snapshot.pixels[y] == snapshot.pixels[r * 16] for y in range(r * 16, r * 16 + 16)):
            blank.add(r + 1)
    return blank


def shown_rows(snapshot, height):
    """The rows a pane of `height` rows shows: blank rows left out, farthest from the cursor
    first (of two as far, the lower), never the cursor's own row."""
    rows = list(range(1, len(snapshot.rows) + 1))
    if height >= len(rows):
        return rows
    cursor = snapshot.cursor[0]
    candidates = sorted(blank_rows(snapshot) - {cursor}, key=lambda r: (-abs(r - cursor), -r))
    left_out = set(candidates[:len(rows) - height])
    assert len(left_out) == len(rows) - height, "not enough blank rows for %d rows" % height
    return [r for r in rows if r not in left_out]


# --- the headless dumps ---------------------------------------------------------------------

@dataclasses.dataclass
class Snapshot:
    mode: str
    rows: list  # text of each row, 80 characters
    colours: list  # per row, per column: (foreground, background, blink) or None (no check)
    cursor: tuple  # (row, column) as the console holds it
    pixels: list = None  # the graphics screen's colour numbers, row by row


def load_snapshots(folder):
    table = [line.split("\t") for line in open(os.path.join(folder, "snapshots.tsv"))][1:]
    snapshots = []
    for fields in table:
        if fields[0] == "exit":
            continue
        number, mode, row, column = fields[0], fields[1], int(fields[2]), int(fields[3])
        base = os.path.join(folder, "%04d" % int(number))
        rows = open(base + ".txt", encoding="utf-8").read().split("\n")[:-1]
        colours, pixels = [], None
        if mode == "text":
            for line in open(base + ".attr").read().split():
                attributes = [int(line[i:i + 2], 16) for i in range(0, 160, 2)]
                colours.append([(a & 0x0F, (a >> 4) & 0x07, bool(a & 0x80)) for a in attributes])
        else:
            pixels = read_png_indices(base + ".png")
            for r, line in enumerate(rows):
                colours.append([graphics_text_colour(pixels, r, c) if ch != " " else None
                                for c, ch in enumerate(line)])
        snapshots.append(Snapshot(mode, rows, colours, (row, column), pixels))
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


def parse_capture(text, width):
    """capture-pane -e -p -N output as rows of (character, foreground, background, bold, blink,
    reverse); colours are terminal colour numbers, None for the terminal's default. A line
    goes on in the attributes the line before ended in, as tmux writes them only on changes;
    trailing blanks in the default attributes, which tmux leaves out, are put back."""
    grid = []
    fg = bg = None
    bold = blink = reverse = False
    for line in text.split("\n"):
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
                        bold = blink = reverse = False
                    elif code == 7:
                        reverse = True
                    elif code == 27:
                        reverse = False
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
            cells.append((line[pos], fg, bg, bold, blink, reverse))
            pos += 1
        cells += [(" ", None, None, False, False, False)] * (width - len(cells))
        grid.append(cells)
    return grid


def terminal_colours(pc_fg, pc_bg, blink, colours, paper):
    """What a terminal of `colours` colours (16, 8 or 0) shows for PC colours on a screen whose
    own paper is PC colour `paper`: (foreground, background, bold, blink, reverse)."""
    if colours == 0:
        return (None, None, pc_fg >= 8, blink, pc_bg not in (0, paper))
    fg = ANSI_OF_PC[pc_fg & 7]
    bg = ANSI_OF_PC[pc_bg & 7] + (pc_bg & 8 if colours == 16 else 0)
    if colours == 16:
        return (fg + (pc_fg & 8), bg, False, blink, False)
    return (fg, bg, pc_fg >= 8, blink, False)


def paper_of(snapshot):
    """The background most cells of a text screen have; black for the graphics screen's text."""
    if snapshot.mode != "text":
        return 1
    counts = {}
    for row in snapshot.colours:
        for colour in row:
            counts[colour[1]] = counts.get(colour[1], 0) + 1
    return max(sorted(counts), key=counts.get)


# The calls a program blocks in when it waits for a key, by their numbers on this machine:
# poll(fds, n, -1) (the int -1) and ppoll(fds, n, NULL, ...); a poll with a timeout is the wait
# for the rest of a key sequence, or the error stop's pause.
POLL, PPOLL = {"x86_64": (7, 271), "aarch64": (None, 73)}.get(os.uname().machine, (None, None))


class Pane:
    def __init__(self, socket, size, pid_file):
        self.socket = socket  # a private server's socket, inside the row's own folder
        self.width, self.height = size
        self.pid_file = pid_file  # where the pane's command writes the program's process id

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
            before = self.bytes_read()
            self.tmux("send-keys", "-t", "main", *key)
            if key == ("Escape",):  # a lone Esc, not the start of a sequence
                wait_for(lambda: self.program_waits(read_from=before, at_least=1),
                         "the program did not take the Esc on its own")

    def bytes_read(self):
        """How many bytes the program has read so far (0 before it has started)."""
        try:
            pid = int(open(self.pid_file).read())
            for line in open("/proc/%d/io" % pid):
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        except (OSError, ValueError):
            pass
        return 0

    def program_waits(self, read_from=None, at_least=0):
        """Whether the program has read every byte the pane has typed (and at least `at_least`
        bytes since it had read `read_from`) and sleeps in its wait for a key."""
        if read_from is not None and self.bytes_read() < read_from + at_least:
            return False
        try:
            pid = int(open(self.pid_file).read())
            fd = os.open(self.value("pane_tty"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        except (OSError, ValueError):
            return False
        try:
            unread = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(fd)
        if unread:
            return False
        try:
            if PPOLL is None:
                raise PermissionError
            call = open("/proc/%d/syscall" % pid).read().split()
        except PermissionError:  # where only a tracer may read it: sleeping in a poll at least
            try:
                return "poll" in open("/proc/%d/wchan" % pid).read()
            except OSError:
                return False
        except OSError:
            return False
        if len(call) < 4:
            return False
        timeout = int(call[3], 16)
        return ((call[0] == str(POLL) and timeout & 0xFFFFFFFF == 0xFFFFFFFF)
                or (call[0] == str(PPOLL) and timeout == 0))

    def capture(self):
        return self.tmux("capture-pane", "-t", "main", "-e", "-p", "-N").stdout

    def value(self, name):
        return self.tmux("display", "-p", "-t", "main", "#{%s}" % name).stdout.strip()

    def stop(self):
        self.tmux("kill-server", check=False)


def differences(snapshot, grid, pane, colours):
    """What the pane shows differently from the snapshot; empty when it matches."""
    rows = shown_rows(snapshot, pane.height)
    top, left = (pane.height - len(rows)) // 2, (pane.width - 80) // 2
    paper = paper_of(snapshot)
    problems = []
    for i, row in enumerate(rows):
        r = row - 1
        line = grid[top + i] if top + i < len(grid) else []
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
            want = terminal_colours(*expected, colours, paper)
            shown_colours = line[left + c][1:]
            if shown_colours != want:
                problems.append("row %d column %d %r: colours %s, wants %s" % (
                    r + 1, c + 1, wanted[c], shown_colours, want))
                break
    if colours and not problems:
        # Around the screen the terminal shows black, as a PC's screen has around it, not its
        # own background; the line about rows not shown stays in the terminal's colours.
        for y in range(pane.height):
            line = grid[y] if y < len(grid) else []
            if y == top + len(rows) and "tolvanek:" in "".join(cell[0] for cell in line):
                continue
            for x in range(pane.width):
                if top <= y < top + len(rows) and left <= x < left + 80:
                    continue
                background = line[x][2] if x < len(line) else None
                if background != 0:
                    problems.append("pane row %d column %d around the screen: background %s, "
                                    "wants black" % (y + 1, x + 1, background))
                    break
            if problems:
                break
    if not problems and pane.value("cursor_flag") == "1":
        row, column = snapshot.cursor
        where = (int(pane.value("cursor_y")), int(pane.value("cursor_x")))
        if where != (top + rows.index(row), left + min(column, 80) - 1):
            problems.append("cursor at pane %s, wants row %d column %d" % (where, row, column))
    return problems


def cpu_ticks(pid):
    """User and system CPU time of a process so far, in clock ticks."""
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


# --- one row ---------------------------------------------------------------------------------

# Starts the program as a shell with job control would: in a process group of its own that
# owns the terminal, with a parent in the same session, so that SIGTSTP stops it (the kernel
# drops it for a group without such a parent). Waits through stops; ends with its status.
LAUNCHER = """
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[2], sys.argv[2:])
open(sys.argv[1], "w").write(str(pid))
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        break
os.tcsetpgrp(0, os.getpgrp())
sys.exit(os.waitstatus_to_exitcode(status) % 256 if os.WIFEXITED(status)
         else 128 + os.WTERMSIG(status))
"""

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
        assert len(snapshots) == len(case.entries) + (1 if case.kill or case.fault else 0), (
            "the table's key groups (%d) do not match the program's waits (%d)"
            % (len(case.entries), len(snapshots)))

        if case.fault:
            # The program finds its modules beside itself: a copy beside the fault-hook ones.
            hooked = os.path.join(os.path.dirname(os.path.abspath(binary)), "fault-hook")
            for name in ("tolvanek-terminal.so", "tolvanek-window.so"):
                shutil.copy(os.path.join(hooked, name), work)
            binary = shutil.copy(binary, work)
        wrapper = os.path.join(work, "run.sh")
        launch = "sh -c 'echo $$ > \"$0\"; exec \"$@\"'"
        if case.suspend_at is not None:
            with open(os.path.join(work, "launch.py"), "w") as out:
                out.write(LAUNCHER)
            launch = "%s %s/launch.py" % (shlex.quote(sys.executable), work)
        with open(wrapper, "w") as out:
            out.write("""stty -g > {w}/stty.before
{py} -c {flags} > {w}/flags.before
{launch} {w}/pid {binary} --terminal {quiet} --drive-c {drive} 2> {w}/stderr
echo $? > {w}/status.part
stty -g > {w}/stty.after
{py} -c {flags} > {w}/flags.after
mv {w}/status.part {w}/status
exec sleep 600
""".format(w=work, py=shlex.quote(sys.executable), flags=shlex.quote(FLAGS), launch=launch,
           quiet="--quiet" if case.quiet else "",
           binary=shlex.quote(binary), drive=shlex.quote(drive_c)))

        pane = Pane(os.path.join(work, "tmux"), case.small_first or case.size,
                    os.path.join(work, "pid"))
        colours = {"screen": 8, "vt100": 0}.get(case.term, 16)
        env = {"TERM": case.term, "LANG": case.locale, "LC_ALL": "", "LC_CTYPE": ""}
        if case.fault:
            env["TOLVANEK_FAULT"] = case.fault
        status_file = os.path.join(work, "status")
        output = os.path.join(work, "output")
        try:
            pane.start("sh " + shlex.quote(wrapper), env)
            # Everything the program sends, for the cursor shapes it sets.
            pane.tmux("pipe-pane", "-t", "main", "-o", "cat >> " + shlex.quote(output))
            if case.small_first:
                wait_for(lambda: "at least 80 x 24" in pane.capture(),
                         "the too-small notice did not show")
                shown = pane.capture()
                assert "needs a terminal of at least 80 x 24 characters" in shown, shown
                assert "This one has %d x %d" % case.small_first in shown, shown
                assert "Ctrl+C ends the program" in shown, shown
                if case.ctrl_c_at_notice:
                    pane.send("<Ctrl+C>")
                else:
                    pane.resize(case.size)
            def matches(snapshot):
                return lambda: differences(snapshot, parse_capture(pane.capture(), pane.width), pane,
                                           colours)

            def recorded():
                return open(output, "rb").read() if os.path.exists(output) else b""

            for index, keys in enumerate(case.entries):
                wait_for(matches(snapshots[index]),
                         "wait %d (before %r) differs from the headless screen" % (index + 1, keys))
                if case.typeahead_at and case.typeahead_at[0] == index - 1:
                    # The stop has paused and dropped what was typed: it waits, and goes on
                    # waiting.
                    wait_for(lambda: os.path.exists(status_file) or pane.program_waits(),
                             "the stop did not come to its wait for a key")
                    hold_for(lambda: not os.path.exists(status_file)
                             and not matches(snapshots[index])(),
                             "keys typed ahead answered the stop", 0.8)
                if case.resize_at and case.resize_at[0] == index:
                    pane.resize(case.resize_at[1])
                    wait_for(matches(snapshots[index]),
                             "wait %d differs after the resize" % (index + 1))
                if case.reports_at and case.reports_at[0] == index:
                    report = re.findall("..", case.reports_at[1])
                    before = pane.bytes_read()
                    pane.tmux("send-keys", "-t", "main", "-H", *report)
                    wait_for(lambda: pane.program_waits(read_from=before, at_least=len(report)),
                             "the program did not read the report")
                    wait_for(matches(snapshots[index]), "a terminal report changed the screen")
                if case.suspend_at == index:
                    pid = int(open(os.path.join(work, "pid")).read())
                    before = len(recorded())
                    os.kill(pid, signal.SIGTSTP)
                    wait_for(lambda: pane.value("alternate_on") == "0",
                             "the normal screen did not come back on SIGTSTP")
                    wait_for(lambda: b"\x1b[2 q" in recorded()[before:],
                             "the cursor shape was not reset")
                    assert pane.value("cursor_flag") == "1", "the cursor is hidden while stopped"
                    stopped = len(recorded())
                    os.kill(pid, signal.SIGCONT)
                    wait_for(matches(snapshots[index]), "the screen did not come back on SIGCONT")
                    wait_for(lambda: b"\x1b[3 q" in recorded()[stopped:],
                             "the cursor shape was not set again")
                pane.send(keys)
                if case.typeahead_at and case.typeahead_at[0] == index:
                    pane.send(case.typeahead_at[1])
            if case.kill:
                wait_for(matches(snapshots[-1]), "the typed keys differ from the headless screen")
                pid = int(open(os.path.join(work, "pid")).read())
                # Waiting for a key is a blocking wait: a second of it costs no CPU time.
                wait_for(pane.program_waits, "the program does not wait for a key")
                used = cpu_ticks(pid)
                hold_for(lambda: cpu_ticks(pid) - used <= 2,
                         "the key wait used more than 2 clock ticks of CPU in a second", 1.0,
                         interval=0.1)
                os.kill(pid, case.kill)
            if case.fault == "memory":
                wait_for(lambda: "Out of memory in module TOLVANEK" in
                         SGR.sub("", pane.capture()), "no error stop for error 7")
                pane.send("q")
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
            if case.fault:
                assert stderr == case.stderr, "standard error %r, wants %r" % (stderr, case.stderr)
            shown = "".join(line.rstrip() + "\n" for line in pane.capture().splitlines())
            if case.summary:
                assert case.summary in shown, "the ordinary screen %r lacks %r" % (
                    shown, case.summary)
            elif case.quiet:
                assert "tolvanek:" not in shown, "--quiet left %r" % shown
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
