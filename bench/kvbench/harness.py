"""Running programs and watching them: spawning, pipes, pseudo-terminals, what a process
is doing and what it has used (/proc), and strace."""
import fcntl
import os
import re
import select
import shutil
import struct
import subprocess
import termios
import threading
import time

ROWS, COLUMNS = 44, 120
TERM = "xterm-256color"
DEADLINE = 600.0  # seconds any one run may take before it is taken for hung


def spawn(argv, stdin=None, stdout=None, env=None):
    """Starts a program with posix_spawn (no copy of this interpreter): cheap and even
    for the game and its limit alike."""
    actions = []
    if stdin is not None:
        actions.append((os.POSIX_SPAWN_DUP2, stdin, 0))
    if stdout is not None:
        actions.append((os.POSIX_SPAWN_DUP2, stdout, 1))
    devnull = os.open(os.devnull, os.O_WRONLY)
    actions.append((os.POSIX_SPAWN_DUP2, devnull, 2))
    try:
        return os.posix_spawn(argv[0], argv, env if env is not None else os.environ, file_actions=actions)
    finally:
        os.close(devnull)


def reap(pid):
    """(exit status, rusage) of a child."""
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage


def run_piped(argv, input_path, to_pipe=False):
    """Runs a program with input from a file and output to /dev/null, or with `to_pipe` to
    a pipe that `cat` empties into /dev/null (a pipe's reader is another process, as a
    player's is): (wall s, rusage, exit) of the program, the wall time until both ended."""
    with open(input_path, "rb") as keys, open(os.devnull, "wb") as out:
        start = time.perf_counter()
        if not to_pipe:
            pid = spawn(argv, stdin=keys.fileno(), stdout=out.fileno())
            code, usage = reap(pid)
            return time.perf_counter() - start, usage, code
        read_end, write_end = os.pipe()
        drain = spawn(["/bin/cat"], stdin=read_end, stdout=out.fileno())
        os.close(read_end)
        pid = spawn(argv, stdin=keys.fileno(), stdout=write_end)
        os.close(write_end)
        code, usage = reap(pid)
        reap(drain)
        return time.perf_counter() - start, usage, code


def process_state(pid):
    """(state letter, the system call it is in, that call's arguments) of a process, or
    (None, None, ())."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid) as call:
            fields = call.read().split()
        return state, fields[0], fields[1:]
    except (OSError, IndexError):
        return None, None, ()


# The calls of a program that waits for input with no time limit (x86-64 numbers): poll
# with a timeout of -1, ppoll or pselect6 without a timeout, select without one; read.
WAIT_CALLS = {"7": (2, ("0xffffffff", "0xffffffffffffffff")), "271": (2, ("0x0",)), "270": (4, ("0x0",)),
              "23": (4, ("0x0",))}
READ_CALLS = {"0": None}


def sleeps_in(pid, calls):
    """Whether the process sleeps in one of `calls`: a program waiting for a key, not
    one that waits a moment for the rest of an escape sequence."""
    state, number, args = process_state(pid)
    if state != "S" or number not in calls:
        return False
    if calls[number] is None:
        return True
    index, values = calls[number]
    return len(args) > index and args[index] in values


def peak_kib(pid):
    """The peak resident size of a live process (VmHWM), in KiB. Read before the process
    ends: getrusage's figure for a child started by posix_spawn starts from the
    spawner's own peak, so it cannot show a small program's."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process %d" % pid)


def pss_kib(pid):
    """The proportional set size of a live process now (smaps_rollup), in KiB: each page
    it maps counted as its share among the processes that map it, so that a shared
    library's pages count in part. The kernel keeps no peak of it."""
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    raise RuntimeError("no Pss for process %d" % pid)


RUNTIME_LIBRARIES = ("libstdc++.so", "libm.so", "libgcc_s.so")


def runtime_kib(pid):
    """How much of a live process's resident size is the C++ runtime's shared libraries
    (libstdc++, libm, libgcc_s), in KiB."""
    total = 0
    counting = False
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                counting = any(name in line for name in RUNTIME_LIBRARIES)
            elif counting and line.startswith("Rss:"):
                total += int(line.split()[1])
    return total


def wait_until(condition, what, timeout=DEADLINE):
    deadline = time.perf_counter() + timeout
    while not condition():
        if time.perf_counter() > deadline:
            raise RuntimeError("timed out waiting for %s" % what)
        time.sleep(0.001)


