#!/usr/bin/env python3
"""The web page's key in headless Chromium, driven over its DevTools protocol, beside the same
key on a blank page whose key handler draws a 640 x 480 picture (the anchor), in the same
browser in the same run.

For each page: keys typed one at a time into the menu's entry, each awaited before the next,
and as many characters pasted at once. Printed per key, the median and the worst time from
its keydown event
- to the canvas drawn with its effect (the page draws every screen with putImageData),
- to the key's work done: the drawing and whatever the page does after it in the same turn
  (the program's stack unwound to wait for the next key), when the browser is free to paint,
- to the next animation frame after the drawing (this adds the wait for the display's frame,
  up to 1/60 s, which the blank page waits for too);
and for the paste, the time from the paste event to the last drawing and to the work done.

A script given to each page before its own marks the times: a keydown listener that runs
first, and a wrapper of the canvas's putImageData that notes the drawing and queues a
microtask, which runs once the code that drew has returned to the browser (the page's program
draws from a microtask of its own, and returns once it waits for the next key). The browser is
the page's tests', and as there the page is told to reduce motion, so nothing blinks and every
drawing is a key's.

    python3 bench/web_keys.py --page build/web/tolvanek.html [--page OTHER.html]
                              [--keys 200] [--runs 3]

Several --page: each measured in turn, in the same browser (an older build beside a newer).
"""

import argparse
import asyncio
import json
import pathlib
import statistics
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
import page_test  # noqa: E402  the tests' browser (Debian's python3-websockets, python3-pil)

WAIT_SECONDS = 60.0
GOAL_MS = 5.0

MARKS = """
window.__keys = {down: [], drawn: [], done: [], frame: []};
window.addEventListener('keydown', () => { __keys.down.push(performance.now()); },
                        {capture: true});
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const n = __keys.drawn.push(performance.now()) - 1;
    queueMicrotask(() => { __keys.done[n] = performance.now(); });
    requestAnimationFrame(() => { __keys.frame[n] = performance.now(); });
  };
})();
"""

# The anchor: a 640 x 480 canvas whose key handler draws one of two pictures on it, and draws
# once for every pasted character.
BLANK = """<!doctype html><html><body style="margin:0;background:#000">
<canvas id="screen" width="640" height="480"></canvas><script>
const context = document.getElementById('screen').getContext('2d', {alpha: false});
const pictures = [0, 1].map((n) => { const p = new ImageData(640, 480);
  p.data.fill(n ? 0xAA : 0x55); return p; });
let shown = 0;
window.tolvanek = {state: 'waiting', keysTaken: 0};
window.addEventListener('keydown', (event) => {
  shown ^= 1; context.putImageData(pictures[shown], 0, 0);
  ++tolvanek.keysTaken; event.preventDefault();
});
window.addEventListener('paste', (event) => {
  event.preventDefault();
  for (const character of event.clipboardData.getData('text')) {
    shown ^= 1; context.putImageData(pictures[shown], 0, 0); ++tolvanek.keysTaken;
  }
});
</script></body></html>"""


async def settled(browser, keys_taken, drawings):
    """Waits until the page has taken `keys_taken` keys and waits for the next, and the canvas
    has been drawn `drawings` times with each drawing's marks noted."""
    deadline = time.monotonic() + WAIT_SECONDS
    while not await browser.evaluate(f"""new Promise((resolve) => {{
        const end = performance.now() + 5000;
        const look = () => {{
          const n = __keys.drawn.length;
          if (tolvanek.keysTaken >= {keys_taken} && n >= {drawings} &&
              tolvanek.state === 'waiting' &&
              __keys.done[n - 1] !== undefined && __keys.frame[n - 1] !== undefined)
            return resolve(true);
          if (performance.now() > end) return resolve(false);
          requestAnimationFrame(look);
        }};
        look();
      }})"""):
        if time.monotonic() > deadline:
            raise RuntimeError("the page did not draw the keys")


def characters(count):
    return [str(n % 10) for n in range(count)]


