"""The desktop window on a virtual display (Xvfb), driven by xdotool: start to the first
frame with text and CPU per key, each against a bare SDL2 + SDL2_ttf program
(bench/bare_sdl.c), the keys also in a window as large as a 4K screen; CPU at a menu, the
caret blinking and steady; peak memory."""
import os
import shutil
import signal
import statistics
import subprocess
import time

from .harness import peak_kib, pss_kib, schedstat_ns, wait_until
from .roads import happy_chunks, happy_keys

FIGURE = "window: CPU while waiting 10 s at a menu (Xvfb)"
# The screen of the 4K figures, which the window is made to cover.
LARGE = (3840, 2160)


class Display:
    """A virtual X display of our own, ended with the figures."""

    def __init__(self, size=(1280, 1024)):
        read_end, write_end = os.pipe()
        screen = "%dx%dx24" % size
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                                     pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as number:
            self.env = dict(os.environ, DISPLAY=":" + number.readline().strip())
        self.env.pop("SDL_VIDEODRIVER", None)

    def x(self, *argv):
        return subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              timeout=60).stdout

    def start(self, argv, size=None):
        """Starts a program on the display and waits for its window: (process, window id);
        with `size`, the window is then made that large, at the screen's corner (no window
        manager runs to keep it smaller)."""
        with open(os.devnull, "rb") as stdin:
            process = subprocess.Popen(argv, env=self.env, stdin=stdin, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        ids = []
        wait_until(lambda: ids.extend(self.x("xdotool", "search", "--onlyvisible", "--pid", str(process.pid)).split())
                   or ids, "the window to show", 30)
        if size:
            self.x("xdotool", "windowmove", "--sync", ids[0], "0", "0")
            self.x("xdotool", "windowsize", "--sync", ids[0], str(size[0]), str(size[1]))
        self.x("xdotool", "mousemove", "--window", ids[0], "100", "100")
        self.x("xdotool", "windowfocus", "--sync", ids[0])
        time.sleep(0.3)  # SDL takes the focus at its next event
        self.x("xdotool", "mousemove", "--window", ids[0], "120", "110")
        return process, ids[0]

    def type(self, keys):
        """Types keys one at a time, 30 ms apart; a line end as Enter (xdotool would type
        it as Linefeed, which is no Enter)."""
        for number, part in enumerate(keys.split("\n")):
            if number > 0:
                self.x("xdotool", "key", "Return")
            if part:
                self.x("xdotool", "type", "--delay", "30", part)

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()


def stop(process):
    process.send_signal(signal.SIGTERM)
    process.wait()


def first_frame(display, argv, watcher):
    out = subprocess.run([watcher] + argv, env=display.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         timeout=60)
    if out.returncode != 0:
        raise RuntimeError("kv_first_frame: %s" % out.stderr.strip())
    ns, width, height = (int(value) for value in out.stdout.split())
    return ns / 1e9, width, height


def cpu_per_key(display, argv, keys, warm_up="", size=None):
    """CPU per key of a window program from a moment after its first frame (and after the
    `warm_up` keys, typed first and not counted) to a moment after its last key, in
    nanoseconds a key; with `size`, in a window made that large first."""
    process, _ = display.start(argv, size)
    time.sleep(0.5)
    if warm_up:
        display.type(warm_up)
        time.sleep(0.5)
    before = schedstat_ns(process.pid)
    display.type(keys)
    time.sleep(0.3)
    used = schedstat_ns(process.pid) - before
    stop(process)
    return used / len(keys)


def window(bench):
    game = os.path.join(bench.build, "kvarbunya-window")
    bare = os.path.join(bench.build, "bench", "kv_bare_sdl")
    watcher = os.path.join(bench.build, "bench", "kv_first_frame")
    missing = [tool for tool in ("Xvfb", "xdotool", "xprop", "fc-match") if shutil.which(tool) is None]
    if not os.path.exists(game) or not os.path.exists(bare) or missing:
        why = ("kvarbunya-window or kv_bare_sdl is not built" if not os.path.exists(game) or not os.path.exists(bare)
               else " and ".join(missing) + " missing")
        return [("window: every figure", "not measured (%s)" % why, "", "", "", None)]
    font = subprocess.run(["fc-match", "-f", "%{file}", "monospace:lang=ru"], stdout=subprocess.PIPE, text=True,
                          check=True).stdout
    bench.window_font = font
    family, style, version = subprocess.run(["fc-match", "-f", "%{family[0]}\t%{style[0]}\t%{fontversion}",
                                             "monospace:lang=ru"], stdout=subprocess.PIPE, text=True,
                                            check=True).stdout.split("\t")
    # fontconfig gives the font's revision as 16.16 fixed point.
    described = "%s %s, %s, version %.3f" % (family, style, font, int(version or 0) / 65536)
    package = subprocess.run(["dpkg-query", "-S", font], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True).stdout.split(":")[0]
    if package:
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True).stdout
        described += " (%s %s)" % (package, version)
    bench.software["window: the monospace font fontconfig chose (monospace:lang=ru)"] = described
    display = Display()
    rows = []
    try:
        rows += starts(bench, display, game, bare, font, watcher)
        rows += keys(bench, display, game, bare, font)
        rows += waiting(bench, display, game)
    finally:
        display.close()
    large = Display(LARGE)
    try:
        rows += keys(bench, large, game, bare, font, LARGE)
    finally:
        large.close()
    return rows


