#!/usr/bin/env python3
"""The web page in headless Chromium, driven through its DevTools protocol: keys typed as key
events, one at a time, and at every wait for a key the canvas read back must equal, pixel for
pixel, the headless picture of the same keys in the 640 x 480 frame with the cursor: at the
waits the headless front end dumps (an entry start, the error stop's key, the final screen)
that dump, with the bells rung since the last one; at the others (the next key of an entry
under way) the last dump of a headless run of the keys typed so far. The exit status must be
the headless run's, and the page's console must stay free of errors and warnings. Other rows
check the blinking, the layout at several screen sizes (a phone's too) and its colour schemes,
the help, the keys left to the browser and the bell before the first key; one drives the
program through the keys' field, as a phone's keyboard does.

Each row of CASES is one ctest test (--case NAME); --list prints the names. --screenshot FILE
writes a picture of the page at 1920 x 1080 as it shows the case's first graphics screen
(the README's is the notch case's).
"""

import argparse
import asyncio
import base64
import dataclasses
import functools
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
import png_reader  # noqa: E402  Debian's python3-pil
GOLDEN = HERE.parent / "data" / "golden"
WIDTH, HEIGHT = 640, 480
TEXT_TOP = 40  # the text screen's 400 rows stand centred in the 480
WAIT_SECONDS = 20.0


ALT, CTRL, SHIFT = 1, 2, 8  # the protocol's modifier bits


@dataclasses.dataclass
class Case:
    kind: str = "keys"  # keys, blink, layout, bell
    script: str = ""  # key script: characters, "\n" for Enter, <Name> keys, "<<" for "<"
    sizes: tuple = ()  # layout: (width, height, device pixel ratio, expected scale)
    field: str = ""  # keys: typed into the keys' field in a phone's window, "text" inserted
    # as a phone's keyboard inserts it, or "composed" as its word suggestions compose it
    start_again: bool = False  # keys: then Enter on the focused Start again button
    paste: str = ""  # paste: the text pasted after the script's keys


def golden(name):
    return (GOLDEN / f"{name}.keys").read_text(encoding="utf-8")


PHONE = (360, 740, 2, True)  # width, height, device pixel ratio, a phone's browser
# The screen's place in the page.
SCREEN_PLACE = """(() => { const r = document.getElementById('screen').getBoundingClientRect();
                           return [r.left, r.top, r.width, r.height]; })()"""

CASES = {
    # A design of each kind, the keys the golden pictures were made with.
    "low_pass": Case(script=golden("low-pass-1000-hz-tolerance-5")),
    "high_pass": Case(script=golden("high-pass-15-khz-tolerance-10")),
    "band_pass": Case(script=golden("band-pass-50-hz-to-5-khz-tolerance-1")),
    "notch": Case(script=golden("notch-60-hz-tolerance-5")),
    # Editing keys, Ctrl combinations, a character code page 437 lacks (the bell) and one it
    # has (e acute), an invalid selection and its notice.
    "editing_keys": Case(script="\n9\u20ac\u00e9<Esc>7<Ctrl+A><Backspace><Left>x<Home><Del>\n"
                                "\n2<Ctrl+Left>1<End>x<Backspace>\n1000<Ctrl+Home>\n5\n\n5\n"),
    # Numbers read through the page's own rounding (its library has no floating-point
    # from_chars): one too small for a double, more digits than are taken, one below the
    # smallest normal double (the notch's notice).
    "number_forms": Case(script="\n1e-999\n\n1\n1.00000000000000000001E3\n5\n\n"
                                "4\n4.9406564584124654E-321\n\n60\n5\n\n5\n"),
    # The error stop: an overflowing entry, its message and key wait, exit status 255.
    "error_stop": Case(script="\n1e999\nz", start_again=True),
    # Ctrl+C in an entry under way (insert mode on), then the stop's key.
    "break": Case(script="\n123<Home><Ins>9<Ctrl+C>x"),
    # The cursor blinks at the window's rate, both phases equal to the headless picture.
    "blink": Case(kind="blink", script="\n"),
    # The page at these sizes: no scrolling, the screen whole and scaled (in device pixels per
    # pixel): a whole number where one fits, as it stands a little short of the next (a
    # maximised window), as it stands on a dense screen, smoothly down where even 1 does not
    # fit (a phone's width at one device pixel to the CSS pixel). Each row changes the size:
    # the browser's emulation tells the page of no new pixel density on its own.
    "layout": Case(kind="layout", sizes=((1280, 800, 1, 1), (1920, 1080, 1, 2),
                                         (1920, 960, 1, 2), (1920, 940, 1, 940 / 480),
                                         (1366, 768, 1, 1), (1440, 900, 2, "fill"),
                                         (360, 740, 1, 360 / 640), (390, 844, 3, 390 * 3 / 640))),
    # A design driven through the keys' field at a phone's size: characters as the text a
    # phone's keyboard inserts, Enter and Backspace as its keys.
    "keys_field": Case(script="\n1\n10009<Backspace>\n5\n\n5\n", field="text"),
    "keys_field_composed": Case(script="\n2\n15000\n10\n\n5\n", field="composed"),
    # Text pasted at the menu is typed, its line breaks as Enter: a notch design's results.
    "paste": Case(kind="paste", script="\n", paste="4\r\n60\r\n5\r\n"),
    # A paste leaves the page as the same keys typed one at a time do: the screens counted,
    # the bell of a character code page 437 lacks, an error stop's pause and its screen.
    "paste_as_typed": Case(kind="paste_as_typed", script="\n", paste="1\n1\u20ace999\n"),
    # A bell before any key is silent; after a key it sounds.
    "bell": Case(kind="bell", script="\n6\n"),
    # The keys left to the browser reach it while the program waits at the menu's entry.
    "browser_keys": Case(kind="browser_keys", script="\n"),
}

