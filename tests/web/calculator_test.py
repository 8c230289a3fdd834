#!/usr/bin/env python3
"""The page's calculator in headless Chromium, against the design command of the ci build: a
design opened from the page's address must give, as downloads, the bytes of `tolvanek design
... --format json` and of its --plot, and as its report the command's text; its result screen
must be the headless picture of the program's result screen of the same design. The address
follows the fields, the form is driven by the keyboard alone, the results can be selected, and
at a phone's 360 x 740 nothing scrolls sideways; the page's console stays free of errors and
warnings throughout.

Each row of CASES is one ctest test (--case NAME); --list prints the names. --screenshots
FOLDER writes the calculator's pictures for the docs at 1280 x 800 and 360 x 740.
"""

import asyncio
import base64
import dataclasses
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from page_test import (ALT, SHIFT, Browser, PHONE, UNDERLINE, WAIT_SECONDS,  # noqa: E402
                       argument_parser, browser_keys, check, differences, expected_frame, golden,
                       run_headless, run_named_case)


# Designs as the page's address gives them, and the command's arguments for each. Every kind;
# a circuit, the spread, the alternatives, another series and the compensation.
DESIGNS = (
    ("design=lowpass&f=1k&tolerance=5", "lowpass 1k --tolerance 5"),
    ("design=highpass&f=15kHz&tolerance=10", "highpass 15kHz --tolerance 10"),
    ("design=bandpass&f=50&f2=5k", "bandpass 50 5k --tolerance 1"),
    ("design=notch&f=60&tolerance=5", "notch 60 --tolerance 5"),
    ("design=lowpass&f=4k7&source=1k&load=47k&loadf=100p",
     "lowpass 4k7 --tolerance 1 --source-ohms 1k --load-ohms 47k --load-farads 100p"),
    ("design=bandpass&f=300&f2=3.4k&source=600&load=10k&compensate=1&series=E96",
     "bandpass 300 3.4k --tolerance 1 --series E96 --source-ohms 600 --load-ohms 10k "
     "--compensate"),
    ("design=notch&f=50&tolerance=5&spread=1&samples=2000&seed=7&captol=5",
     "notch 50 --tolerance 5 --spread --samples 2000 --seed 7 --cap-tolerance 5"),
    ("design=highpass&f=2.2k&alternatives=1&spread=1",
     "highpass 2.2k --tolerance 1 --alternatives --spread"),
)

# The part sets, the joint search and the further figures.
PART_SET_DESIGNS = (
    # The part sets: series, a pasted stock list (with a comment) and the bounds.
    ("design=notch&f=50&capacitors=E12&resistors=E96",
     "notch 50 --tolerance 1 --capacitors E12 --resistors E96"),
    ("design=highpass&f=300&capacitors=stock&capstock=1n%0A4n7+%23+two+left%0A22n%0A220n"
     "&caprange=1n..1u&resistors=E24&minohms=1k&maxohms=100k",
     "highpass 300 --tolerance 1 --capacitors capacitors.txt --cap-range 1n..1u --resistors E24 "
     "--min-ohms 1k --max-ohms 100k"),
)
SEARCH_DESIGNS = (
    # The joint search, in a circuit, and over a stock list of resistors.
    ("design=lowpass&f=1k&source=1k&load=10k&loadf=20p&search=1&best=3",
     "lowpass 1k --tolerance 1 --source-ohms 1k --load-ohms 10k --load-farads 20p --search 3"),
    ("design=notch&f=50&resistors=stock&resstock=1k%0A1k5%0A2k2%0A3k3%0A4k7%0A6k8%0A10k"
     "&search=1&neighbours=2",
     "notch 50 --tolerance 1 --resistors resistors.txt --search --neighbours 2"),
)
FIGURE_DESIGNS = (
    # The further figures.
    ("design=notch&f=50&tolerance=5&at=50+60", "notch 50 --tolerance 5 --at 50 60"),
    ("design=lowpass&f=10k&source=1k&load=10k&loadf=20p&figures=all",
     "lowpass 10k --tolerance 1 --source-ohms 1k --load-ohms 10k --load-farads 20p "
     "--figures all"),
)