def starts(bench, display, game, bare, font, watcher):
    _, width, height = first_frame(display, [game], watcher)  # also warms the caches
    pairs = bench.runs(15, 5)
    games, bares, ratios = [], [], []
    first_frame(display, [bare, "line", font, str(width), str(height)], watcher)
    for _ in range(pairs):
        g, _, _ = first_frame(display, [game], watcher)
        b, _, _ = first_frame(display, [bare, "line", font, str(width), str(height)], watcher)
        games.append(g)
        bares.append(b)
        ratios.append(g / b)
    bench.window_size = (width, height)
    ratio = statistics.median(ratios)
    return [("window: start to the first frame with text (Xvfb, %d x %d)" % (width, height),
             "%.1f ms" % (statistics.median(games) * 1e3),
             "a bare SDL2 + SDL2_ttf program drawing one line: %.1f ms" % (statistics.median(bares) * 1e3),
             "%.2f ×" % ratio, "≤ 1.3 ×", ratio <= 1.3)]


def stream_output(game, keys):
    return subprocess.run([game], input=keys.encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=60).stdout.decode("utf-8")


def warm_up_road(game):
    """Keys that show, before the happy ending is played, as many of the characters it
    shows as the story allows, and end where it starts again (the quiz's menu): roads that
    leave the happy ending at one of its menus for a death and start again, chosen for
    the characters they add. The stream console (`game` on pipes) tells where each goes.
    Returns (keys, characters shown before, characters the happy ending shows)."""
    chunks, steps = happy_chunks()
    quiz = chunks[1]  # what the quiz prints once its title screen is past
    wanted = set("".join(chunks[1:]))
    roads = []
    for i, key in enumerate(steps):
        if i == 0 or not key.strip().isdigit():
            continue
        before = "".join(steps[:i])
        starts = stream_output(game, before).count(quiz)
        for other in "123456789":
            if other == key.strip():
                continue
            for pauses in range(4):  # a death's pauses, then the key that starts again
                keys = before + other + "x" * pauses
                shown = stream_output(game, keys)
                if shown.endswith(quiz) and shown.count(quiz) == starts + 1:
                    roads.append((keys[1:], set(shown) & wanted))  # the title key only once
                    break
    chosen, covered = "", set()
    while roads:
        keys, adds = max(roads, key=lambda road: len(road[1] - covered))
        if not adds - covered:
            break
        chosen += keys
        covered |= adds
    return " " + chosen, len(covered), len(wanted)