# The keys the page leaves to the browser: (what, key, code, Windows key code, modifiers of the
# protocol, what the browser then does). F5 loads the page anew; Alt+Left goes back to the
# blank page (and the test opens the page again). After F11, F12 or F1 the headless browser
# acts on none of its keys any more, so they come last, and only their keydown is checked.
BROWSER_KEYS = (
    ("Ctrl+=", "=", "Equal", 187, CTRL, "zoom in"),
    ("Ctrl+0", "0", "Digit0", 48, CTRL, "zoom reset"),
    ("Ctrl+-", "-", "Minus", 189, CTRL, "zoom out"),
    ("Ctrl+0", "0", "Digit0", 48, CTRL, "zoom reset"),
    ("Ctrl+Shift+V", "V", "KeyV", 86, CTRL | SHIFT, None),
    ("F5", "F5", "F5", 116, 0, "reload"),
    ("Alt+Left", "ArrowLeft", "ArrowLeft", 37, ALT, "back"),
    ("F11", "F11", "F11", 122, 0, None),
    ("F12", "F12", "F12", 123, 0, None),
    ("F1", "F1", "F1", 112, 0, None),
    ("Alt+Enter", "Enter", "Enter", 13, ALT, None),
)

NAMED = {
    "Enter": ("Enter", 0), "Esc": ("Escape", 0), "Tab": ("Tab", 0),
    "Backspace": ("Backspace", 0), "Del": ("Delete", 0), "Ins": ("Insert", 0),
    "Left": ("ArrowLeft", 0), "Right": ("ArrowRight", 0), "Up": ("ArrowUp", 0),
    "Down": ("ArrowDown", 0), "Home": ("Home", 0), "End": ("End", 0),
    "PgUp": ("PageUp", 0), "PgDn": ("PageDown", 0), "Ctrl+Left": ("ArrowLeft", 2),
    "Ctrl+Right": ("ArrowRight", 2), "Ctrl+Home": ("Home", 2), "Ctrl+End": ("End", 2),
    "Ctrl+Break": ("Pause", 2),
}


def browser_keys(script):
    """The script's key presses as (key, modifiers, the key's text in the script) of the
    browser's key events."""
    keys, i = [], 0
    while i < len(script):
        c = script[i]
        if script.startswith("<<", i):
            keys.append(("<", 0, "<<"))
            i += 2
        elif c == "<":
            end = script.index(">", i)
            name = script[i + 1:end]
            if name in NAMED:
                keys.append(NAMED[name] + (script[i:end + 1],))
            elif name.startswith("Ctrl+") and len(name) == 6:
                keys.append((name[5].lower(), CTRL, script[i:end + 1]))
            else:
                raise ValueError(f"no browser key for <{name}>")
            i = end + 1
        else:
            keys.append(("Enter" if c == "\n" else c, 0, c))
            i += 1
    return keys


def lacks_code(key, modifiers):
    """True for a typed character that code page 437 has no code for."""
    if len(key) != 1 or modifiers & CTRL:
        return False
    try:
        key.encode("cp437")
        return False
    except UnicodeEncodeError:
        return True


# --- the headless pictures ---

@functools.lru_cache(maxsize=None)
def read_png(path):
    """Width, height, palette and colour numbers of a dump's picture, read once."""
    return png_reader.read_png(path)


@dataclasses.dataclass
class Snapshot:
    png: pathlib.Path
    text_screen: bool
    row: int
    column: int
    bells: int
    attributes: list


def run_headless(binary, drive_c, script, folder):
    folder.mkdir(exist_ok=True)
    keys = folder / "keys.txt"
    keys.write_text(script, encoding="utf-8")
    dump = folder / "dump"
    subprocess.run([binary, "--headless", "--keys", str(keys), "--dump", str(dump),
                    "--drive-c", drive_c], check=False, capture_output=True, timeout=60)
    snapshots, status = [], None
    lines = (dump / "snapshots.tsv").read_text().splitlines()[1:]
    for line in lines:
        fields = line.split("\t")
        if fields[0] == "exit":
            status = int(fields[1])
            continue
        name = f"{int(fields[0]):04d}"
        attr = dump / f"{name}.attr"
        snapshots.append(Snapshot(dump / f"{name}.png", fields[1] == "text", int(fields[2]),
                                  int(fields[3]), int(fields[4]),
                                  attr.read_text().splitlines() if attr.exists() else []))
    return snapshots, status