# The stock lists an address pastes, as the files the command is given.
STOCK_FILES = {"capstock": "capacitors.txt", "resstock": "resistors.txt"}


@dataclasses.dataclass
class Case:
    kind: str
    designs: tuple = ()
    # Designs the command refuses, or refuses a download of, as the page must too.
    refusals: tuple = ()


CASES = {
    # Each design's JSON and SVG downloads, report and tables against the command.
    "calculator_designs": Case("designs", DESIGNS, ("download", "design")),
    "calculator_part_sets": Case("designs", PART_SET_DESIGNS),
    # With the search refused beside the spread.
    "calculator_search": Case("designs", SEARCH_DESIGNS, ("search with spread",)),
    "calculator_figures": Case("designs", FIGURE_DESIGNS),
    # The result screen against the headless program's, and the program still drives on after.
    "calculator_screen": Case("screen"),
    # The address follows the fields, and a link opens its design.
    "calculator_address": Case("address"),
    # Keyboard alone: the views, the tab order, Enter, the downloads; the program takes none of
    # the form's keys.
    "calculator_keyboard": Case("keyboard"),
    # At a phone's 360 x 740 nothing scrolls sideways; the results can be selected; every
    # field is named.
    "calculator_narrow": Case("narrow"),
    # While a slow design is made, the page answers at once and the program's view takes a key
    # and draws it; a change meanwhile supersedes the design.
    "calculator_responsive": Case("responsive"),
}


def command(args, arguments, *extra, folder=None, errors=False):
    """The ci build's `tolvanek design ARGUMENTS EXTRA`: its exit status and standard output
    (bytes; with `errors`, its standard error too), in a UTF-8 locale as the page is."""
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    run = subprocess.run([args.binary, "design", *arguments.split(), *extra,
                          "--drive-c", args.drive_c], capture_output=True, timeout=60,
                         env=environment, cwd=folder)
    if errors:
        return run.returncode, run.stdout, run.stderr
    return run.returncode, run.stdout


def first_difference(got, expected):
    """The first line where the page's bytes and the command's differ."""
    for number, (a, b) in enumerate(zip(got.splitlines(), expected.splitlines()), 1):
        if a != b:
            return f"line {number}: {a!r} instead of {b!r}"
    return f"{len(got)} bytes instead of {len(expected)}"


NUMBER = re.compile(rb"-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?")


def numbers_apart(got, expected):
    """Empty when the two texts are the same but for the last digits of some numbers, at most
    a part in 10^8 apart; otherwise the first difference. (The page's long double is a
    128-bit one, the desktop's x86's 80-bit one: a search for the notch, whose depth is flat at
    the bottom, ends a part in 10^11 or so apart, and a loaded band edge's last digit may
    differ.)"""
    got_text, expected_text = NUMBER.split(got), NUMBER.split(expected)
    got_numbers, expected_numbers = NUMBER.findall(got), NUMBER.findall(expected)
    if got_text != expected_text or len(got_numbers) != len(expected_numbers):
        return first_difference(got, expected)
    for a, b in zip(got_numbers, expected_numbers):
        x, y = float(a), float(b)
        if a != b and abs(x - y) > 1e-8 * max(abs(x), abs(y)):
            return f"{a!r} instead of {b!r}"
    return ""


async def open_design(browser, args, address, size=(1280, 800)):
    """Opens the page anew at `address` and waits for the calculator's design."""
    await browser.resize(*size)
    await browser.send("Page.navigate", url="about:blank")
    await asyncio.sleep(0.1)
    await browser.send("Page.navigate", url=args.page.as_uri() + "#" + address)
    return await computed(browser, 1)


