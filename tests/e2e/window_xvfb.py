#!/usr/bin/env python3
"""The game in a real desktop window, under Xvfb: keys typed with xdotool, the title read
with xprop, the window closed the way a window manager closes it (a WM_DELETE_WINDOW
message), a screenshot compared with what the screen buffer holds, the clipboard read
with xclip, and the display taken away under the game.

Usage: window_xvfb.py KVARBUNYA_WINDOW KVARBUNYA ERROR_PROBE NO_THREADS [unittest arguments]
KVARBUNYA is the game on pipes: what it prints is what the window's buffer holds. The
error probe is the window console with a scene that fails, for the error box. NO_THREADS
is a library that, preloaded, makes every thread's start fail. Exits 77,
which CTest takes as skipped, where Xvfb, xdotool, xprop, ImageMagick's import, xclip
or python3-xlib are missing. CTest runs it with FONTCONFIG_FILE naming the tests' one
font (DejaVu Sans Mono): the cells it measures are that font's.
"""
import ast
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

DEADLINE = 10.0  # seconds to wait for a state; only a hang takes this long
RUNNING_TITLE = "Кварбуня. Версия 1.5"
OVER_TITLE = "Игра окончена"
LOST_DISPLAY = "Кварбуня: окно игры потеряло связь с дисплеем (соединение с X-сервером оборвалось)."
NO_WINDOW = re.compile(r"Кварбуня: окно не открылось \([^\n]*\), поэтому игра идет в текстовой консоли\.")
# What the dynamic loader says when it cannot map the libraries or make the first
# thread's storage: before any code of the game's or its libraries'.
LOADER_FAILURES = ("error while loading shared libraries", "cannot allocate TLS data structures",
                   "cannot allocate memory for find-object data")
FONT_LOOKUP_SECONDS = 10  # how long the game waits for fontconfig's answer
HAPPY_ENDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "happy_ending.txt")
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan_suppressions.txt")
BAR = 16  # the scroll bars' thickness on a screen of ordinary density
COLUMNS, ROWS = 117, 40
SCREEN = (1280, 1024)
READABLE_ROW = 16  # the test font's line at 10.5 pt (17 px), less a pixel where the ink starts
LARGEST_DRAWN = 8192  # the largest window the game draws in, each way
ERROR_CAPTION_BLUE = (30, 100, 200)  # the error box's caption bar
STOP_RED = (196, 43, 28)  # its stop sign's disc
END_LINE_GREY = (244, 244, 244)  # the line along the bottom once the game is over
WISH_WORD = "Ура"  # typed at the wish list

try:
    from Xlib import X, display, protocol
except ImportError:  # a Python of its own on PATH: Debian's python3-xlib is still there
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        from Xlib import X, display, protocol
    except ImportError:
        X = None

WINDOW_GAME = GAME = PROBE = NO_THREADS = None
XVFB = None
DISPLAY = None


def skip(why):
    print(why + ": skipped")
    sys.exit(77)


def start_xvfb(screen=SCREEN):
    """Starts Xvfb on a display number it finds free itself; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen,
                                "-nolisten", "tcp"], pass_fds=(write_end,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        process.kill()
        skip("Xvfb did not start")
    return process, ":" + number.decode().strip()


def map_letters(letters):
    """Gives each letter a key of its own in the display's keyboard map. xdotool types a
    letter the map lacks by binding it to a spare key for the moment, and a program that
    reads the map a moment late sees the key unbound again: the letter is lost."""
    d = display.Display(DISPLAY)
    first = d.display.info.min_keycode
    mapping = d.get_keyboard_mapping(first, d.display.info.max_keycode - first + 1)
    spare = [first + i for i, syms in enumerate(mapping) if not any(syms) and first + i > 8]
    for code, letter in zip(spare, letters):
        keysym = 0x1000000 + ord(letter)  # the Unicode keysym
        d.change_keyboard_mapping(code, [(keysym, keysym)])
    d.sync()
    d.close()


def eventually(what, check, deadline=DEADLINE):
    """Calls `check` until it returns something true; returns that."""
    end = time.monotonic() + deadline
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise AssertionError("never: " + what)
        time.sleep(0.05)


def x_env():
    env = dict(os.environ, DISPLAY=DISPLAY)
    # What was suppressed is not said: standard error is the game's own.
    env.setdefault("LSAN_OPTIONS", "suppressions=" + SUPPRESSIONS + ":print_suppressions=0")
    env.pop("SDL_VIDEODRIVER", None)
    return env


def tool(*command):
    return subprocess.run(command, env=x_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=DEADLINE).stdout.decode("utf-8", "replace")


def happy_keys():
    """The keys of the happy ending, up to the wish list; and the keys after the wish."""
    keys = []
    with open(HAPPY_ENDING, encoding="utf-8") as f:
        for line in f:
            if line.startswith(">>> "):
                keys.append(ast.literal_eval(line[4:]))  # a Python string literal, as the file keeps them
    wish = keys.index("2\n")
    return "".join(keys[:wish]), "".join(keys[wish + 1:])


def buffer_rows(keys):
    """What the screen buffer holds after `keys`: the lines the game prints on pipes, the
    last 39 of them once the buffer has scrolled; and the cursor's row below them."""
    result = subprocess.run([GAME], input=keys.encode("utf-8"), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=DEADLINE)
    rows = result.stdout.decode("utf-8").split("\n")[:-1][-(ROWS - 1):]
    return rows, len(rows)


