#!/usr/bin/env python3
"""Bytes the terminal console sends a terminal, beside the bytes of the text it shows.

Usage: bench/terminal_bytes.py GAME --rows R --columns C --road NAME
                               [--term TERM] [--settle SECONDS] [--no-strace] [--dump FILE]
                               [--chunks FILE]

Runs GAME in a pseudo-terminal of R rows and C columns (TIOCSWINSZ) with TERM
(xterm-256color unless told) and LC_ALL=C.UTF-8, presses the road's keys one at a time,
each once the game's output has settled, and counts every byte read from the terminal's
side. The text is the same keys through the stream console (GAME on pipes): the UTF-8
bytes of the lines printed, newlines included. Where strace is installed, the game runs
under `strace -f -c` and its write calls are counted too.

Roads:
  repeat  the title key, then thirty wrong quiz answers ("1", and "1" at the pause
          after each), then F10
  happy   the happy ending, its keys from tests/e2e/happy_ending.txt (Enter as the
          terminal sends it), then F10 in the finished state

Prints key=value lines, one each:
  road, rows, columns, term   what was run
  bytes                       bytes the terminal received, the story's reprint at exit
                              left out (it is counted apart)
  all_bytes                   bytes the terminal received, the reprint too
  start_bytes                 bytes up to the first screen, that screen's included
  exit_bytes                  bytes after the closing keys, the reprint left out
  reprint_bytes               the story reprinted on the terminal's own screen once the
                              game has left the alternate screen at exit: everything
                              after the last rmcup from its first letter on
  reprint_lines               lines of that reprint
  text_bytes                  UTF-8 bytes of the lines printed, newlines included
  ratio                       bytes / text_bytes
  lines                       lines printed
  presses                     keys pressed (each an update of the screen, as is the first)
  writes                      write and writev calls of the game (-1 without strace)
  writes_per_line             writes / lines (-1 without strace)
  start_writes                write calls up to the first screen, that screen's included
  updates                     the road's keys pressed before the closing ones, each an update
  update_writes               write calls made while those keys were handled (their updates)
  update_writes_max           the most write calls one of those keys made
  (the last four from /proc/PID/io, -1 where it cannot be read)
  exit                        the game's exit status
With --chunks FILE, what the terminal received is also written to FILE in parts, each a
32-bit length in this machine's order and the bytes: up to the first screen, then each
key's update, then the closing keys' output (bench/kvbench/screens.py reads them).
Exits 0 once it has measured, 2 on bad arguments, 1 when the game could not be run.
"""
import argparse
import curses
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kvbench.harness import strace_writes  # noqa: E402
from kvbench.screens import write_chunks  # noqa: E402
from kvbench.roads import F10, happy_chunks  # noqa: E402

# The happy ending's keys, one entry a wait, from the golden transcript.
HAPPY_KEYS = happy_chunks()[1]
ROADS = {
    "repeat": ([" "] + ["1"] * 60, [F10]),
    "happy": (HAPPY_KEYS, [F10]),
}
DEADLINE = 20.0  # seconds for the game to answer a key or to end; only a hang takes it


def text_of(game, keys):
    """What the stream console prints for the keys: (UTF-8 bytes, lines)."""
    result = subprocess.run([game], input="".join(keys).encode("utf-8"), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=DEADLINE)
    return len(result.stdout), result.stdout.count(b"\n")


def drain(fd, settle, first_wait, dump=None):
    """Reads until the output has been quiet for `settle` seconds, having waited up to
    `first_wait` for the first of it. Returns (the bytes read, whether the terminal closed)."""
    got = bytearray()
    wait = first_wait
    while True:
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            return bytes(got), False
        try:
            data = os.read(fd, 65536)
        except OSError:  # EIO: the game has gone and the terminal with it
            return bytes(got), True
        if not data:
            return bytes(got), True
        got += data
        if dump is not None:
            dump.write(data)
        wait = settle


CONTROL = re.compile(rb"(?:\x1b\[[0-9;?>]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|[\r\n])*")


def reprint_of(exit_output, term):
    """The part of the closing keys' output that reprints the story on the terminal's own
    screen: after the last rmcup (the alternate screen left), from the first byte that is
    neither a control sequence nor a line end. Empty where the game left no alternate screen."""
    curses.setupterm(term, sys.stdout.fileno() if sys.stdout.isatty() else os.open(os.devnull, os.O_WRONLY))
    rmcup = curses.tigetstr("rmcup")
    if not rmcup or rmcup not in exit_output:
        return b""
    after = exit_output.rindex(rmcup) + len(rmcup)
    start = CONTROL.match(exit_output, after).end()
    return exit_output[start:]


