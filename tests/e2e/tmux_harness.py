"""A tmux driver for end-to-end tests: a private server per game, the game in a pane
that outlives it, keys and mouse reports sent in, and the screen, the pane's title,
the cursor and the exit status read back.

Every game runs under a small shell that keeps its exit status, its standard error and
the terminal's modes before and after it in files (tmux itself now and then loses a
status, and the output of a process that has just ended), and then keeps the pane open
to show the terminal as the game left it.
"""
import ast
import atexit
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DEADLINE = 10.0  # seconds to wait for a screen state; only a hang takes this long
BEFORE = "kv-before"  # the pane's title before the game starts, to be given back
HAPPY_ENDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "happy_ending.txt")
KEY_MARK = ">>> "


def available():
    return shutil.which("tmux") is not None


def eventually(predicate, deadline=DEADLINE):
    """Polls until `predicate` holds or the deadline passes; returns whether it held."""
    end = time.monotonic() + deadline
    while True:
        if predicate():
            return True
        if time.monotonic() > end:
            return False
        time.sleep(0.05)


def read_happy_ending():
    """The golden transcript of the happy ending: a list of (chunk of lines, key)."""
    steps, chunk = [], []
    with open(HAPPY_ENDING, encoding="utf-8") as golden:
        for line in golden:
            if line.startswith("#"):
                continue
            if line.startswith(KEY_MARK):
                steps.append((chunk, ast.literal_eval(line[len(KEY_MARK):])))
                chunk = []
            else:
                chunk.append(line.rstrip("\n"))
    return steps


def transcript(game, keys):
    """What the stream console prints for `keys` through pipes: its lines."""
    result = subprocess.run([game], input=keys.encode("utf-8"), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=DEADLINE)
    return result.stdout.decode("utf-8").split("\n")


class Server:
    """One private tmux server (its own socket and configuration) with one session.
    Every server still running when the tests end, however they end, is killed."""

    count = 0
    running = []

    def __init__(self, work, config):
        Server.count += 1
        self.socket = "kv-term-%d-%d" % (os.getpid(), Server.count)
        Server.running.append(self)
        self.config = os.path.join(work, "tmux.conf")
        with open(self.config, "w") as out:
            out.write(config)

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", self.config] + list(args),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=DEADLINE)
        if check and result.returncode != 0:
            raise AssertionError("tmux %s: %s" % (" ".join(args), result.stderr.decode()))
        return result.stdout.decode("utf-8", "replace")

    def kill(self):
        self.tmux("kill-server", check=False)
        if self in Server.running:
            Server.running.remove(self)


def _kill_servers():
    for server in list(Server.running):
        server.kill()


atexit.register(_kill_servers)
# A test run stopped by its time limit (SIGTERM) still cleans up.
signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))


class Pane:
    """The game (or a shell) in a tmux pane of its own server."""

    def __init__(self, work, width, height, command, config):
        self.work = work
        self.server = Server(work, config)
        self.server.tmux("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height), command)

    # Reading.
    def screen(self):
        return self.server.tmux("capture-pane", "-p", "-t", "t")

    def lines(self):
        return self.screen().split("\n")

    def format(self, what):
        return self.server.tmux("display", "-p", "-t", "t", what).rstrip("\n")

    def title(self):
        return self.format("#{pane_title}")

    def cursor(self):
        """(shown, column, row)."""
        flag, x, y = self.format("#{cursor_flag} #{cursor_x} #{cursor_y}").split()
        return flag == "1", int(x), int(y)

    def has(self, text):
        return text in self.screen()

    # Writing.
    def keys(self, *keys):
        self.server.tmux("send-keys", "-t", "t", *keys)

    def literal(self, text):
        self.server.tmux("send-keys", "-t", "t", "-l", text)

    def raw(self, data):
        self.server.tmux("send-keys", "-t", "t", "-H", *["%02x" % b for b in data])

    def resize(self, width, height):
        self.server.tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height))

    def pane_pid(self):
        return int(self.format("#{pane_pid}"))

    def kill(self):
        self.server.kill()


class Recorded:
    """What a game left in its files: its exit status, its standard error, the modes."""

    def file(self, name):
        try:
            with open(os.path.join(self.files, name), encoding="utf-8", errors="replace") as data:
                return data.read()
        except FileNotFoundError:
            return None

    def exited(self):
        return bool(self.file("status"))

    def status(self):
        return int(self.file("status"))

    def stderr(self):
        return self.file("stderr") or ""

    def modes_back(self):
        return self.file("modes-before") == self.file("modes-after")


class Game(Recorded, Pane):
    """The game under a shell that records how it ended."""

    def __init__(self, work, program, width=80, height=24, environment="", config=""):
        self.files = tempfile.mkdtemp(dir=work)
        f = lambda name: shlex.quote(os.path.join(self.files, name))
        command = ("printf '\\033]2;%s\\007'; stty -g >%s; %s %s 2>%s; echo $? >%s; stty -g >%s; mv %s %s; "
                   "exec sleep 600") % (BEFORE, f("modes-before"), environment, shlex.quote(program),
                                        f("stderr"), f("part"), f("modes-after"), f("part"), f("status"))
        Pane.__init__(self, work, width, height, command, config)

    def game_pid(self):
        """The game's process: the shell's child."""
        children = subprocess.run(["pgrep", "-n", "-P", str(self.pane_pid())], stdout=subprocess.PIPE).stdout
        return int(children.split()[0]) if children.split() else None

    def signal(self, number):
        pid = self.game_pid()
        if pid is not None:
            os.kill(pid, number)

    def stop(self):
        """A game still running is closed as a window is, and waited for, before its
        server goes: the server's hangup would reach it while it exits."""
        if not self.exited():
            try:
                self.signal(15)
            except ProcessLookupError:
                pass
            eventually(self.exited)
        self.kill()


class Shell(Recorded, Pane):
    """An interactive shell, with job control, to start the game from; the game's files
    are written by commands typed into it."""

    def __init__(self, work, width=80, height=24, config=""):
        self.files = tempfile.mkdtemp(dir=work)
        Pane.__init__(self, work, width, height, "env PS1='kv$ ' bash --norc --noprofile -i", config)
