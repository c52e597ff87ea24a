"""The figures. Each method of Bench returns rows (figure, measured, limit, ratio, target,
met), met being True, False or None (nothing to judge); FIGURES names them in the order
the report shows them."""
import filecmp
import json
import os
import statistics
import subprocess
import sys
import time

from . import ROOT, screens
from .harness import (COLUMNS, DEADLINE, READ_CALLS, ROWS, TERM, WAIT_CALLS, Pty, feed_then_peak, loaded_libraries, peak_kib,
                      pss_kib, record_calls, run_piped, schedstat_ns, sleeps_in, strace_writes)
from .hosts import HOSTS, TerminalHost
from .least_bytes import least_for
from .roads import happy_chunks, happy_keys, restart_keys

BARE_MARK = "Кварбуня".encode("utf-8")


class Bench:
    def __init__(self, build, quick, tmp):
        self.build = build
        self.game = os.path.join(build, "kvarbunya")
        self.quick = quick
        self.tmp = tmp
        self.notes = []
        self.software = {}  # what ran, as the report records it: the font, each host's libraries
        limit = lambda name: os.path.join(build, "bench", name)
        self.replay = limit("kv_replay_linked")  # linked as the game is
        self.bare_replay = limit("kv_replay")  # linked with nothing
        self.reader = limit("kv_key_reader")
        self.bare = limit("kv_bare_ncursesw")
        self.bare_linked = limit("kv_bare_ncursesw_linked")  # the same, linked as the game is
        self.empty = limit("kv_empty_linked")
        missing = [path for path in (self.game, self.replay, self.bare_replay, self.reader, self.bare,
                                     self.bare_linked, self.empty)
                   if not os.access(path, os.X_OK)]
        if missing:
            raise RuntimeError("not built: %s (build the default preset with -DKVARBUNYA_TESTS=ON)" %
                               ", ".join(missing))
        self.hosts = [host(self.game) for host in HOSTS]

    def record_libraries(self, host, pid):
        """The shared libraries a live process of `host` has loaded, into the report, once."""
        label = "%s: libraries loaded" % host
        if label not in self.software:
            self.software[label] = ", ".join(loaded_libraries(pid))

    def runs(self, full, quick):
        return quick if self.quick else full

    def transcript(self, keys, name):
        """What the stream console prints for the keys, kept in a file: (path, lines, keys file)."""
        keys_path = os.path.join(self.tmp, name + ".keys")
        with open(keys_path, "w", encoding="utf-8") as f:
            f.write(keys)
        out_path = os.path.join(self.tmp, name + ".txt")
        with open(keys_path, "rb") as stdin, open(out_path, "wb") as stdout:
            subprocess.run([self.game], stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, check=False,
                           timeout=DEADLINE)
        with open(out_path, "rb") as f:
            lines = f.read().count(b"\n")
        return out_path, lines, keys_path

    def replay_of(self, keys, name):
        """The game's reads and writes for the keys, recorded, and both replays (linked as the
        game, and linked with nothing) checked to write the game's output byte for byte:
        (argv of the replay linked as the game, keys file, transcript); the bare replay's
        argv is the same with self.bare_replay first."""
        keys_path = os.path.join(self.tmp, name + ".keys")
        with open(keys_path, "w", encoding="utf-8") as f:
            f.write(keys)
        transcript = os.path.join(self.tmp, name + ".txt")
        calls = os.path.join(self.tmp, name + ".calls")
        record_calls(self.game, keys_path, transcript, calls)
        plain, _, _ = self.transcript(keys, name + "-plain")
        if not filecmp.cmp(plain, transcript, shallow=False):
            raise RuntimeError("the game printed otherwise under strace (%s)" % name)
        replayed = os.path.join(self.tmp, name + ".replayed")
        for replay in (self.replay, self.bare_replay):
            with open(keys_path, "rb") as stdin, open(replayed, "wb") as stdout:
                code = subprocess.run([replay, transcript, calls], stdin=stdin, stdout=stdout,
                                      timeout=DEADLINE).returncode
            if code != 0 or subprocess.run(["cmp", "-s", replayed, transcript]).returncode != 0:
                raise RuntimeError("%s of %s is not the game's output byte for byte (exit %d)" %
                                   (os.path.basename(replay), name, code))
        os.unlink(replayed)
        os.unlink(plain)
        return [self.replay, transcript, calls], keys_path, transcript

    def paired(self, a, b, pairs):
        """Runs a() and b() in turn; (median a, median b, median of a/b)."""
        xs, ys, ratios = [], [], []
        a(), b()  # warm the caches
        for _ in range(pairs):
            x, y = a(), b()
            xs.append(x)
            ys.append(y)
            ratios.append(x / y)
        return statistics.median(xs), statistics.median(ys), statistics.median(ratios)

    # -- the stream --------------------------------------------------------------------

    def happy(self):
        keys = happy_keys()
        argv, keys_path, transcript = self.replay_of(keys, "happy")
        pairs = self.runs(200, 30)
        size = os.path.getsize(transcript)
        rows = []
        for to_pipe, where in ((False, "/dev/null"), (True, "a pipe")):
            game, empty, ratio = self.paired(lambda: run_piped([self.game], keys_path, to_pipe)[0],
                                             lambda: run_piped([self.empty], keys_path, to_pipe)[0], pairs)
            rows.append(("stream: the happy ending to %s, keys from a file (%d bytes out)" % (where, size),
                         "%.2f ms" % (game * 1e3), "an empty C++ program linked as the game: %.2f ms" % (empty * 1e3),
                         "%.2f ×" % ratio, "≤ 1.2 ×", ratio <= 1.2))
        game, replay, ratio = self.paired(lambda: run_piped([self.game], keys_path)[0],
                                          lambda: run_piped(argv, keys_path)[0], pairs)
        rows.append(("stream: the happy ending to /dev/null, against its own reads and writes",
                     "%.2f ms" % (game * 1e3), "bench/replay.c linked as the game: %.2f ms" % (replay * 1e3),
                     "%.2f ×" % ratio, "—", None))
        return rows

    def restarts(self):
        rows = []
        for n, pairs in ((1000, self.runs(40, 8)), (100000, self.runs(5, 2))):
            keys = restart_keys(n)
            argv, keys_path, transcript = self.replay_of(keys, "restarts-%d" % n)
            what = "%s restarts (%d keys, %.1f MB out)" % (format(n, ","), len(keys), os.path.getsize(transcript) / 1e6)
            bare = [self.bare_replay] + argv[1:]
            for to_pipe, where in ((False, "/dev/null"), (True, "a pipe")):
                game, replay, ratio = self.paired(lambda: run_piped([self.game], keys_path, to_pipe)[0],
                                                  lambda: run_piped(argv, keys_path, to_pipe)[0], pairs)
                rows.append(("stream: %s to %s" % (what, where), "%.1f ms" % (game * 1e3),
                             "the game's reads and writes replayed (bench/replay.c), linked as the game: %.1f ms" %
                             (replay * 1e3), "%.2f ×" % ratio, "≤ 1.3 ×", ratio <= 1.3))
                # The same replay linked with nothing: what the loader's share of the game is.
                game, replay, ratio = self.paired(lambda: run_piped([self.game], keys_path, to_pipe)[0],
                                                  lambda: run_piped(bare, keys_path, to_pipe)[0], pairs)
                rows.append(("stream: %s to %s, against the replay linked with nothing" % (what, where),
                             "%.1f ms" % (game * 1e3), "bench/replay.c linked with the C library alone: %.1f ms" %
                             (replay * 1e3), "%.2f ×" % ratio, "—", None))
            game, reader, ratio = self.paired(
                lambda: run_piped([self.game], keys_path)[0],
                lambda: run_piped([self.reader, transcript, str(len(keys))], keys_path)[0], pairs)
            rows.append(("stream: %s to /dev/null, against the earlier limit" % what, "%.1f ms" % (game * 1e3),
                         "bench/key_reader.c (reads and scans the transcript first): %.1f ms" % (reader * 1e3),
                         "%.2f ×" % ratio, "—", None))
        return rows

    # -- the terminal ------------------------------------------------------------------

    def idle(self):
        """The stream and the terminal wait at once; each is sampled over the same 10 seconds."""
        waiting = [(host, *host.start_waiting()) for host in self.hosts]
        time.sleep(0.5)
        before = [schedstat_ns(pid) for _, pid, _ in waiting]
        time.sleep(10)
        after = [schedstat_ns(pid) for _, pid, _ in waiting]
        for host, pid, _ in waiting:
            self.record_libraries("%s console" % host.name, pid)
        rows = []
        for (host, _, stop), b, a in zip(waiting, before, after):
            stop()
            used = (a - b) / 1e6
            rows.append(("%s: CPU while waiting 10 s at a menu (the quiz; %s)" % (host.name, host.where),
                         "%.3f ms" % used, "0", "", "0 ms", a == b))
        return rows

    def start_game(self):
        term = Pty([self.game])
        seen = term.until_waiting()
        self.record_libraries("terminal console", term.pid)
        term.end()
        return seen

    def start_bare(self):
        term = Pty([self.bare])
        seen = term.read_until(BARE_MARK)
        term.finish()
        return seen

    def title_screen(self, rows=ROWS, columns=COLUMNS):
        """The game's title screen, read from a terminal (tmux), in a file the bare ncursesw
        program draws; checked to draw the same (cells, cursor and title) before it is used."""
        if not screens.available():
            raise RuntimeError("tmux is not installed: the start's limit needs it to read the game's title screen")
        game = screens.program_screen([self.game], rows, columns, TERM, lambda pid: sleeps_in(pid, WAIT_CALLS))
        path = os.path.join(self.tmp, "title-%dx%d.screen" % (columns, rows))
        screens.write_screen_file(path, game)
        bare = screens.program_screen([self.bare, "title", path], rows, columns, TERM,
                                      lambda pid: sleeps_in(pid, READ_CALLS))
        if bare != game:
            raise RuntimeError("the bare ncursesw program draws another title screen: %s" %
                               "; ".join(game.differences(bare)))
        return path

    def start_bare_title(self, path, program=None):
        term = Pty([program or self.bare, "title", path], wait_calls=READ_CALLS)
        seen = term.until_waiting()
        term.end()
        return seen

    def start(self):
        screen = self.title_screen()
        game, bare, ratio = self.paired(self.start_game, lambda: self.start_bare_title(screen, self.bare_linked),
                                        self.runs(40, 10))
        rows = [("terminal: start to the title screen drawn (its last byte), pty %d x %d" % (COLUMNS, ROWS),
                 "%.2f ms" % (game * 1e3),
                 "a bare ncursesw program drawing the same screen (frame, title, text, cursor), linked as the "
                 "game: %.2f ms" % (bare * 1e3),
                 "%.2f ×" % ratio, "≤ 1.2 ×", ratio <= 1.2)]
        game, bare, ratio = self.paired(self.start_game, lambda: self.start_bare_title(screen), self.runs(40, 10))
        rows.append(("terminal: start to the title screen drawn, against the bare program linked with ncursesw alone",
                     "%.2f ms" % (game * 1e3), "the same screen, no C++ runtime loaded: %.2f ms" % (bare * 1e3),
                     "%.2f ×" % ratio, "—", None))
        game, bare, ratio = self.paired(self.start_game, self.start_bare, self.runs(40, 10))
        rows.append(("terminal: start to the title screen drawn, against the earlier limit",
                     "%.2f ms" % (game * 1e3), "a bare ncursesw program to one line: %.2f ms" % (bare * 1e3),
                     "%.2f ×" % ratio, "—", None))
        return rows

    def per_key(self, argv, keys, wait_calls):
        """CPU per key of a program in a pty, keys pressed one at a time, each once the
        program waits again: from its first wait to its last, in nanoseconds a key."""
        term = Pty(argv, wait_calls=wait_calls)
        term.until_waiting()
        before = schedstat_ns(term.game_pid)
        term.press(keys, batch=1)
        used = schedstat_ns(term.game_pid) - before
        term.end()
        return used / len(keys)

    def terminal_key(self):
        chunks, keys = happy_chunks()
        # The bare program prints each chunk where the game shows it, its last one too, and
        # reads a key after each: a key of several letters (a typed line) gets empty chunks
        # before the one its last letter brings.
        chunks_path = os.path.join(self.tmp, "happy.chunks")
        with open(chunks_path, "wb") as f:
            f.write(chunks[0].encode("utf-8") + b"\0")
            for key, chunk in zip(keys, chunks[1:]):
                f.write(b"\0" * (len(key) - 1) + chunk.encode("utf-8") + b"\0")
        pressed = "".join(keys).replace("\n", "\r")
        pairs = self.runs(9, 3)
        game, bare, ratio = self.paired(lambda: self.per_key([self.game], pressed, WAIT_CALLS),
                                        lambda: self.per_key([self.bare, "play", chunks_path], pressed, READ_CALLS),
                                        pairs)
        return [("terminal: CPU per key, the happy ending key by key, pty %d x %d" % (COLUMNS, ROWS),
                 "%.0f µs" % (game / 1e3), "a bare ncursesw program printing the same text: %.0f µs" % (bare / 1e3),
                 "%.2f ×" % ratio, "≤ 1.2 ×", ratio <= 1.2)]

    def typed_ahead(self):
        """Restarts typed ahead into the terminal, 48 keys at a time, against the same keys
        through the stream console: CPU per restart."""
        n = self.runs(200, 50)
        keys = restart_keys(n)
        pairs = self.runs(5, 2)

        def terminal():
            term = Pty([self.game])
            term.until_waiting()
            before = schedstat_ns(term.game_pid)
            term.press(keys)
            used = schedstat_ns(term.game_pid) - before
            term.end()
            return used / n

        _, _, keys_path = self.transcript(keys, "typed-ahead")

        def stream():
            _, usage, _ = run_piped([self.game], keys_path)
            return (usage.ru_utime + usage.ru_stime) * 1e9 / n

        game, limit, ratio = self.paired(terminal, stream, pairs)
        return [("terminal: CPU per restart, %d restarts typed ahead 48 keys at a time" % n, "%.0f µs" % (game / 1e3),
                 "the stream console, the same keys from a file: %.0f µs" % (limit / 1e3), "%.2f ×" % ratio, "—",
                 None)]

    def terminal_bytes(self, rows, columns, road):
        """bench/terminal_bytes.py's figures for a road at a size, and what the terminal got,
        in parts."""
        script = os.path.join(ROOT, "bench", "terminal_bytes.py")
        chunks = os.path.join(self.tmp, "terminal-%s-%dx%d.chunks" % (road, columns, rows))
        result = subprocess.run([sys.executable, script, self.game, "--rows", str(rows), "--columns", str(columns),
                                 "--road", road, "--chunks", chunks], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=DEADLINE)
        values = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
        if result.returncode != 0 or "ratio" not in values:
            raise RuntimeError("bench/terminal_bytes.py failed: %s" % result.stderr.strip()[-300:])
        return values, screens.read_chunks(chunks)

    def bytes(self):
        if not screens.available():
            raise RuntimeError("tmux is not installed: the bytes' limit needs it to read the game's screens")
        rows = []
        for rows_, columns in ((ROWS, COLUMNS), (24, 80)):
            for road, label in (("repeat", "repeating road (thirty wrong quiz answers)"), ("happy", "happy ending")):
                values, parts = self.terminal_bytes(rows_, columns, road)
                sent = int(values["bytes"])
                least, shown = least_for(parts, rows_, columns)
                self.terminal_writes = getattr(self, "terminal_writes", {})
                self.terminal_writes["%s, %d x %d" % (label, columns, rows_)] = values
                ratio = sent / least
                rows.append(("terminal: bytes sent, %s, pty %d x %d (the story's reprint at exit apart)" %
                             (label, columns, rows_),
                             "%d bytes (%s at the start, %s at exit; and %s bytes, %s lines, of the story "
                             "reprinted on the terminal's own screen at exit)" %
                             (sent, values["start_bytes"], values["exit_bytes"], values["reprint_bytes"],
                              values["reprint_lines"]),
                             "the least a framed view with a scroll bar sends for the same %d screens: %d bytes" %
                             (shown, least), "%.2f ×" % ratio, "≤ 1.3 ×", ratio <= 1.3))
                text = int(values["text_bytes"])
                rows.append(("terminal: bytes sent, %s, pty %d x %d, against the text alone" % (label, columns, rows_),
                             "%d bytes" % sent,
                             "the UTF-8 bytes of its lines: %d (the least for the framed view is %.2f × that)" %
                             (text, least / text), "%.2f ×" % (sent / text), "—", None))
        return rows

    def writes(self):
        rows = []
        for keys, label in ((restart_keys(100), "100 restarts"), (happy_keys(), "the happy ending")):
            _, lines, _ = self.transcript(keys, "writes")
            for host in self.hosts:
                trace = os.path.join(self.tmp, "strace-%s" % host.name)
                host.play(keys, self.tmp, trace=trace)
                calls = strace_writes(trace)
                per_line = calls / lines
                how = ", keys typed ahead 48 at a time" if isinstance(host, TerminalHost) else ""
                rows.append(("%s: write calls per printed line, %s%s" % (host.name, label, how),
                             "%d writes for %d lines: %.2f" % (calls, lines, per_line), "one", "", "≤ 1",
                             per_line <= 1))
        # Key by key, as a player presses them (bench/terminal_bytes.py counted them in `bytes`).
        for label, values in getattr(self, "terminal_writes", {}).items():
            if int(values.get("writes", -1)) >= 0:
                per_line = float(values["writes_per_line"])
                rows.append(("terminal: write calls per printed line, %s, key by key" % label,
                             "%s writes for %s lines: %.2f" % (values["writes"], values["lines"], per_line), "one", "",
                             "≤ 1", per_line <= 1))
                # Each key's update, counted key by key (/proc/PID/io), apart from the start-up's
                # writes and the ones that put the terminal back at exit.
                updates = int(values.get("updates", -1))
                if updates > 0:
                    per_update = int(values["update_writes"]) / updates
                    rows.append(("terminal: write calls per update (a key pressed), %s, key by key" % label,
                                 "%s writes for %d updates: %.2f (the most for one key: %s; before the first "
                                 "key, with the first screen: %s)" % (values["update_writes"], updates, per_update,
                                                                      values["update_writes_max"],
                                                                      values["start_writes"]),
                                 "one", "%.2f ×" % per_update, "one write per update", per_update <= 1))
        return rows

    def memory(self):
        rows = []
        happy, _, _ = self.transcript(happy_keys(), "happy")
        with open(happy, "rb") as f:
            _, cat = feed_then_peak(["/bin/cat"], f.read(), READ_CALLS)
        cat_pss = feed_then_peak.pss
        term = Pty([self.bare, "wait"], wait_calls=READ_CALLS)
        term.read_until(BARE_MARK)
        term.settle()
        bare = peak_kib(term.pid)
        bare_pss = pss_kib(term.pid)
        term.press("x")
        term.finish()
        limits = "`cat`: %d KiB; bare ncursesw: %d KiB" % (cat, bare)
        pss_limits = "`cat`: %d KiB; bare ncursesw: %d KiB" % (cat_pss, bare_pss)
        for host in self.hosts:
            peaks, pss = {}, {}
            for n in (10, 100000):
                started = time.perf_counter()
                code, peaks[n] = host.play(restart_keys(n), self.tmp)
                pss[n] = host.pss
                if code != 0:
                    raise RuntimeError("the %s host ended %d restarts with exit status %d" % (host.name, n, code))
                self.notes.append("%s restarts through the %s host took %.1f s." %
                                  (format(n, ","), host.name, time.perf_counter() - started))
            self.notes.append("Of the %s host's peak after 100,000 restarts, %d KiB are pages of the C++ runtime's "
                              "shared libraries (libstdc++, libm, libgcc_s)." % (host.name, host.runtime))
            worst = max(peaks.values())
            same = abs(peaks[100000] - peaks[10]) <= 64  # KiB: a few pages either way
            rows.append(("%s: peak RSS (VmHWM at the last wait) after 10 / 100,000 restarts" % host.name,
                         "%d / %d KiB" % (peaks[10], peaks[100000]), limits,
                         "%.2f × `cat`, %.2f × bare ncursesw" % (worst / cat, worst / bare),
                         "< 4 MiB, the same after both", worst < 4096 and same))
            most = max(pss.values())
            rows.append(("%s: PSS (shared pages counted in part) at the last wait after 10 / 100,000 restarts" %
                         host.name, "%d / %d KiB" % (pss[10], pss[100000]), pss_limits,
                         "%.2f × `cat`, %.2f × bare ncursesw" % (most / cat_pss, most / bare_pss), "—", None))
        return rows

    # -- in process --------------------------------------------------------------------

    def benchmark(self, binary, filter_):
        path = os.path.join(self.build, "bench", binary)
        if not os.access(path, os.X_OK):
            return None
        result = subprocess.run([path, "--benchmark_format=json", "--benchmark_filter=" + filter_,
                                 "--benchmark_repetitions=%d" % self.runs(5, 2),
                                 "--benchmark_report_aggregates_only=true"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True)
        medians = {}
        for entry in json.loads(result.stdout)["benchmarks"]:
            if entry.get("aggregate_name") == "median":
                medians[entry["run_name"]] = (entry["real_time"], entry["time_unit"])
        return medians

    def explorer(self):
        medians = self.benchmark("kv_story_bench", "BM_ExploreEveryRoad")
        figure = "the story explorer over every road, in process (Google Benchmark)"
        if medians is None:
            return [(figure, "not measured (kv_story_bench is not built: libbenchmark-dev)", "—", "", "< 1 s", None)]
        value, unit = medians["BM_ExploreEveryRoad"]
        seconds = value / {"ns": 1e9, "us": 1e6, "ms": 1e3, "s": 1}[unit]
        return [(figure, "%.0f ms" % (seconds * 1e3), "—", "", "< 1 s", seconds < 1)]

    def writeline(self):
        medians = self.benchmark("kv_play_bench", "BM_WriteLineScrolling|BM_RowMemcpy|BM_LineToUtf8|BM_HappyEnding")
        if medians is None:
            return [("the in-process benchmarks", "not measured (kv_play_bench is not built: libbenchmark-dev)", "—",
                     "", "—", None)]
        line, _ = medians["BM_WriteLineScrolling"]
        row, _ = medians["BM_RowMemcpy"]
        utf8, _ = medians["BM_LineToUtf8"]
        happy, _ = medians["BM_HappyEnding"]
        return [("WriteLine of 103 letters with scrolling, in process (Google Benchmark)", "%.1f ns" % line,
                 "memcpy of one 117-byte row: %.1f ns" % row, "%.1f ×" % (line / row), "—", None),
                ("a 103-letter line to UTF-8 (AppendCp1251AsUtf8)", "%.1f ns" % utf8, "—", "", "—", None),
                ("the whole happy ending in process, through a host that keeps nothing", "%.1f µs" % (happy / 1e3),
                 "—", "", "—", None)]


FIGURES = ["happy", "restarts", "idle", "start", "terminal_key", "typed_ahead", "bytes", "writes", "memory", "window",
           "page", "explorer", "writeline"]