UNDERLINE = (13, 14)  # pixel lines of its cell that the cursor covers
HALF_BLOCK = (8, 15)  # in insert mode


def expected_frame(snapshot, cursor):
    """The canvas's RGBA bytes for a snapshot: its picture in the 640 x 480 frame, and the
    cursor (UNDERLINE, HALF_BLOCK or None) at the snapshot's place: the foreground colour of
    its cell on the text screen, the inverted pixels on the graphics screen."""
    width, height, palette, rows = read_png(snapshot.png)
    top = TEXT_TOP if snapshot.text_screen else 0
    frame = [bytearray(WIDTH) for _ in range(HEIGHT)]
    for y in range(height):
        frame[top + y][:] = rows[y]  # rows are cached: copied, never changed
    if cursor:
        column = min(snapshot.column, 80)
        cell_top = top + (snapshot.row - 1) * 16
        left = (column - 1) * 8
        for y in range(cell_top + cursor[0], cell_top + cursor[1] + 1):
            for x in range(left, left + 8):
                if snapshot.text_screen:
                    attribute = snapshot.attributes[snapshot.row - 1][(column - 1) * 2:column * 2]
                    frame[y][x] = int(attribute, 16) & 0x0F
                else:
                    frame[y][x] ^= 0x0F
    rgba_of = [bytes(colour) + b"\xff" for colour in palette]
    return b"".join(b"".join(map(rgba_of.__getitem__, line)) for line in frame)


