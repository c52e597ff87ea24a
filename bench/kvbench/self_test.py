#!/usr/bin/env python3
"""The benchmark's own pieces, checked on short roads so that a figure never rests on a
limit that does other work than the game: the replay writes the game's output byte for
byte, the golden keys play the game to its end, the bare ncursesw program plays the text.
  self_test.py --build DIR"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from kvbench import screens  # noqa: E402
from kvbench.figures import Bench  # noqa: E402
from kvbench.harness import READ_CALLS, Pty, sleeps_in  # noqa: E402
from kvbench.least_bytes import least_for  # noqa: E402
from kvbench.roads import happy_chunks, happy_keys, restart_keys  # noqa: E402

BUILD = None


class Limits(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kv-bench-test-")
        self.bench = Bench(BUILD, True, self.tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_the_golden_chunks_are_what_the_game_prints_for_their_keys(self):
        chunks, _ = happy_chunks()
        transcript, _, _ = self.bench.transcript(happy_keys(), "happy")
        with open(transcript, encoding="utf-8") as f:
            self.assertEqual(f.read(), "".join(chunks))

    @unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
    def test_the_replay_writes_the_games_output_in_the_games_calls(self):
        for keys, name in ((happy_keys(), "happy"), (restart_keys(20), "restarts")):
            with self.subTest(road=name):
                argv, keys_path, transcript = self.bench.replay_of(keys, name)  # raises unless byte-identical
                out = os.path.join(self.tmp, name + ".again")
                for replay in (self.bench.replay, self.bench.bare_replay):
                    with open(keys_path, "rb") as stdin, open(out, "wb") as stdout:
                        self.assertEqual(subprocess.run([replay] + argv[1:], stdin=stdin, stdout=stdout).returncode, 0)
                    self.assertEqual(subprocess.run(["cmp", out, transcript]).returncode, 0)

    def test_the_limits_linked_as_the_game_load_the_games_libraries(self):
        def loaded(program):
            out = subprocess.run(["ldd", program], stdout=subprocess.PIPE, text=True, check=True).stdout
            return sorted(line.split()[0] for line in out.splitlines() if line.strip())

        game = loaded(self.bench.game)
        self.assertIn("libstdc++.so.6", game)
        if "libasan.so.8" in game or any(name.startswith("libasan") for name in game):
            self.skipTest("the sanitizer build links the game with libraries of its own")
        for limit in (self.bench.empty, self.bench.replay, self.bench.bare_linked):
            with self.subTest(limit=os.path.basename(limit)):
                self.assertEqual(loaded(limit), game)

    def test_the_replay_refuses_calls_that_do_not_match_the_transcript(self):
        text = os.path.join(self.tmp, "text")
        calls = os.path.join(self.tmp, "calls")
        with open(text, "wb") as f:
            f.write(b"four")
        for numbers, code in (([4], 0), ([5], 1), ([3], 1), ([-1, 2, -1, 2], 0)):
            with self.subTest(calls=numbers):
                with open(calls, "wb") as f:
                    f.write(b"".join(n.to_bytes(4, sys.byteorder, signed=True) for n in numbers))
                with open(os.devnull, "rb") as stdin, open(os.devnull, "wb") as stdout:
                    self.assertEqual(subprocess.run([self.bench.replay, text, calls], stdin=stdin,
                                                    stdout=stdout).returncode, code)

    @unittest.skipUnless(screens.available(), "tmux is not installed")
    def test_the_bare_ncursesw_program_draws_the_games_title_screen(self):
        for rows, columns in ((44, 120), (24, 80)):
            with self.subTest(size="%d x %d" % (columns, rows)):
                self.bench.title_screen(rows, columns)  # raises unless the screens are the same

    @unittest.skipUnless(screens.available(), "tmux is not installed")
    def test_a_screen_read_back_tells_a_changed_cell_cursor_and_title(self):
        # The comparison the limits rest on sees each kind of change.
        path = os.path.join(self.tmp, "screen")
        with open(path, "w", encoding="utf-8") as f:
            f.write("1 2 1\nЗаголовок\n\x01Aжирно\x01@ и нет\nвторая\n")
        drawn = screens.program_screen([self.bench.bare, "title", path], 5, 20, "xterm-256color",
                                       lambda pid: sleeps_in(pid, READ_CALLS))
        self.assertEqual(repr(drawn).split("\n")[:2], ["жирно и нет", "вторая"])
        self.assertEqual(drawn.cells[0][0], ("ж", ("1",)))
        self.assertEqual(drawn.cells[0][6], ("и", ()))
        self.assertEqual((drawn.cursor, drawn.cursor_shown, drawn.title), ((1, 2), True, "Заголовок"))
        for change in ("1 3 1\nЗаголовок\n\x01Aжирно\x01@ и нет\nвторая\n",
                       "1 2 1\nДругой\n\x01Aжирно\x01@ и нет\nвторая\n",
                       "1 2 1\nЗаголовок\n\x01Aжирно и нет\nвторая\n",
                       "1 2 1\nЗаголовок\n\x01Aжирно\x01@ и нет\nвторой\n"):
            with self.subTest(change=change):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(change)
                other = screens.program_screen([self.bench.bare, "title", path], 5, 20, "xterm-256color",
                                               lambda pid: sleeps_in(pid, READ_CALLS))
                self.assertNotEqual(other, drawn)

    @unittest.skipUnless(screens.available(), "tmux is not installed")
    def test_the_terminals_bytes_count_the_reprint_apart_and_the_least_shows_the_games_screens(self):
        values, parts = self.bench.terminal_bytes(24, 80, "happy")
        reprint = int(values["reprint_bytes"])
        self.assertGreater(reprint, 0)
        self.assertEqual(int(values["all_bytes"]), sum(len(part) for part in parts))
        self.assertEqual(int(values["bytes"]) + reprint, int(values["all_bytes"]))
        # What is counted apart is the story's text (flowed to the terminal's width, so
        # read word by word), and nothing before it is.
        transcript, _, _ = self.bench.transcript(happy_keys(), "happy")
        with open(transcript, encoding="utf-8") as f:
            story = f.read().split()
        exit_output = parts[-1]
        lines = exit_output[len(exit_output) - reprint:].decode("utf-8").split("\r\n")
        # In the sanitizer build LeakSanitizer, which cannot run under the tracer, says so last.
        sanitizer = [i for i, line in enumerate(lines) if re.match(r"==\d+==", line)]
        lines = lines[:sanitizer[0]] if sanitizer else lines
        self.assertGreater(len(lines), 10)
        words = " ".join(lines).split()
        self.assertGreater(len(words), 100)
        self.assertEqual([word for word in words if word not in set(story)], [])
        self.assertNotIn("Вася".encode("utf-8"), exit_output[:len(exit_output) - reprint])
        # The least for the game's screens shows each of them again (least_for raises
        # otherwise), and no more than the game sends.
        least, shown = least_for(parts, 24, 80)
        self.assertEqual(shown, len(parts) - 1)  # the first screen and each key's
        self.assertLess(least, int(values["bytes"]))

    def test_the_bare_ncursesw_program_plays_every_chunk_and_ends(self):
        chunks_path = os.path.join(self.tmp, "chunks")
        with open(chunks_path, "wb") as f:
            f.write("Первый\n\0Второй\n\0".encode("utf-8"))
        term = Pty([self.bench.bare, "play", chunks_path], wait_calls=READ_CALLS)
        term.read_until("Первый".encode("utf-8"), timeout=20)
        term.press("x", batch=1)
        term.read_until("Второй".encode("utf-8"), timeout=20)
        term.press("x", batch=1)
        code, _ = term.finish(timeout=20)
        self.assertEqual(code, 0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest)
