#!/usr/bin/env python3
"""The game in a real terminal. A private tmux server runs it in a pane, sends it keys,
mouse reports and signals, and reads back the screen, the pane's title, the cursor and
the exit status. What the game prints is never typed in here: it comes from the golden
happy ending, or from the stream console's transcript for the same keys.

Usage: terminal_tmux.py PATH_TO_KVARBUNYA PATH_TO_ERROR_PROBE [unittest arguments]
The error probe is the program with a scene that fails, for the error box. Exits 77,
which CTest takes as skipped, when tmux is not installed.
"""
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import tmux_harness as tm
from tmux_harness import BEFORE, eventually

GAME = None
PROBE = None
TITLE = "Кварбуня. Версия 1.5"
OVER = "Игра окончена"
TITLE_LATIN = "Kvarbunya. Versiya 1.5"  # as GNU screen is given them
OVER_LATIN = "Igra okonchena"
UNKNOWN_TERM = "TERM=kv-no-such-terminal"
FRAME_HINT = "└─ F10, F12 — закрыть"
FINISHED_HINT = "└─ Esc, q, F10 — закрыть"
WRAPPED_NOTICE = "Строки перенесены"
CLOSE_BOX = "[×]"

STEPS = None  # the happy ending: (chunk of lines, key) in order


def happy_keys(count=None):
    """The keys of the happy ending, or of its first `count` steps, as the stream takes them."""
    return "".join(key for _, key in STEPS[:count])


def chunk(index):
    return STEPS[index][0]


def view_rows(screen):
    """The rows of the view inside the frame, without the frame or the scroll bar."""
    lines = screen.split("\n")
    top = next((i for i, line in enumerate(lines) if line.lstrip().startswith("┌")), None)
    bottom = next((i for i, line in enumerate(lines) if line.lstrip().startswith("└")), None)
    if top is None or bottom is None or bottom < top + 2:
        return []  # no frame yet, or none any more
    left = lines[top].index("┌")  # the frame stands in the middle of a large terminal
    with_bar = lines[top + 1].rstrip().endswith("▲│")
    rows = []
    for line in lines[top + 1:bottom]:
        inner = line.rstrip()[left + 1:-1]
        rows.append((inner[:-1] if with_bar else inner).rstrip())
    return rows


def words(rows):
    """Rows (or lines) as the words they show, in order, a blank one a paragraph mark."""
    out = []
    for row in rows:
        out += row.split() or ["¶"]
    return out


def shown_whole(rows, lines):
    """Whether `lines`, in order, fill the last of `rows` with every character shown: each
    line on one row or flowed over several, with the lines around it too, broken only
    between words, and a blank line a blank row."""
    shown, wanted = words(rows), words(lines)
    return len(shown) >= len(wanted) and shown[len(shown) - len(wanted):] == wanted


def chunk_rows(rows, lines):
    """The last of `rows` that show `lines` (those of them in view), as shown_whole counts."""
    wanted, count = len(words(lines)), 0
    for i in range(len(rows) - 1, -1, -1):
        count += len(words([rows[i]]))
        if count >= wanted:
            return rows[i:]
    return rows


OPTION = re.compile(r"\d{1,2}\. ")


def goes_on(upper, lower):
    """Whether the sentence of row `upper` plainly goes on in row `lower`: `lower` opens
    in lower case, or `upper`, no menu's option, stops mid-sentence before a row that is
    no option and no line of speech. Rows set apart (the title's) and in English (the
    ending's header) stand alone."""
    if not upper or not lower or upper.startswith(" "):
        return False
    if not re.search("[а-яА-ЯёЁ]", upper) or not re.search("[а-яА-ЯёЁ]", lower):
        return False
    if lower[0].islower():
        return True
    if OPTION.match(upper) or OPTION.match(lower) or lower.startswith("- "):
        return False
    return upper.rstrip("»)\"'")[-1:] not in ".!?:…"


def rows_cut_short(rows, width):
    """The pairs of rows where a row ends short of a sentence the next row goes on with:
    the next row's first word would have fitted."""
    return [(upper, lower) for upper, lower in zip(rows, rows[1:])
            if goes_on(upper, lower) and len(upper) + 1 + len(lower.split()[0]) <= width]


def rows_above_cursor(game):
    """The view's rows down to the one above the cursor."""
    screen = game.screen()
    _, _, y = game.cursor()
    top = next((i for i, line in enumerate(screen.split("\n")) if line.lstrip().startswith("┌")), None)
    return view_rows(screen)[:y - top - 1] if top is not None else []


def text_rows(game):
    """The view's rows down to its last that is not blank: where no caret shows."""
    rows = view_rows(game.screen())
    while rows and not rows[-1]:
        rows.pop()
    return rows


