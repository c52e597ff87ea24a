"""The roads of keys the figures play. The happy ending comes from the golden transcript
(tests/e2e/happy_ending.txt), so that a change to the story changes it in one place."""
import os
import sys

from . import ROOT

sys.path.insert(0, os.path.join(ROOT, "tests", "story"))
import golden  # noqa: E402  (the story's golden files, read as the tests read them)

# One restart: the right year, two pauses, the flight from the stranger, any key to restart.
RESTART = "4xx1r"
F10 = "\x1b[21~"


def happy_chunks():
    """The golden transcript as (chunks, keys): chunks[i] is what the game printed before
    keys[i]; the last chunk, printed after the last key, is chunks[len(keys)]."""
    road = golden.happy_ending()
    if not road.keys:
        raise ValueError("%s holds no keys" % golden.HAPPY_ENDING)
    return road.chunks, road.keys


def happy_keys(enter="\n"):
    """Every key of the happy ending, the title key first, as one string; `enter` is what
    Enter sends (a pipe's line end, or a terminal's "\\r")."""
    return "".join(happy_chunks()[1]).replace("\n", enter)


def restart_keys(n):
    """The title key, n restarts, then the road to the restart prompt and Escape."""
    return " " + RESTART * n + "4xx1\x1b"