def keys(bench, display, game, bare, font, large=None):
    """CPU per key cold and warm, in the window at its first size or, with `large`, made
    that large (the screen's size)."""
    width, height = large or bench.window_size
    pressed = happy_keys()
    if not hasattr(bench, "window_warm_up"):
        bench.window_warm_up = warm_up_road(os.path.join(bench.build, "kvarbunya"))
    warm_up, covered, shown = bench.window_warm_up
    pairs = bench.runs(3, 1)
    games, warms, bares, ratios, warm_ratios = [], [], [], [], []
    for _ in range(pairs):
        g = cpu_per_key(display, [game], pressed, size=large)
        w = cpu_per_key(display, [game], pressed[1:], warm_up, large)  # past the title screen already
        b = cpu_per_key(display, [bare, "keys", font, str(width), str(height)], pressed)
        games.append(g)
        warms.append(w)
        bares.append(b)
        ratios.append(g / b)
        warm_ratios.append(w / b)
    ratio = statistics.median(ratios)
    warm = statistics.median(warm_ratios)
    floor = "the same window presenting after each key, drawing nothing: %.0f µs" % (statistics.median(bares) / 1e3)
    if large:
        limit = 3
        cold_name = ("window: CPU per key at %d x %d (the window made as large as the screen), the happy ending typed "
                     "30 ms a key, cold" % large)
        warm_name = "window: CPU per key at %d x %d, the same keys warm" % large
    else:
        limit = 2
        cold_name = ("window: CPU per key, the happy ending typed 30 ms a key (the caret's blinks included), cold: "
                     "from half a second after the window shows (its characters made ahead by then)")
        warm_name = ("window: CPU per key, the same keys warm: after %d keys of roads that leave it for a death and "
                     "start again (%d of the %d characters it shows drawn before; not counted)"
                     % (len(warm_up), covered, shown))
    return [(cold_name, "%.0f µs" % (statistics.median(games) / 1e3), floor, "%.2f ×" % ratio, "≤ %d ×" % limit,
             ratio <= limit),
            (warm_name, "%.0f µs" % (statistics.median(warms) / 1e3), floor, "%.2f ×" % warm, "—", None)]


def waiting(bench, display, game):
    """CPU over 10 s at the first menu, the caret blinking, and over 10 s more once it has
    stopped (schedstat, fine enough to see each blink); then the peak memory after the
    happy ending, in the finished state."""
    process, window_id = display.start([game])
    try:
        display.x("xdotool", "type", " ")  # the title screen: the quiz's menu waits, the caret blinking
        time.sleep(0.5)
        blinking_from = schedstat_ns(process.pid)
        time.sleep(10)
        blinking = schedstat_ns(process.pid) - blinking_from
        time.sleep(0.5)  # ten seconds without a key: the caret is steady
        steady_from = schedstat_ns(process.pid)
        time.sleep(10)
        steady = schedstat_ns(process.pid) - steady_from
        display.type(happy_keys()[1:])
        wait_until(lambda: "Игра окончена" in display.x("xprop", "-id", window_id, "_NET_WM_NAME"), "the finished state",
                   60)
        peak = peak_kib(process.pid)
        pss = pss_kib(process.pid)
        bench.record_libraries("window", process.pid)
        # The font the window has open is the one fontconfig named (it asks fontconfig itself).
        opened = set()
        for fd in os.listdir("/proc/%d/fd" % process.pid):
            try:
                opened.add(os.path.realpath("/proc/%d/fd/%s" % (process.pid, fd)))
            except OSError:
                pass
        label = "window: the monospace font fontconfig chose (monospace:lang=ru)"
        if label in bench.software:
            bench.software[label] += ("; the window has it open" if os.path.realpath(bench.window_font) in opened else
                                      "; the window does not have it open")
    finally:
        stop(process)
    return [(FIGURE + ", the caret blinking", "%.2f ms" % (blinking / 1e6), "0", "", "—", None),
            (FIGURE + ", the caret steady", "%.3f ms" % (steady / 1e6), "0", "", "0 ms", steady == 0),
            ("window: peak RSS (VmHWM) after the happy ending", "%d KiB" % peak, "—", "", "—", None),
            ("window: PSS (shared pages counted in part) after the happy ending", "%d KiB" % pss, "—", "", "—", None)]
