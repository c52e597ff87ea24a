"""What a terminal shows, read from a real one: a private tmux server runs a program in a
pane of a given size and reads back its cells (characters and attributes), the cursor and
the pane's title. The limits that must draw what the game draws are checked, and made,
with it: the title screen a bare ncursesw program draws, and the screens the game's bytes
draw, one update at a time (a small replayer in the pane, this file run as a program,
writes each update and waits to be told to write the next).
  screens.py CHUNKS READY GO   (run in the pane: the replayer)"""
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unicodedata

DEADLINE = 20.0

# One cell: its character and its attributes, a sorted tuple of SGR parameters in the
# form tmux gives them ("1" bold, "7" reverse, "38;5;4" a colour...); () is plain.
BLANK = (" ", ())
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
# Parameters that turn an attribute on, by the attribute they belong to; a colour's is
# its whole parameter. 0 and the "off" ones clear theirs.
OFF = {"22": ("1", "2"), "23": ("3",), "24": ("4",), "25": ("5",), "27": ("7",), "28": ("8",), "29": ("9",)}


def available():
    return shutil.which("tmux") is not None


class Screen:
    """What the terminal shows: rows of cells, the cursor (row, column) and whether it
    shows, and the title."""

    def __init__(self, cells, cursor, cursor_shown, title):
        self.cells, self.cursor, self.cursor_shown, self.title = cells, cursor, cursor_shown, title

    def __eq__(self, other):
        # A hidden cursor's place is not seen.
        return (self.cells == other.cells and self.cursor_shown == other.cursor_shown and self.title == other.title
                and (not self.cursor_shown or self.cursor == other.cursor))

    def __repr__(self):
        return "\n".join("".join(c for c, _ in row).rstrip() for row in self.cells)

    def differences(self, other):
        """The first few places where two screens differ, for a failure's message."""
        found = []
        for y, (mine, theirs) in enumerate(zip(self.cells, other.cells)):
            for x, (a, b) in enumerate(zip(mine, theirs)):
                if a != b:
                    found.append("row %d column %d: %r against %r" % (y, x, a, b))
        if self.cursor_shown != other.cursor_shown or (self.cursor_shown and self.cursor != other.cursor):
            found.append("cursor %r %s against %r %s" % (self.cursor, self.cursor_shown, other.cursor,
                                                          other.cursor_shown))
        if self.title != other.title:
            found.append("title %r against %r" % (self.title, other.title))
        return found[:8]


def parse_capture(text, rows, columns):
    """Cells from `tmux capture-pane -e -p`: each line one row, SGR sequences between (an
    attribute set holds on into the next line until it is changed, as tmux writes them)."""
    cells = []
    lines = text.split("\n")[:rows]
    attrs = {}
    for line in lines:
        row = []
        position = 0
        for match in list(SGR.finditer(line)) + [None]:
            end = match.start() if match else len(line)
            for ch in line[position:end]:
                if unicodedata.east_asian_width(ch) in ("W", "F"):
                    raise ValueError("a wide character on the screen: %r" % ch)
                row.append((ch, tuple(sorted(attrs.values()))))
            if match is None:
                break
            position = match.end()
            apply_sgr(attrs, match.group(1))
        cells.append((row + [BLANK] * columns)[:columns])
    while len(cells) < rows:
        cells.append([BLANK] * columns)
    return cells


def apply_sgr(attrs, params):
    parts = params.replace(":", ";").split(";") if params else ["0"]
    i = 0
    while i < len(parts):
        p = parts[i] or "0"
        if p == "0":
            attrs.clear()
        elif p in OFF:
            for key in OFF[p]:
                attrs.pop(key, None)
        elif p in ("39", "49"):
            attrs.pop("fg" if p == "39" else "bg", None)
        elif p in ("38", "48"):
            length = 3 if i + 1 < len(parts) and parts[i + 1] == "5" else 5
            attrs["fg" if p == "38" else "bg"] = ";".join(parts[i:i + length])
            i += length - 1
        elif re.fullmatch(r"3[0-7]|9[0-7]", p):
            attrs["fg"] = p
        elif re.fullmatch(r"4[0-7]|10[0-7]", p):
            attrs["bg"] = p
        else:
            attrs[p] = p
        i += 1


class Tmux:
    """A private tmux server with one pane of rows x columns running `argv`."""

    count = 0

    def __init__(self, argv, rows, columns, env=None):
        Tmux.count += 1
        self.socket = "kv-bench-%d-%d" % (os.getpid(), Tmux.count)
        self.rows, self.columns = rows, columns
        environment = dict(os.environ if env is None else env)
        environment.pop("TMUX", None)
        self.env = environment
        command = " ".join(shlex.quote(a) for a in argv)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(columns), "-y", str(rows), command)
        self.tmux("set-option", "-g", "status", "off")
        self.tmux("set-option", "-g", "remain-on-exit", "on")
        self.tmux("resize-window", "-x", str(columns), "-y", str(rows))
        pid, size = self.tmux("display-message", "-p", "#{pane_pid} #{pane_width}x#{pane_height}").split()
        self.pid = int(pid)
        if size != "%dx%d" % (columns, rows):
            self.close()
            raise RuntimeError("tmux made a pane of %s, not %dx%d" % (size, columns, rows))

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket] + list(args), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=self.env, timeout=DEADLINE)
        if result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def screen(self):
        text = self.tmux("capture-pane", "-e", "-p", "-N")
        cursor_x, cursor_y, shown, title = self.tmux(
            "display-message", "-p", "#{cursor_x}\t#{cursor_y}\t#{cursor_flag}\t#{pane_title}").rstrip("\n").split("\t", 3)
        return Screen(parse_capture(text, self.rows, self.columns), (int(cursor_y), int(cursor_x)), shown == "1",
                      title)

    def settled_screen(self, ready=lambda: True, quiet=0.15):
        """The screen once `ready()` holds and it has not changed for `quiet` seconds."""
        deadline = time.monotonic() + DEADLINE
        last = None
        since = time.monotonic()
        while True:
            if time.monotonic() > deadline:
                raise RuntimeError("the pane never settled")
            if not ready():
                time.sleep(0.01)
                continue
            now = self.screen()
            if last is None or now != last or now.cursor != last.cursor:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
            time.sleep(0.03)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=self.env)
        # A server killed at once may leave its socket behind.
        path = os.path.join(self.env.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid(), self.socket)
        try:
            os.unlink(path)
        except OSError:
            pass