async def computed(browser, runs):
    """The calculator's state once it has shown all of at least `runs` designs."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        try:
            state = await browser.evaluate(
                "window.tolvanekCalculator && JSON.stringify(window.tolvanekCalculator)")
            if state:
                state = json.loads(state)
                if state["done"] >= runs:
                    return state
        except RuntimeError:  # the page's context is being replaced
            pass
        check(time.monotonic() < deadline, f"the calculator made no design: {state}")
        await asyncio.sleep(0.05)


async def key(browser, name, modifiers=0, text=None, code=None, virtual=None):
    codes = {"Tab": 9, "Enter": 13, " ": 32}
    event = dict(key=name, windowsVirtualKeyCode=virtual or codes.get(name, 0),
                 modifiers=modifiers)
    if code:
        event["code"] = code
    if text is not None:
        event["text"] = text
    await browser.send("Input.dispatchKeyEvent", type="keyDown", **event)
    await browser.send("Input.dispatchKeyEvent", type="keyUp", **event)


async def download(browser, folder, label):
    """Presses the download button `label` from the keyboard and returns the file it saved."""
    before = set(folder.iterdir())
    found = await browser.evaluate(f"""(() => {{
        const button = [...document.querySelectorAll('#calc-downloads button')]
                           .find((b) => b.textContent === {label!r});
        if (button) button.focus();
        return !!button && document.activeElement === button; }})()""")
    check(found, f"no download button {label}")
    await key(browser, "Enter", text="\r")
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        new = [p for p in set(folder.iterdir()) - before if not p.name.endswith(".crdownload")]
        if new:
            await asyncio.sleep(0.1)  # written whole
            return new[0]
        check(time.monotonic() < deadline, f"the {label} download did not arrive")
        await asyncio.sleep(0.05)


async def refused_download(browser, downloads, label, said_by_command):
    """Presses a download the command refuses: the page says the command's line and saves
    nothing."""
    before = set(downloads.iterdir())
    await browser.evaluate(f"""[...document.querySelectorAll('#calc-downloads button')]
        .find((b) => b.textContent === {label!r}).click()""")
    said = await browser.evaluate("document.getElementById('calc-problem').textContent")
    check(said.encode() == said_by_command.strip(),
          f"the refused {label} download says {said!r}, not {said_by_command!r}")
    await asyncio.sleep(0.3)
    check(set(downloads.iterdir()) == before, f"a refused {label} download saved a file")


def pixels_of(path, mode):
    """A PNG file's size and pixels."""
    from PIL import Image  # only these tests need it
    with Image.open(path) as picture:
        return picture.size, picture.convert(mode).tobytes()


async def check_exports(browser, args, address, arguments, folder, downloads, named):
    """The plot, the bill of materials, the KiCad schematic and the netlists: the command's
    bytes, or the command's line where it refuses them for the options."""
    plot = folder / "plot.svg"
    status, _, said = command(args, arguments, "--plot", str(plot), folder=folder, errors=True)
    if status != 0:
        await refused_download(browser, downloads, "SVG plot", said)
    else:
        got = (await download(browser, downloads, "SVG plot")).read_bytes()
        check(got == plot.read_bytes(), f"{address}: the SVG download differs from the plot: "
                                        + first_difference(got, plot.read_bytes()))
        inline = await browser.evaluate("""(() => { const s = document.querySelector(
            '#calc-plot svg'); return s ? s.querySelectorAll('path').length : 0; })()""")
        check(inline == plot.read_bytes().count(b"<path"), f"{address}: the inline plot differs")
        # The PNG: the browser encodes it, so its pixels are the command's, not its bytes.
        png = folder / "plot.png"
        command(args, arguments, "--plot", str(png), folder=folder)
        saved = await download(browser, downloads, "PNG plot")
        check(saved.name == f"tolvanek-{named}.png", f"{address}: the PNG saved as {saved.name}")
        check(pixels_of(saved, "RGB") == pixels_of(png, "RGB"),
              f"{address}: the PNG download's pixels differ from the command's PNG plot")
    # The netlists carry the figures they measure around, which may differ in their last digits
    # as the JSON's do; the bill and the schematic only the parts.
    for label, form, name, exact in (
            ("Bill of materials", "bom", f"tolvanek-{named}-bom.csv", True),
            ("KiCad schematic", "kicad", f"tolvanek-{named}.kicad_sch", True),
            ("SPICE netlist", "spice", f"tolvanek-{named}.cir", False),
            ("ngspice netlist", "ngspice", f"tolvanek-{named}-ngspice.cir", False)):
        status, expected, said = command(args, arguments, "--format", form, folder=folder,
                                         errors=True)
        if status != 0:
            await refused_download(browser, downloads, label, said)
            continue
        saved = await download(browser, downloads, label)
        check(saved.name == name, f"{address}: the {label} saved as {saved.name}")
        got = saved.read_bytes()
        problem = first_difference(got, expected) if exact and got != expected else (
            "" if exact else numbers_apart(got, expected))
        check(not problem, f"{address}: the {label} download differs from the command's: "
                           + problem)