def bytes_in_pipe(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def feed_then_peak(argv, data, wait_calls, output=os.devnull):
    """Runs a program on a pipe, writes all of `data`, and once the program has read it
    all and sleeps in one of `wait_calls`, reads its peak memory; then ends the input.
    (exit status, peak KiB)."""
    read_end, write_end = os.pipe()
    with open(output, "wb") as out:
        pid = spawn(argv, stdin=read_end, stdout=out.fileno())
    writer = threading.Thread(target=write_all, args=(write_end, data))
    writer.start()
    writer.join()
    wait_until(lambda: bytes_in_pipe(read_end) == 0 and sleeps_in(pid, wait_calls), "the input to be read")
    peak = peak_kib(pid)
    feed_then_peak.runtime = runtime_kib(pid)
    feed_then_peak.pss = pss_kib(pid)
    os.close(write_end)
    os.close(read_end)
    code, _ = reap(pid)
    return code, peak


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def clock_ticks(pid):
    """utime + stime of a process, in clock ticks."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


class Pty:
    """A program in a pseudo-terminal of ROWS x COLUMNS, its output read as it comes.
    The terminal's own end stays open here too, so that the keys still unread can be
    counted (FIONREAD): how else to tell that the program has taken every key."""

    def __init__(self, argv, rows=ROWS, columns=COLUMNS, wait_calls=WAIT_CALLS):
        self.wait_calls = wait_calls
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = dict(os.environ, TERM=TERM, LC_ALL="C.UTF-8")
        env.pop("ESCDELAY", None)
        name = os.ttyname(self.slave)
        # A session of its own with the terminal as its controlling terminal: opening
        # the terminal after setsid makes it so, as a terminal emulator does.
        actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0), (os.POSIX_SPAWN_DUP2, 0, 1),
                   (os.POSIX_SPAWN_DUP2, 0, 2), (os.POSIX_SPAWN_CLOSE, self.master), (os.POSIX_SPAWN_CLOSE, self.slave)]
        self.started = time.perf_counter()
        self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        # Under strace the game is strace's child: that is the process to watch.
        self.game_pid = self.pid if os.path.basename(argv[0]) != "strace" else child_of(self.pid, argv[-1])
        self.output = bytearray()
        self.received = 0
        self.last_output_at = None
        self.closed = False  # the program has ended
        self.usage = None
        self.code = None

    def exited(self):
        if not self.closed:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.closed = True
                self.code, self.usage = os.waitstatus_to_exitcode(status), usage
        return self.closed

    def read(self, timeout):
        """Reads what there is, waiting up to `timeout` for the first of it."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return
        data = os.read(self.master, 1 << 16)
        self.received += len(data)
        self.last_output_at = time.perf_counter()
        self.output += data
        del self.output[:-4096]  # only the tail is searched

    def until_waiting(self):
        """Reads until the program has drawn its first screen and waits for a key; returns
        the time from the start to the last byte of that screen."""
        deadline = time.perf_counter() + DEADLINE
        while self.received == 0:
            if self.exited() or time.perf_counter() > deadline:
                raise RuntimeError("the program showed nothing")
            self.read(0.5)
        self.settle()
        return self.last_output_at - self.started

    def read_until(self, mark, timeout=DEADLINE):
        """Reads until `mark` has been seen; returns the time since the start."""
        deadline = time.perf_counter() + timeout
        while mark not in self.output:
            if self.exited() or time.perf_counter() > deadline:
                raise RuntimeError("the terminal never showed %r" % mark)
            self.read(0.5)
        return time.perf_counter() - self.started

    def reads(self):
        """How many read calls the program has made (/proc/PID/io)."""
        with open("/proc/%d/io" % self.game_pid) as io:
            for line in io:
                if line.startswith("syscr:"):
                    return int(line.split()[1])
        return 0

    def settle(self, reads_before=None):
        """Reads until the program has read (more than `reads_before` read calls) and
        taken every key, sleeps waiting for input and has sent everything."""
        deadline = time.perf_counter() + DEADLINE
        quiet = 0
        while quiet < 3:
            if self.exited():
                return
            if time.perf_counter() > deadline:
                raise RuntimeError("the program hung while keys were being pressed")
            before = self.received
            self.read(0.001)
            idle = (self.received == before and bytes_in_pipe(self.slave) == 0 and sleeps_in(self.game_pid, self.wait_calls)
                    and (reads_before is None or self.reads() > reads_before))
            quiet = quiet + 1 if idle else 0

    def press(self, keys, batch=48):
        """Presses keys a batch at a time, each batch once the program waits again: the
        terminal console takes keys pressed while it prints into a type-ahead queue of 64
        and drops the rest, as a console window does."""
        for start in range(0, len(keys), batch):
            if self.exited():
                return
            reads = self.reads()
            os.write(self.master, keys[start:start + batch].encode("utf-8"))
            self.settle(reads)

    def finish(self, timeout=DEADLINE):
        """Reads until the program exits; (exit status, rusage)."""
        deadline = time.perf_counter() + timeout
        while not self.exited():
            if time.perf_counter() > deadline:
                raise RuntimeError("the program did not end")
            self.read(0.01)
        self.read(0)
        os.close(self.master)
        os.close(self.slave)
        return self.code, self.usage

    def end(self):
        """Hangs the terminal up (the program sees SIGHUP) and reaps it."""
        os.close(self.master)
        os.close(self.slave)
        self.code, self.usage = reap(self.pid)
        self.closed = True
        return self.code, self.usage


def child_of(pid, program):
    """The child of a process that runs `program`, once there is one (strace forks a
    child of its own for a test before the one it traces)."""
    path = "/proc/%d/task/%d/children" % (pid, pid)
    found = []

    def started():
        with open(path) as children:
            for child in children.read().split():
                try:
                    if os.readlink("/proc/%s/exe" % child) == os.path.realpath(program):
                        found.append(int(child))
                        return True
                except OSError:
                    pass
        return False

    wait_until(started, "strace to start the game")
    return found[0]


def strace(summary, game):
    """The game under strace, counting its writes into the file `summary`."""
    return [shutil.which("strace"), "-f", "-c", "-o", summary, "-e", "trace=write,writev", game]


def strace_writes(path):
    """write and writev calls in a `strace -c` summary."""
    calls = 0
    with open(path, encoding="utf-8", errors="replace") as summary:
        for line in summary:
            fields = line.split()
            if len(fields) >= 5 and fields[-1] in ("write", "writev"):
                calls += int(fields[3])
    return calls


def schedstat_ns(pid):
    """Processor time a process has had, in nanoseconds (/proc/PID/schedstat, the sum of
    its threads'): fine enough to see a caret's blinks, which clock ticks round away."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                total += int(stat.read().split()[0])
        except (OSError, IndexError, ValueError):
            pass  # a thread that has just ended
    return total


def tree_ns(pids):
    """schedstat_ns over several processes, each counted once (those that have ended count 0)."""
    total = 0
    for pid in set(pids):
        try:
            total += schedstat_ns(pid)
        except OSError:
            pass
    return total


CALL_LINE = re.compile(r"^(?:\d+ +)?(read|write|writev)\((\d+), .*, (\d+)\) += (-?\d+)")


def record_calls(game, keys_path, transcript_path, calls_path):
    """Runs the game on the keys under strace and writes the file bench/replay.c takes: each
    read of standard input (the size asked for, negated) and each write to standard output
    (the bytes written), in order, as 32-bit numbers. Returns the number of calls."""
    trace = calls_path + ".strace"
    with open(keys_path, "rb") as keys, open(transcript_path, "wb") as out:
        subprocess.run([shutil.which("strace"), "-qq", "--seccomp-bpf", "-f", "-s", "0", "-e", "trace=read,write,writev", "-e", "signal=none",
                        "-o", trace, game], stdin=keys, stdout=out, stderr=subprocess.DEVNULL, check=False,
                       timeout=DEADLINE)
    calls = []
    with open(trace, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = CALL_LINE.match(line)
            if not match:
                continue
            name, fd, asked, got = match.group(1), int(match.group(2)), int(match.group(3)), int(match.group(4))
            if name == "read" and fd == 0:
                calls.append(-asked)
            elif name != "read" and fd == 1 and got > 0:
                calls.append(got)
    os.unlink(trace)
    with open(calls_path, "wb") as f:
        f.write(struct.pack("=%di" % len(calls), *calls))
    return len(calls)


def loaded_libraries(pid):
    """The shared libraries a live process has mapped, each as "file (package version)":
    the file the loader found (its real name, which carries the library's version) and
    the Debian package that installed it, where dpkg knows it."""
    files = set()
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            fields = line.split(None, 5)
            if len(fields) == 6 and ".so" in os.path.basename(fields[5].strip()):
                files.add(os.path.realpath(fields[5].strip()))
    # dpkg records some files under /lib and others under /usr/lib (merged /usr): ask both.
    names = {}
    for path in files:
        names[path] = path
        if path.startswith("/usr/lib/"):
            names[path[len("/usr"):]] = path
    owners = {}
    if shutil.which("dpkg-query"):
        found = subprocess.run(["dpkg-query", "-S"] + sorted(names), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True).stdout
        for line in found.splitlines():
            package, _, path = line.partition(": ")
            if path in names and "," not in package:
                owners[names[path]] = package.split(":")[0]
    versions = {}
    if owners:
        listed = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\\n"] + sorted(set(owners.values())),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        versions = dict(line.split(" ", 1) for line in listed.splitlines() if " " in line)
    described = []
    for path in sorted(files, key=os.path.basename):
        package = owners.get(path)
        described.append("%s (%s)" % (os.path.basename(path), "%s %s" % (package, versions.get(package, "?"))
                                      if package else "no package"))
    return described
