"""The roads of keys the figures play. The happy ending comes from the golden transcript
(tests/e2e/happy_ending.txt), so that a change to the story changes it in one place."""
import ast
import os

from . import ROOT

HAPPY_ENDING = os.path.join(ROOT, "tests", "e2e", "happy_ending.txt")
KEY_MARK = ">>> "
# One restart: the right year, two pauses, the flight from the stranger, any key to restart.
RESTART = "4xx1r"
F10 = "\x1b[21~"


def happy_chunks(path=HAPPY_ENDING):
    """The golden transcript as (chunks, keys): chunks[i] is what the game printed before
    keys[i]; the last chunk, printed after the last key, is chunks[len(keys)]. Lines
    starting with # are comments; a key line is KEY_MARK and a Python string literal."""
    chunks, keys, chunk = [], [], []
    with open(path, encoding="utf-8") as golden:
        for line in golden:
            if line.startswith("#"):
                continue
            if line.startswith(KEY_MARK):
                key = ast.literal_eval(line[len(KEY_MARK):].strip())
                if not isinstance(key, str) or not key:
                    raise ValueError("%s: a key line without a key: %r" % (path, line))
                keys.append(key)
                chunks.append("".join(chunk))
                chunk = []
            else:
                chunk.append(line)
    chunks.append("".join(chunk))
    if not keys:
        raise ValueError("%s holds no keys" % path)
    return chunks, keys


def happy_keys(enter="\n"):
    """Every key of the happy ending, the title key first, as one string; `enter` is what
    Enter sends (a pipe's line end, or a terminal's "\\r")."""
    return "".join(happy_chunks()[1]).replace("\n", enter)


def restart_keys(n):
    """The title key, n restarts, then the road to the restart prompt and Escape."""
    return " " + RESTART * n + "4xx1\x1b"
