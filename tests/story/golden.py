"""The story's golden files as the end-to-end tests and the benchmarks read them.

tools/story/regenerate writes them from a walk of the whole game: every road through
every scene (roads.txt) and the happy ending from the title screen on
(tests/e2e/happy_ending.txt). Each is a chunk (the lines printed before a wait), then
the key pressed there as ">>> " and a Python string literal; "#" lines are comments,
and in roads.txt each road begins with a "## " header.
"""
import ast
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ROADS = os.path.join(ROOT, "tests", "story", "roads.txt")
HAPPY_ENDING = os.path.join(ROOT, "tests", "e2e", "happy_ending.txt")
KEY_MARK = ">>> "


class Road:
    """One road: its header, its chunks (each its lines, "\\n" after every one) and the
    key pressed after each chunk but the last, which is what followed the last key."""

    def __init__(self, header):
        self.header = header
        self.chunks = [""]
        self.keys = []

    def steps(self):
        """(chunk, key) for every key pressed, in order."""
        return list(zip(self.chunks, self.keys))


def read(path):
    roads = []
    with open(path, encoding="utf-8") as golden:
        for line in golden:
            if line.startswith("## "):
                roads.append(Road(line[3:].rstrip("\n")))
                continue
            if line.startswith("#"):
                continue
            if not roads:
                roads.append(Road(""))
            if line.startswith(KEY_MARK):
                roads[-1].keys.append(ast.literal_eval(line[len(KEY_MARK):].strip()))
                roads[-1].chunks.append("")
            else:
                roads[-1].chunks[-1] += line
    return roads


def happy_ending():
    return read(HAPPY_ENDING)[0]


def happy_keys(enter="\n"):
    """The happy ending's keys in one string, a typed line ending in `enter`."""
    return "".join(key[:-1] + enter if key.endswith("\n") else key for key in happy_ending().keys)


def road(header):
    """The first road of roads.txt whose header begins with `header`."""
    for candidate in read(ROADS):
        if candidate.header.startswith(header):
            return candidate
    raise LookupError("no road in %s begins with %r" % (ROADS, header))


def restart_prompt():
    """The restart prompt, as the first death of the stranger's scene ends on it."""
    return road("StrangerScene, with the bread; 1 Esc: a death").chunks[-2].splitlines()[-1]


if __name__ == "__main__":
    # For scripts in other languages: `golden.py restart-prompt` prints it.
    import sys
    if sys.argv[1:] == ["restart-prompt"]:
        print(restart_prompt())
    else:
        sys.exit("usage: golden.py restart-prompt")
