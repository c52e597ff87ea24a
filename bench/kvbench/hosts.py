"""The consoles run as processes the harness can drive: each starts the game waiting at a
menu and plays a road of keys to its end. The window and the page have figures of their
own (window.py, page.py), since they need a display or a browser."""
import os

from .harness import (COLUMNS, ROWS, TERM, WAIT_CALLS, Pty, bytes_in_pipe, feed_then_peak, peak_kib, pss_kib, reap,
                      run_piped, runtime_kib, sleeps_in, spawn, strace, wait_until)
from .roads import F10


class StreamHost:
    name = "stream"
    where = "pipes"

    def __init__(self, game):
        self.game = game

    def start_waiting(self):
        """The game at the quiz's menu, waiting on a pipe that stays open: (pid, stop)."""
        read_end, write_end = os.pipe()
        with open(os.devnull, "wb") as out:
            pid = spawn([self.game], stdin=read_end, stdout=out.fileno())
        os.write(write_end, b" ")  # past the title screen
        wait_until(lambda: bytes_in_pipe(read_end) == 0 and sleeps_in(pid, WAIT_CALLS), "the menu")
        os.close(read_end)

        def stop():
            os.close(write_end)  # end of input closes the window
            return reap(pid)

        return pid, stop

    def play(self, keys, tmp, trace=None):
        """Plays the keys, then ends the input: (exit status, peak KiB at the last wait), or with
        `trace` under strace -c into that file: (exit status, None)."""
        if trace is None:
            result = feed_then_peak([self.game], keys.encode("utf-8"), WAIT_CALLS)
            self.runtime = feed_then_peak.runtime
            self.pss = feed_then_peak.pss
            return result
        path = os.path.join(tmp, "keys")
        with open(path, "w", encoding="utf-8") as f:
            f.write(keys)
        _, _, code = run_piped(strace(trace, self.game), path)
        return code, None


class TerminalHost:
    name = "terminal"
    where = "a pty, %d x %d, TERM=%s" % (COLUMNS, ROWS, TERM)

    def __init__(self, game):
        self.game = game

    def start_waiting(self):
        term = Pty([self.game])
        term.until_waiting()
        term.press(" ")  # past the title screen, to the quiz's menu
        return term.pid, term.end

    def play(self, keys, tmp, trace=None):
        term = Pty([self.game] if trace is None else strace(trace, self.game))
        term.until_waiting()
        term.press(keys.replace("\n", "\r"))  # a terminal's Enter
        peak = None if trace is not None else peak_kib(term.game_pid)
        self.runtime = runtime_kib(term.game_pid)
        self.pss = pss_kib(term.game_pid)
        term.press(F10)  # the game is over: the window is closed
        code, _ = term.finish()
        return code, peak


HOSTS = [StreamHost, TerminalHost]
