#!/usr/bin/env python3
"""The real program through pipes: what a script, a transcript or a screen reader sees.

Usage: pipes_test.py PATH_TO_KVARBUNYA [unittest arguments]
"""
import fcntl
import os
import pty
import resource
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

GAME = None
DEADLINE = 10.0  # seconds to wait for the game to reach a state; only a hang takes this long

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "story"))
import golden  # noqa: E402  (the story's golden files)

# The story's lines the tests below look for, as the golden files record them.
HAPPY = golden.happy_ending()
TITLE = HAPPY.chunks[0].split("\n")[0]
QUIZ = HAPPY.chunks[1].splitlines()
DREAM = HAPPY.chunks[2]  # what the right year leads to
CONSOLATION = golden.road("SpaceQuiz, with the bread; 0: back where it was").chunks[1].splitlines()
RESTART = golden.restart_prompt()


def run(stdin_bytes, stdout=subprocess.PIPE, preexec_fn=None):
    """Runs the game on the given input to its end; returns (code, stdout, stderr)."""
    result = subprocess.run([GAME], input=stdin_bytes, stdout=stdout, stderr=subprocess.PIPE,
                            timeout=DEADLINE, preexec_fn=preexec_fn)
    out = result.stdout.decode("utf-8") if result.stdout is not None else ""
    return result.returncode, out, result.stderr.decode("utf-8")


class Reader:
    """Output read as the game makes it: `fd` is where it comes from, `where` names it."""

    fd = None
    where = "the output"

    def read_until(self, text):
        """Reads until the output ends with `text`; returns everything since the last call."""
        start = len(self.output)
        wanted = text.encode("utf-8")
        end = time.monotonic() + DEADLINE
        while not self.output.endswith(wanted):
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("%s never showed %r; it showed %r" %
                                     (self.where, text, self.output[start:].decode("utf-8", "replace")))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:  # a pseudo-terminal whose other end has gone
                    chunk = b""
                if not chunk:
                    raise AssertionError("%s ended before %r; it showed %r" %
                                         (self.where, text, self.output[start:].decode("utf-8", "replace")))
                self.output += chunk
        return self.output[start:].decode("utf-8")


