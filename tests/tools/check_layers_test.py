#!/usr/bin/env python3
"""tools/check-layers on small trees: one source file with one include each, in a tree
that has the headers the includes name. Usage: check_layers_test.py"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layers")

HEADERS = [
    "console/host.h", "console/story_text.h", "console/runtime_error.h", "shell/toolkit.h",
    "shell/read_number.h", "shell/program.h", "scenes/scenes.h", "hosts/posix/signals.h",
    "hosts/terminal/keys.h", "hosts/window/keys.h", "hosts/web/web_host.h", "hosts/win32/console.h",
]

SIGNALS_UP = "#include \"hosts/posix/signals.h\"\nvoid F() { posix::TakeSignalEvent(); }\n"

# (the file, its text, None where it passes, else what the failure must say)
CASES = [
    # A scene reaching past the toolkit into a host, however the include is spelled.
    ("scenes/space_quiz.cpp", SIGNALS_UP,
     "scenes/space_quiz.cpp:1: includes hosts/posix/signals.h, but scenes/* may include only"),
    ("scenes/space_quiz.cpp", '#include "../hosts/posix/signals.h"\n', "includes hosts/posix/signals.h"),
    ("scenes/space_quiz.cpp", "#include <hosts/posix/signals.h>\n", "includes hosts/posix/signals.h"),
    ("scenes/space_quiz.cpp", '#include "console/runtime_error.h"\n', "includes console/runtime_error.h"),
    ("scenes/space_quiz.cpp", '#include "shell/program.h"\n', "includes shell/program.h"),
    ("scenes/space_quiz.cpp", '#include "console/version.h"\n', "includes console/version.h"),
    ("scenes/space_quiz.cpp", "\n\n  #  include \"console/host.h\"\n", "scenes/space_quiz.cpp:3: includes console/host.h"),
    ("scenes/space_quiz.cpp", '#include "shell/toolkit.h"\n#include "console/story_text.h"\n', None),
    ("scenes/space_quiz.cpp", '#include "scenes/scenes.h"\n#include "scenes.h"\n', None),
    ("scenes/space_quiz.cpp", "#include <vector>\n#include \"SDL.h\"\n", None),
    ("scenes/space_quiz.cpp", '// #include "hosts/posix/signals.h"\n', None),
    # The model sees only itself; a header the build generates counts as its folder's.
    ("console/console_window.cpp", '#include "shell/toolkit.h"\n', "includes shell/toolkit.h"),
    ("console/console_window.cpp", '#include "console/host.h"\n#include "console/version.h"\n', None),
    # The toolkit's header shows the scenes nothing of the console but the story text.
    ("shell/toolkit.h", '#include "console/host.h"\n', "shell/toolkit.h may include only console/story_text.h"),
    ("shell/toolkit.cpp", '#include "console/host.h"\n', None),
    ("shell/toolkit.cpp", '#include "shell/program.h"\n', "includes shell/program.h"),
    ("shell/program.cpp", '#include "shell/program.h"\n#include "console/host.h"\n', None),
    ("shell/program.cpp", '#include "scenes/scenes.h"\n', "includes scenes/scenes.h"),
    # The hosts: the model and what POSIX hosts share, never each other.
    ("hosts/posix/wait.cpp", '#include "console/console_window.h"\n', "includes console/console_window.h"),
    ("hosts/posix/signals.h", '#include "console/host.h"\n', None),
    ("hosts/terminal/input.cpp", '#include "hosts/posix/signals.h"\n#include "keys.h"\n', None),
    ("hosts/terminal/input.cpp", '#include "hosts/window/keys.h"\n', "includes hosts/window/keys.h"),
    ("hosts/terminal/input.cpp", '#include "shell/toolkit.h"\n', "includes shell/toolkit.h"),
    ("hosts/pager/pager.cpp", '#include "hosts/posix/signals.h"\n#include "console/host.h"\n', None),
    ("hosts/pager/pager.cpp", '#include "hosts/terminal/keys.h"\n', "includes hosts/terminal/keys.h"),
    ("hosts/web/web_host.cpp", '#include "hosts/posix/signals.h"\n', "includes hosts/posix/signals.h"),
    ("hosts/win32/console.cpp", '#include "hosts/posix/signals.h"\n', "includes hosts/posix/signals.h"),
    ("hosts/win32/console.cpp", '#include "console/host.h"\n#include "hosts/win32/console.h"\n', None),
    # The executables and the tests put everything together.
    ("apps/kvarbunya.cpp", SIGNALS_UP + '#include "scenes/scenes.h"\n', None),
    ("tests/space_quiz_test.cpp", SIGNALS_UP, None),
    # A folder with no rule is a fault of its own; a build tree is no source.
    ("core/model.cpp", "int x;\n", "core/model.cpp: no layer rule covers this file"),
    ("build-web/scenes/space_quiz.cpp", SIGNALS_UP, None),
]


def Run(root):
    return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for path, text, fault in CASES:
            with self.subTest(path=path, text=text), tempfile.TemporaryDirectory() as root:
                for header in HEADERS + [path]:
                    os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
                    with open(os.path.join(root, header), "w") as file:
                        file.write(text if header == path else "#pragma once\n")
                if path.startswith("build-web/"):
                    open(os.path.join(root, "build-web", "CMakeCache.txt"), "w").close()
                result = Run(root)
                if fault is None:
                    self.assertEqual((result.returncode, result.stdout), (0, ""))
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(fault, result.stdout)


if __name__ == "__main__":
    unittest.main()