async def open_at_entry(browser, page, to_entry):
    """Loads the page and types the keys that lead to the entry; the page's count of keys
    taken and of drawings then."""
    await browser.open(page)  # at the tests' 1280 x 800, reduced motion: nothing blinks
    for key in to_entry:
        taken, drawings = await browser.evaluate("[tolvanek.keysTaken, __keys.drawn.length]")
        await browser.press(key, 0)
        await settled(browser, taken + 1, drawings + 1)
    return await browser.evaluate("[tolvanek.keysTaken, __keys.drawn.length]")


async def typed(browser, page, to_entry, count):
    """`count` keys typed, each awaited: per key the milliseconds from keydown to the canvas
    drawn, to the work done and to the next frame."""
    taken, before = await open_at_entry(browser, page, to_entry)
    downs = await browser.evaluate("__keys.down.length")
    for n, key in enumerate(characters(count), 1):
        await browser.press(key, 0)
        await settled(browser, taken + n, before + n)
    marks = await browser.evaluate("__keys")
    down = marks["down"][downs:downs + count]
    # The first drawing after each key's keydown is its own.
    return {mark: [marks[mark][before + n] - t for n, t in enumerate(down)]
            for mark in ("drawn", "done", "frame")}


async def pasted(browser, page, to_entry, count):
    """`count` characters pasted at once: the milliseconds from the paste to the last
    drawing and to its work done."""
    taken, before = await open_at_entry(browser, page, to_entry)
    text = "".join(characters(count))
    start = await browser.evaluate(f"""(() => {{
        const data = new DataTransfer();
        data.setData('text/plain', {json.dumps(text)});
        const t = performance.now();
        window.dispatchEvent(new ClipboardEvent('paste', {{clipboardData: data}}));
        return t;
      }})()""")
    await settled(browser, taken + count, before + 1)
    marks = await browser.evaluate("__keys")
    return marks["drawn"][-1] - start, marks["done"][-1] - start


def line(what, values):
    return (f"    {what:<28} median {statistics.median(values):7.2f} ms, "
            f"worst {max(values):7.2f} ms")


async def measure_page(browser, name, page, to_entry, args):
    per_key = {"drawn": [], "done": [], "frame": []}
    paste_drawn, paste_done = [], []
    for _ in range(args.runs):
        for mark, values in (await typed(browser, page, to_entry, args.keys)).items():
            per_key[mark] += values
        drawn, done = await pasted(browser, page, to_entry, args.keys)
        paste_drawn.append(drawn)
        paste_done.append(done)
    print(f"  {name}: {args.keys} keys typed one at a time, {args.runs} runs")
    print(line("keydown to canvas drawn:", per_key["drawn"]))
    print(line("keydown to the work done:", per_key["done"]))
    print(line("keydown to the next frame:", per_key["frame"]))
    print(f"    {args.keys} characters pasted:     to the last drawing "
          f"{statistics.median(paste_drawn):7.2f} ms, to the work done "
          f"{statistics.median(paste_done):7.2f} ms (medians of {args.runs})")
    return statistics.median(per_key["done"])


async def measure(args):
    with tempfile.TemporaryDirectory(prefix="tolvanek_bench_") as scratch:
        folder = pathlib.Path(scratch)
        blank = folder / "blank.html"
        blank.write_text(BLANK, encoding="utf-8")
        browser = page_test.Browser(folder)  # the tests' headless Chromium
        await browser.start()
        try:
            await browser.send("Page.addScriptToEvaluateOnNewDocument", source=MARKS)
            anchor = await measure_page(browser, "blank page (anchor)", blank, [], args)
            figures = []
            for page in args.page:
                figures.append((page, await measure_page(browser, str(page), page.resolve(),
                                                         ["Enter"], args)))
        finally:
            await browser.close()
    for page, figure in figures:
        print(f"  per key, keydown to the work done: {figure:.2f} ms for {page}, "
              f"{anchor:.2f} ms for the blank page (goal: at most {GOAL_MS:g} ms)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", type=pathlib.Path, action="append", required=True)
    parser.add_argument("--keys", type=int, default=200)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    for page in args.page:
        if not page.exists():
            print(f"web_keys: the page is missing: {page} (the web preset builds it)")
            return 1
    try:
        asyncio.run(measure(args))
    except (RuntimeError, asyncio.TimeoutError) as problem:
        print(f"web_keys: {problem}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
