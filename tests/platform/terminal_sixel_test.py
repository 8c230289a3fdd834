#!/usr/bin/env python3
"""The sixel picture of the results screen in a terminal played by a script (a sixel terminal
of 8 x 16 pixel cells, and one of 6 x 13 as xterm's default font has, answering the device
query as xterm -ti vt340 does). Keys are typed at
the results prompt, each sending one small picture of the cells it changed; the picture the
terminal paints from them must be pixel for pixel the whole picture the program sends when the
terminal is resized and the screen drawn anew. Then the keys are rubbed out, and the painted
picture must be pixel for pixel the headless dump of the results screen, reduced to the
smaller cells so that one-pixel lines stay.

Run by ctest as terminal_sixel (--binary, --drive-c).
"""

import argparse
import fcntl
import os
import signal
import struct
import termios
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from fake_terminal import FakeTerminal  # noqa: E402
from png_reader import read_png_indices  # noqa: E402
from waiting import WAIT_SECONDS, wait_for  # noqa: E402

CELLS = ((8, 16), (6, 13))
SIZE = (80, 32)  # room for the 30 rows and a row below, so the picture holds them all
VT340_ANSWER = b"\x1b[?63;1;2;4;6;9;15;16;22;28c"  # recorded from xterm 379 -ti vt340
# A notch design, 60 Hz, 5 %: each group of keys typed once the screen shows its text.
DESIGN = [(b"Press <ENTER> to continue.", b"\r"),
          (b"Make a selection from the MAIN MENU", b"4\r"),
          (b"The cutoff frequency (in hertz)=", b"60\r"),
          (b"Resistor tolerance (1, 5, or 10)=", b"5\r")]
TYPED = b"R1 2.7k"
PALETTE = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]

CURSOR = re.compile(rb"\x1b\[(?:(\d+)(?:;(\d+))?)?H")


