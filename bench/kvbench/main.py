"""bench/run: builds the default preset, measures the figures it is asked for and writes
docs/performance.md."""
import argparse
import datetime
import os
import subprocess
import sys
import tempfile

from . import ROOT
from .figures import FIGURES, Bench
from .page import page
from .report import write_report
from .window import window

USAGE = """Runs each of the game's performance figures beside its limit, in the same run, and
writes docs/performance.md.

Builds the default preset with the tests (so that the limit programs in bench/ and the
benchmarks are built too) and measures:

  happy         the happy ending through the stream console, to /dev/null and to a pipe,
                against an empty C++ program linked as the game
  restarts      1,000 and 100,000 restarts through the stream console, to /dev/null and
                to a pipe, against the game's own reads and writes replayed by a program
                linked as the game (and by the same linked with nothing)
  idle          CPU while waiting 10 s at a menu, the stream and the terminal
  start         the terminal's start to the title screen against a bare ncursesw program
                drawing the same screen (read from the game's in tmux)
  terminal_key  the terminal's CPU per key against a bare ncursesw program printing the same text
  typed_ahead   the terminal's CPU per restart, keys typed ahead
  bytes         bytes sent to the terminal (120 x 44 and 80 x 24), the story's reprint at
                exit counted apart, against the least a framed view with a scroll bar
                sends for the same screens (bench/kvbench/least_bytes.py, checked in
                tmux) and against the text it shows
  writes        write calls per printed line, each host (strace)
  memory        peak memory (RSS) of each host after 10 and 100,000 restarts, and its
                PSS (shared pages counted in part) at the same moment
  window        the desktop window under Xvfb: start, CPU per key cold and warm (after a
                warm-up road that shows the happy ending's characters first), the same
                in a window made 3840 x 2160, CPU at a menu, blinking and steady; memory
  page          the web page in chromium: load (as on a desktop, and on a slow phone:
                390 x 844, the CPU throttled 4 x), CPU at a menu, script and rows per key
  explorer      the story explorer's walk of every road, in process
  writeline     WriteLine with scrolling against a copy of one row, in process

Whole-process times are the wall time from spawning a program to reaping it (or, for the
start-up, to seeing the title on the terminal), the median of runs taken in turn with the
limit's runs; a ratio is the median of the ratios of each pair. CPU is the process's own
(schedstat or rusage)."""


def main():
    parser = argparse.ArgumentParser(description=USAGE, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--only", default=",".join(FIGURES), help="the figures to measure, by name, with commas")
    parser.add_argument("--quick", action="store_true", help="fewer repetitions")
    parser.add_argument("--no-write", action="store_true", help="print the figures only")
    args = parser.parse_args()
    wanted = args.only.split(",")
    unknown = [name for name in wanted if name not in FIGURES]
    if unknown:
        parser.error("no such figure: %s (there are %s)" % (", ".join(unknown), ", ".join(FIGURES)))
    started = datetime.datetime.now(datetime.timezone.utc)
    command = " ".join(["bench/run"] + sys.argv[1:])

    packages = os.path.join(ROOT, "tools", "packages.sh")
    subprocess.run(["bash", "-c", '. "$0"; need_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" '
                    '"${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"', packages], check=True)
    if args.build == os.path.join(ROOT, "build"):
        subprocess.run(["cmake", "--preset", "default", "-DKVARBUNYA_TESTS=ON", "-DKVARBUNYA_BENCHMARKS=ON"],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "default", "-j", str(min(6, os.cpu_count() or 1))],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)

    rows = []
    with tempfile.TemporaryDirectory(prefix="kvarbunya-bench-") as tmp:
        bench = Bench(args.build, args.quick, tmp)
        measures = {"window": lambda: window(bench), "page": lambda: page(bench)}
        for name in FIGURES:
            if name not in wanted:
                rows.append((name, "not measured in this run", "", "", "", None))
                continue
            print("== %s" % name, file=sys.stderr, flush=True)
            got = measures[name]() if name in measures else getattr(bench, name)()
            for row in got:
                print("   %s: %s (limit: %s) %s" % (row[0], row[1], row[2], row[3]), file=sys.stderr, flush=True)
            rows += got
        notes = bench.notes
    for label, value in bench.software.items():
        print("   %s: %s" % (label, value), file=sys.stderr)
    if args.no_write:
        return 0
    path = os.path.join(ROOT, "docs", "performance.md")
    write_report(path, rows, notes, command, started, bench.software)
    print("wrote %s" % os.path.relpath(path, ROOT), file=sys.stderr)
    return 0
