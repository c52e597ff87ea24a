#!/usr/bin/env python3
"""The real program through pipes: what a script, a transcript or a screen reader sees.

Usage: pipes_test.py PATH_TO_KVARBUNYA [unittest arguments]
"""
import os
import select
import signal
import subprocess
import sys
import time
import unittest

GAME = None
DEADLINE = 10.0  # seconds to wait for the game to reach a state; only a hang takes this long

TITLE = "        КВАРБУНЯ"
QUIZ = [
    "Итак, начнем. В каком году был совершен первый полет в космос (удачный, человеческий и с",
    "возвращением человека живым)? Думайте быстрее, у вас 30 секунд.",
    "1. 1000 год до н.э.",
    "2. 2000 год любой эры",
    "3. 1961 год до н.э.",
    "4. 1961 год н.э.",
]
CONSOLATION = [
    "Вы проиграли. То ли звезды так встали, то ли провидение не хочет, чтобы вы узнали весь",
    "сложный и запутанный сюжет этой игры, то ли просто сработало Проклятие Кварбуни. Страшно?",
    "А мне вот нет. Попробуйте еще разок.",
]
RESTART = "Хотите снова пройти игру с первого уровня? Escape - выйти из игры, любая другая кнопка - рестарт."


def run(stdin_bytes, stdout=subprocess.PIPE):
    """Runs the game on the given input to its end; returns (code, stdout, stderr)."""
    result = subprocess.run([GAME], input=stdin_bytes, stdout=stdout, stderr=subprocess.PIPE,
                            timeout=DEADLINE)
    out = result.stdout.decode("utf-8") if result.stdout is not None else ""
    return result.returncode, out, result.stderr.decode("utf-8")


class Session:
    """The game on pipes, driven one key at a time."""

    def __init__(self):
        self.process = subprocess.Popen([GAME], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.output = b""

    def read_until(self, text):
        """Reads output until it ends with `text`; returns everything since the last call."""
        start = len(self.output)
        wanted = text.encode("utf-8")
        end = time.monotonic() + DEADLINE
        while not self.output.endswith(wanted):
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("the game never printed %r; it printed %r" %
                                     (text, self.output[start:].decode("utf-8", "replace")))
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    raise AssertionError("the output ended before %r" % text)
                self.output += chunk
        return self.output[start:].decode("utf-8")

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
        shown = session.read_until("\n".join(QUIZ) + "\n")
        title, credit = shown.split("\n")[:2]
        self.assertEqual(title, TITLE)
        self.assertTrue(0 < len(credit) <= 65, credit)
        self.assertEqual(shown, lines([title, credit], QUIZ))
        code, rest = session.finish()
        self.assertEqual((code, rest), (255, ""))

    def test_a_wrong_answer_consoles_and_asks_again(self):
        code, out, err = run(b" 1x")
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
        session.read_until(QUIZ[-1] + "\n")
        session.press(" \x03")
        time.sleep(0.2)
        self.assertIsNone(session.process.poll(), "the finished state must wait for the window to close")
        code, rest = session.finish()
        self.assertEqual((code, rest), (255, ""))

    def test_sigterm_closes_the_window_at_once(self):
        session = Session()
        session.read_until(QUIZ[-1] + "\n")
        session.process.send_signal(signal.SIGTERM)
        self.assertEqual(session.process.wait(timeout=DEADLINE), 255)
        session.finish()

    def test_sigint_is_the_break_key(self):
        session = Session()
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


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
