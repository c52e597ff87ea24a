#!/usr/bin/env python3
"""kvarbunya.exe under Wine through pipes: the stream console on Windows, as a script or
a transcript sees it. The keys and lines of the happy ending come from the pipes test's
transcript (tests/e2e/happy_ending.txt).

Usage: wine_pipes_test.py KVARBUNYA.EXE HAPPY_ENDING.TXT VERSION WINE... [-- unittest arguments]
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "story"))
import golden  # noqa: E402  (the story's golden files)

GAME = None
TRANSCRIPT = None
VERSION = None
WINE = []
DEADLINE = 120  # seconds; Wine starts slowly, only a hang takes this long
RESTART = golden.restart_prompt()


def happy_ending():
    """The keys, and everything the game prints on them."""
    road = golden.read(TRANSCRIPT)[0]
    return "".join(road.keys).encode("utf-8"), "".join(road.chunks)


def run(stdin_bytes):
    result = subprocess.run(WINE + [GAME], input=stdin_bytes, capture_output=True, timeout=DEADLINE)
    return result.returncode, result.stdout.decode("utf-8")


class Pipes(unittest.TestCase):
    def test_the_happy_ending_prints_the_transcript_and_ends_with_0(self):
        keys, printed = happy_ending()
        for what, enter in (("\\n", b"\n"), ("\\r\\n as one Enter", b"\r\n"), ("\\r", b"\r")):
            with self.subTest(what):
                code, out = run(keys.replace(b"\n", enter))
                self.assertEqual(out, printed)
                self.assertEqual(code, 0)

    def test_ends_of_play(self):
        # (what, the input, the exit code, the last line printed or None)
        cases = [
            ("Escape at the restart prompt after a death", b" 4xx1\x1b", 0, RESTART),
            ("the end of input during play", b" 4", 255, None),
            ("no input at all", b"", 255, None),
            ("the break byte at a menu, then the end of input", b" 4xx\x03", 255, None),
        ]
        for what, stdin_bytes, expected, last in cases:
            with self.subTest(what):
                code, out = run(stdin_bytes)
                self.assertEqual(code, expected)
                if last is not None:
                    self.assertEqual(out.splitlines()[-1], last)

    def test_an_output_that_goes_away_closes_the_window(self):
        process = subprocess.Popen(WINE + [GAME], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        process.stdout.close()
        process.stdin.write(b" 4xx")
        process.stdin.close()
        self.assertEqual(process.wait(timeout=DEADLINE), 255)


class CommandLine(unittest.TestCase):
    """The command line as on Linux, its answers in UTF-8 through the pipes."""

    def run_with(self, *arguments):
        result = subprocess.run(WINE + [GAME, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=DEADLINE)
        return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")

    def test_help_and_version_answer_with_0(self):
        for argument in ("--help", "-h"):
            with self.subTest(argument):
                code, out, err = self.run_with(argument)
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.startswith("Использование: kvarbunya [-h | --help | -V | --version]\n"), out)
                for needed in ("Консоли:", "Клавиши:", "Ctrl+C или Ctrl+Break", "F10", "readme.txt"):
                    self.assertIn(needed, out)
                self.assertNotIn("man 6", out)
                self.assertNotIn("\r", out)
                self.assertLessEqual(max(len(line) for line in out.splitlines()), 80)
        for argument in ("--version", "-V"):
            with self.subTest(argument):
                self.assertEqual(self.run_with(argument), (0, "kvarbunya %s\n" % VERSION, ""))

    def test_anything_else_is_refused_with_2(self):
        for arguments, refused in ((["--play"], "--play"), (["-V", "extra"], "extra"), (["«игра»"], "«игра»")):
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_with(*arguments),
                                 (2, "", "kvarbunya: неизвестный параметр «%s»; справка: kvarbunya --help\n" % refused))


if __name__ == "__main__":
    arguments = sys.argv[1:]
    extra = []
    if "--" in arguments:
        extra = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    GAME, TRANSCRIPT, VERSION, WINE = arguments[0], arguments[1], arguments[2], arguments[3:]
    unittest.main(argv=[sys.argv[0]] + extra)
