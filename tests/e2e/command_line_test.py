#!/usr/bin/env python3
"""The executables' command line: --help and --version answer, anything else is refused.

Usage: command_line_test.py VERSION EXECUTABLE... [unittest arguments]
"""
import os
import subprocess
import sys
import unittest

VERSION = None
EXECUTABLES = []
DEADLINE = 10.0  # seconds; only a game started by mistake takes this long (its input is empty)


def run(executable, *arguments, stdout=subprocess.PIPE):
    result = subprocess.run([executable, *arguments], stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.PIPE, timeout=DEADLINE, env=dict(os.environ, TERM="dumb"))
    out = result.stdout.decode("utf-8") if result.stdout is not None else ""
    return result.returncode, out, result.stderr.decode("utf-8")


class CommandLine(unittest.TestCase):
    def test_answers(self):
        for executable in EXECUTABLES:
            name = os.path.basename(executable)
            for argument in ("--help", "-h"):
                with self.subTest(name=name, argument=argument):
                    code, out, err = run(executable, argument)
                    self.assertEqual((code, err), (0, ""))
                    self.assertTrue(out.startswith("Использование: %s [-h | --help | -V | --version]\n" % name), out)
                    for needed in ("Консоли:", "Клавиши:", "Escape", "Ctrl+C", "man 6 kvarbunya"):
                        self.assertIn(needed, out)
                    self.assertLessEqual(max(len(line) for line in out.splitlines()), 80)
            for argument in ("--version", "-V"):
                with self.subTest(name=name, argument=argument):
                    self.assertEqual(run(executable, argument), (0, "%s %s\n" % (name, VERSION), ""))

    def test_anything_else_is_refused_in_one_line_naming_help(self):
        cases = [
            (["--foo"], "--foo"),
            (["-x"], "-x"),
            (["play"], "play"),
            ([""], ""),
            (["--help", "--version"], "--version"),  # an answer takes no company
            (["-V", "extra"], "extra"),
            (["--Help"], "--Help"),
        ]
        for executable in EXECUTABLES:
            name = os.path.basename(executable)
            for arguments, refused in cases:
                with self.subTest(name=name, arguments=arguments):
                    self.assertEqual(run(executable, *arguments),
                                     (2, "", "%s: неизвестный параметр «%s»; справка: %s --help\n" %
                                      (name, refused, name)))

    def test_an_answer_that_cannot_be_written_is_no_success(self):
        with open("/dev/full", "wb") as full:
            code, _, err = run(EXECUTABLES[0], "--version", stdout=full)
        self.assertEqual(code, 1)
        self.assertIn("не удалось записать в стандартный вывод", err)

    def test_no_arguments_still_plays(self):
        code, out, _ = run(EXECUTABLES[0])
        self.assertEqual(code, 255)  # the empty input closes the window
        self.assertIn("КВАРБУНЯ", out)


if __name__ == "__main__":
    VERSION = sys.argv.pop(1)
    while len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        EXECUTABLES.append(os.path.abspath(sys.argv.pop(1)))
    unittest.main(verbosity=2)
