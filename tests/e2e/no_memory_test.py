#!/usr/bin/env python3
"""The game under a tight address-space limit (`ulimit -v`): every end is one of its own.

Below some limit the game cannot even be loaded; a little above, it runs. In between,
memory runs out somewhere in its start: that must end with the run-time error 203 and a
line on standard error, never with the C++ run-time's «terminate called...» and SIGABRT.
The limits tried are found on the machine the test runs on: the lowest at which the game
plays, and everything a few hundred kilobytes below it.

The terminal console is also made to grow under a limit, in tmux: far larger than the
limit has room for, it keeps its old size and plays on, or ends with 203; either way the
terminal is put back.

Usage: no_memory_test.py PATH_TO_KVARBUNYA [unittest arguments]
"""
import os
import pty
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import unittest.mock

import tmux_harness as tm

GAME = None
DEADLINE = 10.0  # a guard against a hang, never a measure of speed
MEGABYTE = 1024  # in kilobytes, as the limits are given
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

    def tmux_game(self, width, height, kilobytes):
        """The game in tmux under the limit, at `width` x `height`."""
        if not hasattr(self, "work"):
            self.work = tempfile.mkdtemp()
            self.addCleanup(shutil.rmtree, self.work, True)
            # The screen is read back as characters: tmux is to count them in UTF-8.
            locale = unittest.mock.patch.dict(os.environ, {"LC_ALL": "C.UTF-8"})
            locale.start()
            self.addCleanup(locale.stop)
        config = "set -g remain-on-exit on\nset -g default-terminal screen\nset -g history-limit 0\n"
        game = tm.Game(self.work, GAME, width, height, "prlimit --as=%d" % (kilobytes * 1024), config)
        self.addCleanup(game.stop)
        return game

    def ended_as_its_own(self, game, kilobytes):
        self.assertTrue(tm.eventually(game.exited), "the game ends:\n" + game.screen())
        self.check_end(kilobytes, game.status(), game.stderr())
        self.assertIn(game.status(), (203, 255), game.stderr())
        self.assertTrue(game.modes_back(), "the terminal's modes are back")
        self.assertTrue(tm.eventually(lambda: game.format("#{alternate_on}") == "0"), "the normal screen")
        game.stop()

    @unittest.skipIf(not tm.available() or shutil.which("prlimit") is None, "tmux or prlimit is missing")
    def test_the_terminal_grown_past_the_limit_keeps_its_size_or_ends_with_203(self):
        # At 1000 x 1000 curses' screens alone take some 80 MB: each limit has room to play
        # at 80 x 24, none to grow that far. The first step is as tall, the second as wide.
        steps = tm.read_happy_ending()
        title, quiz_key, quiz = steps[0][0][0], steps[0][1], steps[1][0]
        for kilobytes in (self.lowest + 4 * MEGABYTE, self.lowest + 15 * MEGABYTE, self.lowest + 30 * MEGABYTE):
            with self.subTest(limit_kb=kilobytes):
                game = self.tmux_game(80, 24, kilobytes)
                self.assertTrue(tm.eventually(lambda: game.has("│" + title)), "the title screen:\n" + game.screen())
                game.literal(quiz_key)
                self.assertTrue(tm.eventually(lambda: game.has(quiz[-1])), "the quiz:\n" + game.screen())
                for width, height in [(1000, 100), (1000, 1000)]:
                    game.resize(width, height)
                    time.sleep(0.5)  # the game draws itself at the new size, or keeps the old one
                game.resize(80, 24)
                if not game.exited():
                    # Still playing: drawn again at 80 x 24, and F10 closes the window.
                    self.assertTrue(tm.eventually(lambda: game.exited() or game.has("│" + title)), game.screen())
                    game.keys("F10")
                self.ended_as_its_own(game, kilobytes)

    @unittest.skipIf(not tm.available() or shutil.which("prlimit") is None, "tmux or prlimit is missing")
    def test_a_terminal_too_large_for_the_limit_ends_with_203(self):
        # Not an unknown terminal, nor the stream console: no memory to open the window.
        kilobytes = self.lowest + 30 * MEGABYTE
        game = self.tmux_game(1000, 1000, kilobytes)
        self.assertTrue(tm.eventually(game.exited), "the game ends at once:\n" + game.screen())
        self.assertEqual(game.status(), 203, game.stderr())
        self.assertIn("Runtime error 203", game.stderr())
        self.ended_as_its_own(game, kilobytes)

if __name__ == "__main__":
    GAME = sys.argv.pop(1)
    unittest.main()