def terminal_env(term):
    env = dict(os.environ, TERM=term, LC_ALL="C.UTF-8")
    for name in ("LINES", "COLUMNS", "ESCDELAY"):
        env.pop(name, None)
    return env


def program_screen(argv, rows, columns, term, ready):
    """The screen a program shows once `ready(pid)` holds and its output has settled."""
    # Not told it runs in tmux (TMUX unset), as in the pseudo-terminals the figures use.
    pane = Tmux(["env", "-u", "TMUX", "TERM=" + term, "LC_ALL=C.UTF-8"] + argv, rows, columns, env=terminal_env(term))
    try:
        return pane.settled_screen(lambda: ready(pane.pid))
    finally:
        pane.close()


# The attributes a screen file for bench/bare_ncursesw.c can carry, each a bit of the
# character after a 0x01 mark ("@" plus the bits).
FILE_ATTRS = {"1": 1, "7": 2, "4": 4, "2": 8, "3": 16, "5": 32}


def write_screen_file(path, screen):
    """The screen as bench/bare_ncursesw.c draws it (`title SCREEN`): the cursor's row, column
    and whether it shows; the title; then each row, its attributes marked where they change
    and its plain blanks at the end left out."""
    lines = ["%d %d %d" % (screen.cursor[0], screen.cursor[1], int(screen.cursor_shown)), screen.title]
    for row in screen.cells:
        while row and row[-1] == BLANK:
            row = row[:-1]
        text, current = "", ()
        for ch, attrs in row:
            if attrs != current:
                unknown = [a for a in attrs if a not in FILE_ATTRS]
                if unknown:
                    raise ValueError("the screen has attributes a screen file cannot carry: %s" % unknown)
                text += "\x01" + chr(64 + sum(FILE_ATTRS[a] for a in attrs))
                current = attrs
            text += ch
        lines.append(text)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def write_chunks(path, chunks):
    with open(path, "wb") as f:
        for chunk in chunks:
            f.write(struct.pack("=I", len(chunk)) + chunk)


def read_chunks(path):
    chunks = []
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    while at < len(data):
        (size,) = struct.unpack_from("=I", data, at)
        chunks.append(data[at + 4:at + 4 + size])
        at += 4 + size
    return chunks


def screens_of(chunks, rows, columns, after_each=True):
    """The screens a fresh terminal of rows x columns shows before the first chunk of bytes
    and after each (or only after the last, without `after_each`), the chunks written as
    they are, in raw mode: (the screen before, [the screen after each])."""
    work = tempfile.mkdtemp(prefix="kv-screens-")
    try:
        path = os.path.join(work, "chunks")
        if not after_each:
            chunks = [b"".join(chunks)]
        write_chunks(path, chunks)
        ready, go = os.path.join(work, "ready"), os.path.join(work, "go")
        os.mkfifo(ready)
        os.mkfifo(go)
        pane = Tmux([sys.executable, os.path.abspath(__file__), path, ready, go], rows, columns,
                    env=terminal_env("xterm-256color"))
        screens = []
        try:
            with open(ready, "rb", buffering=0) as ready_fifo, open(go, "wb", buffering=0) as go_fifo:
                for _ in range(len(chunks) + 1):
                    if ready_fifo.read(1) != b"r":
                        raise RuntimeError("the replayer in the pane ended early")
                    screens.append(pane.screen())
                    go_fifo.write(b"g")
        finally:
            pane.close()
        return screens[0], screens[1:]
    finally:
        shutil.rmtree(work)


def replayer(path, ready, go):
    """In the pane: each chunk written, then a report of the cursor's place asked for (the
    terminal answers only once it has taken in all that came before), then "ready" told
    and "go" awaited."""
    chunks = read_chunks(path)
    tty.setraw(0)
    attrs = termios.tcgetattr(1)
    attrs[1] &= ~termios.OPOST  # the bytes as the game's terminal got them, no newline made CR LF
    termios.tcsetattr(1, termios.TCSANOW, attrs)
    with open(ready, "wb", buffering=0) as ready_fifo, open(go, "rb", buffering=0) as go_fifo:
        for chunk in [b""] + chunks:  # the fresh terminal first
            os.write(1, chunk + b"\x1b[6n")
            answer = b""
            while not re.search(rb"\x1b\[\d+;\d+R$", answer):
                answer += os.read(0, 1)
            ready_fifo.write(b"r")
            if go_fifo.read(1) != b"g":
                return
    time.sleep(3600)  # the pane stays as the last chunk left it until the server is killed


if __name__ == "__main__":
    replayer(*sys.argv[1:4])