async def table_rows(browser, caption):
    """The rows of the results' table with this caption, or None."""
    return await browser.evaluate(f"""(() => {{
        const t = [...document.querySelectorAll('#calc-tables table')]
                      .find((t) => t.caption.textContent === {caption!r});
        return t ? t.tBodies[0].rows.length : null; }})()""")


async def check_designs(browser, args, case, folder):
    last_digits = []  # designs whose JSON differs in a figure's last digits
    downloads = folder / "downloads"
    downloads.mkdir()
    await browser.send("Page.setDownloadBehavior", behavior="allow",
                       downloadPath=str(downloads))
    same = 0
    for address, arguments in case.designs:
        for key, value in address_values(address).items():
            if key in STOCK_FILES:
                (folder / STOCK_FILES[key]).write_text(value)
        state = await open_design(browser, args, address)
        check(state["status"] == 0 and " ".join(state["args"]) == arguments,
              f"{address}: the page ran {state}, not {arguments}")
        status, json_bytes = command(args, arguments, "--format", "json", folder=folder)
        check(status == 0, f"the command failed for {arguments}")
        saved = await download(browser, downloads, "JSON")
        named = "-".join(arguments.split(" --")[0].split())
        check(saved.name == f"tolvanek-{named}.json", f"{address}: saved as {saved.name}")
        got = saved.read_bytes()
        problem = numbers_apart(got, json_bytes)
        check(not problem, f"{address}: the JSON download differs from the command's: {problem}")
        if got != json_bytes:
            last_digits.append(f"{address}: {first_difference(got, json_bytes)}")
        else:
            same += 1
        await check_exports(browser, args, address, arguments, folder, downloads, named)
        status, text = command(args, arguments, folder=folder)
        shown = await browser.evaluate("document.getElementById('calc-report').textContent")
        check(shown.encode() == text, f"{address}: the report differs: "
                                      + first_difference(shown.encode(), text))
        # The inline plot is the same drawing, and the tables name every part.
        parts = await browser.evaluate("""[...document.querySelectorAll('#calc-tables table')]
            [0].tBodies[0].rows.length""")
        check(parts == json_bytes.count(b'"panel"'), f"{address}: {parts} parts in the table")
        # The search's ranking and the gains at the frequencies asked for, a row each.
        report = json.loads(json_bytes)
        for caption, rows in (("Search results", len(report.get("search", {}).get("results", []))
                               or None), ("Gain and phase", len(report.get("at", [])) or None)):
            shown = await table_rows(browser, caption)
            check(shown == rows, f"{address}: {shown} rows in {caption}, not {rows}")
    print(f"{same} of {len(case.designs)} JSON downloads are the command's bytes")
    for line in last_digits:
        print("last digits differ:", line)
    if "search with spread" in case.refusals:
        await check_refused_together(browser, args)
    if "download" in case.refusals:
        await check_refused_download(browser, args, downloads, folder)
    if "design" in case.refusals:
        await check_refused_design(browser, args)


async def check_refused_together(browser, args):
    """Options the command refuses together: its one line, and no results."""
    state = await open_design(browser, args, "design=notch&f=50&search=1&spread=1")
    status, _, said_by_command = command(args, "notch 50 --tolerance 1 --spread --search",
                                         errors=True)
    said = await browser.evaluate("document.getElementById('calc-problem').textContent")
    hidden = await browser.evaluate("document.getElementById('calc-results').hidden")
    check(state["status"] == status == 2 and said.encode() == said_by_command.strip() and hidden,
          f"--search with --spread: {state}, {said!r}, hidden {hidden}")


async def check_refused_download(browser, args, downloads, folder):
    """One with downloads the command refuses says why, in the command's line, and saves
    nothing."""
    await open_design(browser, args, "design=lowpass&f=1k&alternatives=1")
    for label, form in (("SPICE netlist", "spice"), ("CSV", "csv")):
        status, _, said = command(args, "lowpass 1k --alternatives", "--format", form,
                                  folder=folder, errors=True)
        check(status != 0, f"the command takes --format {form} with --alternatives")
        await refused_download(browser, downloads, label, said)


