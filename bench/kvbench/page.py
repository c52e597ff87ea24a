"""The web page in Debian's chromium, driven by bench/page_bench.mjs (puppeteer-core as
tests/web installs it; the browser is the system's, never a download)."""
import json
import os
import shutil
import statistics
import subprocess

from . import ROOT
from .roads import golden


def page(bench):
    missing = [tool for tool in ("em++", "chromium", "node", "npm") if shutil.which(tool) is None]
    if missing:
        return [("page: every figure", "not measured (%s missing)" % " and ".join(missing), "", "", "", None)]
    # The pages as the tree makes them now: the game's and the bare one beside it.
    subprocess.run([os.path.join(ROOT, "tools", "build-web")], cwd=ROOT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    web = os.path.join(ROOT, "tests", "web")
    if not os.path.isdir(os.path.join(web, "node_modules", "puppeteer-core")):
        subprocess.run(["npm", "ci", "--prefer-offline", "--no-audit", "--no-fund", "--loglevel=error"], cwd=web,
                       env=dict(os.environ, PUPPETEER_SKIP_DOWNLOAD="1"), check=True, stdout=subprocess.DEVNULL)
    game = os.path.join(ROOT, "build-web", "kvarbunya.html")
    bare = os.path.join(ROOT, "build-web", "tests", "kv_web_bare_page.html")
    out = subprocess.run(["node", os.path.join(ROOT, "bench", "page_bench.mjs"), game, bare, golden.HAPPY_ENDING,
                          str(bench.runs(15, 3))], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         timeout=900)
    if out.returncode != 0:
        raise RuntimeError("bench/page_bench.mjs failed: %s" % out.stderr.strip()[-400:])
    got = json.loads(out.stdout.strip().splitlines()[-1])
    loads, keys, script, sizes = got["loads"], got["keys"], got["script"], got["sizes"]
    load = statistics.median(loads["ratios"])
    rows = [("page: load to the title frame (chromium, headless)", "%.1f ms" % statistics.median(loads["game"]),
             "a bare Emscripten page built the same way: %.1f ms" % statistics.median(loads["bare"]),
             "%.2f ×" % load, "≤ 1.5 ×", load <= 1.5)]
    throttled = got["throttled"]
    slow = statistics.median(throttled["ratios"])
    rows.append(("page: load to the title frame on a slow phone (chromium, headless, 390 x 844, CPU throttled 4 ×)",
                 "%.1f ms" % statistics.median(throttled["game"]),
                 "the bare page, the same way: %.1f ms" % statistics.median(throttled["bare"]),
                 "%.2f ×" % slow, "≤ 1.5 ×", slow <= 1.5))
    rounds = len(got["idle"]["game"]["runs"])
    for part, label, target in (("first10s", "the caret blinking", None),
                                ("next10s", "the 10 s after those (a caret that stops has stopped)", 1.5)):
        game_ms, bare_ms = got["idle"]["game"][part] / 1e6, got["idle"]["bare"][part] / 1e6
        ratio = game_ms / bare_ms
        rows.append(("page: CPU of all browser processes, 10 s at a menu, %s (median of %d)" % (label, rounds),
                     "%.0f ms" % game_ms, "the bare page: %.0f ms" % bare_ms, "%.2f ×" % ratio,
                     "≤ %.1f ×" % target if target else "—", ratio <= target if target else None))
    per_key = statistics.median(script["game"])
    rows += [("page: script per key, the happy ending (%d keys; median of %d)" % (keys["keys"], len(script["game"])),
              "%.2f ms" % per_key,
              "tests/web/rows_only.html applying the same rows by script alone: %.2f ms"
              % statistics.median(script["floor"]),
              "%.2f ×" % statistics.median(script["ratios"]), "—", None),
             ("page: rows written per key (each row element changed by one frame), rows moved per key",
              "%.1f written, %.1f moved" % (keys["rowWritesPerKey"], keys["rowMovesPerKey"]),
              "— (a scroll moves the row elements; only the rows that changed are written)", "", "—", None),
             ("page: the most writes of one row in one of the game's waits (%d waits)" % keys["waits"],
              "%d" % keys["worstRowWritesPerWait"], "one", "", "≤ 1", keys["worstRowWritesPerWait"] <= 1),
             ("page: size of the page (one file)", "%d B" % sizes["game"], "the bare page: %d B" % sizes["bare"],
              "%.2f ×" % (sizes["game"] / sizes["bare"]), "≤ 150,000 B", sizes["game"] <= 150000)]
    return rows
