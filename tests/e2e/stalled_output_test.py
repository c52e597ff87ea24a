#!/usr/bin/env python3
"""The game whose standard output is never read: a close or break signal still ends it.

The game's output is a pipe that nobody reads, its input an endless run of keys (as
`yes | kvarbunya > fifo` with a reader that sleeps): it prints until the pipe is full and
then waits for room. SIGTERM, SIGHUP and SIGINT must end it there with 255, whether the
output blocks or is non-blocking (the wait for room is then a poll of its own).

The terminal console on a terminal that takes no more output (its pty stopped, as a
terminal that hangs): a close or break signal ends it during play and on its way out, with
the code it would have ended with and the terminal's modes put back.

Usage: stalled_output_test.py PATH_TO_KVARBUNYA PATH_TO_ERROR_PROBE [unittest arguments]
"""
import array
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest

import tmux_harness  # the happy ending's keys

GAME = None
PROBE = None  # the terminal console with a scene that fails, for the error box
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


class StalledTerminal(unittest.TestCase):
    """The terminal console on a pty whose output the test stops (tcflow), so that every
    write to it blocks, as on a terminal that hangs."""

    def start(self, program, stopped=False):
        """Starts `program` on a pty of its own; `stopped`: with its output stopped already."""
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.modes = termios.tcgetattr(self.slave)
        if stopped:
            termios.tcflow(self.slave, termios.TCOOFF)
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        self.game = subprocess.Popen([program], stdin=self.slave, stdout=self.slave, stderr=self.slave, env=env,
                                     start_new_session=True)
        self.addCleanup(self.cleanup, self.game, self.master, self.slave)
        self.seen = b""

    @staticmethod
    def cleanup(game, master, slave):
        termios.tcflow(slave, termios.TCOON)
        if game.poll() is None:
            game.kill()
            game.wait()
        os.close(master)
        os.close(slave)

    def read_until(self, text):
        """Reads what the game shows until `text` has come."""
        end = time.monotonic() + DEADLINE
        while text.encode("utf-8") not in self.seen:
            self.assertLess(time.monotonic(), end, "never shown: %s" % text)
            if select.select([self.master], [], [], 0.05)[0]:
                self.seen += os.read(self.master, 65536)

    def settle(self):
        """Reads until the game has shown all it had to show."""
        while select.select([self.master], [], [], 0.3)[0]:
            self.seen += os.read(self.master, 65536)

    def stalled(self):
        """Whether the game sleeps in a write to the stopped terminal."""
        try:
            with open("/proc/%d/wchan" % self.game.pid) as wchan:
                return wchan.read() in ("wait_woken", "n_tty_write")
        except OSError:
            return False

    def stall(self, keys=b""):
        """Stops the terminal's output, then presses `keys`, which make the game write."""
        termios.tcflow(self.slave, termios.TCOOFF)
        os.write(self.master, keys)
        self.wait_for_the_stall()

    def wait_for_the_stall(self):
        end = time.monotonic() + DEADLINE
        while not self.stalled():
            self.assertIsNone(self.game.poll(), "the game ended before its output stalled")
            self.assertLess(time.monotonic(), end, "the game never wrote to the stopped terminal")
            time.sleep(0.01)

    def ends(self, sig, code):
        self.game.send_signal(sig)
        try:
            self.assertEqual(self.game.wait(timeout=DEADLINE), code)
        except subprocess.TimeoutExpired:
            self.fail("%s did not end the game while its terminal took nothing" % sig.name)
        self.assertEqual(termios.tcgetattr(self.slave), self.modes, "the terminal's modes are back")

    def test_at_the_start(self):
        self.start(GAME, stopped=True)
        self.wait_for_the_stall()
        self.ends(signal.SIGTERM, 255)

    def test_during_play(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                self.start(GAME)
                self.read_until(STEPS[0][0][0].strip())
                self.stall(STEPS[0][1].encode())  # the quiz, to be drawn
                self.ends(sig, 255)
                self.doCleanups()

    def test_on_the_way_out(self):
        death = "".join(key for _, key in STEPS[:4]) + "1"  # the stranger's menu, and running away
        cases = [
            ("F10 during play", GAME, b"", b"\x1b[21~", 255),
            ("the close signal itself", GAME, b"", b"", 255),
            ("q once the game is over", GAME, death.encode() + b"\x1b", b"q", 0),
            ("Ctrl+D after the break key", GAME, b"\x03", b"\x04", 255),
            ("Enter at the error box", PROBE, b"xx", b"\r", 106),
        ]
        for what, program, before, key, code in cases:
            with self.subTest(what):
                self.start(program)
                self.read_until(STEPS[0][0][0].strip())
                os.write(self.master, before)
                self.settle()
                if key:
                    self.stall(key)
                else:
                    termios.tcflow(self.slave, termios.TCOOFF)
                self.ends(signal.SIGTERM, code)
                self.doCleanups()


if __name__ == "__main__":
    GAME = sys.argv.pop(1)
    PROBE = sys.argv.pop(1)
    STEPS = tmux_harness.read_happy_ending()
    unittest.main()