async def check_refused_design(browser, args):
    """A design the command refuses: its message, and no results."""
    state = await open_design(browser, args, "design=lowpass&f=0")
    _, said = await browser.evaluate("""[0, document.getElementById('calc-problem')
        .textContent]"""), await browser.evaluate(
        "document.getElementById('calc-problem').textContent")
    hidden = await browser.evaluate("document.getElementById('calc-results').hidden")
    check(state["status"] == 1 and said.startswith("tolvanek: design:") and hidden,
          f"a refused design: {state}, {said!r}")


async def check_screen(browser, args, case, folder):
    """The result screen of the notch of the golden pictures, against the headless run of the
    same keys; then the program's view takes those keys and shows that screen itself."""
    script = golden("notch-60-hz-tolerance-5")
    snapshots, _ = run_headless(args.binary, args.drive_c, script, folder)
    result = next(s for s in snapshots if not s.text_screen)
    await open_design(browser, args, "design=notch&f=60&tolerance=5")
    pixels = await browser.evaluate("""(() => {
        const c = document.getElementById('calc-screen');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) {
          text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return btoa(text); })()""")
    problem = differences(base64.b64decode(pixels), expected_frame(result, UNDERLINE))
    check(not problem, f"the calculator's result screen: {problem}")
    # Its PNG download is the same picture.
    downloads = folder / "downloads"
    downloads.mkdir()
    await browser.send("Page.setDownloadBehavior", behavior="allow", downloadPath=str(downloads))
    saved = await download(browser, downloads, "Schematic PNG")
    check(saved.name == "tolvanek-notch-60-schematic.png", f"the schematic saved as {saved.name}")
    size, rgba = pixels_of(saved, "RGBA")
    problem = differences(rgba, expected_frame(result, UNDERLINE))
    check(size == (640, 480) and not problem, f"the schematic's PNG: {size}, {problem}")
    # Back in the program's view, made after the calculator's runs, the program's own run.
    await browser.evaluate("document.getElementById('view-program').click()")
    check(await browser.evaluate("location.hash") == "", "the program's view kept the design")
    await browser.install_reader()
    keys = browser_keys(script)
    seen = False
    for number, (name, modifiers, _) in enumerate(keys, 1):
        await browser.press(name, modifiers)
        await browser.idle(keys_taken=number)
        if not differences(await browser.canvas(), expected_frame(result, UNDERLINE)):
            seen = True
            break
    check(seen, "the program did not show the result screen after the calculator's")


def address_values(hash_text):
    return dict(urllib.parse.parse_qsl(hash_text.lstrip("#")))


