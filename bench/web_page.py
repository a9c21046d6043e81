#!/usr/bin/env python3
"""The web page's size, start-up, memory and key cost in headless Chromium.

Start-up: the page against a static HTML page with the same layout and
texts and no script (made here from the page itself once it has started:
its controls as they are drawn, the displays' texts written into the
markup), both opened from file:// in the same headless Chromium, in
interleaved turns (the order within a turn changing), each timed from
navigation to its first contentful paint: for the page that is the first
text drawn, the displays, since its form is empty until its script has run.
The figure is the median of the per-turn ratios; the goal is at most 1.2.
Memory: the JavaScript heap once the page has started. Keys: 10,000 keys
dispatched to the page's key handler, the cost per key (last, as they
leave a long tape in the page's storage; the storage is cleared before the
start-up turns and after the keys).

Chromium gives the paint times in steps of a few milliseconds, so only a
difference of a step or more shows.

Usage: web_page.py [--turns N] PAGE      (PAGE: build/web/movrelta.html)
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from page_end_to_end import Page  # noqa: E402

FIRST_PAINT = """
return new Promise(done => {
  const look = () => {
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    if (paint) { done(paint.startTime); } else { setTimeout(look, 5); }
  };
  look();
});"""

STATIC = """
for (const input of document.querySelectorAll('input')) {
  input.setAttribute('value', input.value);
  if (input.checked) { input.setAttribute('checked', ''); }
}
const page = document.documentElement.cloneNode(true);
for (const script of page.querySelectorAll('script')) { script.remove(); }
return '<!DOCTYPE html>\\n' + page.outerHTML;"""

KEYS = """
const keys = ['1', '.', '2', '.', '3', '+', '4', ':', '-', '=', 'a'];
const start = performance.now();
for (let i = 0; i < arguments[0]; ++i) {
  const key = keys[i % keys.length];
  window.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true, cancelable: true}));
}
return (performance.now() - start) / arguments[0];"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--turns", type=int, default=15)
    parser.add_argument("page")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="movrelta-bench-")
    shutil.copy(args.page, os.path.join(folder, "movrelta.html"))
    print(f"size: {os.path.getsize(args.page)} bytes (goal: at most {512 * 1024})")
    page = Page(folder, None, ["--enable-precise-memory-info"])
    try:
        page.open()
        page.js("localStorage.clear();")
        page.open()
        heap = page.js("return performance.memory ? performance.memory.usedJSHeapSize : null;")
        print(f"JavaScript heap after start-up: {heap} bytes")
        with open(os.path.join(folder, "static.html"), "w", encoding="utf-8") as out:
            out.write(page.js(STATIC))

        def first_paint(name):
            page.driver.get("file://" + os.path.join(folder, name))
            return page.driver.execute_script(FIRST_PAINT)

        ratios = []
        for turn in range(args.turns):
            order = ["movrelta.html", "static.html"]
            if turn % 2:
                order.reverse()
            times = {name: first_paint(name) for name in order}
            ratios.append(times["movrelta.html"] / times["static.html"])
            print(f"turn {turn + 1}: page {times['movrelta.html']:.1f} ms, "
                  f"static {times['static.html']:.1f} ms")
        print(f"start-up, page against the static page: median ratio "
              f"{statistics.median(ratios):.2f} over {args.turns} turns (goal: at most 1.2)")
        # Last: the keys leave a long tape in the page's storage.
        page.open()
        per_key = page.js(KEYS, 10000)
        print(f"10000 keys through the page's key handler: {per_key * 1000:.1f} µs per key")
        page.js("localStorage.clear();")
    finally:
        page.close()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
