#!/usr/bin/env python3
"""The terminal console's updates draw what a fresh redraw draws. Every road of the
story (tests/story/roads.txt), with the view scrolled about on the way, is painted by
the console's painter at three sizes (kv_terminal_redraw_driver): once update after
update, as the game sends them, and once with every picture drawn afresh on a cleared
screen. Both are played into a real terminal, tmux, one update at a time, and after
each the two terminals must show the same cells, attributes and cursor.

Usage: terminal_redraw.py PATH_TO_DRIVER
Exits 77, which CTest takes as skipped, when tmux is not installed.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "story"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import golden  # noqa: E402
from kvbench import screens  # noqa: E402

SIZES = ((44, 120), (24, 80), (20, 60))
# At every third wait of a road the view is scrolled before the key: back a page, a
# row down, and to the end again, each a picture of its own.
SCROLLS = ("page-up", "down", "bottom")


def script(roads):
    """The driver's script for `roads`, and a label for every picture it paints."""
    lines, labels = [], []
    for number, road in enumerate(roads):
        lines.append("R " + road.header)
        for step, (chunk, key) in enumerate(road.steps()):
            lines += ["L " + line for line in chunk.splitlines()]
            where = "road %d (%s), wait %d" % (number, road.header, step)
            if step % 3 == 1:
                for scroll in SCROLLS:
                    lines.append("S " + scroll)
                    labels.append("%s, before the scroll %s" % (where, scroll))
            if key.endswith("\n"):
                for i in range(len(key)):
                    labels.append("%s, the typed line %r, %d characters in" % (where, key, i))
                lines.append("T " + key[:-1])
            else:
                labels.append("%s, before the key %r" % (where, key))
                lines.append("K %d" % ord(key.encode("cp1251")))
        lines += ["L " + line for line in road.chunks[-1].splitlines()]
        labels.append("road %d (%s), its end" % (number, road.header))
    return "\n".join(lines) + "\n", labels


def compare(driver, script_path, labels, rows, columns, work):
    updates = os.path.join(work, "updates-%dx%d" % (columns, rows))
    afresh = os.path.join(work, "afresh-%dx%d" % (columns, rows))
    subprocess.run([driver, script_path, str(rows), str(columns), updates, afresh], check=True, timeout=120)
    chunks = {name: screens.read_chunks(path) for name, path in (("updates", updates), ("afresh", afresh))}
    if not len(chunks["updates"]) == len(chunks["afresh"]) == len(labels):
        return ["%dx%d: %d updates and %d fresh pictures for %d waits" % (
            columns, rows, len(chunks["updates"]), len(chunks["afresh"]), len(labels))]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        drawn = dict(zip(chunks, pool.map(lambda name: screens.screens_of(chunks[name], rows, columns)[1], chunks)))
    faults = []
    for label, mine, fresh in zip(labels, drawn["updates"], drawn["afresh"]):
        if mine != fresh:
            faults.append("%dx%d, %s:\n  %s\n%r\n--- drawn afresh:\n%r" % (
                columns, rows, label, "\n  ".join(mine.differences(fresh)), mine, fresh))
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not screens.available():
        print("tmux is not installed: skipped")
        return 77
    roads = golden.read(golden.ROADS)
    text, labels = script(roads)
    work = tempfile.mkdtemp(prefix="kv-redraw-")
    try:
        script_path = os.path.join(work, "script")
        with open(script_path, "w", encoding="utf-8") as f:
            f.write(text)
        with concurrent.futures.ThreadPoolExecutor(len(SIZES)) as pool:
            results = list(pool.map(lambda size: compare(sys.argv[1], script_path, labels, *size, work), SIZES))
    finally:
        shutil.rmtree(work)
    faults = [fault for result in results for fault in result]
    print("%d roads, %d pictures at each of %s" % (len(roads), len(labels),
                                                   ", ".join("%dx%d" % (c, r) for r, c in SIZES)))
    for fault in faults[:5]:
        print(fault)
    if faults:
        print("%d pictures drawn otherwise than afresh" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