async def check_address(browser, args, case, folder):
    state = await open_design(browser, args, "design=bandpass&f=300&f2=3k&tolerance=5")
    values = await browser.evaluate("""['design', 'f', 'f2', 'tolerance'].map(
        (k) => document.getElementById('calc-' + k).value)""")
    check(values == ["bandpass", "300", "3k", "5"], f"the address opened {values}")
    # Typing in a field changes the address and, a moment later, the design.
    await browser.evaluate("""(() => { const f = document.getElementById('calc-f2');
        f.focus(); f.select(); })()""")
    await browser.send("Input.insertText", text="4k7")
    state = await computed(browser, state["done"] + 1)
    where = await browser.evaluate("location.hash")
    check(address_values(where) == {"design": "bandpass", "f": "300", "f2": "4k7",
                                    "tolerance": "5"}, f"the address after typing: {where}")
    check(state["args"] == ["bandpass", "300", "4k7", "--tolerance", "5"], f"{state}")
    # A switch and a choice too.
    await browser.evaluate("""(() => { const s = document.getElementById('calc-spread');
        s.click(); const e = document.getElementById('calc-series'); e.value = 'E24';
        e.dispatchEvent(new Event('change', {bubbles: true})); })()""")
    state = await computed(browser, state["done"] + 1)
    where = await browser.evaluate("location.hash")
    check(address_values(where).get("spread") == "1" and
          address_values(where).get("series") == "E24", f"the address: {where}")
    # That address, opened anew, is the same design.
    await browser.send("Page.navigate", url="about:blank")
    await asyncio.sleep(0.2)
    again = await open_design(browser, args, where.lstrip("#"))
    check(again["args"] == state["args"], f"the link opened {again['args']}, not {state['args']}")
    # An address changed by hand opens its design in the open page.
    await browser.evaluate("location.hash = '#design=notch&f=1k'")
    state = await computed(browser, again["done"] + 1)
    check(state["args"] == ["notch", "1k", "--tolerance", "1"], f"after the new address: {state}")
    # The new options travel in the address too, a stock list with them; a link opens them.
    where = ("design=notch&f=50&capacitors=stock&capstock=1n%0A10n%0A100n&resistors=E24"
             "&minohms=1k&search=1&best=2&neighbours=4&at=50%2C60")
    state = await open_design(browser, args, where)
    check(state["args"] == ["notch", "50", "--tolerance", "1", "--capacitors", "capacitors.txt",
                            "--resistors", "E24", "--min-ohms", "1k", "--search", "2",
                            "--neighbours", "4", "--at", "50", "60"], f"{where} ran {state}")
    shown = address_values(await browser.evaluate("location.hash"))
    check(shown == address_values(where), f"the address of {where} became {shown}")
    # A stock list too long for a link stays out of the address; the design keeps it.
    await browser.evaluate("""(() => { const f = document.getElementById('calc-capstock');
        f.value = Array.from({length: 400}, (_, i) => (100 + i) + 'n').join('\\n');
        f.dispatchEvent(new Event('input', {bubbles: true})); })()""")
    state = await computed(browser, state["done"] + 1)
    shown = address_values(await browser.evaluate("location.hash"))
    check(state["status"] == 0 and shown.get("capacitors") == "stock" and "capstock" not in shown,
          f"with a long stock list: {state}, the address {shown}")


async def check_keyboard(browser, args, case, folder):
    status = await browser.open(args.page)
    # From the program's view, which takes Tab and Enter: the access key of the calculator,
    # and the form has focus.
    await key(browser, "C", ALT | SHIFT, code="KeyC", virtual=67)
    state = await computed(browser, 1)
    order = []
    for _ in range(8):
        order.append(await browser.evaluate("document.activeElement.id"))
        await key(browser, "Tab")
    check(order[:5] == ["calc-design", "calc-f", "calc-tolerance", "calc-series",
                        "calc-source"], f"the tab order: {order}")
    # A frequency typed and Enter: the design at once.
    await browser.evaluate("document.getElementById('calc-f').focus()")
    await browser.evaluate("document.getElementById('calc-f').select()")
    for character in "2k2":
        await key(browser, character, text=character)
    await key(browser, "Enter", text="\r")
    state = await browser.evaluate("JSON.stringify(window.tolvanekCalculator)")
    check('"2k2"' in state, f"Enter did not make the design at once: {state}")
    program = await browser.evaluate("window.tolvanek")
    check(program["keysTaken"] == status["keysTaken"],
          f"the program took the form's keys: {program}")
    # Back to the program: Shift+Tab from the form's first field reaches its button.
    await browser.evaluate("document.getElementById('calc-design').focus()")
    await key(browser, "Tab", SHIFT)
    await key(browser, "Tab", SHIFT)
    check(await browser.evaluate("document.activeElement.id") == "view-program",
          "Shift+Tab from the form does not reach Program")
    await key(browser, "Enter", text="\r")
    check(await browser.evaluate("window.tolvanekCalculator.view") == "program",
          "Enter on Program did not show the program")
    await browser.press("Enter", 0)
    program = await browser.idle(keys_taken=status["keysTaken"] + 1)
    check(program["keysTaken"] == status["keysTaken"] + 1, "the program takes no keys again")


