"""The desktop window on a virtual display (Xvfb), driven by xdotool."""
import os
import shutil
import signal
import subprocess
import time

from .harness import peak_kib, schedstat_ns, wait_until
from .roads import happy_keys


def window(bench):
    """CPU over 10 s at the first menu, the caret blinking, and over 10 s more once it has
    stopped (schedstat, fine enough to see each blink); then the peak memory after the
    happy ending, in the finished state."""
    game = os.path.join(bench.build, "kvarbunya-window")
    figure = "window: CPU while waiting 10 s at a menu (Xvfb)"
    missing = [tool for tool in ("Xvfb", "xdotool", "xprop") if shutil.which(tool) is None]
    if not os.path.exists(game) or missing:
        why = "kvarbunya-window is not built" if not os.path.exists(game) else " and ".join(missing) + " missing"
        return [(figure, "not measured (%s)" % why, "0", "", "0 ms once the caret stops", None)]
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as number:
        env = dict(os.environ, DISPLAY=":" + number.readline().strip())
    env.pop("SDL_VIDEODRIVER", None)
    x = lambda *argv: subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     timeout=60).stdout
    pid = None
    try:
        with open(os.devnull, "rb") as stdin:
            pid = subprocess.Popen([game], env=env, stdin=stdin, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL).pid
        window_ids = []
        wait_until(lambda: window_ids.extend(x("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split())
                   or window_ids, "the window to show", 30)
        x("xdotool", "mousemove", "--window", window_ids[0], "100", "100")
        x("xdotool", "windowfocus", "--sync", window_ids[0])
        time.sleep(0.3)  # SDL takes the focus at its next event
        x("xdotool", "mousemove", "--window", window_ids[0], "120", "110")
        x("xdotool", "type", " ")  # the title screen: the quiz's menu waits, the caret blinking
        time.sleep(0.5)
        blinking_from = schedstat_ns(pid)
        time.sleep(10)
        blinking = schedstat_ns(pid) - blinking_from
        time.sleep(0.5)  # ten seconds without a key: the caret is steady
        steady_from = schedstat_ns(pid)
        time.sleep(10)
        steady = schedstat_ns(pid) - steady_from
        to_wish, after_wish = happy_keys()[1:].split("\n")
        x("xdotool", "type", "--delay", "20", to_wish)
        x("xdotool", "key", "Return")  # xdotool types a line end as Linefeed, which is no Enter
        x("xdotool", "type", "--delay", "20", after_wish)
        wait_until(lambda: "Игра окончена" in x("xprop", "-id", window_ids[0], "_NET_WM_NAME"), "the finished state", 60)
        peak = peak_kib(pid)
    finally:
        if pid is not None:
            os.kill(pid, signal.SIGTERM)
            os.waitpid(pid, 0)
        xvfb.terminate()
        xvfb.wait()
    return [(figure + ", the caret blinking", "%.2f ms" % (blinking / 1e6), "0", "", "—", None),
            (figure + ", the caret steady", "%.3f ms" % (steady / 1e6), "0", "", "0 ms", steady == 0),
            ("window: peak RSS (VmHWM) after the happy ending", "%d KiB" % peak, "—", "", "—", None)]