class OwnDisplay:
    """A display of its own for the tests that take it away: `with OwnDisplay() as d:`
    points every tool and game started inside at it; d.kill() ends the X server. Its
    screen is `screen` pixels."""

    def __init__(self, screen=SCREEN):
        self.screen = screen

    def __enter__(self):
        global DISPLAY
        self.saved = DISPLAY
        self.process, DISPLAY = start_xvfb(self.screen)
        return self

    def kill(self):
        self.process.kill()
        self.process.wait()

    def __exit__(self, *_):
        global DISPLAY
        if self.process.poll() is None:
            self.kill()
        DISPLAY = self.saved


def geometry(window):
    """The window's (x, y, width, height) as the X server has it."""
    info = tool("xwininfo", "-id", str(window))
    size = {k.strip(): v.strip() for k, v in (l.split(":", 1) for l in info.splitlines() if ":" in l)}
    return (int(size["Absolute upper-left X"]), int(size["Absolute upper-left Y"]),
            int(size["Width"]), int(size["Height"]))


def cells(width, height):
    """The cell size and the text's corner of a window of its first size, which holds the
    whole buffer, half a cell of margin around it and the bars."""
    cell_w = (width - BAR + 1) // (COLUMNS + 1)
    cell_h = (height - BAR + 1) // (ROWS + 1)
    return cell_w, cell_h, cell_w // 2, cell_h // 2


def has_colour(shot, colour):
    """Whether a pixel of the screenshot is exactly `colour`."""
    raw = shot[2]
    needle = bytes(colour)
    at = raw.find(needle)
    while at >= 0:
        if at % 3 == 0:
            return True
        at = raw.find(needle, at + 1)
    return False


class NoWindow(AssertionError):
    """The game ended before its window showed."""