async def check_narrow(browser, args, case, folder):
    width, height, ratio, mobile = PHONE
    await browser.resize(width, height, ratio, mobile)
    # The alternatives' and the spread's tables; a search's ranking, a stock list's field.
    for address in ("design=bandpass&f=50&f2=5k&alternatives=1&spread=1",
                    "design=bandpass&f=50&f2=5k&capacitors=stock&capstock=1n%0A10n%0A100n"
                    "&resistors=E96&search=1&at=50+5k"):
        await browser.send("Page.navigate", url="about:blank")
        await asyncio.sleep(0.1)
        await browser.send("Page.navigate", url=args.page.as_uri() + "#" + address)
        await computed(browser, 1)
        await asyncio.sleep(0.2)
        page = await browser.evaluate("""(() => {
            const d = document.documentElement, c = document.getElementById('calculator');
            let widest = 0, which = '';
            for (const e of c.querySelectorAll('*')) {
              const r = e.getBoundingClientRect();
              if (r.width && r.right > widest) { widest = r.right; which = e.tagName + '#' + e.id; }
            }
            return {page: d.scrollWidth, room: [c.scrollWidth, c.clientWidth], widest,
                    which}; })()""")
        check(page["page"] <= width and page["room"][0] <= page["room"][1] and
              page["widest"] <= width,
              f"{address}: at {width} x {height} something scrolls sideways: {page}")
    # The report, a table and the page's text can be selected and copied as text.
    for where in ("#calc-report", "#calc-tables table", "#calc-command"):
        selected = await browser.evaluate(f"""(() => {{
            const e = document.querySelector({where!r});
            const range = document.createRange();
            range.selectNodeContents(e);
            getSelection().removeAllRanges();
            getSelection().addRange(range);
            return [getSelection().toString().length, e.innerText.trim().length,
                    getComputedStyle(e).userSelect]; }})()""")
        check(selected[0] > 0 and selected[0] >= selected[1] and selected[2] != "none",
              f"{where} cannot be selected: {selected}")
    # Every field, button and image of the calculator has a name for a screen reader.
    tree = await browser.send("Accessibility.getFullAXTree")
    unnamed = [node.get("role", {}).get("value") for node in tree["nodes"]
               if node.get("role", {}).get("value") in ("textbox", "button", "image", "combobox",
                                                        "checkbox", "table")
               and not node.get("ignored") and not node.get("name", {}).get("value")]
    check(not unnamed, f"unnamed: {unnamed}")


# A design that takes the command seconds in the page: a loaded band-pass search over E12 x E96.
# A loaded band pass with the spread: some seconds in the page.
SLOW_DESIGN = "design=bandpass&f=50&f2=5k&source=50&load=10k&loadf=1n&spread=1"
# The longest the page's main thread may be busy while the design is made, in one task (the
# gap between its timers is printed too, but on a machine shared with other tests it measures
# the machine's load as much as the page).
LONGEST_TASK_MS = 100


