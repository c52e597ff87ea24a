#!/usr/bin/env python3
"""The game whose standard output is never read: a close or break signal still ends it.

The game's output is a pipe that nobody reads, its input an endless run of keys (as
`yes | kvarbunya > fifo` with a reader that sleeps): it prints until the pipe is full and
then waits for room. SIGTERM, SIGHUP and SIGINT must end it there with 255, whether the
output blocks or is non-blocking (the wait for room is then a poll of its own).

Usage: stalled_output_test.py PATH_TO_KVARBUNYA [unittest arguments]
"""
import array
import fcntl
import os
import signal
import subprocess
import sys
import termios
import threading
import time
import unittest

GAME = None
DEADLINE = 10.0  # a guard against a hang, never a measure of speed

def stalled(read_end, pid):
    """Whether the game sleeps with its output all but full: in the write, or the wait for
    room (its input never runs dry, so it waits for nothing else). A pipe takes its bytes
    a page at a time, so a full one may hold a little less than its size."""
    held = array.array("i", [0])
    fcntl.ioctl(read_end, termios.FIONREAD, held)
    if held[0] < fcntl.fcntl(read_end, fcntl.F_GETPIPE_SZ) - 2 * 4096:
        return False
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except OSError:
        return False


class StalledOutput(unittest.TestCase):
    def play_into_a_full_pipe(self, nonblocking):
        read_end, write_end = os.pipe()
        if nonblocking:
            flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
            fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        game = subprocess.Popen([GAME], stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.addCleanup(os.close, read_end)
        self.addCleanup(lambda: game.poll() is None and game.kill())

        # Keys for as long as the game takes them: «y» is no answer at the quiz, so the
        # game prints its reply again and again.
        def feed():
            try:
                while game.poll() is None:
                    game.stdin.write(b"y" * 256)
                    game.stdin.flush()
            except (BrokenPipeError, OSError, ValueError):
                pass

        threading.Thread(target=feed, daemon=True).start()
        end = time.monotonic() + DEADLINE
        while not stalled(read_end, game.pid):
            self.assertIsNone(game.poll(), "the game ended before its output was full")
            self.assertLess(time.monotonic(), end, "the game never filled its output")
            time.sleep(0.01)
        return game

    def test_a_close_or_break_signal_ends_the_game_with_255(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            for nonblocking in (False, True):
                with self.subTest(signal=sig.name, nonblocking=nonblocking):
                    game = self.play_into_a_full_pipe(nonblocking)
                    game.send_signal(sig)
                    try:
                        code = game.wait(timeout=DEADLINE)
                    except subprocess.TimeoutExpired:
                        self.fail(f"{sig.name} did not end the game while its output was full")
                    self.assertEqual(code, 255)

    def test_another_signal_that_wakes_it_changes_nothing(self):
        # SIGWINCH wakes the wait too, but ends nothing: the game waits on, then closes.
        game = self.play_into_a_full_pipe(False)
        game.send_signal(signal.SIGWINCH)
        time.sleep(0.2)  # time for the wake-up to be seen; the game must still be there
        self.assertIsNone(game.poll())
        game.send_signal(signal.SIGTERM)
        self.assertEqual(game.wait(timeout=DEADLINE), 255)


if __name__ == "__main__":
    GAME = sys.argv.pop(1)
    unittest.main()
