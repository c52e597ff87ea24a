#!/usr/bin/env python3
"""The game under a tight address-space limit (`ulimit -v`): every end is one of its own.

Below some limit the game cannot even be loaded; a little above, it runs. In between,
memory runs out somewhere in its start: that must end with the run-time error 203 and a
line on standard error, never with the C++ run-time's «terminate called...» and SIGABRT.
The limits tried are found on the machine the test runs on: the lowest at which the game
plays, and everything a few hundred kilobytes below it.

Usage: no_memory_test.py PATH_TO_KVARBUNYA [unittest arguments]
"""
import os
import pty
import resource
import select
import signal
import subprocess
import sys
import time
import unittest

GAME = None
DEADLINE = 10.0  # a guard against a hang, never a measure of speed
KEYS = b" 4"  # past the title, the right answer to the quiz; then the end of input

# What the dynamic loader says when it cannot map the program's libraries: before the
# game's first instruction, nothing of the game's own can answer.
LOADER_FAILURES = ("error while loading shared libraries", "out of memory")


def limited(kilobytes):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kilobytes * 1024, kilobytes * 1024))
    return limit


def on_pipes(kilobytes):
    """Plays the stream console under the limit: (exit code, stdout, stderr)."""
    run = subprocess.run([GAME], input=KEYS, capture_output=True, timeout=DEADLINE,
                         preexec_fn=limited(kilobytes))
    return run.returncode, run.stdout.decode("utf-8", "replace"), run.stderr.decode("utf-8", "replace")


def in_a_terminal(kilobytes):
    """Starts the terminal console under the limit, closes it with SIGTERM once it shows
    something: (exit code, everything the terminal got)."""
    master, slave = pty.openpty()
    env = dict(os.environ, TERM="xterm-256color")
    game = subprocess.Popen([GAME], stdin=slave, stdout=slave, stderr=slave, env=env,
                            preexec_fn=lambda: (os.setsid(), limited(kilobytes)()), close_fds=True)
    os.close(slave)
    seen = b""
    end = time.monotonic() + DEADLINE
    closed = False
    while game.poll() is None and time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
        # It plays, or shows the error box: close its window.
        if not closed and ("КВАРБУНЯ".encode() in seen or b"Runtime error" in seen):
            game.send_signal(signal.SIGTERM)
            closed = True
    try:
        code = game.wait(timeout=DEADLINE)
    finally:
        if game.poll() is None:
            game.kill()
    try:
        while select.select([master], [], [], 0)[0]:
            chunk = os.read(master, 65536)
            if not chunk:
                break
            seen += chunk
    except OSError:
        pass
    os.close(master)
    return code, seen.decode("utf-8", "replace")


def plays(kilobytes):
    code, out, _ = on_pipes(kilobytes)
    return code == 255 and "КВАРБУНЯ" in out


class NoMemory(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The lowest limit at which the game plays, to within a kilobyte.
        low, high = 1024, 1024 * 1024
        assert plays(high), "the game does not play even with a gigabyte"
        while high - low > 1:
            middle = (low + high) // 2
            if plays(middle):
                high = middle
            else:
                low = middle
        cls.lowest = high

    def check_end(self, kilobytes, code, error_output):
        self.assertNotIn("terminate called", error_output)
        self.assertNotIn(code, (-signal.SIGABRT, 134))
        if code == 127 and any(words in error_output for words in LOADER_FAILURES):
            return  # the loader's own end, before the game's
        self.assertIn(code, (203, 255), error_output)
        if code == 203:
            self.assertIn("Runtime error 203", error_output)

    def test_the_stream_console_ends_as_its_own_under_any_limit(self):
        for kilobytes in range(self.lowest - 400, self.lowest + 8, 2):
            with self.subTest(limit_kb=kilobytes):
                code, _, error_output = on_pipes(kilobytes)
                self.check_end(kilobytes, code, error_output)

    def test_the_terminal_console_ends_as_its_own_under_any_limit(self):
        for kilobytes in range(self.lowest - 400, self.lowest + 1600, 8):
            with self.subTest(limit_kb=kilobytes):
                code, seen = in_a_terminal(kilobytes)
                self.check_end(kilobytes, code, seen)


if __name__ == "__main__":
    GAME = sys.argv.pop(1)
    unittest.main()
