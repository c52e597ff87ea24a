#!/usr/bin/env python3
"""kvarbunya-window.exe, the game's own Win32 window, under Wine on a virtual display
(Xvfb) with a window manager (openbox), which Wine needs to give the window the focus
and to turn Alt+F4 into WM_CLOSE: the title read with xdotool, keys and clicks sent with
xdotool, the window's text read back through its own selection and clipboard (a drag
across the whole view, Ctrl+Shift+C, then xclip), screenshots for the zoom and the
option under the pointer, and every exit code.

What the window shows is checked against the story's golden files: the happy ending's
transcript from the title screen on, and the death road of the stranger's scene
(tests/story/roads.txt).

Usage: wine_window_test.py WINDOW.EXE ERROR_PROBE.EXE WINE_LOADER [--screenshots DIR]
                           [unittest arguments]
The error probe is the window with a story that fails. With --screenshots, the window
at rest, zoomed and with a selection is saved in DIR as well. Exits 77, which CTest
takes as skipped, where Xvfb, openbox, xdotool, xclip or ImageMagick is missing. Wine
keeps one desktop for a prefix, on the display its first window found: the test has a
prefix of its own.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "story"))
import golden  # noqa: E402  (the story's golden files)

DEADLINE = 30.0  # seconds to wait for a state; Wine is slow to start, only a hang takes this long
RUNNING_TITLE = "Кварбуня. Версия 1.5"
OVER_TITLE = "Игра окончена"
SCREEN = (1600, 1200)
COLUMNS, ROWS = 117, 40
HOVER = (214, 230, 250)  # the option under the pointer
END_LINE = (232, 232, 232)  # the finished state's line along the bottom

WINDOW_GAME = PROBE = LOADER = None
SCREENSHOTS = None
ENV = {}


def skip(why):
    print(why + ": skipped")
    sys.exit(77)


def eventually(what, check, deadline=DEADLINE):
    """Calls `check` until it returns something true; returns that."""
    end = time.monotonic() + deadline
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise AssertionError("never: " + what)
        time.sleep(0.1)


def tool(*command, check=False):
    result = subprocess.run(command, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=DEADLINE)
    if check and result.returncode != 0:
        raise AssertionError("%s failed: %s" % (command, result.stderr.decode("utf-8", "replace")))
    return result.stdout.decode("utf-8", "replace")


def windows_named(pattern):
    return [int(w) for w in tool("xdotool", "search", "--onlyvisible", "--name", pattern).split()]


def death_road_text(restart=False):
    """What the window holds after the death road from the title screen: the title, the
    quiz answered, the stranger's scene up to the restart prompt; and after a restart,
    the quiz again."""
    opening = golden.happy_ending()
    road = golden.road("StrangerScene, with the bread; 1 Esc: a death")
    text = opening.chunks[0] + opening.chunks[1] + "".join(road.chunks[:4])
    if restart:
        text += opening.chunks[1]
    return text.splitlines()


DEATH_KEYS = " 4xx1"  # the title, the right year, the dream's two pauses, a death


class Game:
    """A program of the window's under Wine on the display."""

    def __init__(self, program=None, arguments=()):
        self.process = subprocess.Popen([LOADER, program or WINDOW_GAME, *arguments], env=ENV,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.code = None

    def open(self):
        """Waits for the game's window, gives it the focus and learns its cells."""
        def shown():
            if self.process.poll() is not None:
                raise AssertionError("the game ended (%s) before its window showed: %r" %
                                     (self.process.returncode, self.process.communicate()[1]))
            found = windows_named("^" + re.escape(RUNNING_TITLE) + "$")
            return found[:1] or None
        self.window = eventually("the window titled %r" % RUNNING_TITLE, shown)[0]
        self.activate()
        self.measure()
        return self

    def activate(self):
        tool("xdotool", "windowactivate", "--sync", str(self.window))
        tool("xdotool", "mousemove", "--window", str(self.window), "3", "3")

    def geometry(self):
        """(x, y, width, height) of the window's X window: the client area and the bars."""
        out = tool("xdotool", "getwindowgeometry", "--shell", str(self.window))
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def measure(self):
        """The scroll bars' thickness and, for a window of its first size (the whole
        buffer with half a cell of margin), the cell and the text's corner."""
        _, _, width, height = self.geometry()
        shot = self.screenshot()
        middle = height // 2
        bar = 0
        while bar < width // 4 and self.pixel(shot, width - 1 - bar, middle) != (255, 255, 255):
            bar += 1
        self.bar = bar
        self.client = (width - bar, height - bar)
        cell_w = [w for w in range(3, 60) if COLUMNS * w + 2 * (w // 2) == self.client[0]]
        cell_h = [h for h in range(3, 100) if ROWS * h + 2 * (h // 2) == self.client[1]]
        self.cell = (cell_w[0], cell_h[0]) if cell_w and cell_h else None

    def cell_centre(self, row, column):
        """The middle of a cell of the view, in the window."""
        assert self.cell, "the window is not of its first size: %s" % (self.client,)
        cell_w, cell_h = self.cell
        return cell_w // 2 + column * cell_w + cell_w // 2, cell_h // 2 + row * cell_h + cell_h // 2

    def title(self):
        return tool("xdotool", "getwindowname", str(self.window)).strip()

    def wait_for_title(self, title):
        eventually("the title %r (it is %r)" % (title, self.title()), lambda: self.title() == title)

    def type(self, text):
        tool("xdotool", "type", "--delay", "40", text, check=True)

    def key(self, *keys):
        tool("xdotool", "key", "--delay", "40", *keys, check=True)

    def click(self, x, y, button="1"):
        tool("xdotool", "mousemove", "--window", str(self.window), str(x), str(y), "click", button, check=True)

    def drag(self, start, end):
        """A drag with the left button between two points of the window."""
        w = str(self.window)
        tool("xdotool", "mousemove", "--window", w, str(start[0]), str(start[1]), "mousedown", "1", check=True)
        tool("xdotool", "mousemove", "--window", w, str((start[0] + end[0]) // 2), str((start[1] + end[1]) // 2))
        tool("xdotool", "mousemove", "--window", w, str(end[0]), str(end[1]), "mouseup", "1", check=True)

    def clipboard(self):
        text = tool("xclip", "-o", "-selection", "clipboard")
        return text.replace("\r\n", "\n")

    def text(self):
        """The view's text, read back as a player copies it: a drag from the top left
        corner to the bottom right one (pointers outside the text select the nearest
        cell), Ctrl+Shift+C, the clipboard; then a click in the margin clears the
        selection (and chooses nothing). Trailing blank rows left out."""
        width, height = self.client
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=ENV, timeout=DEADLINE)
        self.drag((1, 1), (width - 2, height - 2))
        self.key("ctrl+shift+c")
        lines = eventually("the copy", lambda: self.clipboard() or None, deadline=5).split("\n")
        self.click(1, 1)
        while lines and not lines[-1].strip():
            lines.pop()
        return lines

    def wait_for_text(self, lines):
        seen = []

        def shows():
            seen[:] = self.text()
            return seen == lines
        try:
            eventually("the window shows the text", shows)
        except AssertionError:
            raise AssertionError("the window shows\n%s\nnot\n%s" % ("\n".join(seen), "\n".join(lines)))

    def screenshot(self):
        """The window's pixels: (width, height, raw RGB)."""
        _, _, width, height = self.geometry()
        raw = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"], env=ENV,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=DEADLINE).stdout
        return width, height, raw

    @staticmethod
    def pixel(shot, x, y):
        width, _, raw = shot
        at = (y * width + x) * 3
        return tuple(raw[at:at + 3])

    def ink_height(self):
        """How high the text's ink is: its first dark row to its last, in the client area."""
        width, height, raw = self.screenshot()
        rows = [y for y in range(self.client[1]) if min(raw[y * width * 3:(y * width + self.client[0]) * 3]) < 100]
        return rows[-1] - rows[0] + 1 if rows else 0

    def save(self, name):
        """The window with the window manager's frame, as a player sees it, into the
        screenshots' folder."""
        if not SCREENSHOTS:
            return
        frame = self.window
        while True:  # up to the root's child: the frame around the window
            tree = tool("xwininfo", "-tree", "-id", str(frame))
            root = re.search(r"Root window id: (0x[0-9a-f]+)", tree)
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)
            if not root or not parent or parent.group(1) == root.group(1):
                break
            frame = int(parent.group(1), 16)
        subprocess.run(["import", "-window", str(frame), os.path.join(SCREENSHOTS, name)], env=ENV, check=True,
                       timeout=DEADLINE)

    def running(self):
        return self.process.poll() is None

    def wait(self):
        stdout, stderr = self.process.communicate(timeout=DEADLINE)
        self.code = self.process.returncode
        self.stdout = stdout.decode("utf-8", "replace")
        self.stderr = stderr.decode("utf-8", "replace")
        return self.code

    def stop(self):
        if self.running():
            self.process.kill()
        if self.code is None:
            self.wait()


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.games = []

    def tearDown(self):
        for game in self.games:
            game.stop()

    def start(self, program=None, arguments=()):
        game = Game(program, arguments)
        self.games.append(game)
        return game

    def play(self):
        return self.start().open()

    def test_opens_titled_with_its_font_and_closing_during_play_is_255_at_once(self):
        game = self.play()
        self.assertEqual(game.title(), RUNNING_TITLE)
        self.assertIsNotNone(game.cell, "the window's first size shows the whole buffer")
        game.wait_for_text(golden.happy_ending().chunks[0].splitlines())
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)
        self.assertRegex(game.stderr, r"шрифт окна «[^»]+»")

    def test_keys_play_the_death_road_and_the_restart(self):
        game = self.play()
        game.type(DEATH_KEYS)
        game.wait_for_text(death_road_text())
        self.assertEqual(game.title(), RUNNING_TITLE)
        game.type("x")  # any key but Escape: the first level again
        game.wait_for_text(death_road_text(restart=True))
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)

    def test_keys_play_the_happy_ending_and_closing_after_it_is_0(self):
        game = self.play()
        game.type(golden.happy_keys(enter="\r"))
        game.wait_for_title(OVER_TITLE)
        # The end of the happy ending's transcript is the end of the window's text.
        last = golden.happy_ending().chunks[-2].splitlines()
        shown = game.text()
        self.assertEqual(shown[-len(last):], last)
        game.key("alt+F4")
        self.assertEqual(game.wait(), 0)

    def test_ctrl_c_ends_the_game_the_window_stays_and_closing_is_255(self):
        game = self.play()
        game.type(" ")
        game.key("ctrl+c")
        game.wait_for_title(OVER_TITLE)
        time.sleep(1)
        self.assertTrue(game.running(), "the finished window waits to be closed")
        # The end line shows along the bottom.
        shot = game.screenshot()
        self.assertEqual(game.pixel(shot, game.client[0] // 2, game.client[1] - 3), END_LINE)
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)

    def test_a_death_road_ended_by_escape_then_closing_is_0(self):
        game = self.play()
        game.type(DEATH_KEYS)
        game.wait_for_text(death_road_text())
        game.key("Escape")
        game.wait_for_title(OVER_TITLE)
        game.wait_for_text(death_road_text())  # the text stays
        time.sleep(0.5)
        self.assertTrue(game.running())
        game.key("alt+F4")
        self.assertEqual(game.wait(), 0)

    def test_the_finished_windows_close_keys(self):
        for key in ("Escape", "q", "F10", "ctrl+d", "ctrl+c"):
            with self.subTest(key):
                game = self.play()
                game.type(" ")
                game.key("ctrl+c")
                game.wait_for_title(OVER_TITLE)
                game.type("1")  # no close key: nothing
                time.sleep(0.5)
                self.assertTrue(game.running(), "a key that is no close key closed the window")
                game.key(key)
                self.assertEqual(game.wait(), 255, key)

    def test_the_error_box_and_its_ok_end_with_the_errors_code(self):
        game = self.start(PROBE).open()
        game.type("x")
        game.wait_for_text(golden.happy_ending().chunks[0].splitlines() + ["Сейчас будет ошибка."])
        game.type("x")
        box = eventually("a box titled Error", lambda: windows_named("^Error$")[:1] or None)[0]
        time.sleep(0.5)
        self.assertTrue(game.running(), "the game went on behind its error box")
        tool("xdotool", "windowactivate", "--sync", str(box))
        tool("xdotool", "key", "Return")
        self.assertEqual(game.wait(), 106)
        self.assertIn("Runtime error 106 at 0002:0001.", game.stderr)

    def test_zoom_keys_and_ctrl_wheel_change_the_font_and_never_reach_the_game(self):
        game = self.play()
        game.type(" ")
        quiz = golden.happy_ending().chunks[0] + golden.happy_ending().chunks[1]
        game.wait_for_text(quiz.splitlines())
        game.save("win32-window.png")
        at_rest = game.ink_height()
        game.key("ctrl+plus")
        eventually("a larger font", lambda: game.ink_height() > at_rest)
        game.key("ctrl+plus", "ctrl+plus")
        game.save("win32-window-zoomed.png")
        game.key("ctrl+0")
        eventually("the first size again", lambda: game.ink_height() == at_rest)
        game.key("ctrl+minus")
        eventually("a smaller font", lambda: game.ink_height() < at_rest)
        game.key("ctrl+0")
        eventually("the first size again", lambda: game.ink_height() == at_rest)
        # Ctrl with the wheel: a notch up is a step larger.
        tool("xdotool", "mousemove", "--window", str(game.window), "200", "200", "keydown", "ctrl", "click", "4",
             "keyup", "ctrl")
        eventually("a larger font by the wheel", lambda: game.ink_height() > at_rest)
        game.key("ctrl+0")
        # The menu still waits: no key of the zoom's reached it.
        game.wait_for_text(quiz.splitlines())
        self.assertEqual(game.title(), RUNNING_TITLE)
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)

    def test_a_drag_selects_and_the_copy_keys_copy_without_breaking(self):
        game = self.play()
        game.type(" ")
        # «Итак, начнем.» opens the quiz, the third row.
        game.drag(game.cell_centre(2, 0), game.cell_centre(2, 12))
        game.save("win32-window-selection.png")
        for keys in ("ctrl+shift+c", "ctrl+Insert"):
            subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=ENV, timeout=DEADLINE)
            game.key(keys)
            eventually("%s copies" % keys, lambda: game.clipboard() == "Итак, начнем.")
        # Ctrl+C on a selection copies it and clears it, and ends nothing.
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=ENV, timeout=DEADLINE)
        game.key("ctrl+c")
        eventually("Ctrl+C copies", lambda: game.clipboard() == "Итак, начнем.")
        time.sleep(0.5)
        self.assertEqual(game.title(), RUNNING_TITLE)
        # With nothing selected now, Ctrl+C is the break key.
        game.key("ctrl+c")
        game.wait_for_title(OVER_TITLE)
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)

    def test_clicks_play_the_death_road_and_the_option_under_the_pointer_shows(self):
        game = self.play()
        expected = death_road_text()
        game.click(*game.cell_centre(0, 10))  # the title screen: a click on the text goes on
        opening = golden.happy_ending()
        game.wait_for_text((opening.chunks[0] + opening.chunks[1]).splitlines())
        # The quiz's fourth option, «4. 1961 год н.э.»: shown under the pointer, chosen by a click.
        row = expected.index("4. 1961 год н.э.")
        x, y = game.cell_centre(row, 3)
        tool("xdotool", "mousemove", "--window", str(game.window), str(x), str(y))
        blank_x, _ = game.cell_centre(row, COLUMNS - 2)  # the option's row, past its text
        eventually("the option under the pointer shows", lambda: game.pixel(game.screenshot(), blank_x, y) == HOVER)
        game.click(x, y)
        # Two pauses, each a click on the text.
        dream = len((opening.chunks[0] + opening.chunks[1] + opening.chunks[2]).splitlines())
        game.wait_for_text(expected[:dream])
        game.click(*game.cell_centre(0, 10))
        game.wait_for_text(expected[:dream + 4])
        game.click(*game.cell_centre(0, 10))
        # The stranger's first option, «1. Убежать».
        game.wait_for_text(expected[:-2])
        game.click(*game.cell_centre(expected.index("1. Убежать"), 2))
        game.wait_for_text(expected)
        # A click is no answer to the restart prompt.
        game.click(*game.cell_centre(0, 10))
        time.sleep(0.5)
        game.wait_for_text(expected)
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)

    def test_a_narrow_window_flows_the_text_to_its_width(self):
        game = self.play()
        game.type(" ")
        opening = golden.happy_ending()
        buffer_words = (opening.chunks[0] + opening.chunks[1]).split()
        game.wait_for_text((opening.chunks[0] + opening.chunks[1]).splitlines())
        tool("xdotool", "windowsize", "--sync", str(game.window), "700", "450")
        game.measure()
        # The rows are sentences flowed to the window's width: a copy joins a paragraph's
        # rows again, so it holds the buffer's words, each paragraph on a line of its own.
        def flowed():
            lines = game.text()
            return lines if lines and lines[-1] == "4. 1961 год н.э." and len(lines) < 8 else None
        lines = eventually("the flowed text", flowed)
        self.assertEqual(" ".join(lines).split(), buffer_words)
        self.assertIn("Итак, начнем. В каком году был совершен первый полет в космос (удачный, человеческий, да еще "
                      "чтобы космонавт вернулся живым)? Думайте быстрее: у вас 30 секунд.", lines)
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)

    def test_full_screen_and_back(self):
        game = self.play()
        before = game.geometry()
        for keys in ("F11", "alt+Return"):
            with self.subTest(keys):
                game.key(keys)
                eventually("full screen", lambda: game.geometry()[2:] == SCREEN)
                game.key(keys)
                eventually("back to its place and size", lambda: game.geometry() == before)
        self.assertEqual(game.title(), RUNNING_TITLE)
        game.key("alt+F4")
        self.assertEqual(game.wait(), 255)

    def test_help_and_version_show_in_a_box_and_on_a_pipe(self):
        # (the arguments, the exit code, what standard output or error holds)
        cases = [
            (["--version"], 0, "stdout", "kvarbunya-window 1.5.0\n"),
            (["-h"], 0, "stdout", "Использование: kvarbunya-window [-h | --help | -V | --version]\n"),
            (["--play"], 2, "stderr", "kvarbunya-window: неизвестный параметр «--play»; справка: "
                                      "kvarbunya-window --help\n"),
        ]
        for arguments, code, stream, text in cases:
            with self.subTest(arguments):
                game = self.start(arguments=arguments)
                box = eventually("the answer's box", lambda: windows_named("^Кварбуня$")[:1] or None)[0]
                time.sleep(0.3)
                self.assertTrue(game.running(), "the program did not wait for its box")
                tool("xdotool", "windowactivate", "--sync", str(box))
                tool("xdotool", "key", "Return")
                self.assertEqual(game.wait(), code)
                self.assertTrue(getattr(game, stream).startswith(text), getattr(game, stream))
                if arguments == ["-h"]:
                    # The window's own keys, not the console's.
                    self.assertIn("F11 или Alt+Enter", game.stdout)
                    self.assertIn("readme.txt рядом с kvarbunya-window.exe", game.stdout)
                    self.assertNotIn("окно консоли: свое или cmd", game.stdout)