class Game:
    """kvarbunya-window on the Xvfb display."""

    def __init__(self, program=None, env=None, deadline=DEADLINE):
        self.process = subprocess.Popen([program or WINDOW_GAME], env=dict(x_env(), **(env or {})), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        def shown():
            if self.process.poll() is not None:
                raise NoWindow("the game ended (%s) before its window showed: %r" %
                                     (self.process.returncode, self.process.stderr.read()))
            return tool("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)).split()[:1] or None
        try:
            self.window = int(eventually("the window shows", shown, deadline)[0])
        except BaseException:
            self.process.kill()
            self.process.wait()
            raise
        tool("xdotool", "mousemove", "--window", str(self.window), "100", "100")
        tool("xdotool", "windowfocus", "--sync", str(self.window))
        # SDL takes the focus a moment after X gives it (200 ms, against focus bouncing),
        # at its next event; until then it drops typed text. A little motion is that event.
        time.sleep(0.3)
        tool("xdotool", "mousemove", "--window", str(self.window), "120", "110")

    def ink_box(self):
        """Where the text area (the window without its bars) has ink: (x, y, width,
        height), from ImageMagick's trim of everything paper-white."""
        _, _, width, height = geometry(self.window)
        shot = subprocess.run(["import", "-window", str(self.window), "png:-"], env=x_env(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=DEADLINE).stdout
        box = subprocess.run(["convert", "-", "-crop", "%dx%d+0+0" % (width - BAR, height - BAR), "+repage",
                              "-fuzz", "40%", "-format", "%@", "info:-"], input=shot, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=DEADLINE).stdout.decode()  # "WxH+X+Y"
        size, x, y = box.split("+")
        w, h = size.split("x")
        return int(x), int(y), int(w), int(h)

    def cell_centre(self, row, column):
        """Where, in the window, the middle of a cell of the buffer is, at the first size."""
        _, _, width, height = geometry(self.window)
        cell_w, cell_h, left, top = cells(width, height)
        return left + column * cell_w + cell_w // 2, top + row * cell_h + cell_h // 2

    def drag(self, start, end):
        """A drag with the left button from one cell, (row, column), to another."""
        x0, y0 = self.cell_centre(*start)
        x1, y1 = self.cell_centre(*end)
        tool("xdotool", "mousemove", "--window", str(self.window), str(x0), str(y0), "mousedown", "1")
        tool("xdotool", "mousemove", "--window", str(self.window), str((x0 + x1) // 2), str((y0 + y1) // 2))
        tool("xdotool", "mousemove", "--window", str(self.window), str(x1), str(y1), "mouseup", "1")

    def title(self):
        out = tool("xprop", "-id", str(self.window), "_NET_WM_NAME")
        return out.split(" = ", 1)[1].strip().strip('"') if " = " in out else None

    def wait_for_title(self, title):
        eventually("the title %r (it is %r)" % (title, self.title()), lambda: self.title() == title)

    def type(self, text):
        tool("xdotool", "type", "--delay", "15", text)

    def key(self, *keys):
        tool("xdotool", "key", "--delay", "15", *keys)

    def close_as_a_window_manager_does(self):
        d = display.Display(DISPLAY)
        window = d.create_resource_object("window", self.window)
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        d.sync()  # a round trip: the server has the message before this connection goes
        d.close()

    def running(self):
        return self.process.poll() is None

    def wait(self):
        code = self.process.wait(timeout=DEADLINE)
        self.stderr = self.process.stderr.read().decode("utf-8", "replace")
        self.process.stdout.close()
        self.process.stderr.close()
        return code

    def stop(self):
        if self.running():
            self.process.kill()
            self.wait()

    def screenshot(self):
        """The window's pixels: (width, height, rows of (r, g, b))."""
        _, _, width, height = geometry(self.window)
        raw = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"], env=x_env(),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=DEADLINE).stdout
        if len(raw) != width * height * 3:
            return None
        return width, height, raw


def ink_bands(shot):
    """Where the text area (the window without its bars) has ink: the pixel rows each
    stretch of inked rows starts at, and the rightmost inked column."""
    width, height, raw = shot
    starts, right, inked_before = [], -1, False
    for y in range(height - BAR):
        line = raw[y * width * 3:(y * width + width - BAR) * 3]
        inked = [x for x in range(len(line) // 3) if line[3 * x] + line[3 * x + 1] + line[3 * x + 2] < 3 * 128]
        if inked:
            right = max(right, inked[-1])
            if not inked_before:
                starts.append(y)
        inked_before = bool(inked)
    return starts, right


def ink_by_row(shot):
    """For each of the 40 rows of cells: the rightmost column with ink, or -1 for none."""
    width, height, raw = shot
    cell_w, cell_h, left, top = cells(width, height)
    rightmost = []
    for row in range(ROWS):
        last = -1
        for y in range(top + row * cell_h, top + (row + 1) * cell_h):
            line = raw[(y * width + left) * 3:(y * width + left + COLUMNS * cell_w) * 3]
            for x in range(len(line) // 3 - 1, last * cell_w + cell_w - 1, -1):
                r, g, b = line[3 * x], line[3 * x + 1], line[3 * x + 2]
                if r + g + b < 3 * 128:
                    last = x // cell_w
                    break
        rightmost.append(last)
    return rightmost


class ShowsTheBuffer:
    """For a test case that compares the window with the buffer."""

    def assertShows(self, game, rows, cursor_row, cursor_text=""):
        """The screenshot has ink exactly on the rows that hold text, as far as their text
        goes; on the cursor's row, `cursor_text` and maybe the caret after it; every other
        row is white."""
        expected = [len(text.rstrip()) - 1 if text.strip() else -1 for text in rows]
        expected += [-1] * (ROWS - len(expected))
        at_cursor = (len(cursor_text) - 1, len(cursor_text))  # the caret blinks

        def matches():
            shot = game.screenshot()
            if shot is None:
                return None
            seen = ink_by_row(shot)
            self.last_seen = seen
            rest = [s for i, s in enumerate(seen) if i != cursor_row]
            want = [e for i, e in enumerate(expected) if i != cursor_row]
            return seen[cursor_row] in at_cursor and rest == want

        try:
            eventually("the window shows the buffer", matches)
        except AssertionError:
            self.fail("ink by row: expected %s (cursor row %d: %s), saw %s" %
                      (expected, cursor_row, at_cursor, getattr(self, "last_seen", None)))
        # The paper is white: the top right of the text area, away from every line.
        width, height, raw = game.screenshot()
        x, y = width - BAR - 3, 2
        self.assertEqual(raw[(y * width + x) * 3:(y * width + x) * 3 + 3], b"\xff\xff\xff")


class WindowTest(ShowsTheBuffer, unittest.TestCase):
    def setUp(self):
        self.games = []

    def tearDown(self):
        for game in self.games:
            game.stop()

    def start(self, program=None):
        try:
            game = Game(program)
        except NoWindow:
            # An Xvfb that a loaded machine keeps busy can refuse a connection now and
            # then; the game then rightly plays without a window. Once more.
            game = Game(program)
        self.games.append(game)
        return game

    def test_play_shows_the_buffer_and_closing_during_play_is_255(self):
        game = self.start()
        game.wait_for_title(RUNNING_TITLE)
        game.type(" ")
        rows, cursor_row = buffer_rows(" ")
        self.assertEqual(cursor_row, 8)  # the title and the quiz
        self.assertShows(game, rows, cursor_row)
        game.type("1")  # a wrong answer: the consolation and the quiz again
        self.assertShows(game, *buffer_rows(" 1"))
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_the_happy_ending_with_a_russian_word_at_the_wish_list(self):
        to_wish, after_wish = happy_keys()
        game = self.start()
        game.type(to_wish)
        # A word at the wish list is no wish: the no-such-option line, and another number.
        game.type(WISH_WORD)
        game.key("Return")
        game.type("2")
        game.key("Return")
        game.type(after_wish)
        game.wait_for_title(OVER_TITLE)
        # Keys change nothing now but the close keys; the window stays.
        game.key("x", "Return", "space")
        time.sleep(0.3)
        self.assertTrue(game.running())
        self.assertEqual(game.title(), OVER_TITLE)
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 0)

    def test_the_typed_line_echoes_and_edits(self):
        to_wish, _ = happy_keys()
        game = self.start()
        game.type(to_wish)
        game.type(WISH_WORD + "1")
        game.key("BackSpace")
        rows, cursor_row = buffer_rows(to_wish)
        self.assertShows(game, rows, cursor_row, cursor_text=WISH_WORD)  # the echo, edited
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_ctrl_c_is_the_break_key_then_closing_is_255(self):
        game = self.start()
        game.type(" ")
        game.key("ctrl+c")
        game.wait_for_title(OVER_TITLE)
        self.assertTrue(game.running())
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_escape_at_the_restart_prompt_ends_the_game_then_closing_is_0(self):
        game = self.start()
        game.type(" 4xx1")  # the quiz, the stranger: running away is a death
        game.key("Escape")
        game.wait_for_title(OVER_TITLE)
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 0)

    def test_the_end_shows_in_the_window_and_a_close_key_closes_it_with_the_games_code(self):
        def by_a_death(game):
            game.type(" 4xx1")  # the quiz, the stranger: running away is a death
            game.key("Escape")

        def by_the_break_key(game):
            game.type(" ")
            game.key("ctrl+c")

        def typed(text):
            return lambda game: game.type(text)

        for what, end, close, code in (("Escape", by_a_death, lambda game: game.key("Escape"), 0),
                                       ("q", by_the_break_key, typed("q"), 255),
                                       ("й", by_the_break_key, typed("й"), 255),
                                       ("Ctrl+D", by_the_break_key, lambda game: game.key("ctrl+d"), 255),
                                       ("Ctrl+C", by_a_death, lambda game: game.key("ctrl+c"), 0),
                                       ("F10", by_the_break_key, lambda game: game.key("F10"), 255)):
            with self.subTest(what):
                game = self.start()
                end(game)
                game.wait_for_title(OVER_TITLE)
                # The end line along the window's bottom, in the page's grey, with words in it.
                def end_line():
                    shot = game.screenshot()
                    if shot is None:
                        return False
                    width, height, raw = shot
                    bottom = (width, BAR, raw[(height - BAR) * width * 3:])
                    return has_colour(bottom, END_LINE_GREY) and has_colour(bottom, (0, 0, 0))
                eventually("the end line", end_line)
                # Other keys are none.
                game.key("x", "Return")
                time.sleep(0.3)
                self.assertTrue(game.running())
                close(game)
                self.assertEqual(game.wait(), code)

    def test_signals(self):
        for sig, code in ((signal.SIGTERM, 255), (signal.SIGHUP, 255)):
            game = self.start()
            game.wait_for_title(RUNNING_TITLE)
            game.process.send_signal(sig)
            self.assertEqual(game.wait(), code, sig)
        # SIGINT is the break key: the window stays, under the other title.
        game = self.start()
        game.process.send_signal(signal.SIGINT)
        game.wait_for_title(OVER_TITLE)
        game.process.send_signal(signal.SIGTERM)
        self.assertEqual(game.wait(), 255)

    def show_error_box(self):
        """The error probe, up to its error box, drawn in its window."""
        game = self.start(PROBE)
        game.wait_for_title(RUNNING_TITLE)
        try:
            behind_the_error_box(game)
        except AssertionError:
            game.stop()
            self.fail("no error box; the game wrote: %r" % game.stderr)
        self.assertTrue(has_colour(game.screenshot(), STOP_RED), "the error box has no stop sign")
        return game

    def test_the_error_box_is_modal_in_the_window_and_ends_with_the_errors_code(self):
        def by_ok(game):
            # The box is seven rows high in the middle of the view; its button is a row
            # and a half high, half a row above the box's bottom, in the middle.
            _, _, width, height = geometry(game.window)
            _, cell_h, _, _ = cells(width, height)
            view_w, view_h = width - BAR, height - BAR
            box_y = (view_h - 7 * cell_h) // 2
            button_h = cell_h + cell_h // 2
            y = box_y + 7 * cell_h - cell_h // 2 - button_h // 2
            tool("xdotool", "mousemove", "--window", str(game.window), str(view_w // 2), str(y), "click", "1")

        for how, dismiss in (("OK", by_ok),
                             ("Enter", lambda game: game.key("Return")),
                             ("Space", lambda game: game.key("space")),
                             ("closing the window", lambda game: game.close_as_a_window_manager_does()),
                             ("SIGTERM", lambda game: game.process.send_signal(signal.SIGTERM)),
                             ("SIGHUP", lambda game: game.process.send_signal(signal.SIGHUP)),
                             ("SIGINT", lambda game: game.process.send_signal(signal.SIGINT))):
            with self.subTest(how):
                game = self.show_error_box()
                # Other keys do nothing while it stands.
                game.key("x", "1", "ctrl+c")
                time.sleep(0.3)
                self.assertTrue(game.running())
                dismiss(game)
                self.assertEqual(game.wait(), 106)
                self.assertIn("Runtime error 106 at 0002:0001.", game.stderr)

    def test_zoom_keys_change_the_font_and_never_reach_the_game(self):
        game = self.start()
        game.wait_for_title(RUNNING_TITLE)
        self.assertShows(game, *buffer_rows(""))  # the title screen's pause
        _, _, first_width, first_height = game.ink_box()
        game.key("ctrl+plus")
        game.key("ctrl+equal")
        eventually("a larger font", lambda: game.ink_box()[2] > first_width * 1.2)
        game.key("ctrl+minus")
        eventually("a smaller font", lambda: first_width < game.ink_box()[2] < first_width * 1.2)
        game.key("ctrl+0")
        eventually("the first font", lambda: game.ink_box()[2:] == (first_width, first_height))
        # Ctrl with the wheel zooms too (button 4 is a notch up).
        tool("xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl")
        eventually("a larger font by the wheel", lambda: game.ink_box()[2] > first_width)
        game.key("ctrl+0")
        eventually("the first font again", lambda: game.ink_box()[2:] == (first_width, first_height))
        # None of them was a key: the title's pause still waits, and a space ends it.
        game.type(" ")
        self.assertShows(game, *buffer_rows(" "))
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_alt_and_super_with_a_digit_change_nothing_at_a_menu(self):
        game = self.start()
        game.type(" ")
        self.assertShows(game, *buffer_rows(" "))
        game.key("alt+1", "super+1", "alt+Escape", "ctrl+1")
        time.sleep(0.3)
        self.assertShows(game, *buffer_rows(" "))
        game.type("1")  # the same digit alone is an answer
        self.assertShows(game, *buffer_rows(" 1"))
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_clicks_play_a_death_road_and_the_restart(self):
        # No key typed: the pauses and the restart prompt go on by a click on the text, the
        # quiz's «4.» and the stranger's «1.» (running away, a death) are chosen by a click
        # on them, and the option under the pointer shows inverse before.
        game = self.start()
        game.wait_for_title(RUNNING_TITLE)
        self.assertShows(game, *buffer_rows(""))

        def click(row, column=3):
            x, y = game.cell_centre(row, column)
            tool("xdotool", "mousemove", "--window", str(game.window), str(x), str(y), "click", "1")

        def row_of(rows, start):  # the last such row: the menu that waits
            return max(i for i, text in enumerate(rows) if text.startswith(start))

        def inverse(row):
            shot = game.screenshot()
            if shot is None:
                return False
            width, _, raw = shot
            _, y = game.cell_centre(row, 0)
            x0, _ = game.cell_centre(row, 0)
            x1, _ = game.cell_centre(row, 10)
            line = raw[(y * width + x0) * 3:(y * width + x1) * 3]
            dark = sum(1 for x in range(len(line) // 3) if sum(line[3 * x:3 * x + 3]) < 3 * 128)
            return dark > (x1 - x0) * 3 // 4

        click(0)
        rows, cursor = buffer_rows(" ")
        self.assertShows(game, rows, cursor)
        option = row_of(rows, "4. ")
        self.assertFalse(inverse(option))
        x, y = game.cell_centre(option, 3)
        tool("xdotool", "mousemove", "--window", str(game.window), str(x), str(y))
        eventually("the option under the pointer inverse", lambda: inverse(option))
        click(option)
        self.assertShows(game, *buffer_rows(" 4"))
        click(0)
        self.assertShows(game, *buffer_rows(" 4 "))
        click(0)
        rows, cursor = buffer_rows(" 4  ")
        self.assertShows(game, rows, cursor)
        click(row_of(rows, "1. "))
        self.assertShows(game, *buffer_rows(" 4  1"))
        click(0)  # the restart prompt: the game starts again, at the quiz
        self.assertShows(game, *buffer_rows(" 4  1r"))
        click(0)  # a click beside the options is none of them
        time.sleep(0.3)
        self.assertShows(game, *buffer_rows(" 4  1r"))
        self.assertEqual(game.title(), RUNNING_TITLE)
        game.key("ctrl+c")
        game.wait_for_title(OVER_TITLE)
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_a_drag_selects_and_ctrl_shift_c_copies_without_breaking(self):
        rows, _ = buffer_rows("")
        game = self.start()
        game.wait_for_title(RUNNING_TITLE)
        self.assertShows(game, rows, len(rows))
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=x_env(), timeout=DEADLINE)
        # From the title's first blank to the eighth letter of the line below, dragged
        # backwards: the title without its trailing blanks, and a word.
        game.drag((1, 7), (0, 0))
        game.key("ctrl+shift+c")
        expected = rows[0].rstrip() + "\n" + rows[1][:8]
        eventually("the selection on the clipboard", lambda: tool("xclip", "-o", "-selection", "clipboard") == expected)
        # Ctrl+Insert copies too: one word, a line further.
        game.drag((1, 0), (1, 7))
        game.key("ctrl+Insert")
        eventually("the word on the clipboard", lambda: tool("xclip", "-o", "-selection", "clipboard") == rows[1][:8])
        # Neither broke the game, nor took its pause; Escape cleared the selection only.
        game.key("Escape")
        time.sleep(0.3)
        self.assertEqual(game.title(), RUNNING_TITLE)
        game.type(" ")
        self.assertShows(game, *buffer_rows(" "))
        game.key("ctrl+c")  # still the break key
        game.wait_for_title(OVER_TITLE)
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_ctrl_c_copies_a_selection_and_clears_it_then_breaks(self):
        rows, _ = buffer_rows("")
        game = self.start()
        game.wait_for_title(RUNNING_TITLE)
        self.assertShows(game, rows, len(rows))
        for selection in ("clipboard", "primary"):
            subprocess.run(["xclip", "-selection", selection, "-i", "/dev/null"], env=x_env(), timeout=DEADLINE)
        # The drag alone makes the word X's primary selection, for a middle click.
        game.drag((1, 0), (1, 7))
        eventually("the word in the primary selection", lambda: tool("xclip", "-o", "-selection", "primary") == rows[1][:8])
        game.key("ctrl+c")
        eventually("the word on the clipboard", lambda: tool("xclip", "-o", "-selection", "clipboard") == rows[1][:8])
        # A copy, not the break key: the game goes on at its pause.
        time.sleep(0.3)
        self.assertEqual(game.title(), RUNNING_TITLE)
        game.type(" ")
        self.assertShows(game, *buffer_rows(" "))
        # The selection went with the copy: Ctrl+C is the break key again.
        game.key("ctrl+c")
        game.wait_for_title(OVER_TITLE)
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_full_screen_and_back(self):
        game = self.start()
        game.type(" ")
        self.assertShows(game, *buffer_rows(" "))  # measured once the screen is the one typed to
        first = geometry(game.window)
        # The caret blinks below the text: the box's height is taken with it lit.
        boxes = []
        for _ in range(8):
            boxes.append(game.ink_box())
            time.sleep(0.15)
        text_width = max(box[2] for box in boxes)
        text_height = max(box[3] for box in boxes)
        for keys in (["F11"], ["alt+Return"]):
            with self.subTest(keys[0]):
                game.key(*keys)
                eventually("full screen", lambda: geometry(game.window) == (0, 0) + SCREEN)
                # The text is larger, and stands in the middle. The cells may grow in
                # height alone: one pixel more of DejaVu Sans Mono at 16 is as wide.
                def centred():
                    x, _, width, height = game.ink_box()
                    return width >= text_width and height > text_height and x > 2 * BAR
                eventually("the text larger and in the middle", centred)
                game.key(*keys)
                eventually("the window as it was", lambda: geometry(game.window) == first)
        self.assertShows(game, *buffer_rows(" "))
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)

    def test_a_small_screen_keeps_the_text_readable_and_flows_it(self):
        # On a laptop's 1366 x 768, and in a window made 700 x 450 there, the rows are
        # at least DejaVu Sans Mono's line at 10.5 pt (14 px at 96 dpi: 17 px apart), and
        # in the small window the sentences flow to its width: no row runs into the
        # view's edge, where a row cut in a word would.
        with OwnDisplay((1366, 768)):
            game = self.start()
            game.type(" ")
            game.wait_for_title(RUNNING_TITLE)
            for size in (None, (700, 450)):
                with self.subTest(size or "as it opens"):
                    if size:
                        tool("xdotool", "windowsize", str(game.window), *map(str, size))
                        eventually("the window's size", lambda: geometry(game.window)[2:] == size)
                    def readable_and_whole():
                        shot = game.screenshot()
                        if shot is None:
                            return False
                        starts, right = ink_bands(shot)
                        if len(starts) < 2:
                            return False
                        # Rows next to each other are a line apart, give or take where their
                        # letters' ink starts: the commonest distance is the line.
                        apart = [b - a for a, b in zip(starts, starts[1:])]
                        pitch = max(set(apart), key=apart.count)
                        self.last_seen = (pitch, right, shot[0])
                        return pitch >= READABLE_ROW and right < shot[0] - BAR - 4
                    try:
                        eventually("rows readable and whole", readable_and_whole)
                    except AssertionError:
                        self.fail("rows not readable and whole (rows apart, rightmost ink, window's width): %r" %
                                  (getattr(self, "last_seen", None),))
            game.key("ctrl+c")
            game.wait_for_title(OVER_TITLE)
            game.close_as_a_window_manager_does()
            self.assertEqual(game.wait(), 255)

    def test_a_window_forced_far_too_large_is_made_smaller_and_plays_on(self):
        game = self.start()
        game.wait_for_title(RUNNING_TITLE)
        d = display.Display(DISPLAY)
        d.create_resource_object("window", game.window).configure(width=32767, height=32767)
        d.sync()
        d.close()
        eventually("the window at most the largest drawn",
                   lambda: geometry(game.window)[2:] == (LARGEST_DRAWN, LARGEST_DRAWN) or not game.running())
        self.assertTrue(game.running())
        game.key("ctrl+c")
        game.wait_for_title(OVER_TITLE)
        game.close_as_a_window_manager_does()
        self.assertEqual(game.wait(), 255)


def during_play(game):
    game.type(" ")
    game.wait_for_title(RUNNING_TITLE)


def after_a_death(game):
    game.type(" 4xx1")
    game.key("Escape")
    game.wait_for_title(OVER_TITLE)


def after_the_break_key(game):
    game.key("ctrl+c")
    game.wait_for_title(OVER_TITLE)


def behind_the_error_box(game):
    def box():
        shot = game.screenshot()
        if shot is not None and has_colour(shot, ERROR_CAPTION_BLUE):
            return True
        game.type("x")  # the first key after the window opens may come before SDL has the focus
        return False
    eventually("the error box", box)


# Where a game is when its window goes: (what, the program, the steps there, the code it
# then ends with). The programs are named once main() knows them.
ENDS = (("during play", lambda: WINDOW_GAME, during_play, 255),
        ("after a death and Escape", lambda: WINDOW_GAME, after_a_death, 0),
        ("after the break key", lambda: WINDOW_GAME, after_the_break_key, 255),
        ("behind the error box", lambda: PROBE, behind_the_error_box, 106))


class LostDisplayTest(unittest.TestCase):
    """The X server goes away under the game: the code it would have ended with, and one
    line of its own on standard error."""

    def play_then_lose_the_display(self, program, steps):
        with OwnDisplay() as own:
            game = Game(program)
            try:
                steps(game)
                own.kill()
                code = game.wait()
            finally:
                game.stop()
        return code, game.stderr

    def test_the_code_it_would_have_ended_with(self):
        for what, program, steps, code in ENDS:
            with self.subTest(what):
                got, stderr = self.play_then_lose_the_display(program(), steps)
                self.assertEqual(got, code)
                lines = [l for l in stderr.splitlines() if "Runtime error" not in l]
                self.assertEqual(lines, [LOST_DISPLAY])


class DisplayLostAtStartTest(unittest.TestCase):
    """The X server dies while the game is still starting (SDL opening the display, the
    font awaited): the game ends with 255 and one line, its own, whether the window had
    started (the display lost) or not (no window: the text console, which finds no input)."""

    RUNS = 40

    def test_the_x_server_killed_within_20_ms_of_the_start(self):
        rng = random.Random(26)
        for run in range(self.RUNS):
            with self.subTest(run=run), OwnDisplay() as own:
                game = subprocess.Popen([WINDOW_GAME], env=x_env(), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                time.sleep(rng.uniform(0, 0.02))
                own.kill()
                try:
                    code = game.wait(timeout=DEADLINE)
                finally:
                    game.kill()
                    game.wait()
                    stderr = game.stderr.read().decode("utf-8", "replace")
                    game.stderr.close()
                self.assertEqual(code, 255, stderr)
                lines = stderr.splitlines()
                self.assertEqual(len(lines), 1, stderr)
                self.assertTrue(lines[0] == LOST_DISPLAY or NO_WINDOW.fullmatch(lines[0]), stderr)


class DestroyedWindowTest(unittest.TestCase):
    """Another X program destroys the game's window (xdotool windowclose): the game ends
    as a close ends it, with no word of Xlib's."""

    def test_the_code_a_close_gives(self):
        for what, program, steps, code in ENDS:
            with self.subTest(what):
                game = Game(program())
                try:
                    steps(game)
                    tool("xdotool", "windowclose", str(game.window))
                    self.assertEqual(game.wait(), code)
                finally:
                    game.stop()
                lines = [l for l in game.stderr.splitlines() if "Runtime error" not in l]
                self.assertEqual(lines, [])


class NoThreadTest(unittest.TestCase):
    """No thread can start (a pids cgroup full, an address-space limit): the signals'
    wake-up is posted by none, and the window looks at their flags itself."""

    def start(self, program):
        env = {"LD_PRELOAD": NO_THREADS,
               # A sanitized game checks that its run-time comes first among the libraries.
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
        game = Game(program, env)
        self.addCleanup(game.stop)
        # The fault took: the game runs on its one thread.
        self.assertEqual(os.listdir("/proc/%d/task" % game.process.pid), [str(game.process.pid)])
        return game

    def test_signals_are_acted_on_all_the_same(self):
        for what, sig, code in (("SIGTERM", signal.SIGTERM, 255), ("SIGHUP", signal.SIGHUP, 255)):
            with self.subTest(what):
                game = self.start(WINDOW_GAME)
                during_play(game)
                game.process.send_signal(sig)
                self.assertEqual(game.wait(), code)
        with self.subTest("SIGINT, then SIGTERM"):
            game = self.start(WINDOW_GAME)
            during_play(game)
            game.process.send_signal(signal.SIGINT)
            game.wait_for_title(OVER_TITLE)
            game.process.send_signal(signal.SIGTERM)
            self.assertEqual(game.wait(), 255)
        with self.subTest("SIGTERM behind the error box"):
            game = self.start(PROBE)
            behind_the_error_box(game)
            game.process.send_signal(signal.SIGTERM)
            self.assertEqual(game.wait(), 106)


class HungFontconfigTest(ShowsTheBuffer, unittest.TestCase):
    """Fontconfig hangs (its configuration a FIFO no one writes, as a font cache on a hung
    network mount): the game waits for it no longer than FONT_LOOKUP_SECONDS, and not past
    a close signal; the child that asked it is killed; the window falls back on DejaVu
    Sans Mono's file, and says so."""

    def setUp(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work, True)
        self.fifo = os.path.join(work, "fonts.conf")
        os.mkfifo(self.fifo)

    def children(self, pid):
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(child) for child in f.read().split()]

    def test_a_close_signal_ends_the_wait_and_the_child(self):
        game = subprocess.Popen([WINDOW_GAME], env=dict(x_env(), FONTCONFIG_FILE=self.fifo), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            asking = eventually("the child that asks fontconfig", lambda: self.children(game.pid))
            game.send_signal(signal.SIGTERM)
            # Long before the lookup's own end.
            code = game.wait(timeout=FONT_LOOKUP_SECONDS / 2)
        finally:
            game.kill()
            game.wait()
            stderr = game.stderr.read().decode("utf-8", "replace")
            game.stderr.close()
        self.assertEqual(code, 255)
        self.assertEqual(stderr, "")

        def ended(pid):
            try:
                with open("/proc/%d/stat" % pid) as f:
                    return f.read().split(")")[-1].split()[0] == "Z"
            except FileNotFoundError:
                return True
        eventually("the child ended", lambda: all(ended(pid) for pid in asking))

    def test_no_answer_in_time_is_dejavu_sans_mono_said_so(self):
        game = Game(env={"FONTCONFIG_FILE": self.fifo}, deadline=FONT_LOOKUP_SECONDS + DEADLINE)
        try:
            game.type(" ")
            self.assertEqual(game.title(), RUNNING_TITLE)
            self.assertShows(game, *buffer_rows(" "))  # in DejaVu Sans Mono's cells
            game.close_as_a_window_manager_does()
            self.assertEqual(game.wait(), 255)
        finally:
            game.stop()
        self.assertRegex(game.stderr, r"\AКварбуня: fontconfig не ответил за %d секунд, поэтому текст в окне набран "
                         r"шрифтом DejaVu Sans Mono \(/[^\n]*DejaVuSansMono\.ttf\)\.\n\Z" % FONT_LOOKUP_SECONDS)

    def test_the_break_signal_meanwhile_is_the_break_key(self):
        game = subprocess.Popen([WINDOW_GAME], env=dict(x_env(), FONTCONFIG_FILE=self.fifo), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        game.stderr.close()
        eventually("the child that asks fontconfig", lambda: self.children(game.pid))
        game.send_signal(signal.SIGINT)
        try:
            def over():
                found = tool("xdotool", "search", "--onlyvisible", "--pid", str(game.pid)).split()
                return found and OVER_TITLE in tool("xprop", "-id", found[0], "_NET_WM_NAME")
            eventually("the finished state, long before the lookup's end", over, FONT_LOOKUP_SECONDS / 2)
            game.send_signal(signal.SIGTERM)
            self.assertEqual(game.wait(timeout=DEADLINE), 255)
        finally:
            game.kill()
            game.wait()


class WindowNoMemoryTest(unittest.TestCase):
    """The window under a tight address-space limit (`ulimit -v`), just above the least
    at which its libraries load: every end is one of the game's own (203 and its line; or
    the text console, 255), never a library's abort (GLib's, before main, at about 28.4 MB
    here). Not in a sanitized build, whose shadow memory alone is larger than any such
    limit."""

    def setUp(self):
        # Fontconfig short of memory writes caches that have lost their fonts, which it
        # then trusts: this test's go to a folder of its own, asked first.
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work, True)
        self.fonts = os.path.join(work, "fonts.conf")
        with open(self.fonts, "w") as f:
            f.write('<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir><include>%s</include></fontconfig>\n' %
                    (os.path.join(work, "cache"), os.environ.get("FONTCONFIG_FILE", "/etc/fonts/fonts.conf")))

    def run_limited(self, kilobytes, playing_after=3):
        """(exit code, standard error) of the game under the limit; one still running
        after `playing_after` seconds plays, and is closed with SIGTERM."""
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (kilobytes * 1024, kilobytes * 1024))
        game = subprocess.Popen([WINDOW_GAME], env=dict(x_env(), FONTCONFIG_FILE=self.fonts), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit)
        try:
            code = game.wait(timeout=playing_after)
        except subprocess.TimeoutExpired:  # it plays in its window
            game.send_signal(signal.SIGTERM)
            code = game.wait(timeout=DEADLINE)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
            stderr = game.stderr.read().decode("utf-8", "replace")
            game.stderr.close()
        return code, stderr

    def test_every_end_is_the_games_own(self):
        if os.environ.get("KV_SANITIZED"):
            self.skipTest("a sanitized build cannot start under an address-space limit")

        def loads(kilobytes):
            # The loader's failure is at once.
            return not any(words in self.run_limited(kilobytes, 0.5)[1] for words in LOADER_FAILURES)
        # The least limit at which the libraries load, to within 4 KB.
        low, high = 4096, 1024 * 1024
        self.assertTrue(loads(high))
        while high - low > 4:
            middle = (low + high) // 2
            low, high = (low, middle) if loads(middle) else (middle, high)
        for kilobytes in range(high - 100, high + 1000, 20):
            with self.subTest(limit_kb=kilobytes):
                code, stderr = self.run_limited(kilobytes)
                if code == 127 and any(words in stderr for words in LOADER_FAILURES):
                    continue  # the loader's own end
                self.assertIn(code, (203, 255), stderr)
                self.assertNotIn("Aborting", stderr)
                if code == 203:
                    self.assertIn("Runtime error 203", stderr)


class NoDisplayTest(unittest.TestCase):
    def test_without_a_desktop_it_says_so_and_plays_as_kvarbunya_does(self):
        # Without XDG_RUNTIME_DIR too, which Wayland's library complains of.
        env = {k: v for k, v in x_env().items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
        result = subprocess.run([WINDOW_GAME], input=b" 4", env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=DEADLINE)
        self.assertEqual(result.returncode, 255)  # the end of input closes the stream console
        # The window's own message, alone: none of the libraries SDL tried says a word.
        self.assertRegex(result.stderr.decode("utf-8", "replace"), r"\A" + NO_WINDOW.pattern + r"\n\Z")
        self.assertIn("(дисплей не найден: ", result.stderr.decode("utf-8", "replace"))
        self.assertEqual(result.stdout.decode("utf-8"), subprocess.run(
            [GAME], input=b" 4", stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=DEADLINE).stdout.decode("utf-8"))


def main():
    global WINDOW_GAME, GAME, PROBE, NO_THREADS, XVFB, DISPLAY
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    WINDOW_GAME, GAME, PROBE, NO_THREADS = (os.path.abspath(a) for a in sys.argv[1:5])
    for program in ("Xvfb", "xdotool", "xprop", "xwininfo", "import", "convert", "xclip"):
        if shutil.which(program) is None:
            skip(program + " is not installed")
    if X is None:
        skip("python3-xlib is not installed")
    XVFB, DISPLAY = start_xvfb()
    try:
        map_letters(WISH_WORD + "й")
        result = unittest.main(argv=[sys.argv[0]] + sys.argv[5:], exit=False).result
    finally:
        XVFB.terminate()
        XVFB.wait()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