class TerminalTest(unittest.TestCase):
    CONFIG = "set -g remain-on-exit on\nset -g default-terminal %s\nset -g history-limit 0\n"

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.games = []
        self.config = self.CONFIG % (TERMINAL,)

    def tearDown(self):
        for game in self.games:
            game.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, width=80, height=24, environment="", program=None):
        game = tm.Game(self.work, program or GAME, width, height, environment, self.config)
        self.games.append(game)
        return game

    def check(self, game, condition, what):
        """Asserts `condition` (a callable, waited for); on failure shows the screen."""
        if eventually(condition):
            return
        shown, x, y = game.cursor()
        self.fail("%s\n  title: %s; cursor: %s %d,%d; exit status: %s\n%s  stderr: %s" %
                  (what, game.title(), shown, x, y, game.file("status"),
                   "".join("  | %s\n" % line for line in game.lines()), game.stderr()))

    def check_now(self, game, condition, what):
        """As check, without waiting: for what must already hold."""
        if condition():
            return
        self.check(game, lambda: False, what)

    # Getting somewhere.
    def title_screen(self, game):
        self.check(game, lambda: game.has("│" + chunk(0)[0]), "the title screen")

    def play(self, game, steps, at_wait=None):
        """Presses the happy ending's keys for `steps`, each after its chunk showed whole
        (and `at_wait(index)` held, where given)."""
        for index in steps:
            lines, key = STEPS[index]
            self.check(game, lambda: shown_whole(rows_above_cursor(game), lines[-3:]),
                       "chunk %d shown whole before its key" % index)
            if at_wait:
                self.check(game, lambda: at_wait(index), "chunk %d as it should show" % index)
            if key.endswith("\n"):
                game.literal(key[:-1])
                game.keys("Enter")
            else:
                game.literal(key)

    def to_stranger_menu(self, game):
        self.play(game, range(4))
        self.check(game, lambda: shown_whole(rows_above_cursor(game), chunk(4)), "the stranger's menu")

    def ends(self, game, code, stderr=""):
        """The game ended with `code` and left the terminal as it found it, the story on it."""
        self.check(game, game.exited, "the game ends")
        self.assertEqual(game.status(), code)
        self.assertEqual(game.stderr(), stderr)
        self.assertTrue(game.modes_back(), "the terminal's modes are back")
        self.check(game, lambda: game.format("#{alternate_on}") == "0", "the normal screen is back")
        self.check_now(game, lambda: not game.has("┌"), "the frame went with the alternate screen")
        self.check_now(game, lambda: game.cursor()[0], "the cursor shows again")
        self.check(game, lambda: game.title() == BEFORE, "the terminal's title is given back")
        self.check_now(game, lambda: game.format("#{mouse_any_flag}") == "0", "no mouse reports")

    def story_stays(self, game, lines):
        """The last lines of the story are on the normal screen, above the shell's, each
        row ended by the game: flowed to the terminal's width, none cut by the terminal."""
        rows = [row.rstrip() for row in game.lines()]
        while rows and not rows[-1]:
            rows.pop()
        self.check_now(game, lambda: shown_whole(rows, lines), "the story's last lines stay on the screen")
        joined = game.server.tmux("capture-pane", "-p", "-J", "-t", "t").split("\n")
        self.check_now(game, lambda: [row.rstrip() for row in joined] == game.lines(),
                       "no row of the story wrapped by the terminal")

    # The tests.
    def test_title_quiz_caret_and_normal_end(self):
        game = self.start()
        self.check(game, lambda: game.title() == TITLE, "the running title")
        self.title_screen(game)
        # The caret waits under the two title lines: column 0, row 2 of the text, in the frame.
        self.check(game, lambda: game.cursor() == (True, 1, 3), "the caret under the title screen")
        self.check_now(game, lambda: game.has(CLOSE_BOX + "┐"), "the close box")
        self.check_now(game, lambda: game.has(FRAME_HINT), "how to close the window")
        self.check_now(game, lambda: game.has(WRAPPED_NOTICE), "the lines are said to be wrapped")
        self.to_stranger_menu(game)
        game.literal("1")
        death = tm.transcript(GAME, happy_keys(4) + "1")
        death = [line for line in death if line][-3:]
        self.check(game, lambda: shown_whole(rows_above_cursor(game), death), "the death and the restart prompt, whole")
        game.keys("Escape")
        self.check(game, lambda: game.title() == OVER, "the finished state's title")
        self.check_now(game, lambda: not game.cursor()[0], "no caret in the finished state")
        self.check(game, lambda: game.has(FINISHED_HINT), "the keys that close it now")
        game.keys("F10")
        self.ends(game, 0)
        self.story_stays(game, death)

    def click(self, game, text):
        """A press and release of the first button on the first cell of the screen's row
        that shows `text`, as X10 mouse reports."""
        rows = game.lines()
        row = next(i for i, line in enumerate(rows) if text in line)
        column = rows[row].index(text)
        for button in (0, 3):  # the press, then the release
            game.raw(bytes([0x1b, 0x5b, 0x4d, 32 + button, 33 + column, 33 + row]))

    def test_a_click_on_an_option_chooses_it(self):
        # At 120 x 44 and, flowed, at 80 x 24: the quiz's right year, then the stranger's
        # staring contest, by the mouse alone; a click beside the options chooses nothing.
        for width, height in [(120, 44), (80, 24)]:
            with self.subTest(size="%d x %d" % (width, height)):
                game = self.start(width, height)
                self.play(game, range(1))
                self.check(game, lambda: game.has("4. 1961 год н.э."), "the quiz's options")
                self.click(game, "Думайте быстрее")
                time.sleep(0.2)
                self.check_now(game, lambda: not game.has(chunk(2)[0][:40]), "a click on the question chooses nothing")
                self.click(game, "4. 1961 год н.э.")
                self.check(game, lambda: shown_whole(rows_above_cursor(game), chunk(2)), "the right year, chosen")
                game.stop()

    def test_the_happy_ending_flows_at_80_by_24_and_60_by_20(self):
        # At every wait, no row ends short of a sentence the next row goes on with; at the
        # end the story is left flowed to the terminal's width.
        for width, height in [(80, 24), (60, 20)]:
            with self.subTest(size="%d x %d" % (width, height)):
                game = self.start(width, height)
                self.title_screen(game)
                view_width = width - 3  # the frame on either side, the scroll bar on the right

                def flowed(index):
                    rows = chunk_rows(rows_above_cursor(game), chunk(index))
                    return not rows_cut_short(rows, view_width)
                self.play(game, range(len(STEPS) - 1), flowed)
                last = chunk(len(STEPS) - 1)
                self.check(game, lambda: shown_whole(rows_above_cursor(game), last), "the ending, every line whole")
                self.check_now(game, lambda: flowed(len(STEPS) - 1), "the ending flowed")
                game.literal(STEPS[-1][1])
                self.check(game, lambda: game.title() == OVER, "the finished state")
                game.keys("Escape")
                self.ends(game, 0)
                self.story_stays(game, last)
                game.stop()

    def test_the_happy_ending_at_120_by_44_is_the_buffer(self):
        # As wide as the buffer, the view is its rows exactly, at every wait: the last 39
        # lines printed and the cursor's row below them.
        game = self.start(120, 44)
        self.title_screen(game)
        printed = []

        def the_buffer(index):
            return rows_above_cursor(game) == (printed + chunk(index))[-39:]

        def step(index):
            if not the_buffer(index):
                return False
            printed.extend(chunk(index))
            return True
        self.play(game, range(len(STEPS) - 1), step)
        self.check(game, lambda: the_buffer(len(STEPS) - 1), "the ending, the buffer row for row")
        game.literal(STEPS[-1][1])
        self.check(game, lambda: game.title() == OVER, "the finished state")
        game.keys("Escape")
        self.ends(game, 0)
        self.story_stays(game, chunk(len(STEPS) - 1))

    def test_updates_end_where_a_fresh_drawing_does(self):
        # Each update sends only what changed since the last: after the whole happy
        # ending, a resize there and back, which draws everything afresh, changes nothing.
        for width, height in [(80, 24), (120, 44)]:
            with self.subTest(size="%d x %d" % (width, height)):
                game = self.start(width, height)
                self.title_screen(game)
                self.play(game, range(len(STEPS) - 1))
                last = chunk(len(STEPS) - 1)
                self.check(game, lambda: shown_whole(rows_above_cursor(game), last), "the ending, every line whole")

                def shown():  # the cells with their attributes, and the cursor
                    return game.server.tmux("capture-pane", "-p", "-e", "-t", "t"), game.cursor()

                def settled():
                    first = shown()
                    time.sleep(0.2)
                    return shown() == first
                self.check(game, settled, "the update finished")
                bit_by_bit = shown()
                game.resize(width, height + 3)
                self.check(game, lambda: shown() != bit_by_bit, "drawn again for the taller terminal")
                game.resize(width, height)
                self.check(game, lambda: shown() == bit_by_bit, "drawn afresh: the same screen and cursor")

    def test_the_finished_state_closes_with_its_keys(self):
        for key in ["Escape", "q", "й", "C-c", "C-d", "F10", "F12"]:
            with self.subTest(key=key):
                game = self.start()
                game.literal(happy_keys(4) + "1")
                death = [line for line in tm.transcript(GAME, happy_keys(4) + "1") if line][-1:]
                self.check(game, lambda: shown_whole(rows_above_cursor(game), death), "the restart prompt")
                game.keys("Escape")
                self.check(game, lambda: game.title() == OVER, "the finished state")
                if key == "й":
                    game.literal(key)
                else:
                    game.keys(key)
                self.ends(game, 0)

    def test_keys_typed_before_the_end_never_close_it(self):
        # The whole happy ending and more keys in one go, as a player hammering keys through
        # the ending: those after the last were typed before the game was over.
        game = self.start()
        # Once the game has the terminal: before that, the terminal's own line discipline
        # would turn Enter into a line feed.
        self.title_screen(game)
        keys = happy_keys()
        typed = keys.index("\n")
        game.literal(keys[:typed])
        game.keys("Enter")
        game.literal(keys[typed + 1:] + "qqq")
        self.check(game, lambda: game.title() == OVER, "the finished state")
        time.sleep(0.3)  # anything that would close it has had its chance
        self.check_now(game, lambda: not game.exited(), "still open after the keys typed ahead")
        self.check_now(game, lambda: game.title() == OVER, "still finished")
        game.keys("q")
        self.ends(game, 0)

    def break_then_close(self, how):
        game = self.start()
        self.title_screen(game)
        game.literal(happy_keys(1))
        self.check(game, lambda: shown_whole(rows_above_cursor(game), chunk(1)[-1:]), "the quiz")
        if how == "Ctrl+C":
            game.keys("C-c")
        else:
            game.signal(signal.SIGINT)
        self.check(game, lambda: game.title() == OVER, "the finished state")
        self.check_now(game, lambda: not game.exited(), "the window stays open")
        self.check_now(game, lambda: shown_whole(text_rows(game), chunk(1)[-1:]), "the text stays")
        game.keys("F10")
        self.ends(game, 255)

    def test_break_key_then_close(self):
        for how in ["Ctrl+C", "SIGINT"]:
            with self.subTest(how=how):
                self.break_then_close(how)

    def click_close_box(self, game, release=False):
        """A press of the first button on the close box, as an X10 mouse report; with its
        release a moment later, as VTE sends it (SGR), where a shell takes it for text."""
        top = game.lines()[0]
        column = top.index(CLOSE_BOX) + 1
        game.raw(bytes([0x1b, 0x5b, 0x4d, 0x20, 32 + column, 0x21]))
        if release:
            time.sleep(0.02)  # the finger coming up: the game is ending by then
            game.raw(b"\x1b[<0;%d;1m" % column)

    def test_closing_during_play(self):
        for how in ["F10", "F12", "M-F4", "close box", "SIGTERM", "SIGHUP"]:
            with self.subTest(how=how):
                game = self.start()
                self.title_screen(game)
                game.literal(happy_keys(1))
                self.check(game, lambda: shown_whole(rows_above_cursor(game), chunk(1)[-1:]), "the quiz")
                if how == "close box":
                    self.click_close_box(game)
                elif how.startswith("SIG"):
                    game.signal(getattr(signal, how))
                else:
                    game.keys(how)
                self.ends(game, 255)

    def test_terminal_going_away(self):
        # SIGHUP held off: the game sees its input end, and ends rather than reading it again
        # and again.
        pane = tm.Pane(self.work, 80, 24,
                       "exec python3 -c 'import os, signal, sys; signal.pthread_sigmask(signal.SIG_BLOCK, "
                       "[signal.SIGHUP]); os.execv(sys.argv[1], sys.argv[1:])' '%s'" % GAME, self.config)
        try:
            self.assertTrue(eventually(lambda: pane.has("│" + chunk(0)[0])), "the title screen")
            pid = pane.pane_pid()
            pane.server.tmux("kill-pane", "-t", "t")

            def gone():
                try:
                    with open("/proc/%d/stat" % pid) as stat:
                        return stat.read().split(") ")[1].split()[0] == "Z"
                except FileNotFoundError:
                    return True
            if not eventually(gone):
                os.kill(pid, signal.SIGKILL)
                self.fail("the game is still running after its terminal went away")
        finally:
            pane.kill()

    def test_resizing_keeps_the_cursor_in_view(self):
        game = self.start()
        self.to_stranger_menu(game)
        menu = chunk(4)[-1:]
        for width, height in [(80, 10), (60, 30), (40, 12), (125, 45)]:
            game.resize(width, height)
            frame_width = min(width, 119)
            self.check(game, lambda: len(game.lines()[(height - min(height, 42)) // 2].strip()) == frame_width and
                       game.cursor()[0] and shown_whole(rows_above_cursor(game), menu),
                       "the caret in view, the menu's last line whole above it, at %d x %d" % (width, height))
        self.check_now(game, lambda: not game.has(WRAPPED_NOTICE), "no notice when the text fits")
        self.check_now(game, lambda: shown_whole(view_rows(game.screen())[:len(chunk(0))], chunk(0)),
                       "the whole text from the top on a large terminal: %r" % view_rows(game.screen())[:3])
        game.literal("1")
        death = [line for line in tm.transcript(GAME, happy_keys(4) + "1") if line][-1:]
        self.check(game, lambda: any(row == death[0] for row in view_rows(game.screen())),
                   "the restart prompt on one row")
        game.keys("Escape")
        self.check(game, lambda: game.title() == OVER, "the finished state")
        game.keys("F10")
        self.ends(game, 0)

    def test_shrinking_and_growing_shows_the_text_above_the_cursor(self):
        # Down to nearly nothing and back: the view shows the cursor on its last row and
        # the text above it, as before, not a blank view with the caret at the top.
        menu = chunk(4)
        for first, sizes in [((80, 24), [(30, 12), (1, 1), (60, 15)]), ((130, 16), [(130, 3), (130, 16)])]:
            with self.subTest(sizes=" -> ".join("%d x %d" % size for size in [first] + sizes)):
                game = self.start(*first)
                self.to_stranger_menu(game)
                for width, height in sizes:
                    game.resize(width, height)
                    if width == 1:  # nothing to see: the game has its chance to lay it out
                        self.check(game, lambda: game.format("#{window_width} #{window_height}") == "1 1",
                                   "the terminal at 1 x 1")
                        time.sleep(0.3)
                    elif height < 4:  # too low for a frame: the view alone, the caret on its last row
                        self.check(game, lambda: game.cursor()[0] and game.cursor()[2] == height - 1 and
                                   game.lines()[height - 2].rstrip() == menu[-1][:width],
                                   "the caret at %d x %d" % (width, height))
                    else:
                        def text_above_cursor():
                            shown, _, y = game.cursor()
                            rows = rows_above_cursor(game)
                            return (shown and y == height - 2 and len(rows) == height - 3 and all(rows) and
                                    shown_whole(rows, menu[-3:]))
                        self.check(game, text_above_cursor,
                                   "the cursor on the view's last row, the text above it, at %d x %d" % (width, height))
                game.stop()

    def scrolling_under(self, term):
        game = self.start(environment="TERM=%s" % term if term else "")
        self.to_stranger_menu(game)
        rows = lambda: view_rows(game.screen())
        at_cursor = rows()
        game.keys("Home")
        self.check(game, lambda: rows()[0] == chunk(0)[0], "Home shows the top")
        self.check_now(game, lambda: not game.cursor()[0], "no caret while the cursor is out of view")
        top = rows()
        game.keys("End")
        self.check(game, lambda: rows() != top and not rows()[-1] and game.lines()[21].rstrip().endswith("█│"),
                   "End shows the bottom of the screen buffer")
        bottom = rows()
        game.keys("Up")
        self.check(game, lambda: rows()[1:] == bottom[:-1], "Up moves a row")
        game.keys("C-Home")
        self.check(game, lambda: rows() == top, "Ctrl+Home shows the top")
        game.keys("C-End")
        self.check(game, lambda: rows() == bottom, "Ctrl+End shows the bottom")
        game.keys("PageUp")
        self.check(game, lambda: rows() != bottom, "Page Up moves a page")
        paged = rows()
        game.keys("PageDown")
        self.check(game, lambda: rows() == bottom, "Page Down moves a page")
        game.keys(*["Up"] * len(bottom))
        self.check(game, lambda: rows() == paged, "a page is as many rows as the view has")
        game.keys("PageDown")
        self.check(game, lambda: rows() == bottom, "Page Down again")
        game.keys("Right", "Right")
        time.sleep(0.2)
        self.check_now(game, lambda: rows() == bottom, "Right scrolls nothing: every column shows")
        game.keys("Home")
        self.check(game, lambda: rows() == top, "Home again")
        game.keys("End")
        self.check(game, lambda: rows() == bottom, "End again")
        # A wheel notch up, as an X10 mouse report: three rows.
        game.raw(bytes([0x1b, 0x5b, 0x4d, 0x60, 0x28, 0x28]))
        self.check(game, lambda: rows()[3:] == bottom[:-3], "the wheel moves three rows")
        game.literal("1")
        death = [line for line in tm.transcript(GAME, happy_keys(4) + "1") if line][-2:]
        self.check(game, lambda: shown_whole(rows_above_cursor(game), death),
                   "the menu still waited: the flight, and the view back at the cursor")
        self.check_now(game, lambda: game.cursor()[0], "the caret at the cursor again")
        self.assertNotEqual(at_cursor, top)

    def test_scrolling(self):
        # Under TERM=screen, whose description lacks the keys with Ctrl, the game reads their
        # sequences itself.
        for term in ["", "screen"]:
            with self.subTest(term=term or "the default"):
                self.scrolling_under(term)

    def test_sequences_are_swallowed_and_control_keys_arrive(self):
        # Sequences that start with Escape and are no key of ours are swallowed whole: none of
        # them answers the quiz. Ctrl+S does, being a key: the quiz consoles once and asks again.
        game = self.start()
        self.title_screen(game)
        game.literal(happy_keys(1))
        self.check(game, lambda: shown_whole(rows_above_cursor(game), chunk(1)[-1:]), "the quiz")
        for key in ["M-x", "M-F5", "M-Up", "M-Escape", "M-я", "F5", "C-s"]:
            game.keys(key)
        # The consolation's pause; had anything above been a key, it would have answered the
        # quiz, and Ctrl+S this pause.
        expected = [line for line in tm.transcript(GAME, happy_keys(1) + "\x13x") if line]
        consolation = [line for line in tm.transcript(GAME, happy_keys(1) + "\x13") if line]
        self.check(game, lambda: shown_whole(rows_above_cursor(game), consolation[-1:]), "Ctrl+S is a wrong answer")
        game.literal("x")
        self.check(game, lambda: shown_whole(rows_above_cursor(game), expected), "nothing else was a key")

    def test_no_processor_used_while_waiting(self):
        game = self.start()
        self.check(game, lambda: game.cursor() == (True, 1, 3), "the caret under the title screen")
        pid = game.game_pid()
        hertz = os.sysconf("SC_CLK_TCK")

        def ticks():
            with open("/proc/%d/stat" % pid) as stat:
                fields = stat.read().split(") ")[1].split()
            return int(fields[11]) + int(fields[12])
        before = ticks()
        time.sleep(3)  # the measurement itself
        used = (ticks() - before) * 1000 // hertz
        print("  processor time while waiting for a key: %d ms in 3 s" % used)
        # A loose bound: a busy wait would use most of the three seconds.
        self.assertLessEqual(used, 100)

    def test_unknown_terminal_falls_back_to_the_stream(self):
        game = self.start(environment=UNKNOWN_TERM)
        self.check(game, lambda: game.lines()[0] == chunk(0)[0], "the title screen as plain lines")
        self.check_now(game, lambda: not game.has("┌"), "no frame")
        self.check_now(game, lambda: game.format("#{alternate_on}") == "0", "no alternate screen")
        game.keys("C-c")
        game.keys("C-d")
        self.check(game, game.exited, "the game ends")
        self.assertEqual(game.status(), 255)
        # One line first, naming the terminal and why; the stream console's own end follows.
        said = game.stderr().splitlines()
        about = [line for line in said if "«kv-no-such-terminal»" in line]
        self.assertEqual(about, said[:1], "one line on standard error, before anything else: %r" % said)
        self.assertIn("terminfo", said[0])

    def test_an_unknown_terminals_name_has_its_controls_escaped(self):
        # A TERM with a title sequence and a colour in it: the notice names it, and no
        # control byte of it goes out.
        game = self.start(environment="TERM=\"$(printf 'kv\\033]2;kv-pwned\\007\\033[31m')\"")
        self.check(game, lambda: game.lines()[0] == chunk(0)[0], "the title screen as plain lines")
        game.keys("C-d")
        self.check(game, game.exited, "the game ends")
        said = game.stderr().splitlines()
        self.assertIn("«kv\\x1B]2;kv-pwned\\x07\\x1B[31m»", said[0])
        self.assertFalse(any(ord(c) < 0x20 for c in game.stderr().replace("\n", "")), repr(game.stderr()))

    def test_terminals_that_follow_xterm_get_its_description(self):
        for term in ["xterm-kitty", "alacritty", "foot", "wezterm", "xterm-ghostty", "st-256color",
                     "konsole-256color", "vte-256color", "gnome-256color", "mintty", "contour"]:
            with self.subTest(term=term):
                game = self.start(environment="TERM=%s" % term)
                self.title_screen(game)
                self.check_now(game, lambda: game.has(FRAME_HINT), "the frame")
                self.check(game, lambda: game.title() == TITLE, "the running title")
                game.keys("F10")
                self.ends(game, 255)

    def test_error_report(self):
        game = self.start(90, 30, program=PROBE)
        self.title_screen(game)
        game.literal("x")
        self.check(game, lambda: "[ OK ]" not in game.screen() and len(view_rows(game.screen())[2]) > 0,
                   "the probe's line")
        probe_line = view_rows(game.screen())[2]
        game.literal("x")
        self.check(game, lambda: game.has("Runtime error 106 at 0002:0001."), "the error box")
        self.check_now(game, lambda: game.has("│   ✖   Runtime error 106 at 0002:0001.  │"), "its stop sign")
        self.check_now(game, lambda: game.has("[ OK ]"), "its OK button")
        self.check_now(game, lambda: game.has("│" + probe_line), "the window under the box")
        self.check_now(game, lambda: not game.cursor()[0], "no caret under the box")
        game.keys("Enter")
        self.check(game, game.exited, "the program ends")
        self.assertEqual(game.status(), 106)
        self.assertEqual(game.stderr(), "Runtime error 106 at 0002:0001.\n")
        self.assertTrue(game.modes_back(), "the terminal's modes are back")
        self.check(game, lambda: game.format("#{alternate_on}") == "0", "the normal screen is back")
        self.check(game, lambda: game.title() == BEFORE, "the terminal's title is given back")
        self.story_stays(game, [probe_line])

    def test_keys_typed_ahead(self):
        # Keys typed before the game is ready, or while it prints, wait their turn.
        game = self.start()
        game.literal(happy_keys(4) + "1")
        death = [line for line in tm.transcript(GAME, happy_keys(4) + "1") if line][-1:]
        self.check(game, lambda: shown_whole(rows_above_cursor(game), death), "the restart prompt")
        game.keys("Escape")
        self.check(game, lambda: game.title() == OVER, "the finished state")
        game.keys("F10")
        self.ends(game, 0)

    def killed_by(self, game, number, console):
        self.check(game, game.exited, "the game ends")
        self.assertEqual(game.status(), 128 + number)
        self.assertTrue(game.modes_back(), "the terminal's modes are back")
        self.check(game, lambda: game.format("#{alternate_on}") == "0", "the normal screen is back")
        self.check_now(game, lambda: game.cursor()[0], "the cursor shows again")
        self.check_now(game, lambda: game.format("#{mouse_any_flag}") == "0", "no mouse reports")
        self.check(game, lambda: game.title() == BEFORE, "the terminal's title is given back")

    def test_fatal_signals_put_the_terminal_back(self):
        # A crash, and every other signal whose default ends the process: the last-resort
        # handler puts the terminal back and lets the signal end the game as it would have.
        names = ["SIGABRT", "SIGSEGV", "SIGQUIT", "SIGTRAP", "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGXCPU",
                 "SIGVTALRM", "SIGPROF", "SIGSYS", "SIGPWR", "SIGSTKFLT", "SIGIO", "SIGRTMIN", "SIGRTMAX"]
        cases = [("terminal", name) for name in names]
        cases += [("stream", name) for name in ["SIGABRT", "SIGQUIT", "SIGUSR1", "SIGALRM", "SIGRTMIN"]]
        for console, name in cases:
            with self.subTest(console=console, signal=name):
                number = int(getattr(signal, name))
                if console == "terminal":
                    game = self.start()
                    self.title_screen(game)
                else:
                    game = self.start(environment=UNKNOWN_TERM)
                    self.check(game, lambda: game.lines()[0] == chunk(0)[0], "the title screen as plain lines")
                game.signal(number)
                self.killed_by(game, number, console)
                game.stop()

    def start_in_shell(self, environment=""):
        """The game started from an interactive shell, which has job control."""
        pane = tm.Shell(self.work, config=self.config)
        self.addCleanup(pane.kill)
        self.assertTrue(eventually(lambda: pane.has("kv$")), "the shell's prompt")
        pane.literal("printf '\\033]2;%s\\007'; stty -g >'%s/modes-before'" % (BEFORE, pane.files))
        pane.keys("Enter")
        # The game alone on its line: a shell goes on with the rest of a line once a job stops.
        pane.literal("%s '%s' 2>'%s/stderr'" % (environment, GAME, pane.files))
        pane.keys("Enter")
        return pane

    def ended_in_shell(self, pane):
        # What is typed while the game ends would be read and dropped with what the mouse
        # still sends: the shell's prompt first.
        self.assertTrue(eventually(lambda: pane.format("#{alternate_on}") == "0" and
                                   [line for line in pane.lines() if line.strip()][-1].rstrip() == "kv$"),
                        "the shell's prompt after the game:\n" + pane.screen())
        pane.literal("echo $? >'%s/part'; stty -g >'%s/modes-after'; mv '%s/part' '%s/status'" % ((pane.files,) * 4))
        pane.keys("Enter")
        self.assertTrue(eventually(pane.exited), "the game ends")

    def suspend_and_resume(self, console, how):
        terminal = console == "terminal"
        pane = self.start_in_shell("" if terminal else UNKNOWN_TERM)
        title = ("│" if terminal else "") + chunk(0)[0]
        self.assertTrue(eventually(lambda: pane.has(title)), "the title screen")
        if terminal:
            self.assertTrue(eventually(lambda: pane.title() == TITLE), "the running title")
        if how == "Ctrl+Z":
            pane.keys("C-z")
        else:
            pid = int(subprocess.run(["pgrep", "-n", "-P", str(pane.pane_pid())], stdout=subprocess.PIPE).stdout)
            os.kill(pid, getattr(signal, how))
        self.assertTrue(eventually(lambda: pane.has("Stopped")), "the shell says the game stopped:\n" + pane.screen())
        if terminal and how != "SIGSTOP":
            self.assertTrue(eventually(lambda: pane.title() == BEFORE), "the shell's title while stopped")
        pane.literal("stty -g >'%s/modes-stopped'" % pane.files)
        pane.keys("Enter")
        self.assertTrue(eventually(lambda: pane.file("modes-stopped") == pane.file("modes-before")),
                        "the shell's modes while stopped")
        pane.literal("fg")
        pane.keys("Enter")
        if terminal:
            self.assertTrue(eventually(lambda: pane.format("#{alternate_on}") == "1"), "the game's screen again")
            self.assertTrue(eventually(lambda: pane.has(title)), "drawn afresh: the title screen")
            self.assertTrue(eventually(lambda: not pane.has("Stopped")), "drawn afresh: nothing of the shell's")
            self.assertTrue(eventually(lambda: pane.title() == TITLE), "the running title again")
        else:
            time.sleep(0.3)  # fg has given the terminal back to the game
        quiz = chunk(1)[-1]
        self.assertFalse(pane.has(quiz), "the game goes on where it was, at the title screen")
        pane.literal(happy_keys(1))
        self.assertTrue(eventually(lambda: pane.has(quiz)), "a key acts at once: the quiz")
        self.assertFalse(any(line.rstrip().endswith("^x") for line in pane.lines()), "the key was not echoed")
        pane.keys("C-c")
        if terminal:
            self.assertTrue(eventually(lambda: pane.title() == OVER), "the finished state")
            pane.keys("F10")
        else:
            pane.keys("C-d")
        self.ended_in_shell(pane)
        self.assertEqual(pane.status(), 255)
        self.assertEqual(pane.file("modes-before"), pane.file("modes-after"), "the terminal's modes")

    def test_suspend_and_resume(self):
        # Ctrl+Z stops the game as it stops any program in a Unix terminal.
        for console in ["terminal", "stream"]:
            for how in ["SIGTSTP", "SIGSTOP", "Ctrl+Z"]:
                with self.subTest(console=console, how=how):
                    self.suspend_and_resume(console, how)

    def test_no_mouse_report_reaches_the_shell(self):
        pane = self.start_in_shell()
        self.assertTrue(eventually(lambda: pane.has("│" + chunk(0)[0])), "the title screen")
        self.click_close_box(pane, release=True)
        self.ended_in_shell(pane)
        self.assertEqual(pane.status(), 255)
        pane.literal("echo kv-clean-$((40 + 2))")
        pane.keys("Enter")
        self.assertTrue(eventually(lambda: any(line == "kv-clean-42" for line in pane.lines())),
                        "the next command runs clean:\n" + pane.screen())
        self.assertFalse(any("command not found" in line or ";1m" in line for line in pane.lines()),
                         "nothing of the mouse on the shell's line:\n" + pane.screen())

    def test_the_size_is_the_terminals_own(self):
        # LINES and COLUMNS left in the environment are not the terminal's size: the frame fits
        # the real one, drawn at once.
        game = self.start(100, 30, "LINES=5000 COLUMNS=5000")
        self.title_screen(game)
        self.check_now(game, lambda: game.lines()[0].endswith(CLOSE_BOX + "┐"), "the frame's right edge in view")
        self.check_now(game, lambda: game.has(FRAME_HINT), "the frame's bottom in view")
        game.keys("F10")
        self.ends(game, 255)

    def test_the_linux_console(self):
        # The Linux console's description: the game plays and ends as anywhere else (and under
        # the sanitizers, reports no leak of libgpm's). libgpm is built without frame pointers:
        # only the slow unwinder follows its allocations back to where ncurses called it.
        lsan = os.environ.get("LSAN_OPTIONS", "")
        game = self.start(environment="LSAN_OPTIONS='%s:fast_unwind_on_malloc=0:print_suppressions=0' TERM=linux"
                          % lsan)
        self.title_screen(game)
        game.literal(happy_keys(1))
        self.check(game, lambda: game.has(chunk(1)[-1]), "the quiz")
        game.keys("F10")
        self.check(game, game.exited, "the game ends")
        self.assertEqual(game.status(), 255)
        self.assertEqual(game.stderr(), "")
        self.assertTrue(game.modes_back())
        self.check_now(game, lambda: game.cursor()[0], "the cursor shows again")

    def test_russian_under_the_c_locale(self):
        game = self.start(environment="LANG= LC_ALL=C")
        self.title_screen(game)
        self.check(game, lambda: game.title() == TITLE, "the running title in Russian")
        game.literal(happy_keys(1))
        self.check(game, lambda: game.has(chunk(1)[-1]), "the quiz")

    @unittest.skipIf(shutil.which("screen") is None, "GNU screen is not installed")
    def test_inside_gnu_screen(self):
        # The game in GNU screen in tmux: screen keeps the title as its window's name and
        # shows no byte of it; the frame stays whole through the title screen and the end.
        rc = os.path.join(self.work, "screenrc")
        with open(rc, "w") as out:
            out.write("startup_message off\nhardstatus off\ndefutf8 on\n")
        session = "kv-screen-%d" % os.getpid()
        pane = tm.Pane(self.work, 80, 24, "STY= screen -c '%s' -S %s '%s'" % (rc, session, GAME), self.config)
        self.addCleanup(lambda: subprocess.run(["screen", "-S", session, "-X", "quit"], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        self.addCleanup(pane.kill)

        def frame_whole():
            lines = [line.rstrip() for line in pane.lines()]
            return (lines[0].startswith("┌") and lines[0].endswith("┐") and lines[23].startswith("└") and
                    all(line.startswith("│") and line.endswith("│") for line in lines[1:23]))
        self.assertTrue(eventually(lambda: pane.has("│" + chunk(0)[0])), "the title screen:\n" + pane.screen())
        self.assertTrue(eventually(frame_whole), "the frame whole, nothing of the title in it:\n" + pane.screen())

        def screen_title():
            result = subprocess.run(["screen", "-S", session, "-Q", "title"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, timeout=tm.DEADLINE)
            return result.stdout.decode("utf-8", "replace").strip()
        # screen shows no Cyrillic window name: it is given the titles in Latin letters.
        named = lambda title: screen_title() == title
        self.assertTrue(eventually(lambda: named(TITLE_LATIN)), "screen's window named: " + screen_title())
        pane.literal(happy_keys(4) + "1")
        death = [line for line in tm.transcript(GAME, happy_keys(4) + "1") if line][-1:]
        self.assertTrue(eventually(lambda: pane.has(death[0][:40])), "the restart prompt:\n" + pane.screen())
        # screen holds a lone Escape back until the next key comes: the break key instead.
        pane.keys("C-c")
        self.assertTrue(eventually(lambda: named(OVER_LATIN)), "the finished state's name: " + screen_title())
        self.assertTrue(eventually(frame_whole), "the frame whole at the end:\n" + pane.screen())
        self.assertTrue(eventually(lambda: pane.has(FINISHED_HINT)), "the keys that close it")
        pane.keys("q")
        self.assertTrue(eventually(lambda: pane.format("#{pane_dead}") == "1"),
                        "q closes it, and screen ends with its one window:\n" + pane.screen())


def main():
    global GAME, PROBE, STEPS, TERMINAL
    if len(sys.argv) < 3:
        print("usage: terminal_tmux.py PATH_TO_KVARBUNYA PATH_TO_ERROR_PROBE [unittest arguments]",
              file=sys.stderr)
        return 2
    if not tm.available():
        print("tmux is not installed: skipped")
        return 77
    GAME = os.path.realpath(sys.argv[1])
    PROBE = os.path.realpath(sys.argv[2])
    STEPS = tm.read_happy_ending()
    os.environ["LC_ALL"] = "C.UTF-8"  # character counts on the screen are in characters, not bytes
    # Under LeakSanitizer: ncurses loses a block of its own when the terminal type is unknown,
    # and libgpm one of its own under TERM=linux.
    # The count of suppressed leaks would go to standard error, where the tests look.
    os.environ.setdefault("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "lsan_suppressions.txt"))
    os.environ.pop("TMUX", None)
    os.environ.pop("STY", None)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # the signals that dump a core are sent on purpose
    TERMINAL = "tmux-256color" if subprocess.run(["infocmp", "tmux-256color"], stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL).returncode == 0 else "screen"
    program = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


TERMINAL = "screen"
if __name__ == "__main__":
    sys.exit(main())