class Session(Reader):
    """The game on pipes, driven one key at a time."""

    def __init__(self, preexec_fn=None):
        self.process = subprocess.Popen([GAME], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        self.fd = self.process.stdout.fileno()
        self.output = b""

    def press(self, keys):
        self.process.stdin.write(keys.encode("utf-8"))
        self.process.stdin.flush()

    def finish(self):
        self.process.stdin.close()
        code = self.process.wait(timeout=DEADLINE)
        rest = self.process.stdout.read().decode("utf-8")
        self.process.stdout.close()
        self.process.stderr.close()
        return code, rest


def lines(*groups):
    return "".join(line + "\n" for group in groups for line in group)


class TitleAndQuiz(unittest.TestCase):
    def test_title_then_the_quiz_directly_below_it(self):
        session = Session()
        session.press(" ")
        shown = session.read_until("\n".join(QUIZ) + "\n")
        title, credit = shown.split("\n")[:2]
        self.assertEqual(title, TITLE)
        self.assertTrue(0 < len(credit) <= 65, credit)
        self.assertEqual(shown, lines([title, credit], QUIZ))
        code, rest = session.finish()
        self.assertEqual((code, rest), (255, ""))

    def test_a_wrong_answer_consoles_and_asks_again(self):
        # Ctrl+Z from a pipe is a byte like any other: a wrong answer, and no stop.
        for wrong in [b"1", b"\x1a"]:
            with self.subTest(answer=wrong):
                code, out, err = run(b" " + wrong + b"x")
                self.assertEqual(out.split("\n", 2)[2], lines(QUIZ, CONSOLATION, QUIZ))
                self.assertEqual((code, err), (255, ""))

    def test_the_title_key_is_no_answer_even_when_it_is_the_right_one(self):
        code, out, _ = run(b"4")
        self.assertEqual(out.split("\n", 2)[2], lines(QUIZ))
        self.assertEqual(code, 255)


class ExitCodes(unittest.TestCase):
    def test_every_end_has_its_code(self):
        cases = [
            # (what, input, exit code)
            ("end of input during play", b" ", 255),
            ("the break byte at a menu", b" \x03", 255),
            ("the break byte at the title", b"\x03", 255),
            ("Escape at the restart prompt, then end of input", b" 4xx1\x1b", 0),
            ("more keys after the end are taken and thrown away", b" 4xx1\x1b4444\x03", 0),
        ]
        for what, stdin, expected in cases:
            with self.subTest(what):
                code, _, err = run(stdin)
                self.assertEqual(code, expected)
                self.assertEqual(err, "")

    def test_nothing_is_printed_after_a_death_is_answered_with_escape(self):
        code, out, _ = run(b" 4xx1\x1b5")
        self.assertTrue(out.endswith(RESTART + "\n"), out[-300:])
        self.assertEqual(code, 0)

    def test_the_break_byte_ends_play_but_the_window_stays_until_input_ends(self):
        session = Session()
        session.press(" ")
        session.read_until(QUIZ[-1] + "\n")
        session.press("\x03")
        time.sleep(0.2)
        self.assertIsNone(session.process.poll(), "the finished state must wait for the window to close")
        code, rest = session.finish()
        self.assertEqual((code, rest), (255, ""))

    def test_sigterm_closes_the_window_at_once(self):
        session = Session()
        session.press(" ")
        session.read_until(QUIZ[-1] + "\n")
        session.process.send_signal(signal.SIGTERM)
        self.assertEqual(session.process.wait(timeout=DEADLINE), 255)
        session.finish()

    def test_a_signal_ignored_by_the_caller_stays_ignored(self):
        # nohup ignores SIGHUP; a shell's background job, SIGINT. Either way the game plays on.
        for sig in (signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal.Signals(sig).name):
                session = Session(preexec_fn=lambda sig=sig: signal.signal(sig, signal.SIG_IGN))
                session.press(" ")
                session.read_until(QUIZ[-1] + "\n")
                session.process.send_signal(sig)
                time.sleep(0.2)
                session.press("4")
                session.read_until(DREAM)
                code, _ = session.finish()
                self.assertEqual(code, 255)

    def test_sigint_is_the_break_key(self):
        session = Session()
        session.press(" ")
        session.read_until(QUIZ[-1] + "\n")
        session.process.send_signal(signal.SIGINT)
        time.sleep(0.2)
        self.assertIsNone(session.process.poll())
        code, _ = session.finish()
        self.assertEqual(code, 255)


class Output(unittest.TestCase):
    def test_a_failed_write_is_the_run_time_error_report(self):
        with open("/dev/full", "wb") as full:
            code, _, err = run(b" 4", stdout=full)
        self.assertEqual(code, 101)
        self.assertEqual(err, "Runtime error 101 at 0001:0002.\n")

    def test_a_file_size_limit_is_a_failed_write(self):
        # The story is longer than the limit: the write that meets it fails, and the game
        # ends with the run-time error report, not killed by SIGXFSZ.
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))
        with tempfile.TemporaryFile() as out:
            code, _, err = run(b" 4", stdout=out, preexec_fn=limit)
        self.assertEqual(code, 101)
        self.assertEqual(err, "Runtime error 101 at 0001:0002.\n")

    def test_a_non_blocking_output_waits_for_a_slow_reader(self):
        # Restarts enough to print well over a pipe's worth before anything is read.
        keys = b" " + b"4xx1r" * 160
        expected_code, expected, _ = run(keys)
        self.assertGreater(len(expected.encode("utf-8")), 4 * 65536)

        def non_blocking_output():
            flags = fcntl.fcntl(1, fcntl.F_GETFL)
            fcntl.fcntl(1, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        process = subprocess.Popen([GAME], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=non_blocking_output)
        process.stdin.write(keys)
        process.stdin.close()
        time.sleep(0.5)  # the reader is slow to start: the pipe fills
        errors = []
        reader = threading.Thread(target=lambda: errors.append(process.stderr.read()))
        reader.start()
        out = process.stdout.read()
        code = process.wait(timeout=DEADLINE)
        reader.join()
        process.stdout.close()
        process.stderr.close()
        self.assertEqual((code, errors[0].decode("utf-8")), (expected_code, ""))
        self.assertEqual(out.decode("utf-8"), expected)

    def test_closed_standard_descriptors(self):
        # A closed descriptor is opened on /dev/null before the game opens any of its
        # own: no input is its end, at once; no output is the window gone; no error
        # output changes nothing else.
        cases = [
            # (what, descriptor closed, input, exit code, stdout, stderr)
            ("no input", 0, None, 255, lines([TITLE]), None),
            ("no output", 1, b" 4", 255, None, ""),
            ("no error output", 2, b" 4xx1\x1b", 0, None, None),
        ]
        for what, fd, stdin_bytes, expected_code, expected_out, expected_err in cases:
            with self.subTest(what):
                process = subprocess.Popen(
                    [GAME], stdin=subprocess.PIPE if stdin_bytes is not None else None,
                    stdout=subprocess.PIPE if fd != 1 else None, stderr=subprocess.PIPE if fd != 2 else None,
                    preexec_fn=lambda fd=fd: os.close(fd))
                out, err = process.communicate(stdin_bytes, timeout=DEADLINE)
                self.assertEqual(process.returncode, expected_code)
                if expected_out is not None:
                    self.assertEqual(out.decode("utf-8").split("\n")[0] + "\n", expected_out)
                if expected_err is not None:
                    self.assertEqual(err.decode("utf-8"), expected_err)

    def test_a_closed_output_ends_the_game_quietly(self):
        process = subprocess.Popen([GAME], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        process.stdout.read(1)
        process.stdout.close()
        process.stdin.write(b" ")
        process.stdin.flush()
        self.assertEqual(process.wait(timeout=DEADLINE), 255)
        self.assertEqual(process.stderr.read(), b"")
        process.stdin.close()
        process.stderr.close()

    def test_utf8_input_and_line_ends(self):
        # A Cyrillic letter and CR LF at the quiz are wrong answers like any other key;
        # CR LF is one Enter, so it takes one consolation's pause, not two answers.
        code, out, _ = run(" я\r\n4".encode("utf-8"))
        self.assertEqual(out.split("\n", 2)[2].count(QUIZ[0]), 2)
        self.assertEqual(out.split("\n", 2)[2].count(CONSOLATION[0]), 1)
        self.assertEqual(code, 255)


class HappyEnding(unittest.TestCase):
    def test_the_whole_happy_ending_chunk_by_chunk(self):
        session = Session()
        for number, (chunk, key) in enumerate(HAPPY.steps()):
            shown = session.read_until(chunk) if chunk else ""
            self.assertEqual(shown, chunk, "chunk %d" % number)
            session.press(key)
        code, rest = session.finish()
        self.assertEqual(rest, HAPPY.chunks[-1])
        self.assertEqual(code, 0)

    def test_a_typed_number_is_echoed_as_one_line(self):
        typed = [i for i, key in enumerate(HAPPY.keys) if key.endswith("\n")]
        self.assertTrue(typed, "the happy ending types its wish")
        for i in typed:
            self.assertTrue(HAPPY.chunks[i + 1].startswith(HAPPY.keys[i]), HAPPY.chunks[i + 1][:80])


class Keyboard(Reader):
    """The game on a pseudo-terminal with TERM=dumb: the stream console, at a keyboard."""

    where = "the terminal"

    def __init__(self):
        master, slave = pty.openpty()
        env = dict(os.environ, TERM="dumb")
        self.process = subprocess.Popen([GAME], stdin=slave, stdout=slave, stderr=slave, env=env,
                                        start_new_session=True)
        os.close(slave)
        self.master = self.fd = master
        self.output = b""

    def press(self, keys):
        os.write(self.master, keys.encode("utf-8"))

    def finish(self):
        """Waits for the game to end; returns its exit code and what it showed last."""
        code = self.process.wait(timeout=DEADLINE)
        rest = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            rest += chunk
        os.close(self.master)
        return code, rest.decode("utf-8", "replace")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        try:
            os.close(self.master)
        except OSError:
            pass


LEAVE = "(Игра окончена. Чтобы выйти, нажмите Esc, q, Ctrl+C или Ctrl+D.)\r\n"


def on_the_terminal(text):
    """A transcript's text as a terminal shows it: every line end is CR LF."""
    return text.replace("\n", "\r\n")


class AtAKeyboard(unittest.TestCase):
    """Keys a terminal sends without a character are no keys; a lone Escape still is one."""

    def setUp(self):
        self.steps = HAPPY.steps()
        self.game = Keyboard()
        self.addCleanup(self.game.close)

    def play_to(self, step):
        """Plays the happy ending's keys up to the given step's chunk, read whole."""
        for chunk, key in self.steps[:step]:
            self.game.read_until(on_the_terminal(chunk))
            self.game.press(key)
        self.game.read_until(on_the_terminal(self.steps[step][0]))

    def test_keys_without_a_character_end_no_wait_and_print_nothing(self):
        self.play_to(1)  # the quiz, a menu
        keys = ["\x1b[A", "\x1bOB", "\x1b[6~", "\x1b[H", "\x1b[21~", "\x1bOP", "\x1bx", "\x1b[1;5C"]
        self.game.press("".join(keys) + "4")
        shown = self.game.read_until(on_the_terminal(self.steps[2][0]))
        self.assertEqual(shown, on_the_terminal(self.steps[2][0]), "only the right answer's text follows")

    def test_down_at_the_restart_prompt_does_not_end_the_game_and_escape_does(self):
        self.play_to(4)  # the stranger's menu
        self.game.press("1")  # running away is a death: the restart prompt
        self.game.read_until(RESTART + "\r\n")
        self.game.press("\x1b[B")
        self.game.press("r")  # Down was no key: this one starts again, at the quiz
        self.game.read_until(on_the_terminal(self.steps[1][0]))
        self.game.press("4xx1")
        self.game.read_until(RESTART + "\r\n")
        self.game.press("\x1b")  # alone, it is Escape once the delay has passed: the game is over
        self.assertEqual(self.game.read_until(LEAVE), LEAVE)
        self.game.press("\x04")
        code, rest = self.game.finish()
        self.assertEqual((code, rest), (0, ""))

    def test_the_typed_line_is_echoed_as_it_is_typed(self):
        wish_list = next(i for i, (_, key) in enumerate(self.steps) if key == "2\n")
        self.play_to(wish_list)
        self.game.press("7")
        self.assertEqual(self.game.read_until("7"), "7")
        self.game.press("\x7f")
        self.assertEqual(self.game.read_until("\b \b"), "\b \b")
        self.game.press("2")
        self.assertEqual(self.game.read_until("2"), "2")
        self.game.press("\r")
        # The line is not written again: Enter ends it, and the story goes on below.
        after = self.steps[wish_list + 1][0]
        self.assertTrue(after.startswith("2\n"), "the golden transcript has the typed line")
        self.assertEqual(self.game.read_until(on_the_terminal(after[len("2\n"):])),
                         "\r\n" + on_the_terminal(after[len("2\n"):]))

    def test_at_the_end_it_says_how_to_leave(self):
        self.game.read_until(on_the_terminal(self.steps[0][0]))
        self.game.press("\x03")  # the break key: the game is over
        self.assertEqual(self.game.read_until(LEAVE), LEAVE)
        self.game.press("\x04")
        code, _ = self.game.finish()
        self.assertEqual(code, 255)

    def test_the_finished_game_closes_with_the_keys_it_names(self):
        # Each key that closes a finished window closes it here, with the game's code; a
        # key typed with the one that ended the game came before the end, and closes nothing.
        for key in ["\x03", "\x1b", "q", "Q", "й", "\x04"]:
            with self.subTest(key=repr(key)):
                game = Keyboard()
                self.addCleanup(game.close)
                game.read_until(on_the_terminal(self.steps[0][0]))
                game.press("\x03q")  # the break key, and a q hard on its heels
                self.assertEqual(game.read_until(LEAVE), LEAVE)
                time.sleep(0.2)  # had the q closed it, it would be gone by now
                self.assertIsNone(game.process.poll(), "a key typed before the end closed the game")
                game.press(key)
                code, rest = game.finish()
                self.assertEqual((code, rest), (255, ""))


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