def percent(colour):
    return tuple((v * 100 + 127) // 255 for v in colour)


def paint_sixels(data, canvas, x0, y0):
    """Paints one sixel picture (the bytes after ESC P ... q up to ESC \\) at (x0, y0)."""
    registers, colour, x, band, pos = {}, 0, 0, 0, 0
    width = height = None

    def number():
        nonlocal pos
        start = pos
        while pos < len(data) and data[pos:pos + 1].isdigit():
            pos += 1
        return int(data[start:pos] or b"0")

    def plot(sixel, count):
        nonlocal x
        for _ in range(count):
            for bit in range(6):
                y = band * 6 + bit
                if sixel & (1 << bit) and (height is None or y < height):
                    canvas[(x0 + x, y0 + y)] = registers[colour]
            x += 1

    while pos < len(data):
        c = data[pos:pos + 1]
        pos += 1
        if c == b'"':
            values = [number()]
            while data[pos:pos + 1] == b";":
                pos += 1
                values.append(number())
            width, height = values[2], values[3]
        elif c == b"#":
            colour = number()
            if data[pos:pos + 1] == b";":
                values = []
                while data[pos:pos + 1] == b";":
                    pos += 1
                    values.append(number())
                registers[colour] = tuple(values[1:4])
        elif c == b"!":
            count = number()
            plot(data[pos] - 63, count)
            pos += 1
        elif c == b"$":
            x = 0
        elif c == b"-":
            x, band = 0, band + 1
        elif b"?" <= c <= b"~":
            plot(data[pos - 1] - 63, 1)
    return width, height


def pictures(sent):
    """Every whole sixel picture in `sent`: (row, column) of the cursor where it begins (from 1),
    its bytes. One still arriving is left for a later look."""
    found, row, column, pos = [], 1, 1, 0
    while True:
        start = sent.find(b"\x1bP", pos)
        for move in CURSOR.finditer(sent, pos, start if start >= 0 else len(sent)):
            row, column = int(move.group(1) or 1), int(move.group(2) or 1)
        if start < 0:
            return found
        body = sent.find(b"q", start) + 1
        end = sent.find(b"\x1b\\", body)
        if body == 0 or end < 0:  # still arriving: only whole pictures count
            return found
        found.append((row, column, sent[body:end]))
        pos = end + 2


def raster(data):
    """The width and height a sixel picture declares."""
    match = re.search(rb'"\d+;\d+;(\d+);(\d+)', data)
    return (int(match.group(1)), int(match.group(2))) if match else None


def reduced(pixels, cell):
    """The headless screen's colour numbers in cells of `cell` pixels, from 8 x 16 down: each
    screen pixel goes into the terminal pixel its position scales to, where the one farthest
    in red, green and blue from the most common colour of its 8 x 16 cell (the first of a tie)
    wins."""
    width, height = cell
    rows = len(pixels) // 16
    out = [[None] * (80 * width) for _ in range(rows * height)]

    def distance(a, b):
        return sum((p - q) ** 2 for p, q in zip(PALETTE[a], PALETTE[b]))

    for row in range(rows):
        for column in range(80):
            block = [(x, y) for y in range(row * 16, row * 16 + 16)
                     for x in range(column * 8, column * 8 + 8)]
            counts = [0] * 16
            for x, y in block:
                counts[pixels[y][x]] += 1
            paper = counts.index(max(counts))
            for x, y in block:
                u = column * width + (x % 8) * width // 8
                v = row * height + (y % 16) * height // 16
                colour = pixels[y][x]
                if out[v][u] is None or distance(colour, paper) > distance(out[v][u], paper):
                    out[v][u] = colour
    return out


def headless_results(binary, drive_c, folder):
    keys = os.path.join(folder, "keys")
    with open(keys, "wb") as out:
        out.write(b"".join(keys for _, keys in DESIGN).replace(b"\r", b"\n"))
    subprocess.run([binary, "--headless", "--keys", keys, "--dump", os.path.join(folder, "dump"),
                    "--drive-c", drive_c], stderr=subprocess.DEVNULL)
    table = open(os.path.join(folder, "dump", "snapshots.tsv")).read().split("\n")[1:]
    graphics = [line.split("\t")[0] for line in table if "\tgraphics\t" in line]
    assert graphics, "the headless run shows no results screen"
    return read_png_indices(os.path.join(folder, "dump", "%04d.png" % int(graphics[0])))


def run(binary, drive_c, cell):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
           "TERM": "xterm-256color"}
    terminal = FakeTerminal([binary, "--terminal", "--drive-c", drive_c], env, size=SIZE,
                            device_answer=VT340_ANSWER, cell_pixels=cell)
    whole_size = (80 * cell[0], 30 * cell[1])

    def await_sent(condition, what):
        wait_for(condition, what, meanwhile=terminal.pump)

    def whole_pictures(start):
        return [p for p in pictures(terminal.sent[start:]) if raster(p[2]) == whole_size]

    for text, keys in DESIGN:
        mark = len(terminal.sent)
        await_sent(lambda: text in terminal.sent[mark:], "the screen never showed %r" % text)
        terminal.type(keys)
    mark = len(terminal.sent)
    await_sent(lambda: bool(whole_pictures(mark)), "the results screen sent no whole picture")
    before_typing = len(terminal.sent)
    home = whole_pictures(0)[-1][:2]

    # A key that changes the screen sends the picture of its cell, at its column; a blank
    # changes no pixel, and only the cursor moves on.
    def type_keys(keys, columns, start):
        for key, column in zip(keys, columns):
            mark = len(terminal.sent)
            terminal.type(key)
            if column is None:
                await_sent(lambda: len(terminal.sent) > mark, "the program did not answer %r" % key)
            else:
                await_sent(lambda: any(c == column for _, c, _ in pictures(terminal.sent[start:])),
                           "no picture at column %s for %r" % (column, key))

    first = len(terminal.sent)
    terminal.type(TYPED[:1])
    await_sent(lambda: bool(pictures(terminal.sent[first:])), "the first key sent no picture")
    prompt = pictures(terminal.sent[first:])[0][1]
    columns = [None if key == ord(" ") else prompt + i for i, key in enumerate(TYPED)]
    type_keys([bytes([key]) for key in TYPED[1:]], columns[1:], before_typing)
    typed = len(terminal.sent)
    # A resize and back: the screen drawn anew, the whole picture sent again.
    for columns_now, rows in ((SIZE[0] + 2, SIZE[1] + 2), SIZE):
        fcntl.ioctl(terminal.master, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, columns_now, columns_now * cell[0], rows * cell[1]))
        mark = len(terminal.sent)
        terminal.process.send_signal(signal.SIGWINCH)  # the program has no controlling terminal
        # Back at the first size, the picture drawn for the larger one may still be arriving:
        # wait for the one in the screen's first place.
        wanted = (lambda p: p[:2] == home) if (columns_now, rows) == SIZE else (lambda p: True)
        await_sent(lambda: any(wanted(p) for p in whole_pictures(mark)),
                   "no whole picture after the resize to %d x %d" % (columns_now, rows))
    redrawn = len(terminal.sent)
    # Rubbed out from the end: each key that inked its cell clears it with a picture again.
    type_keys([b"\x7f"] * len(TYPED), columns[::-1], redrawn)
    typed_end = len(terminal.sent)
    terminal.type(b"\r5\r")
    status, stderr = terminal.finish(WAIT_SECONDS)
    assert status == 0, "exit status %d; stderr %r" % (status, stderr)

    # A typed blank changes no pixel and sends nothing.
    keyed = pictures(terminal.sent[before_typing:typed])
    inked = len(TYPED.replace(b" ", b""))
    assert len(keyed) == inked, "%d pictures for %d keys that change the screen" % (
        len(keyed), inked)
    largest = max(len(data) for _, _, data in keyed)
    assert largest < 2000, "a key sent a picture of %d bytes" % largest

    # The last whole picture before the keys marks where the screen's top-left pixel is.
    shown = pictures(terminal.sent[:typed])
    top, left = shown[-len(keyed) - 1][0], shown[-len(keyed) - 1][1]
    x0, y0 = (left - 1) * cell[0], (top - 1) * cell[1]
    painted = {}
    for row, column, data in shown:
        paint_sixels(data, painted, (column - 1) * cell[0], (row - 1) * cell[1])
    whole = pictures(terminal.sent[typed:redrawn])
    assert whole and whole[-1][:2] == (top, left), "no whole picture at %d,%d after the resize" % (
        top, left)
    anew = {}
    width, height = paint_sixels(whole[-1][2], anew, x0, y0)
    for y in range(y0, y0 + height):
        for x in range(x0, x0 + width):
            assert painted.get((x, y)) == anew[(x, y)], (
                "pixel %d,%d painted from the keys' pictures %s, in the whole picture %s" % (
                    x - x0, y - y0, painted.get((x, y)), anew[(x, y)]))

    canvas = {}
    for row, column, data in pictures(terminal.sent[:typed_end]):
        paint_sixels(data, canvas, (column - 1) * cell[0], (row - 1) * cell[1])
    with tempfile.TemporaryDirectory() as folder:
        pixels = headless_results(binary, drive_c, folder)
    if cell != (8, 16):
        pixels = reduced(pixels, cell)
    for y, line in enumerate(pixels):
        for x, colour in enumerate(line):
            got = canvas.get((x0 + x, y0 + y))
            want = percent(PALETTE[colour])
            assert got == want, "pixel %d,%d shows %s, the headless screen %s" % (x, y, got, want)
    print("%d x %d cells: %d keys, each one picture of at most %d bytes, painting the whole "
          "picture; rubbed out, all %d x %d pixels as the headless screen" % (
              cell[0], cell[1], len(keyed), largest, len(pixels[0]), len(pixels)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--drive-c", required=True)
    arguments = parser.parse_args()
    try:
        for cell in CELLS:
            run(arguments.binary, arguments.drive_c, cell)
    except AssertionError as failure:
        print("FAILED: %s" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