def main():
    global WINDOW_GAME, PROBE, LOADER, SCREENSHOTS, ENV
    arguments = sys.argv[1:]
    if len(arguments) < 3:
        sys.exit("usage: wine_window_test.py WINDOW.EXE ERROR_PROBE.EXE WINE_LOADER [--screenshots DIR]")
    WINDOW_GAME, PROBE, LOADER = (os.path.abspath(a) if i < 2 else a for i, a in enumerate(arguments[:3]))
    rest = arguments[3:]
    if rest[:1] == ["--screenshots"]:
        SCREENSHOTS = os.path.abspath(rest[1])
        rest = rest[2:]
    for program in ("Xvfb", "openbox", "xdotool", "xclip", "import", "xwininfo"):
        if shutil.which(program) is None:
            skip(program + " is not installed")
    work = tempfile.mkdtemp(prefix="kv-win32-window-")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
                             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        skip("Xvfb did not start")
    ENV = dict(os.environ, DISPLAY=":" + number, HOME=work, WINEPREFIX=os.path.join(work, "prefix"),
               WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
    ENV.pop("XDG_CONFIG_HOME", None)
    openbox = subprocess.Popen(["openbox"], env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wineserver = os.path.join(os.path.dirname(LOADER), "wineserver")
    try:
        subprocess.run([LOADER, "wineboot", "--init"], env=ENV, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        subprocess.run([wineserver, "-k"], env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        openbox.kill()
        xvfb.kill()
        openbox.wait()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