def differences(actual, expected):
    if actual == expected:
        return ""
    if len(actual) != len(expected):
        return f"sizes differ: {len(actual)} and {len(expected)} bytes"
    wrong = [i // 4 for i in range(0, len(actual), 4) if actual[i:i + 4] != expected[i:i + 4]]
    if not wrong:
        return ""
    first = wrong[0]
    return (f"{len(wrong)} pixels differ, the first at x {first % WIDTH}, y {first // WIDTH}: "
            f"{tuple(actual[first * 4:first * 4 + 4])} instead of "
            f"{tuple(expected[first * 4:first * 4 + 4])}")


# --- the browser ---

class Browser:
    """One headless Chromium with a profile of its own, and its one page over the DevTools
    protocol. The port is the one the browser chose, read from its profile folder."""

    def __init__(self, folder):
        self.folder = folder
        self.messages = []  # errors and warnings of the page's console
        self.next_id = 0
        self.pending = {}

    async def start(self):
        profile = self.folder / "profile"
        self.process = subprocess.Popen(
            [shutil.which("chromium") or "/usr/bin/chromium", "--headless", "--no-sandbox",
             "--disable-gpu", "--no-first-run", "--no-default-browser-check",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--mute-audio", f"--user-data-dir={profile}", "--remote-debugging-port=0",
             "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)  # its own process group, ended whole by close()
        port_file = profile / "DevToolsActivePort"
        deadline = time.monotonic() + WAIT_SECONDS
        while not port_file.exists() or not port_file.read_text().strip():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start")
            await asyncio.sleep(0.05)
        port = port_file.read_text().split()[0]
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as answer:
            pages = [t for t in json.load(answer) if t["type"] == "page"]
        import websockets  # Debian's python3-websockets; not needed to list the cases

        self.socket = await websockets.connect(pages[0]["webSocketDebuggerUrl"],
                                               max_size=None, ping_interval=None)
        self.reader = asyncio.create_task(self.read())
        await self.send("Runtime.enable")
        await self.send("Log.enable")
        await self.send("Page.enable")

    async def read(self):
        async for text in self.socket:
            message = json.loads(text)
            if "id" in message:
                self.pending.pop(message["id"]).set_result(message)
            elif message["method"] == "Runtime.consoleAPICalled":
                if message["params"]["type"] in ("error", "warning", "assert"):
                    args = message["params"]["args"]
                    self.messages.append(" ".join(str(a.get("value", a.get("description")))
                                                  for a in args))
            elif message["method"] == "Runtime.exceptionThrown":
                self.messages.append(message["params"]["exceptionDetails"].get("text", "?") +
                                     " " + str(message["params"]["exceptionDetails"]
                                               .get("exception", {}).get("description")))
            elif message["method"] == "Log.entryAdded":
                entry = message["params"]["entry"]
                if entry["level"] in ("error", "warning"):
                    self.messages.append(entry["text"])

    async def send(self, method, **params):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = future
        await self.socket.send(json.dumps({"id": self.next_id, "method": method,
                                           "params": params}))
        answer = await asyncio.wait_for(future, WAIT_SECONDS)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer["result"]

    async def evaluate(self, expression):
        result = await self.send("Runtime.evaluate", expression=expression, awaitPromise=True,
                                 returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    async def open(self, page, still=True, size=(1280, 800)):
        await self.resize(*size)
        if still:  # no blinking: every read of the canvas shows the phase with the cursor
            await self.send("Emulation.setEmulatedMedia",
                            features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        await self.send("Page.navigate", url=page.as_uri())
        status = await self.idle()
        await self.install_reader()
        return status

    async def resize(self, width, height, ratio=1, mobile=False):
        await self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                        deviceScaleFactor=ratio, mobile=mobile)

    async def tap_screen(self):
        """A click (as a tap gives it) in the middle of the screen."""
        left, top, width, height = await self.evaluate(SCREEN_PLACE)
        where = dict(x=left + width / 2, y=top + height / 2, button="left", clickCount=1)
        await self.send("Input.dispatchMouseEvent", type="mousePressed", **where)
        await self.send("Input.dispatchMouseEvent", type="mouseReleased", **where)

    async def install_reader(self):
        """readScreen() in the page: the canvas's pixels, copied one to one into a canvas made
        for reading back."""
        await self.evaluate("""window.readScreen = () => {
            const screen = document.getElementById('screen');
            const copy = new OffscreenCanvas(screen.width, screen.height)
                             .getContext('2d', {willReadFrequently: true});
            copy.drawImage(screen, 0, 0);
            return copy.getImageData(0, 0, screen.width, screen.height).data;
          }""")

    async def idle(self, keys_taken=None):
        """The page's status once the program waits for a key (having taken `keys_taken`
        keys) or has ended."""
        condition = "(s.state === 'waiting' || s.state === 'ended')"
        if keys_taken is not None:
            condition = f"({condition} && s.keysTaken === {keys_taken} || s.state === 'ended')"
        return json.loads(await self.evaluate(f"""new Promise((resolve, reject) => {{
            const end = Date.now() + {int(WAIT_SECONDS * 1000)};
            const look = () => {{
              const s = window.tolvanek;
              if (s && {condition}) return resolve(JSON.stringify(s));
              if (Date.now() > end) return reject(new Error('no key wait: ' + JSON.stringify(s)));
              setTimeout(look, 5);
            }};
            look();
          }})"""))

    async def idle_after_load(self):
        """idle() on the page loaded anew, once the old one has gone."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            try:
                if await self.evaluate("window.tolvanek.state !== 'ended'"):
                    status = await self.idle()
                    await self.install_reader()
                    return status
            except RuntimeError:  # the old page's context went while asked
                pass
            check(time.monotonic() < deadline, "the page did not load again")
            await asyncio.sleep(0.05)

    async def press(self, key, modifiers):
        event = {"key": key, "modifiers": modifiers}
        if len(key) == 1 and not modifiers & CTRL:
            event["text"] = key
        elif key == "Enter":
            event["text"] = "\r"  # as a keyboard's Enter: it presses a focused button
        await self.send("Input.dispatchKeyEvent", type="keyDown", **event)
        await self.send("Input.dispatchKeyEvent", type="keyUp", key=key, modifiers=modifiers)

    async def canvas(self):
        encoded = await self.evaluate("""(() => {
            const data = readScreen();
            let text = '';
            for (let i = 0; i < data.length; i += 0x8000) {
              text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            }
            return btoa(text);
          })()""")
        return base64.b64decode(encoded)

    async def close(self):
        try:
            await self.socket.close()
        finally:
            group = self.process.pid
            os.killpg(group, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(group, signal.SIGKILL)
                self.process.wait()
            # The browser's helpers may still be writing the profile while they end.
            for _ in range(50):
                try:
                    os.killpg(group, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.1)


# --- the cases ---

def check(condition, text):
    if not condition:
        raise AssertionError(text)


async def compare_keys(browser, args, case, folder):
    """Types the script one key at a time and compares the canvas at every key wait: where
    the headless run of the whole script dumps (an entry start, the error stop's key, the
    final screen) with that dump; at the other waits (the next key of an entry under way)
    with the final dump of a headless run of the keys typed so far, the cursor an underline
    or, in insert mode, a half block."""
    snapshots, exit_status = run_headless(args.binary, args.drive_c, case.script, folder)
    check(snapshots, "the headless run dumped nothing")
    if case.field:
        status = await browser.open(args.page, size=PHONE)
        await browser.tap_screen()
        check(await browser.evaluate("document.activeElement.id") == "keys",
              "a tap on the screen did not focus the keys' field")
    else:
        status = await browser.open(args.page)
    print(f"first frame {status['firstFrameMs']:.0f} ms after navigation")
    place = await browser.evaluate(SCREEN_PLACE)
    keys = browser_keys(case.script)
    compared, waits, bells = 0, 0, 0

    async def compare(status, typed, what):
        nonlocal compared, waits, bells
        waits = status["waits"]
        if status["reason"] == 1:  # the next key of an entry under way
            prefix = "".join(text for _, _, text in keys[:typed])
            shown, _ = run_headless(args.binary, args.drive_c, prefix, folder / f"keys{typed}")
            if len(shown) > 1 and not shown[-2].text_screen:
                # An entry on the graphics screen: a run that ends there ends in text mode,
                # so its last dump is no picture of the wait. (No case types there yet.)
                return
            canvas = await browser.canvas()
            problem = differences(canvas, expected_frame(shown[-1], UNDERLINE))
            if problem and canvas == expected_frame(shown[-1], HALF_BLOCK):
                problem = ""
            check(not problem, f"{what}: {problem}")
            return
        check(compared < len(snapshots), f"{what}: more screens than the headless run dumped")
        snapshot = snapshots[compared]
        bells += snapshot.bells
        cursor = UNDERLINE if status["reason"] == 0 else None
        problem = differences(await browser.canvas(), expected_frame(snapshot, cursor))
        check(not problem, f"{what}, snapshot {compared + 1} ({snapshot.png.name}): {problem}")
        check(status["bellsRung"] == bells,
              f"{what}: {status['bellsRung']} bells rung, the headless run {bells}")
        compared += 1
        if args.screenshot and not snapshot.text_screen:
            await screenshot(browser, args.screenshot)
            args.screenshot = None

    await compare(status, 0, "the first screen")
    for number, (key, modifiers, _) in enumerate(keys, 1):
        check(status["state"] != "ended", f"the program ended before key {number}")
        if case.field == "composed" and len(key) == 1:
            await browser.send("Input.imeSetComposition", text=key, selectionStart=1,
                               selectionEnd=1)
            await browser.send("Input.insertText", text=key)  # the composition's end
        elif case.field and len(key) == 1:
            await browser.send("Input.insertText", text=key)
        else:
            await browser.press(key, modifiers)
        status = await browser.idle(keys_taken=number)
        check(status["keysTaken"] == number or status["state"] == "ended",
              f"key {number} ({key!r}) was not taken")
        screens = 0 if lacks_code(key, modifiers) else 1  # that one only rings the bell
        check(status["waits"] == waits + screens,
              f"key {number} ({key!r}): {status['waits'] - waits} screens instead of {screens}")
        if screens:
            await compare(status, number, f"after key {number} ({key!r})")
    check(status["state"] == "ended", "the program still waits after the last key")
    check(compared == len(snapshots), f"{compared} screens compared of {len(snapshots)}")
    check(status["end"]["status"] == exit_status,
          f"exit status {status['end']['status']}, the headless run {exit_status}")
    ended = await browser.evaluate("""[document.getElementById('message').innerText,
        !document.getElementById('again').hidden,
        document.activeElement === document.getElementById('again'),
        document.getElementById('keys').value]""")
    check(ended[1] and ended[2], f"no focused way to start again: {ended}")
    check(ended[3] == "", f"the keys' field kept text: {ended[3]!r}")
    told = [line for line in (status["end"]["errorLine"], status["end"]["note"]) if line]
    lines = ["The program has ended" + (": " + told[0] if told else ".")] + told[1:]
    check(ended[0].split("\n") == lines, f"the end is told as {ended[0]!r}, not {lines}")
    check(exit_status != 255 or len(lines) == 2, f"the error stop's end told as {lines}")
    moved = await browser.evaluate(SCREEN_PLACE)
    check(moved == place, f"the screen moved at the end: from {place} to {moved}")
    if case.start_again:
        await browser.press("Enter", 0)
        status = await browser.idle_after_load()
        check((status["waits"], status["keysTaken"]) == (1, 0),
              f"started again, but not at the title screen: {status}")
        problem = differences(await browser.canvas(), expected_frame(snapshots[0], UNDERLINE))
        check(not problem, f"started again: {problem}")
    return status


async def screenshot(browser, path):
    """The page at 1920 x 1080 as it shows the first graphics screen of the design."""
    await browser.send("Emulation.setDeviceMetricsOverride", width=1920, height=1080,
                       deviceScaleFactor=1, mobile=False)
    await asyncio.sleep(0.2)  # the page fits the screen to its new size
    shot = await browser.send("Page.captureScreenshot", format="png")
    pathlib.Path(path).write_bytes(base64.b64decode(shot["data"]))
    await browser.send("Emulation.setDeviceMetricsOverride", width=1280, height=800,
                       deviceScaleFactor=1, mobile=False)


async def check_blink(browser, args, case, folder):
    """Samples the canvas every 10 ms for 1.2 s at the menu's entry: both phases, each equal
    to its picture, and the phase changing every quarter second."""
    snapshots, _ = run_headless(args.binary, args.drive_c, case.script + "5\n", folder)
    await browser.open(args.page, still=False)
    await browser.press("Enter", 0)
    await browser.idle(keys_taken=1)
    samples = await browser.evaluate("""new Promise((resolve) => {
        const samples = [];
        const start = performance.now();
        const look = () => {
          const data = readScreen();
          let sum = 0;
          for (let i = 0; i < data.length; i += 4) sum = (sum * 31 + data[i] + data[i + 1] * 7) | 0;
          samples.push([performance.now() - start, sum]);
          if (performance.now() - start < 1200) setTimeout(look, 10); else resolve(samples);
        };
        look();
      })""")
    menu = snapshots[1]
    on = expected_frame(menu, UNDERLINE)
    off = expected_frame(menu, None)

    def checksum(rgba):
        total = 0
        for i in range(0, len(rgba), 4):
            total = (total * 31 + rgba[i] + rgba[i + 1] * 7) & 0xFFFFFFFF
        return total - (1 << 32) if total & 0x80000000 else total

    phases = {checksum(on): "on", checksum(off): "off"}
    seen = [(t, phases.get(s, "other")) for t, s in samples]
    check(all(p != "other" for _, p in seen), "a sample showed neither phase")
    changes = [t for (t, p), (_, q) in zip(seen[1:], seen) if p != q]
    check(len(changes) >= 3, f"the cursor changed phase {len(changes)} times in 1.2 s")
    gaps = [b - a for a, b in zip(changes, changes[1:])]
    # Timers and samples run late on a busy machine: each length within a wide band, their
    # mean close to the quarter second.
    mean = sum(gaps) / len(gaps)
    check(all(150 <= g <= 350 for g in gaps) and 225 <= mean <= 275,
          f"phase lengths {gaps} ms, not a quarter second")
    print(f"phase lengths {[round(g) for g in gaps]} ms")


async def check_layout(browser, args, case, folder):
    """At each size: nothing scrolls, the screen is whole in view at its scale (or fills its
    room, where the table says "fill"), sharp unless scaled down, and the text is whole. Then
    the page's colour schemes around the same exact picture, its accessible names and its
    help, which stands in the page itself."""
    snapshots, _ = run_headless(args.binary, args.drive_c, "", folder)
    title = expected_frame(snapshots[0], UNDERLINE)
    await browser.open(args.page)
    for width, height, ratio, scale in case.sizes:
        mobile = width < 640
        await browser.resize(width, height, ratio, mobile)
        page = await browser.evaluate("""new Promise((resolve) => setTimeout(() => {
            const rect = (e) => { const r = e.getBoundingClientRect();
                                  return [r.left, r.top, r.right, r.bottom]; };
            const d = document.documentElement;
            const room = document.querySelector('main');
            resolve({scroll: [d.scrollWidth, d.scrollHeight], view: [innerWidth, innerHeight],
                     canvas: rect(document.getElementById('screen')),
                     room: [room.clientWidth, room.clientHeight],
                     text: [rect(document.querySelector('header p')),
                            rect(document.getElementById('message')),
                            rect(document.getElementById('keys'))],
                     scale: window.tolvanek.scale,
                     smoothing: getComputedStyle(document.getElementById('screen'))
                                  .imageRendering});
          }, 150))""")
        where = f"at {width} x {height}, {ratio} device pixels to the CSS pixel"
        check(page["view"] == [width, height], f"{where} the window is {page['view']}")
        check(page["scroll"][0] <= width and page["scroll"][1] <= height,
              f"{where} the page scrolls: {page['scroll']}")
        left, top, right, bottom = page["canvas"]
        check(left >= 0 and top >= 0 and right <= width and bottom <= height,
              f"{where} the screen is not whole in view: {page['canvas']}")
        shown = ((right - left) * ratio / WIDTH, (bottom - top) * ratio / HEIGHT)
        if scale == "fill":
            fills = (abs(right - left - page["room"][0]) < 1 or
                     abs(bottom - top - page["room"][1]) < 1)
            check(fills, f"{where} the screen {page['canvas']} leaves room: {page['room']}")
            scale = page["scale"]
        check(abs(page["scale"] - scale) < 1e-9 and all(abs(s - scale) < 1e-3 for s in shown),
              f"{where} the screen is at scale {shown} ({page['scale']}), not {scale}")
        for box in page["text"]:
            check(box[0] >= 0 and box[1] >= 0 and box[2] <= width and box[3] <= height,
                  f"{where} the text is cut: {box}")
        sharp = "auto" if scale < 1 else "pixelated"
        check(page["smoothing"] == sharp, f"{where} the screen is drawn {page['smoothing']}")

    schemes = {}
    for scheme in ("dark", "light"):
        await browser.send("Emulation.setEmulatedMedia", features=[
            {"name": "prefers-color-scheme", "value": scheme},
            {"name": "prefers-reduced-motion", "value": "reduce"}])
        schemes[scheme] = await browser.evaluate("""(() => { const body = getComputedStyle(
            document.body); return [body.backgroundColor, body.color]; })()""")
        problem = differences(await browser.canvas(), title)
        check(not problem, f"the title screen in the {scheme} scheme: {problem}")
    check(schemes["dark"] != schemes["light"], f"the page keeps its colours: {schemes}")

    tree = await browser.send("Accessibility.getFullAXTree")
    named = {}
    for node in tree["nodes"]:
        role = node.get("role", {}).get("value")
        if role in ("textbox", "button", "image", "status", "main"):
            named.setdefault(role, []).append(node.get("name", {}).get("value", ""))
    for role in ("textbox", "button", "image", "main"):
        check(named.get(role) and all(named[role]), f"a {role} without a name: {named}")

    # The help: in the page, nothing linked outside it; while it is open the program takes no
    # key, and Esc closes it.
    check(await browser.evaluate("document.querySelectorAll('a[href]').length") == 0,
          "the page links outside itself")
    await browser.evaluate("document.getElementById('help-open').click()")
    shown = await browser.evaluate("""[document.getElementById('help').open,
                                       document.getElementById('help').innerText]""")
    check(shown[0] and "F11" in shown[1], f"no help: {shown}")
    await browser.press("5", 0)
    escape = dict(key="Escape", code="Escape", windowsVirtualKeyCode=27)
    await browser.send("Input.dispatchKeyEvent", type="rawKeyDown", **escape)
    await browser.send("Input.dispatchKeyEvent", type="keyUp", **escape)
    status = await browser.evaluate("[document.getElementById('help').open, window.tolvanek]")
    check(status == [False, status[1]] and status[1]["keysTaken"] == 0,
          f"the help took the program's keys or stayed open: {status}")


async def check_bell(browser, args, case, folder):
    """A ring before the page has had a key is counted and silent; after one it sounds."""
    await browser.open(args.page)
    await browser.evaluate("Module.tolvanekPage.ring()")
    status = await browser.idle()
    check((status["bellsRung"], status["bellsSounded"]) == (1, 0),
          f"before any key: {status['bellsRung']} rung, {status['bellsSounded']} sounded")
    keys = browser_keys(case.script)
    for number, (key, modifiers, _) in enumerate(keys, 1):
        await browser.press(key, modifiers)
        status = await browser.idle(keys_taken=number)
    check(status["bellsRung"] >= 2 and status["bellsSounded"] == status["bellsRung"] - 1,
          f"after the keys: {status['bellsRung']} rung, {status['bellsSounded']} sounded")
    state = await browser.evaluate("typeof AudioContext")
    check(state == "function", "no Web Audio in this browser")


async def check_paste(browser, args, case, folder):
    """Pastes the text after the keys; the page must then show what the headless run of the
    same keys, the text's line breaks as Enter, shows at its last wait (the dump before the
    final one, which is taken as the keys run out)."""
    typed = case.script + case.paste.replace("\r\n", "\n")
    snapshots, _ = run_headless(args.binary, args.drive_c, typed, folder)
    await browser.open(args.page)
    keys = browser_keys(case.script)
    for number, (key, modifiers, _) in enumerate(keys, 1):
        await browser.press(key, modifiers)
        await browser.idle(keys_taken=number)
    await browser.evaluate(f"""(() => {{
        const data = new DataTransfer();
        data.setData('text/plain', {json.dumps(case.paste)});
        window.dispatchEvent(new ClipboardEvent('paste', {{clipboardData: data}}));
      }})()""")
    status = await browser.idle(keys_taken=len(browser_keys(typed)))
    check(status["reason"] == 0, f"not at an entry after the paste: {status}")
    problem = differences(await browser.canvas(), expected_frame(snapshots[-2], UNDERLINE))
    check(not problem, f"after the paste: {problem}")


async def check_paste_as_typed(browser, args, case, folder):
    """Types the script and then the paste's keys one at a time; then, on the page loaded
    anew, types the script and pastes the text. The page must stand the same after both: its
    status (screens, keys, bells, the reason of the last screen) and its canvas."""
    ends = []
    for paste in (False, True):
        await browser.open(args.page)
        keys = browser_keys(case.script) + ([] if paste else browser_keys(case.paste))
        for number, (key, modifiers, _) in enumerate(keys, 1):
            await browser.press(key, modifiers)
            await browser.idle(keys_taken=number)
        if paste:
            await browser.evaluate(f"""(() => {{
                const data = new DataTransfer();
                data.setData('text/plain', {json.dumps(case.paste)});
                window.dispatchEvent(new ClipboardEvent('paste', {{clipboardData: data}}));
              }})()""")
        status = await browser.idle(keys_taken=len(browser_keys(case.script + case.paste)))
        ends.append(({k: status[k] for k in ("state", "reason", "waits", "keysTaken",
                                             "bellsRung")}, await browser.canvas()))
    (typed, typed_canvas), (pasted, pasted_canvas) = ends
    check(pasted == typed, f"pasted {pasted}, typed {typed}")
    problem = differences(pasted_canvas, typed_canvas)
    check(not problem, f"the pasted screen and the typed one: {problem}")


async def check_browser_keys(browser, args, case, folder):
    """Each key of BROWSER_KEYS, pressed while the program waits: its keydown is not kept
    from the browser (not defaultPrevented), the program takes nothing, and the browser does
    what the key asks: the zoom keys change the page's zoom (its devicePixelRatio), F5 loads
    the page anew, Alt+Left goes back to the blank page the browser started with."""
    await browser.open(args.page)
    for number, (key, modifiers, _) in enumerate(browser_keys(case.script), 1):
        await browser.press(key, modifiers)
        await browser.idle(keys_taken=number)
    taken = len(browser_keys(case.script))

    async def record_keydowns():  # after the page's own handler, which comes first
        await browser.evaluate("""window.__keys = [];
            window.addEventListener('keydown', (e) => __keys.push([e.key, e.defaultPrevented]))""")

    await record_keydowns()
    zoom = 1.0
    for what, key, code, virtual, modifiers, effect in BROWSER_KEYS:
        status = await browser.idle()
        check(status["state"] == "waiting", f"before {what}: the program does not wait")
        await browser.evaluate("window.__before = true")  # gone when the page is left
        event = dict(key=key, code=code, windowsVirtualKeyCode=virtual,
                     nativeVirtualKeyCode=virtual, modifiers=modifiers)
        await browser.send("Input.dispatchKeyEvent", type="rawKeyDown", **event)
        await browser.send("Input.dispatchKeyEvent", type="keyUp", **event)
        if effect in ("reload", "back"):
            deadline = time.monotonic() + WAIT_SECONDS
            while True:
                try:
                    now = await browser.evaluate(
                        "[!!window.__before, location.protocol, !!window.tolvanek]")
                    if not now[0] and (now[2] or now[1] == "about:"):
                        break
                except RuntimeError:  # the old page's context went while asked
                    pass
                check(time.monotonic() < deadline, f"{what} did not {effect}")
                await asyncio.sleep(0.05)
            if effect == "reload":
                check(now[1] == "file:" and now[2], f"{what} left the page: {now}")
                status = await browser.idle()
                check((status["waits"], status["keysTaken"]) == (1, 0),
                      f"{what}: not at the title screen anew: {status}")
                taken = 0
                await record_keydowns()
            else:
                check(now[1] == "about:", f"{what} did not go back: {now}")
                await browser.send("Page.navigate", url=args.page.as_uri())
                status = await browser.idle()
                taken = 0
                await record_keydowns()
            continue
        await asyncio.sleep(0.1)  # the browser's zoom is applied to the page in a moment
        seen, ratio, status = await browser.evaluate(
            "[__keys.splice(0), devicePixelRatio, window.tolvanek]")
        check(seen == [[key, False]], f"{what}: the page kept the key from the browser: {seen}")
        check(status["keysTaken"] == taken, f"{what}: the program took the key")
        if effect == "zoom in":
            check(ratio > zoom, f"{what} did not zoom in: {ratio}")
        elif effect == "zoom out":
            check(ratio < zoom, f"{what} did not zoom out: {ratio}")
        elif effect == "zoom reset":
            check(ratio == 1, f"{what} did not reset the zoom: {ratio}")
        zoom = ratio


RUNNERS = {"keys": compare_keys, "paste": check_paste, "paste_as_typed": check_paste_as_typed,
           "blink": check_blink, "layout": check_layout, "bell": check_bell,
           "browser_keys": check_browser_keys}


async def run_case(args, case, runners=None):
    """Runs one case in a browser of its own, with `runners` (by default this script's) by the
    case's kind; the page's console must stay free of errors and warnings."""
    with tempfile.TemporaryDirectory(prefix="tolvanek_web_") as scratch:
        folder = pathlib.Path(scratch)
        browser = Browser(folder)
        await browser.start()
        try:
            await (runners or RUNNERS)[case.kind](browser, args, case, folder)
            await asyncio.sleep(0.1)  # messages still on their way
            check(not browser.messages, "the page's console: " + " | ".join(browser.messages))
        finally:
            await browser.close()


def argument_parser():
    """The options every script of the page's tests takes."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--case")
    parser.add_argument("--page", type=pathlib.Path)
    parser.add_argument("--binary")
    parser.add_argument("--drive-c")
    return parser


def run_named_case(args, cases, runners=None):
    """Runs the case args.case of `cases` and says how it went; the exit status."""
    args.page = args.page.resolve()
    for needed, what in ((args.page, "the page"), (pathlib.Path(args.binary), "the desktop program")):
        if not needed.exists():
            print(f"FAILED {args.case}: {what} is missing: {needed} (the web and ci presets build it)")
            return 1
    try:
        asyncio.run(run_case(args, cases[args.case], runners))
    except AssertionError as problem:
        print(f"FAILED {args.case}: {problem}")
        return 1
    print(f"passed {args.case}")
    return 0


def main():
    parser = argument_parser()
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    if args.list:
        print("\n".join(CASES))
        return 0
    return run_named_case(args, CASES)


if __name__ == "__main__":
    sys.exit(main())