def game_process(pid, game):
    """The game's own process: `pid`, or under strace the child of it that runs `game`."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as children:
            for child in children.read().split():
                if os.readlink("/proc/%s/exe" % child) == os.path.realpath(game):
                    return int(child)
    except OSError:
        pass
    return pid


def write_calls(pid):
    """Write calls a process has made so far (syscw in /proc/PID/io), or None."""
    try:
        with open("/proc/%d/io" % pid) as io:
            for line in io:
                if line.startswith("syscw:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def wait_for(pid):
    """The exit status of `pid`, killed once the deadline has passed."""
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.05)
    os.kill(pid, 9)
    return os.waitpid(pid, 0)[1]


def measure(game, rows, columns, road, term, settle, use_strace, dump=None):
    keys, ending = ROADS[road]
    pty_keys = [key.replace("\n", "\r") for key in keys + ending]
    summary = tempfile.NamedTemporaryFile(prefix="kv-strace-", delete=False)
    summary.close()
    command = [game]
    if use_strace:
        command = ["strace", "-f", "-c", "-e", "trace=write,writev", "-o", summary.name] + command
    environment = dict(os.environ, TERM=term, LC_ALL="C.UTF-8")
    for name in ("LINES", "COLUMNS", "ESCDELAY"):
        environment.pop(name, None)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        try:
            os.execvpe(command[0], command, environment)
        finally:
            os._exit(127)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    start, closed = drain(master, settle, DEADLINE, dump)
    parts = [start]  # up to the first screen, each key's update, the closing keys' output
    closing = bytearray()
    # Write calls key by key, for the keys before the closing ones: each key's update,
    # apart from the start-up's writes and the ones that put the terminal back at exit.
    game_pid = game_process(pid, game)
    start_writes = write_calls(game_pid)
    per_key = []
    for index, key in enumerate(pty_keys):
        if closed:
            break
        if dump is not None:
            dump.write(b"\n<<<KEY %r>>>\n" % key.encode("utf-8"))
        before = write_calls(game_pid) if index < len(keys) else None
        os.write(master, key.encode("utf-8"))
        got, closed = drain(master, settle, 1.0, dump)
        if index < len(keys):
            parts.append(got)
        else:
            closing += got
        after = write_calls(game_pid) if before is not None else None
        if before is not None and after is not None:
            per_key.append(after - before)
    end = time.monotonic() + DEADLINE
    while not closed and time.monotonic() < end:
        got, closed = drain(master, settle, end - time.monotonic(), dump)
        closing += got
    os.close(master)  # a game still running gets the hangup
    parts.append(bytes(closing))
    received = sum(len(part) for part in parts)
    reprint = reprint_of(parts[-1], term)
    status = wait_for(pid)
    writes = strace_writes(summary.name) if use_strace else -1
    os.unlink(summary.name)
    text_bytes, lines = text_of(game, keys)
    return {
        "road": road,
        "rows": rows,
        "columns": columns,
        "term": term,
        "bytes": received - len(reprint),
        "all_bytes": received,
        "start_bytes": len(parts[0]),
        "exit_bytes": len(parts[-1]) - len(reprint),
        "reprint_bytes": len(reprint),
        "reprint_lines": reprint.count(b"\n"),
        "text_bytes": text_bytes,
        "ratio": "%.2f" % ((received - len(reprint)) / text_bytes if text_bytes else 0.0),
        "lines": lines,
        "presses": len(pty_keys),
        "writes": writes,
        "writes_per_line": "%.2f" % (writes / lines) if use_strace and lines else -1,
        "start_writes": start_writes if start_writes is not None else -1,
        "updates": len(per_key) if len(per_key) == len(keys) else -1,
        "update_writes": sum(per_key) if len(per_key) == len(keys) else -1,
        "update_writes_max": max(per_key) if per_key and len(per_key) == len(keys) else -1,
        "exit": os.waitstatus_to_exitcode(status),
    }, parts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("game")
    parser.add_argument("--rows", type=int, required=True)
    parser.add_argument("--columns", type=int, required=True)
    parser.add_argument("--road", choices=sorted(ROADS), required=True)
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--settle", type=float, default=0.08, help="seconds of quiet that end a key's output")
    parser.add_argument("--no-strace", action="store_true", help="do not count write calls")
    parser.add_argument("--dump", metavar="FILE", help="also write what the terminal received, a mark before each key")
    parser.add_argument("--chunks", metavar="FILE", help="also write what the terminal received, in parts (see above)")
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        print("%s: not an executable" % args.game, file=sys.stderr)
        return 1
    use_strace = not args.no_strace and shutil.which("strace") is not None
    dump = open(args.dump, "wb") if args.dump else None
    result, parts = measure(os.path.abspath(args.game), args.rows, args.columns, args.road, args.term, args.settle,
                            use_strace, dump)
    if dump is not None:
        dump.close()
    if args.chunks:
        write_chunks(args.chunks, parts)
    for key, value in result.items():
        print("%s=%s" % (key, value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