async def check_responsive(browser, args, case, folder):
    status = await browser.open(args.page)
    await browser.press("Enter", 0)  # past the title screen, to the menu's entry
    status = await browser.idle(keys_taken=status["keysTaken"] + 1)
    before = await browser.canvas()
    # The slow design, opened by its address in the open page; the page's timers watched for
    # the longest gap between them while it is made.
    await browser.evaluate(f"""(() => {{
        window.longestGap = 0;
        window.longestTask = 0;  // the main thread's own tasks, as the browser times them
        new PerformanceObserver((list) => {{
          for (const task of list.getEntries()) {{
            window.longestTask = Math.max(window.longestTask, task.duration);
          }}
        }}).observe({{ type: 'longtask' }});
        let at = performance.now();
        const look = () => {{
          const now = performance.now();
          window.longestGap = Math.max(window.longestGap, now - at);
          at = now;
          if (window.tolvanekCalculator.done === 0) setTimeout(look, 5);
        }};
        look();
        location.hash = {'#' + SLOW_DESIGN!r}; }})()""")
    shown = await browser.evaluate("""[window.tolvanekCalculator.worker,
        document.getElementById('calc-progress').textContent]""")
    check(shown == [True, "Designing\u2026"], f"the design is not made in a worker: {shown}")
    # Its downloads wait for it: a click meanwhile saves nothing and makes nothing in the page.
    downloads = folder / "downloads"
    downloads.mkdir()
    await browser.send("Page.setDownloadBehavior", behavior="allow", downloadPath=str(downloads))
    await asyncio.sleep(0.3)  # the text report is shown, the rest still being made
    offered = await browser.evaluate("""(() => {
        const button = [...document.querySelectorAll('#calc-downloads button')]
                           .find((b) => b.textContent === 'SPICE netlist');
        button.click();
        return button.getAttribute('aria-disabled'); })()""")
    check(offered == "true", f"a download was offered before its design was made: {offered}")
    # The program's view, meanwhile, takes a key and draws it.
    await browser.evaluate("document.getElementById('view-program').click()")
    await browser.press("5", 0)
    taken = await browser.idle(keys_taken=status["keysTaken"] + 1)
    drawn = await browser.canvas()
    busy = await browser.evaluate("window.tolvanekCalculator.done === 0")
    check(busy, "the design ended before the key: it is not slow enough to show anything")
    check(taken["keysTaken"] == status["keysTaken"] + 1 and differences(drawn, before),
          f"the program's view did not take and draw a key while the design was made: {taken}")
    # A change while the design is made supersedes it: only the new design's results are shown.
    await browser.evaluate("location.hash = '#design=lowpass&f=2k2'")
    state = await computed(browser, 1)
    await asyncio.sleep(0.5)  # no result of the first design arrives later
    state = json.loads(await browser.evaluate("JSON.stringify(window.tolvanekCalculator)"))
    _, text = command(args, "lowpass 2k2 --tolerance 1")
    shown = await browser.evaluate("""[document.getElementById('calc-report').textContent,
        document.getElementById('calc-progress').textContent,
        document.querySelectorAll('#calc-tables table').length, window.longestGap,
        window.longestTask]""")
    check(state["done"] == 1 and state["args"] == ["lowpass", "2k2", "--tolerance", "1"],
          f"the superseded design: {state}")
    check(shown[0].encode() == text and shown[1] == "", "the superseded design's results were "
          "shown: " + first_difference(shown[0].encode(), text))
    check(not list(downloads.iterdir()), "a download clicked while designing was saved")
    check(shown[4] < LONGEST_TASK_MS,
          f"the page's main thread was busy for {shown[4]:.0f} ms while the design was made")
    print(f"while designing: the longest task of the page's main thread {shown[4]:.0f} ms, the "
          f"longest gap between its timers {shown[3]:.0f} ms")


async def screenshots(args, folder):
    """The calculator at 1280 x 800 and at 360 x 740 for the docs."""
    browser = Browser(folder)
    await browser.start()
    try:
        address = ("design=bandpass&f=300&f2=3.4k&source=600&load=10k&capacitors=E12"
                   "&resistors=E96&search=1&best=3")
        # The wide one at the form and the results' start, the phone at the search's table.
        for width, height, ratio, mobile, name, top in (
                (1280, 800, 1, False, "web-calculator.png", None),
                (360, 740, 2, True, "web-calculator-phone.png", "Search results")):
            await browser.resize(width, height, ratio, mobile)
            await browser.send("Page.navigate", url="about:blank")
            await asyncio.sleep(0.2)
            await browser.send("Page.navigate", url=args.page.as_uri() + "#" + address)
            await computed(browser, 1)
            if top:
                await browser.evaluate(f"""[...document.querySelectorAll('#calc-tables table')]
                    .find((t) => t.caption.textContent === {top!r}).scrollIntoView()""")
            await asyncio.sleep(0.3)
            shot = await browser.send("Page.captureScreenshot", format="png")
            (pathlib.Path(args.screenshots) / name).write_bytes(base64.b64decode(shot["data"]))
    finally:
        await browser.close()


RUNNERS = {"designs": check_designs, "screen": check_screen, "address": check_address,
           "keyboard": check_keyboard, "narrow": check_narrow, "responsive": check_responsive}


def main():
    parser = argument_parser()
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    if args.list:
        print("\n".join(CASES))
        return 0
    if args.screenshots:
        args.page = args.page.resolve()
        with tempfile.TemporaryDirectory(prefix="tolvanek_calc_") as scratch:
            asyncio.run(screenshots(args, pathlib.Path(scratch)))
        return 0
    return run_named_case(args, CASES, RUNNERS)


if __name__ == "__main__":
    sys.exit(main())
